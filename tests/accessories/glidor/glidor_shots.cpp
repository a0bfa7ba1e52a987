// Pictures of the air-hockey window for review: the table at rest before Start, and the
// game in play, played on a clock of its own so that every run gives the same picture.
//
//   glidor_shots OUT_DIR

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "MainForm.h"
#include "RepeatableRandom.h"
#include "app/AppSetup.h"
#include "services.h"

namespace {

// Services whose clock the program moves; messages are only counted, so a goal in play
// does not wait for a click.
class ShotServices final : public platform::Services {
  public:
    qint64 clock = 0;
    int messages = 0;

    void msgBox(const QString&, const QString&, platform::MsgIcon) override { ++messages; }
    bool ask(const QString&, const QString&) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool startProcess(const QString&, const QStringList&) override { return false; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceStart() override { return clock; }
    double random() override { return 0.0; }
};

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void play(MainForm* form, ShotServices* s, qint64 ms, int pointerX) {
    for (qint64 i = 0; i < ms; ++i) {
        ++s->clock;
        form->game().pointerMoved(pointerX);
        form->runDueTicks();
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    auto owned = std::make_unique<ShotServices>();
    ShotServices* s = owned.get();
    platform::setServices(std::move(owned));

    auto* form = new MainForm(glidor::RepeatableRandom{});
    form->load();
    form->show();
    settle(300);
    form->grab().save(out + QStringLiteral("/glidor-table-at-rest.png"));

    form->Command1->click();
    // The player's paddle tracks the puck's side of the table for a few seconds.
    play(form, s, 2500, 2600);
    // Then on until the puck crosses the middle of the table, for a picture of play.
    for (int n = 0; n < 3000; ++n) {
        const qint32 top = form->game().state().puck.top;
        if (top > 2300 && top < 3000 && form->game().pictures().puckTop == top) break;
        play(form, s, 1, 900);
    }
    settle(200);
    form->grab().save(out + QStringLiteral("/glidor-in-play.png"));
    delete form;
    return 0;
}
