#pragma once
// The picture area's browser: our own pages (standby and new-mail pages) in an
// embedded Chromium view, which is created only when the area is first shown; the
// browser engine itself is loaded then, from its module (BrowserEngine.h).

#include <QUrl>
#include <QWidget>

class BrowserView : public QWidget {
    Q_OBJECT
  public:
    explicit BrowserView(QWidget* parent = nullptr);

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
    QUrl url_;
    bool offline_ = false;
    QWidget* view_ = nullptr;
};
