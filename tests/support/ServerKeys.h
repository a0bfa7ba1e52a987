#pragma once
// Keys pressed through the X server's test extension, as a keyboard presses them: the
// server hands them to whoever holds the key (the window manager's bindings included),
// not to one window of this program the way QTest does.

#include <QList>
#include <cstdint>

namespace testing_support {

// Presses the keys (X keysyms) in order on the current DISPLAY, waits until the window
// manager (which must run) has acted on them, then lets them go in the reverse order.
// Throws std::runtime_error when the server cannot be reached, has no test extension or
// no key for one of the keysyms, or the manager does not answer.
void pressServerKeys(const QList<std::uint32_t>& keysyms);

}  // namespace testing_support
