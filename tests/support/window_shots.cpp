// Pictures of the client's windows for review: starts the client in this
// process (its real start-up, in the program folder TOVARO_PROGRAM_DIR names),
// opens its windows and writes a PNG of each into the folder given.
//
//   window_shots OUT_DIR [PREFIX]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include "KidouForm.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "SetForm.h"
#include "StayForm.h"
#include "app/AppSetup.h"

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget* w, const QString& path) {
    w->show();
    w->raise();
    settle(300);
    w->grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    MainForm* main = forms::mainForm();
    settle(2500);  // the standby page, when there is one, has loaded and moved
    shoot(main, out + u'/' + prefix + QStringLiteral("main-window.png"));
    if (!prefix.isEmpty()) return 0;

    SetForm* set = forms::setForm();
    for (int tab = 0; tab < set->SSTab1->count(); ++tab) {
        set->SSTab1->setCurrentIndex(tab);
        shoot(set, out + QStringLiteral("/settings-tab%1.png").arg(tab + 1));
    }
    shoot(forms::memoryForm(), out + QStringLiteral("/memory-window.png"));
    shoot(forms::stayForm(), out + QStringLiteral("/standby-page-choice.png"));
    shoot(forms::kojinForm(), out + QStringLiteral("/password-window.png"));
    shoot(forms::kidouForm(), out + QStringLiteral("/password-prompt.png"));
    return 0;
}
