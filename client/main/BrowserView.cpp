#include "BrowserView.h"

#include <QWebEngineView>

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {}

void BrowserView::navigate(const QUrl& url) {
    url_ = url;
    if (view_) view_->load(url_);
}

void BrowserView::setOffline(bool offline) { offline_ = offline; }

void BrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (view_) return;
    view_ = new QWebEngineView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setGeometry(rect());
    view_->show();
    if (!url_.isEmpty()) view_->load(url_);
}

void BrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
}
