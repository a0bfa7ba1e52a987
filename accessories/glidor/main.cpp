/*
 * Stops with an exit code when there is no desktop session; otherwise sets up the application,
 * loads and shows the window, and runs the event loop until it is unloaded.
 */
#include <QApplication>

#include "MainForm.h"
#include "RepeatableRandom.h"
#include "app/AppSetup.h"

int main(int argc, char** argv) {
    if (!platform::haveDesktopSession(argv[0])) return platform::kNoDesktopExitCode;
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    auto* form = new MainForm(glidor::RepeatableRandom{});
    form->load();
    // Closing the window ends the program.
    QObject::connect(form, &forms::Form::unloaded, &app, &QCoreApplication::quit);
    form->show();
    return app.exec();
}
