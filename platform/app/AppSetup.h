#pragma once
// What every program does around the creation of its application object.

class QApplication;

namespace platform {

// The font of every window (setUpApplication), named here also for the start-up
// benchmark's floor, which pays for the same font without the rest of the set-up.
inline constexpr char16_t kApplicationFontFamily[] = u"Noto Sans CJK JP";
inline constexpr int kApplicationFontPointSize = 9;

// First of all, before the application object exists: whether there is a desktop
// session to open windows in (an X or Wayland display, or a platform chosen through
// QT_QPA_PLATFORM, as the tests' off-screen one). Without one the toolkit would abort
// the program; this says instead, in one line of Japanese and English on standard
// error, what the program needs and how to try it under a virtual X server, and
// returns false so that the program ends with kNoDesktopExitCode.
bool haveDesktopSession(const char* argv0);
inline constexpr int kNoDesktopExitCode = 1;

// Before the application object exists: the embedded browser's needs. Chromium's
// sandbox refuses to run as root, so a process running as root turns it off for itself;
// an ordinary user keeps it. Sharing OpenGL contexts, which the browser wants from the
// start, makes every start markedly slower: it is asked for only when a page will show
// at start; a browser loaded later draws without it.
void prepareApplication(bool pageAtStart = false);

// After: Qt's own texts (the buttons of every question, the file, print, font and
// colour dialogs) in Japanese, the Japanese gothic font for every window, so that the
// look does not depend on what else is installed, and no ending when the last window
// closes (each program ends through its own shutdown).
void setUpApplication(QApplication& app);

}  // namespace platform
