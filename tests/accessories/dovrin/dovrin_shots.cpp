// Pictures of the game window for review: the board in mid-game after sixteen moves of
// the computer against itself, and a stone in the middle of its flip.
//
//   dovrin_shots OUT_DIR
//
// The picture comes from the staged program folder when TOVARO_PROGRAM_DIR names one,
// otherwise from a fresh folder written by the build's own generator.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "ShippedFiles.h"
#include "app/AppSetup.h"
#include "frmDovrin.h"
#include "services.h"

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    platform::setProgramTitle(QStringLiteral("Dovrin"));
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QTemporaryDir fresh;
    QString folder =
        qEnvironmentVariable("TOVARO_PROGRAM_DIR") + QStringLiteral("/★MailData/DATA/Adata");
    if (!QFileInfo::exists(folder + QStringLiteral("/picture.bmp"))) {
        folder = fresh.path();
        if (!dovrin::writeShippedFiles(folder)) return 1;
    }

    int flips = 0;
    frmDovrin* window = nullptr;
    DovrinSetup setup;
    setup.folder = folder;
    // No pauses, except one picture taken halfway through a flip late in the game.
    setup.wait = [&](int) {
        if (++flips == 12 * 20 + 6) {
            settle(200);
            window->grab().save(out + QStringLiteral("/dovrin-flip.png"));
        }
    };
    window = new frmDovrin(std::move(setup));
    window->cmbPlayer[0]->setCurrentIndex(1);
    window->load();
    settle(300);
    for (int move = 0; move < 16; ++move) window->timPut_Timer();
    window->timPut->stop();
    settle(300);
    const bool saved = window->grab().save(out + QStringLiteral("/dovrin-midgame.png"));
    for (int move = 0; move < 30 && flips < 12 * 20 + 6; ++move) window->timPut_Timer();
    window->unloadForm();
    std::printf("%s\n", saved ? "dovrin-midgame.png written" : "could not write the picture");
    return saved ? 0 : 1;
}
