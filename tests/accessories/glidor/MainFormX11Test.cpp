// The window on a real X server with real message boxes: a goal's "OK?" is a modal box
// with an event loop of its own, and the game's other steps must go on behind it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MainForm.h"
#include "support/ScriptedServices.h"

namespace {

// The program's message boxes for real, on the real clock. Each box says on standard
// error which boxes were open under it. Nobody answers "OK?"; the later boxes are
// answered after a moment, as a user would.
class RealBoxServices : public testing_support::ScriptedServices {
  public:
    RealBoxServices() { clock_.start(); }

    void msgBox(const QString& text, const QString& title, platform::MsgIcon) override {
        QStringList under;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) under << box->text();
        }
        std::fprintf(stderr, "%s over [%s]\n", text.toUtf8().constData(),
                     under.join(u',').toUtf8().constData());
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
        if (text != u"OK?") QTimer::singleShot(300, &box, &QDialog::accept);
        box.exec();
    }
    qint64 msecsSinceStart() override { return clock_.elapsed(); }

  private:
    QElapsedTimer clock_;
};

// Scores the player's tenth goal and leaves the rest to the event loop. Ends the process:
// through the program's own ending (status 0) once "Game Over" is closed, or with status
// 3 when nothing has ended the game within ten seconds.
[[noreturn]] void playTheTenthGoal() {
    platform::setServices(std::make_unique<RealBoxServices>());
    platform::setEndProgramHandler({});
    auto* form = new MainForm([] { return 0.5; });
    form->load();
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) std::_Exit(4);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    glidor::TableState& s = form->game().table().state();
    s.playerScore = 9;
    s.puck = {3000, 4850, 255, 255};
    s.tate = 60;
    s.yoko = 0;
    s.computer.left = 0;
    QTimer::singleShot(10000, [] {
        std::fputs("the game did not end within ten seconds\n", stderr);
        std::_Exit(3);
    });
    QApplication::exec();
    std::_Exit(5);
}

TEST(GlidorOnX, GameoverComesOverAnOpenOk) {
    // The child runs this test alone in a fresh process, with an X server of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playTheTenthGoal(), testing::ExitedWithCode(0), "Gameover over \\[OK\\?\\]");
}

}  // namespace
