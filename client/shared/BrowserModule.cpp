// The browser module: the embedded Chromium view behind BrowserEngine.

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "BrowserEngine.h"

// Exported by QtGui without a public declaration: the context every other one shares
// with, which the application object makes at its creation when asked to share.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The browser engine stops the program when it finds no shared context. The client
// asks for sharing at start only when a page shows at start, since it slows every
// start; otherwise the module makes the shared context the way the application object
// would have, before the engine's first view. No other context exists before then: the
// client's windows draw without OpenGL.
void shareContexts() {
    if (qt_gl_global_share_context()) return;
    auto* context = new QOpenGLContext;  // lives as long as the program, as Qt's own does
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) qWarning("No OpenGL context: pages are drawn without one.");
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The engine's page is an empty document to a screen reader (no children, no text) even
// while one is running: the renderer builds the page's tree for it only when told so at
// the engine's start, which is the first view's making. The pages are small and our
// own or a single file, so the tree is always built.
void readPagesAloud() {
    constexpr char kFlag[] = "--force-renderer-accessibility";
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains(kFlag)) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + kFlag);
}

QWidget* create(QWidget* parent) {
    shareContexts();
    readPagesAloud();
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

// A file that came in a mail is shown as an inert document: it may show itself and
// nothing else. Whatever it asks for beyond its own bytes (a remote picture, another
// local file, a frame, a link, a refresh, a download) is refused.
class OneFileInterceptor : public QWebEngineUrlRequestInterceptor {
  public:
    void allow(const QUrl& url) { allowed_ = url.adjusted(QUrl::RemoveFragment); }
    bool allows(const QUrl& url) const {
        return !allowed_.isEmpty() && url.adjusted(QUrl::RemoveFragment) == allowed_;
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!allows(info.requestUrl())) info.block(true);
    }

  private:
    QUrl allowed_;
};

class OneFilePage : public QWebEnginePage {
  public:
    OneFilePage(QWebEngineProfile* profile, OneFileInterceptor* filter)
        : QWebEnginePage(profile), filter_(filter) {}
    void allow(const QUrl& url) { filter_->allow(url); }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return isMainFrame && filter_->allows(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

  private:
    OneFileInterceptor* filter_;
};

QWidget* createLocked(QWidget* parent) {
    shareContexts();
    readPagesAloud();
    // A profile of its own, off the record: nothing the file does outlives the view.
    auto* profile = new QWebEngineProfile();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });

    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* filter = new OneFileInterceptor();
    filter->setParent(profile);
    profile->setUrlRequestInterceptor(filter);
    auto* page = new OneFilePage(profile, filter);
    // The profile and its filter must outlive the page: they go with the page, after the
    // page's own teardown, and the page goes with the view.
    profile->setParent(page);
    page->setParent(view);
    view->setPage(page);
    return view;
}

void load(QWidget* view, const QUrl& url) {
    auto* v = qobject_cast<QWebEngineView*>(view);
    if (!v) return;
    if (auto* locked = dynamic_cast<OneFilePage*>(v->page())) locked->allow(url);
    v->load(url);
}

const BrowserEngine kEngine{paths::moduleStamp<BrowserEngine>(), create, load, createLocked};

}  // namespace

extern "C" Q_DECL_EXPORT const BrowserEngine* tovaroBrowserEngine() { return &kEngine; }
