#pragma once
// Runs a call that blocks (a network or disk wait) on the program's one worker
// thread, while the calling GUI thread goes on handling events: windows repaint,
// timers tick. Returns once the call has returned. Calls run one at a time, in
// the order given.
//
// Called from any thread but the GUI thread, or with no application object, the
// call simply runs on the caller's thread.
//
// Events handled during the wait may run any handler, so the caller must be ready
// for re-entry (as for a message box): guard what must not run twice.

#include <functional>

namespace platform {

void runOffGuiThread(const std::function<void()>& call);

// From a call that runOffGuiThread runs: runs this on the GUI thread, inside its
// wait, and returns when it has returned (a message box, a window to fill).
// On the GUI thread itself, or with no application object, it runs at once.
void runOnGuiThread(const std::function<void()>& call);
// The same without waiting for it: it runs before the wait ends.
void postToGuiThread(std::function<void()> call);

}  // namespace platform
