// The main of test programs that need a real X display: an Xvfb of their own, the xcb
// platform, no session bus (so that a tray icon docks with an X tray host, not through
// one), the program's set-up, and endProgramNow() turned into an exception; with
// TOVARO_TEST_WINDOW_MANAGER, openbox managing the screen before the program connects;
// with TOVARO_TEST_ACCESSIBILITY_BUS, a session bus of the program's own instead, with
// the accessibility bus on it switched on.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/AppSetup.h"
#include "services.h"
#include "support/ScriptedServices.h"
#include "support/XvfbSession.h"
#ifdef TOVARO_TEST_ACCESSIBILITY_BUS
#include "support/AccessibilityBus.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
#ifdef TOVARO_TEST_SCREEN
    testing_support::XvfbSession x(QStringLiteral(TOVARO_TEST_SCREEN));
#else
    testing_support::XvfbSession x;
#endif
#ifdef TOVARO_TEST_WINDOW_MANAGER
    // A desktop's window manager runs before the program connects, and Qt reads what the
    // manager supports (the frame extents among them) when it connects: started later,
    // Qt can miss a window's frame altogether.
    testing_support::WindowManager manager;
#endif
    qputenv("QT_QPA_PLATFORM", "xcb");
#ifdef TOVARO_TEST_ACCESSIBILITY_BUS
    testing_support::AccessibilityBus accessibility;
#else
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
#endif
    qunsetenv("WAYLAND_DISPLAY");
    platform::prepareApplication();
    int status = 0;
    {
        QApplication app(argc, argv);
        platform::setUpApplication(app);
        platform::setEndProgramHandler([] { throw testing_support::ProgramEnded{}; });
        status = RUN_ALL_TESTS();
    }
    return status;
}
