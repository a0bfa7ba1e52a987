// Pictures of the aquarium for review: a grown fish swimming, the fish eating its frog,
// and a grumble line. The pictures and the sound come from the staged program folder
// (TOVARO_PROGRAM_DIR when set); the clock and the random numbers are scripted, so the
// pictures come out the same every time.
//
//   dizizod_shots OUT_DIR

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <random>

#include "DizizodFiles.h"
#include "FakeSoundSink.h"
#include "Form1.h"
#include "app/AppSetup.h"
#include "support/ScriptedServices.h"

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString stagedData() {
    const QString programDir = qEnvironmentVariable("TOVARO_PROGRAM_DIR");
    if (programDir.isEmpty()) return QString::fromUtf8(DIZIZOD_STAGED_DATA);
    return QDir(programDir).filePath(QStringLiteral("★MailData/DATA/Ddata/DATA"));
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dizizod_shots OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // A folder of the program's own, with the shipped files and a settings copy of a
    // fish that has seen 85 mails.
    QTemporaryDir folder;
    const QDir data(folder.filePath(QStringLiteral("DATA")));
    QDir().mkpath(data.path());
    const QDir staged(stagedData());
    for (const QString& name : staged.entryList(QDir::Files))
        QFile::copy(staged.filePath(name), data.filePath(name));
    QFile ini(data.filePath(dizizod::files::settingsCopy()));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("[EXEINI]\r\nNUMBER28=85\r\n");
    ini.close();

    testing_support::ScopedScriptedServices services;
    services->clockNow = QDateTime(QDate(2026, 1, 2), QTime(21, 30, 0));
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    services->randoms.push_back(0.6);  // the first course: to the right
    for (int i = 0; i < 200000; ++i) services->randoms.push_back(uniform(gen));

    auto* form =
        new dizizod::Form1(folder.path(), std::make_unique<dizizod::testing::FakeSoundSink>());
    form->load();
    const auto advance = [&](qint64 ms) {
        for (qint64 done = 0; done < ms; done += 50) {
            services->clockMsecs += 50;
            services->clockNow = services->clockNow.addMSecs(50);
            form->runDue();
        }
        settle(50);
    };
    const auto shoot = [&](const char* name) {
        settle(200);
        const QString path = out.filePath(QString::fromLatin1(name));
        if (!form->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    };

    advance(3300);  // second 3: a bubble leaves the fish's mouth
    shoot("dizizod-aquarium.png");

    form->mnuesa2->trigger();
    advance(550);
    while (form->tank().fishPicture() != dizizod::FishPicture::Eating) advance(50);
    shoot("dizizod-feeding.png");

    advance(30000 - 3300 - 550 - 600 - services->clockMsecs % 50);
    while (form->tank().scene().texts.isEmpty()) advance(50);
    shoot("dizizod-grumble.png");
    return 0;
}
