/*
 * Starts the viewer: checks for a desktop session before QApplication is built, then runs the
 * event loop until the window reports that it unloaded.
 */
#include <QApplication>

#include "Form1.h"
#include "app/AppSetup.h"
#include "services.h"

int main(int argc, char** argv) {
    if (!platform::haveDesktopSession(argv[0])) return platform::kNoDesktopExitCode;
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    platform::setProgramTitle(QStringLiteral("Columbra"));
    columbra::Form1* window = columbra::form1();
    QObject::connect(window, &forms::Form::unloaded, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}
