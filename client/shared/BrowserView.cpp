#include "BrowserView.h"

#include <QLabel>

#include "BrowserEngine.h"
#include "forms/TabOut.h"
#include "paths/Modules.h"

namespace {

// The module in the program's module folder; once loaded, a second look-up is cheap.
const BrowserEngine* engine() {
    return paths::moduleTable<BrowserEngine>(QStringLiteral("tovaro-browser"),
                                             "tovaroBrowserEngine");
}

}  // namespace

BrowserView::BrowserView(QWidget* parent, Content content) : QWidget(parent), content_(content) {
    // The page keeps Tab for its own links, as a text body keeps it for its text.
    forms::leaveWithCtrlTab(this);
}

void BrowserView::navigate(const QUrl& url) {
    url_ = url;
    if (view_) engine_->load(view_, url_);
}

void BrowserView::setOffline(bool offline) { offline_ = offline; }

void BrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (view_) return;
    const BrowserEngine* e = engine();
    if (!e) {
        // Without the module the area would stay blank: say what is missing instead.
        if (!notice_) {
            notice_ = new QLabel(paths::missingModuleText(QStringLiteral("tovaro-browser"),
                                                          QStringLiteral("ページの表示")),
                                 this);
            notice_->setObjectName(QStringLiteral("missingBrowser"));
            notice_->setWordWrap(true);
            notice_->setAlignment(Qt::AlignCenter);
            notice_->setGeometry(rect());
        }
        notice_->show();
        return;
    }
    if (notice_) notice_->hide();
    engine_ = e;
    view_ = content_ == Content::FromStrangers ? e->createLocked(this) : e->create(this);
    view_->setGeometry(rect());
    view_->show();
    if (!url_.isEmpty()) e->load(view_, url_);
}

void BrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
    if (notice_) notice_->setGeometry(rect());
}
