#include "forms/Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <climits>

#include "forms/AccessibleNames.h"
#include "forms/OnScreen.h"
#include "forms/Twips.h"

namespace forms {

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
    hide();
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
