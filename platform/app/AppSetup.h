#pragma once
// What every program does around the creation of its application object.

class QApplication;

namespace platform {

// Before the application object exists: the embedded browser's needs. Chromium's
// sandbox refuses to run as root, so a process running as root turns it off for itself;
// an ordinary user keeps it.
void prepareApplication();

// After: the Japanese gothic font for every window, so that the look does not depend
// on what else is installed, and no ending when the last window closes (each program
// ends through its own shutdown).
void setUpApplication(QApplication& app);

}  // namespace platform
