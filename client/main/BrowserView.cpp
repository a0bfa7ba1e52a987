/*
 * Delays the browser engine until the widget is first shown. An address given earlier is kept in
 * url_ and loaded when showEvent creates the view; later ones go straight to it. The view is a
 * child widget resized along with this one.
 */
#include "BrowserView.h"

#include "BrowserEngine.h"
#include "paths/Modules.h"

namespace {

// The module beside the program (lib/ under the executable's folder), else where the
// build put it.
const BrowserEngine* engine() {
    // The static is set once, so a failed load is remembered as well: it warns once and is not
    // tried again.
    static const BrowserEngine* loaded = []() -> const BrowserEngine* {
        if (const auto* e = paths::moduleTable<BrowserEngine>(
                QStringLiteral("tovaro-browser"), "tovaroBrowserEngine", TOVARO_BROWSER_MODULE))
            return e;
        qWarning("The browser module cannot be loaded: pages are not shown.");
        return nullptr;
    }();
    return loaded;
}

}  // namespace

BrowserView::BrowserView(QWidget* parent, Content content) : QWidget(parent), content_(content) {}

void BrowserView::navigate(const QUrl& url) {
    url_ = url;
    // A view exists only if engine() gave a table, so the pointer needs no check here.
    if (view_) engine()->load(view_, url_);
}

void BrowserView::setOffline(bool offline) { offline_ = offline; }

void BrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (view_) return;
    const BrowserEngine* e = engine();
    if (!e) return;
    view_ = content_ == Content::FromStrangers ? e->createLocked(this) : e->create(this);
    view_->setGeometry(rect());
    view_->show();
    if (!url_.isEmpty()) e->load(view_, url_);
}

void BrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
}
