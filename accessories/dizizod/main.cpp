// The pet fish: one aquarium window, its files in DATA beside the executable.

#include <QApplication>

#include "AudioOutput.h"
#include "Form1.h"
#include "app/AppSetup.h"
#include "forms/CaretRest.h"
#include "services.h"

int main(int argc, char** argv) {
    if (!platform::haveDesktopSession(argv[0])) return platform::kNoDesktopExitCode;
    platform::prepareApplication();
    // The aquarium repaints small pieces of its window ten and more times a second. Through
    // shared memory each repaint first waits for the X server to have read the last one
    // (a round trip), which costs the program more than sending the pieces over its
    // connection does.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    platform::setProgramTitle(QStringLiteral("dizizod"));
    // The growth box holds the focus for as long as the fish swims; its cursor rests.
    new forms::CaretRest(app);

    auto* form = new dizizod::Form1(QCoreApplication::applicationDirPath(),
                                    std::make_unique<dizizod::AudioOutput>());
    // Closing the window stops the sound (its unload), then ends the program.
    QObject::connect(form, &forms::Form::unloaded, [] { platform::endProgramNow(); });
    form->load();
    return app.exec();
}
