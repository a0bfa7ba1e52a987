#pragma once
// Frames a window manager gives the test program's windows, as the program sees them.

#include <QWidget>

namespace testing_support {

// Waits until the window manager's frame around `w` is known (see forms::frameOf()).
bool frameKnown(QWidget* w, int limitMs = 30000);

// Everything the manager did to the windows shown so far has reached this program. A
// probe window shown now is framed after them, and the server hands this program the
// manager's doings in the order they happened.
bool windowManagerCaughtUp(int limitMs = 30000);

}  // namespace testing_support
