// Pictures of the cleaner's progress dialog for review, on a made-up machine of 8 GiB
// (nothing is really allocated): partway through the run, and at its end.
//
//   sivrak_shots OUT_DIR

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "CleanerDriver.h"
#include "FakeMemory.h"
#include "ProgressDialog.h"
#include "app/AppSetup.h"

using namespace sivrak;
using namespace sivrak_testing;

namespace {

bool save(QWidget* w, const QString& path) {
    const bool ok = w->grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sivrak_shots OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    FakeAllocator memory;
    FakeProbe probe(8 * kGiB, 5 * kGiB, memory);
    CleaningRun run({1, 50, true, 0}, probe, memory);
    QPointer<ProgressDialog> dialog = new ProgressDialog(8192.0);
    dialog->show();
    CleanerDriver driver(run, dialog);
    bool ok = true;
    QObject::connect(&driver, &CleanerDriver::blockShown, [&](qint64 i) {
        if (i != 37 || !dialog) return;
        QApplication::processEvents();
        ok = save(dialog, out + QStringLiteral("/sivrak-progress.png")) && ok;
        // The end of the run, as it shows for its last moment.
        ProgressDialog finished(8192.0);
        finished.show();
        finished.showFinished(100);
        QApplication::processEvents();
        ok = save(&finished, out + QStringLiteral("/sivrak-finished.png")) && ok;
    });
    QObject::connect(&driver, &CleanerDriver::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    driver.start();
    app.exec();
    return ok ? 0 : 1;
}
