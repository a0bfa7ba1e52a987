// Sivrak, the memory cleaner: takes a share of physical memory in up to a hundred
// blocks, writes every page of them, and gives them all back, so that the system
// hands memory back from other processes. It reads no command line, writes no file
// and ends with exit code 0 on every path.

#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "BlockAllocator.h"
#include "CleanerDriver.h"
#include "CleanerSettings.h"
#include "CleaningRun.h"
#include "MemoryProbe.h"
#include "ProcessGuard.h"
#include "ProgressDialog.h"
#include "app/AppSetup.h"

namespace {

// Started from a session with no display (a service, a terminal over ssh), the
// cleaner runs without its dialog instead of failing to open a window. A display that
// is named but cannot be reached (a closed X session) ends in the same place: the
// platform falls back to drawing off screen, where the dialog is not made.
bool prepareDisplay() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!wayland && !qEnvironmentVariableIsSet("DISPLAY")) return false;
    qputenv("QT_QPA_PLATFORM", wayland ? "wayland;xcb;offscreen" : "xcb;offscreen");
    return true;
}

bool dialogCanShow(bool platformChosenByUser) {
    return platformChosenByUser || QGuiApplication::platformName() != QStringLiteral("offscreen");
}

int RunMemoryClean(int argc, char** argv) {
    // Should memory still run out, the kernel ends the cleaner, not the user's programs.
    sivrak::offerToOutOfMemoryKiller();
    // A second cleaner would only double the load it is meant to relieve.
    const std::optional<sivrak::InstanceLock> lock = sivrak::InstanceLock::acquire();
    if (!lock) return 0;

    const bool platformChosenByUser = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    bool display = prepareDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (display) {
        auto gui = std::make_unique<QApplication>(argc, argv);
        platform::setUpApplication(*gui);
        display = dialogCanShow(platformChosenByUser);
        app = std::move(gui);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    const sivrak::CleanerSettings settings =
        sivrak::readCleanerSettings(sivrak::settingsPath(QCoreApplication::applicationDirPath()));
    sivrak::ProcMemoryProbe probe;
    sivrak::MappedAllocator allocator;
    const bool withDialog = display && settings.dialogVisible;
    sivrak::CleaningRun run(
        settings, probe, allocator,
        withDialog ? sivrak::kAddressMarginWithDialog : sivrak::kAddressMarginWithoutDialog);

    sivrak::ProgressDialog* dialog = nullptr;
    if (withDialog) {
        dialog =
            new sivrak::ProgressDialog(double(run.lastStatus().totalPhys) / double(sivrak::kMiB));
        dialog->show();
    }
    sivrak::CleanerDriver driver(run, dialog);
    QObject::connect(&driver, &sivrak::CleanerDriver::finished, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    driver.start();
    app->exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunMemoryClean(argc, argv); }
