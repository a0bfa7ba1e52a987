// The browser module: the embedded Chromium view behind BrowserEngine.

#include <QWebEngineView>

#include "BrowserEngine.h"

namespace {

QWidget* create(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

void load(QWidget* view, const QUrl& url) {
    if (auto* v = qobject_cast<QWebEngineView*>(view)) v->load(url);
}

const BrowserEngine kEngine{create, load};

}  // namespace

extern "C" Q_DECL_EXPORT const BrowserEngine* tovaroBrowserEngine() { return &kEngine; }
