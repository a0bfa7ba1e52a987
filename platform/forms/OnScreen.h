#pragma once
// Windows kept whole on their screen: a window manager places a new window where it
// finds room, and a window that then takes its stored size, or is given a width after
// it shows, can end with its frame past the screen's edge and its buttons out of reach.

#include <QRect>

class QWidget;

namespace forms {

// From now on, whenever the window shows or changes its size, and while the window
// manager places it after it shows, a frame that leaves the screen's available area is
// moved back inside it (a frame larger than the area keeps its top-left corner in
// it). A window the user moves afterwards is left where the user put it.
void keepOnScreen(QWidget* window);

// Moves the window so that its frame lies inside the available area of its screen, or
// at least its top-left corner when the frame is larger; nothing when it already does.
void moveInsideScreen(QWidget* window);

// The window's frame on the screen as the window manager has drawn it. A widget can keep
// a frame it read before the manager had finished it (Qt reads it again only when the
// window moves or changes size); the window's native frame is always the manager's own.
QRect frameOf(const QWidget* window);
// Moves the window so that its frame, as frameOf() has it, stands at `topLeft`.
void moveFrameTo(QWidget* window, const QPoint& topLeft);

}  // namespace forms
