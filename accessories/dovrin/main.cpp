// Dovrin: the reversi game. Its picture and music lie beside the executable.

#include <QApplication>

#include "FluidMusic.h"
#include "app/AppSetup.h"
#include "frmDovrin.h"
#include "services.h"

int main(int argc, char** argv) {
    // Tested before QApplication is built, because its constructor aborts the program when no
    // display can be reached.
    if (!platform::haveDesktopSession(argv[0])) return platform::kNoDesktopExitCode;
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    platform::setProgramTitle(QStringLiteral("Dovrin"));
    DovrinSetup setup;
    setup.folder = QCoreApplication::applicationDirPath();
    setup.music = std::make_unique<dovrin::FluidMusic>();
    auto* window = new frmDovrin(std::move(setup));
    // Queued, so the quit runs from the event loop after the unloading code has returned, and is
    // not lost if the signal comes before exec.
    QObject::connect(window, &forms::Form::unloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->load();
    return app.exec();
}
