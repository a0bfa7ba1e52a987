#pragma once
// The picture area's browser: our own pages (standby and new-mail pages) in an
// embedded Chromium view, which is created only when the area is first shown; the
// browser engine itself is loaded then, from its module (BrowserEngine.h).

#include <QUrl>
#include <QWidget>

class QLabel;
struct BrowserEngine;

class BrowserView : public QWidget {
    Q_OBJECT
  public:
    // Our own pages may run script; a file from a mail is shown locked down (see
    // BrowserEngine::createLocked).
    enum class Content { OwnPages, FromStrangers };
    explicit BrowserView(QWidget* parent = nullptr, Content content = Content::OwnPages);

    // Opens the address now, or when the view is first shown.
    void navigate(const QUrl& url);
    QUrl address() const { return url_; }
    // Offline: the page may not reach the network (our pages need none).
    void setOffline(bool offline);
    bool offline() const { return offline_; }
    // The engine's view once it exists.
    QWidget* view() const { return view_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    Content content_;
    QUrl url_;
    bool offline_ = false;
    QWidget* view_ = nullptr;
    const BrowserEngine* engine_ = nullptr;  // the module that made view_
    QLabel* notice_ = nullptr;               // the missing module's text, shown in place of pages
};
