#include "forms/OnScreen.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace forms {

namespace {

// How long after showing a window the window manager's moves count as its placing.
constexpr qint64 kPlacingMs = 2000;

class OnScreenKeeper : public QObject {
  public:
    explicit OnScreenKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Show:
                shown_.start();
                checkSoon();
                break;
            case QEvent::Resize:
                if (window_->isVisible()) checkSoon();
                break;
            case QEvent::Move:
                if (window_->isVisible() && shown_.isValid() && shown_.elapsed() < kPlacingMs)
                    checkSoon();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // After the event has been handled, when the frame's size and place are known.
    void checkSoon() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (window_ && window_->isVisible()) moveInsideScreen(window_);
        });
    }

    QPointer<QWidget> window_;
    QElapsedTimer shown_;
    bool pending_ = false;
};

}  // namespace

QRect frameOf(const QWidget* window) {
    if (window && window->isWindow() && window->windowHandle() && window->windowHandle()->handle())
        return window->windowHandle()->frameGeometry();
    return window ? window->frameGeometry() : QRect();
}

void moveFrameTo(QWidget* window, const QPoint& topLeft) {
    if (!window) return;
    // move() places the frame by the frame the widget holds; where that is out of date,
    // the difference to the manager's own frame is made up.
    const QPoint inset = window->geometry().topLeft() - frameOf(window).topLeft();
    const QPoint heldInset = window->geometry().topLeft() - window->pos();
    window->move(topLeft + inset - heldInset);
}

void keepOnScreen(QWidget* window) {
    if (window) new OnScreenKeeper(window);
}

void moveInsideScreen(QWidget* window) {
    if (!window || window->isMaximized() || window->isFullScreen() || window->isMinimized()) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameOf(window);
    if (area.contains(frame)) return;
    // Only moved, never made smaller: the size the window was given is the one it
    // stores, and a frame larger than the area keeps its title bar and left edge in it.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft()) moveFrameTo(window, QPoint(x, y));
}

}  // namespace forms
