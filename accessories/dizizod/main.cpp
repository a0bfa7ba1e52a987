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
