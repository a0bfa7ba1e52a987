#include <QApplication>

#include "MainForm.h"
#include "Settings.h"
#include "app/AppSetup.h"
#include "secrets/Secrets.h"

int main(int argc, char** argv) {
    if (!platform::haveDesktopSession(argv[0])) return platform::kNoDesktopExitCode;
    // The settings window and the receive session hold the POP password.
    secrets::keepOutOfCoreFiles();
    // The standby page is the one page that can show at start.
    platform::prepareApplication(settings::readInt(settings::keys::standbyView) == 1);
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    // Loading the main window is the start-up; it shows the window itself, or
    // the password prompt first.
    forms::mainForm();
    return app.exec();
}
