#include "CaretRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace forms {

CaretRest::CaretRest(QCoreApplication& app, int restAfterMs) : QObject(&app) {
    idle_.setSingleShot(true);
    idle_.setInterval(restAfterMs);
    connect(&idle_, &QTimer::timeout, this, &CaretRest::rest);
    app.installEventFilter(this);
    idle_.start();
}

CaretRest::~CaretRest() {
    // The cursors of the boxes that outlive this blink as the platform has them.
    if (resting_) QGuiApplication::styleHints()->setCursorFlashTime(blinkMs_);
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
            wake();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::wake() {
    // Each box reads the blink time afresh when it changes: a lit cursor blinks again.
    if (resting_) {
        resting_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(blinkMs_);
    }
    idle_.start();
}

void CaretRest::rest() {
    QStyleHints* hints = QGuiApplication::styleHints();
    blinkMs_ = hints->cursorFlashTime();
    resting_ = true;
    // No flash time: every cursor is drawn lit and nothing repaints it.
    hints->setCursorFlashTime(0);
}

}  // namespace forms
