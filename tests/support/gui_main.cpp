// The main of test programs that need an application object: offscreen, with the
// program's set-up, and endProgramNow() turned into an exception the test can catch.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/AppSetup.h"
#include "services.h"
#include "support/ScriptedServices.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    platform::setEndProgramHandler([] { throw testing_support::ProgramEnded{}; });
    return RUN_ALL_TESTS();
}
