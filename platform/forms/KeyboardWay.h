#pragma once
// The keyboard's way to a command that a control gives only to the mouse (a toolbar key,
// a picture, a label that answers a click, a scroll pad): the control names what runs
// the same command from the keyboard. A test of the window follows the name to see that
// the command is within the keyboard's reach; nothing else reads it.

#include <QObject>
#include <QVariant>

namespace forms {

inline constexpr const char* kKeyboardWayProperty = "keyboardWay";

// `control` is a widget or a toolbar key's action. `way` is a menu entry or an action
// with a shortcut that runs what the control runs, or a control in the Tab cycle whose
// own keys do it (a text body that scrolls with its arrow keys, for a scroll pad).
inline void setKeyboardWay(QObject* control, QObject* way) {
    control->setProperty(kKeyboardWayProperty, QVariant::fromValue(way));
}

inline QObject* keyboardWay(const QObject* control) {
    return control->property(kKeyboardWayProperty).value<QObject*>();
}

}  // namespace forms
