#pragma once
// Moving the pointer over a control in a window test.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testing_support {

// Moves the pointer over a point of a control (its centre by default): the move goes to
// the innermost widget there and on to its parents, as the window system's would.
inline void hover(QWidget* control, QPoint at = {}) {
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, at.isNull() ? control->rect().center() : at);
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    QMouseEvent move(QEvent::MouseMove, target->mapFrom(window, inWindow),
                     window->mapToGlobal(inWindow), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

}  // namespace testing_support
