#include "forms/Form.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <climits>

#include "forms/AccessibleNames.h"
#include "forms/OnScreen.h"
#include "forms/Twips.h"

namespace forms {

namespace {

// A closed window can still be activated by the window system's late word about it: when
// the window manager closes a window on a key (Alt+F4) and then lets the keyboard go, the
// server gives the focus back to the window that had it, after the program has already
// hidden that window for good. Qt takes that as the window becoming active again, which
// puts the focus on one of its controls and tells a screen reader that the closed window
// is the active one, where it stays for the reader once the window is destroyed.
class ClosedWindowActivation : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate) return false;
        const auto* form = qobject_cast<Form*>(target);
        if (!form || !form->isUnloaded()) return false;
        // The program is left without an active window until the manager activates
        // the next one, as it does after a close.
        QApplication::setActiveWindow(nullptr);
        return true;
    }
};

// Installed again at each close, ahead of every filter installed before it: the
// accessibility bridge announces an activation from a filter of its own, and this one
// keeps the announcement from being made at all.
void refuseActivationOnceClosed() {
    static QPointer<ClosedWindowActivation> filter;
    if (!filter) filter = new ClosedWindowActivation(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

bool Form::focusNextPrevChild(bool next) {
    const auto inSight = [this](const QWidget* w) {
        return w->window() != this ||
               QRect(w->mapTo(this, QPoint(0, 0)), w->size()).intersects(rect());
    };
    const QWidget* start = focusWidget();
    // Bounded by the number of controls: a chain that comes round again ends the walk.
    for (qsizetype i = 0, n = findChildren<QWidget*>().size(); i <= n; ++i) {
        if (!QWidget::focusNextPrevChild(next)) return false;
        const QWidget* now = focusWidget();
        if (!now || now == start || inSight(now)) return true;
    }
    return true;
}

Form::Form(QWidget* parent) : QWidget(parent) {
    keepOnScreen(this);
    nameControlsWhenShown(this);
}

Form::~Form() = default;

bool Form::unloadForm() {
    if (unloaded_ || unloading_) return true;
    // A question inside queryUnload keeps events running: a second close arriving then
    // finds the window busy and does nothing.
    unloading_ = true;
    if (!queryUnload()) {
        unloading_ = false;
        return false;
    }
    unload();
    unloaded_ = true;
    emit unloaded();
    refuseActivationOnceClosed();
    hide();
    // Qt announces a window's arrival among the program's windows but not its leaving:
    // by the time it is destroyed it can no longer tell where it was. Told now, a screen
    // reader that keeps the program's windows lets this one go.
    QAccessibleEvent gone(this, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    deleteLater();
    return true;
}

void Form::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    if (unloading_) {  // an unload is already asking its question
        event->ignore();
        return;
    }
    if (!unloadForm()) {
        event->ignore();
        return;
    }
    event->accept();
}

void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A minimised window is named to a screen reader by its icon text, not its title;
    // without one it would be nameless in the task list.
    if (event->type() == QEvent::WindowTitleChange) setWindowIconText(windowTitle());
}

QSize Form::frameExtra() const {
    // Without a window manager (hidden, or offscreen) there is no frame.
    if (!isVisible()) return QSize(0, 0);
    const QRect outer = frameOf(this);
    const QRect inner = geometry();
    return {outer.width() - inner.width(), outer.height() - inner.height()};
}

void Form::setOuterSizeTwips(int widthTwips, int heightTwips) {
    const QSize extra = frameExtra();
    const QSize inner(std::max(1, twipsToPx(widthTwips) - extra.width()),
                      std::max(1, twipsToPx(heightTwips) - extra.height()));
    resize(inner);
    givenWidthTwips_ = widthTwips;
    givenHeightTwips_ = heightTwips;
    givenPixels_ = size();
}

int Form::outerWidthTwips() const {
    if (givenWidthTwips_ >= 0 && size() == givenPixels_) return givenWidthTwips_;
    return pxToTwips(width() + frameExtra().width());
}

int Form::outerHeightTwips() const {
    if (givenHeightTwips_ >= 0 && size() == givenPixels_) return givenHeightTwips_;
    return pxToTwips(height() + frameExtra().height());
}

void Form::setStoredOuterSizeTwips(int widthTwips, int heightTwips, int designWidthTwips,
                                   int designHeightTwips) {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize room = s ? s->availableGeometry().size()
                         : QSize(INT_MAX / kTwipsPerPixel, INT_MAX / kTwipsPerPixel);
    const bool usable =
        widthTwips > 0 && heightTwips > 0 && twipsToPx(widthTwips) >= minimumWidth() &&
        twipsToPx(heightTwips) >= minimumHeight() && twipsToPx(widthTwips) <= room.width() &&
        twipsToPx(heightTwips) <= room.height();
    if (usable)
        setOuterSizeTwips(widthTwips, heightTwips);
    else
        setOuterSizeTwips(designWidthTwips, designHeightTwips);
}

void Form::moveTwips(int leftTwips, int topTwips) {
    move(twipsToPx(leftTwips), twipsToPx(topTwips));
}

void showInFront(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace forms
