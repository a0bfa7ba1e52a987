/*
 * Drives the Glidor window with simulated clicks, pointer moves and a scripted clock, and checks
 * its layout, puck and paddle positions, scores, messages and pictures. The fixture installs
 * scripted services, then builds and loads the form; its tests mostly set the table's state
 * directly, move time on with advance, and read back the state, the labels or the recorded
 * messages. Because the tests move the clock themselves, positions can be compared to the exact
 * twip. A message runs the test's own callback in place of a dialog, and that callback may call
 * advance again while the message counts as open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "MainForm.h"
#include "TablePictures.h"
#include "forms/Twips.h"
#include "support/CaptionFit.h"
#include "support/ScriptedServices.h"

using forms::pxToTwips;
using glidor::Box;
using testing_support::ProgramEnded;

namespace {

// The form is a raw pointer that TearDown deletes while services, a member, is still alive.
// TearDown also runs after a failed ASSERT, so a test need not clean up before it stops.
class GlidorWindow : public testing::Test {
  protected:
    void SetUp() override {
        services->clockMsecs = 10000;
        // The lambda asks services at each draw, so a test can fill services->randoms long after
        // the form was built.
        form = new MainForm([this] { return services->random(); });
        form->load();
    }
    void TearDown() override { delete form; }

    // Moves the services' clock on a millisecond at a time, running what falls due as
    // the window's own timer would, and what the window asked to be done after a tick
    // (a goal's message).
    void advance(qint64 ms) {
        // Single milliseconds keep beats of different lengths in their proper order. No event loop
        // runs here, so without sendPostedEvents a call queued to the form would not be delivered.
        // The clock is shared, so an advance made inside a message callback adds to the time, and
        // the outer loop then finishes its own count.
        for (qint64 i = 0; i < ms; ++i) {
            ++services->clockMsecs;
            form->runDueTicks();
            QCoreApplication::sendPostedEvents(form, QEvent::MetaCall);
        }
    }

    // A reference into the live game: what a test writes here is what the next tick works on.
    glidor::TableState& state() { return form->game().table().state(); }

    QStringList messageTexts() {
        QStringList texts;
        for (const auto& m : services->messages) texts << m.text;
        return texts;
    }

    // A puck that reaches the computer's goal line on the next physics beat.
    void puckAboutToScore() {
        // One step of 60 takes the top from 4850 to 4910. The computer's paddle is put at the far
        // left, well away from a puck at 3000.
        state().puck = {3000, 4850, 255, 255};
        state().tate = 60;
        state().yoko = 0;
        state().computer.left = 0;
    }

    testing_support::ScopedScriptedServices services;
    MainForm* form = nullptr;
};

TEST_F(GlidorWindow, LooksAsDesigned) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Glidor"));
    // At 15 twips to the pixel, 4125 twips is 275 pixels, the width of the table picture.
    EXPECT_EQ(pxToTwips(form->width()), 4125);
    EXPECT_EQ(form->height(), 391);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Positions and sizes are in twips: 720, 120, 615, 255 is a button at pixel 48, 8 that is 41
    // by 17 pixels.
    struct Control {
        QWidget* w;
        QString text;
        QRect twips;
    } const controls[] = {
        {form->Command1, QStringLiteral("Start"), {720, 120, 615, 255}},
        {form->Command2, QStringLiteral("Pose"), {1440, 120, 615, 255}},
        {form->Label3, QStringLiteral("あなた"), {120, 120, 615, 255}},
        {form->Label4, QStringLiteral("Computer"), {120, 5400, 1215, 255}},
        {form->Label10, QStringLiteral("Score"), {3120, 2400, 615, 255}},
        {form->Label14, QStringLiteral("10Point Gameover"), {1440, 5520, 2655, 255}},
        {form->Label1, QStringLiteral("0"), {3720, 2400, 375, 375}},
        {form->Label2, QStringLiteral("0"), {3720, 2760, 375, 375}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.text.toStdString());
        // Whatever is not a QLabel is taken to be a QPushButton, so a new row must name one of the
        // two.
        const QString text = qobject_cast<QLabel*>(c.w) ? qobject_cast<QLabel*>(c.w)->text()
                                                        : qobject_cast<QPushButton*>(c.w)->text();
        EXPECT_EQ(text, c.text);
        const QRect g = c.w->geometry();
        EXPECT_EQ(
            QRect(pxToTwips(g.x()), pxToTwips(g.y()), pxToTwips(g.width()), pxToTwips(g.height())),
            c.twips);
    }
    EXPECT_EQ(form->Command1->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(form->Command2->palette().color(QPalette::Button), QColor(255, 0, 255));
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(form->Label2->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(form->Command2->isEnabled());
    EXPECT_TRUE(form->puckHitBoxShown());
    EXPECT_EQ(testing_support::clippedCaptions(form), QStringList());
}

TEST_F(GlidorWindow, ThePointersXCentresThePlayersPaddle) {
    form->show();
    const int y = 100;
    QTest::mouseMove(form, QPoint(20, y));
    // Pixel 20 is 300 twips, and 240 less puts the paddle's left edge at 60.
    EXPECT_EQ(state().player.left, 20 * 15 - 240);
    // Over a caption the pointer is still over the table.
    const QPoint overScore = form->Label10->geometry().center();
    QTest::mouseMove(form, overScore);
    EXPECT_EQ(state().player.left, overScore.x() * 15 - 240);
    // Far right: the next limit beat pulls the paddle back, the picture follows it.
    QTest::mouseMove(form, QPoint(266, y));
    // The move itself is not limited: 3750 stands until the next beat brings it down to 3500.
    EXPECT_EQ(state().player.left, 3990 - 240);
    advance(1);
    EXPECT_EQ(state().player.left, 3500);
    advance(10);
    EXPECT_EQ(form->game().pictures().playerLeft, 3500);
    EXPECT_EQ(state().player.top, 840);
}

TEST_F(GlidorWindow, StartAndPoseDriveThePuckAndTheButtons) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_FALSE(form->Command1->isEnabled());
    EXPECT_TRUE(form->Command2->isEnabled());
    EXPECT_FALSE(form->puckHitBoxShown());
    EXPECT_TRUE(form->game().isRunning());
    advance(80);
    // Ten steps of 60 in 80 ms mean one physics beat every 8 ms, which is why later tests advance
    // by 8 for a single step.
    EXPECT_EQ(state().puck.top, 1560 + 10 * 60);
    EXPECT_EQ(state().computer.left, 1200 - 2 * 300) << "the puck is left of its aim";

    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(form->Command2->isEnabled());
    const Box puck = state().puck;
    advance(200);
    EXPECT_EQ(state().puck, puck);

    // Resuming with the puck under the paddle starts the player's special shot, whose
    // jitter comes from the random source.
    state().puck = {2100, 1100, 255, 255};
    // With yoko at 0 the puck has no sideways step of its own, so the change in left checked below
    // comes from the shot.
    state().tate = 60;
    state().yoko = 0;
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_EQ(state().shotState, glidor::kPlayerShot);
    EXPECT_EQ(state().playerShots, 1);
    services->randoms = {0.5, 0.5, 0.5};
    advance(8);
    // One beat with each draw at 0.5 gives top 1100 + 60 + 122 = 1282 and left 2100 + 92 - 93 =
    // 2099.
    EXPECT_EQ(state().puck.top, 1100 + 60 + 122);
    EXPECT_EQ(state().puck.left, 2100 + 92 - 93);
}

TEST_F(GlidorWindow, TheClockRunsOnlyWhileAGameIsInPlay) {
    form->show();
    EXPECT_FALSE(form->clockRunning()) << "before Start";
    // At rest the paddle's picture still follows the pointer, then the clock stops again.
    QTest::mouseMove(form, QPoint(100, 100));
    EXPECT_TRUE(form->clockRunning());
    // Long enough for the picture to catch up at 1500 - 240 = 1260, after which nothing is left to
    // do and the clock stops.
    advance(20);
    EXPECT_EQ(form->game().pictures().playerLeft, 100 * 15 - 240);
    EXPECT_FALSE(form->clockRunning());

    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_TRUE(form->clockRunning());
    advance(100);
    EXPECT_TRUE(form->clockRunning());
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_FALSE(form->clockRunning()) << "while paused";

    // The speed-up goes on counting while the clock stands still: five seconds of Pose
    // leave the steps larger by 5 and 50 once play resumes.
    const qint32 tate = state().tate, yoko = state().yoko;
    // The clock is moved directly, not through advance, so no tick runs during the pause. The
    // checks follow the click at once, which means Start itself makes up the missed seconds.
    services->clockMsecs += 5000;
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    // The steps carry a direction in their sign, so the growth is measured on absolute values.
    EXPECT_EQ(std::abs(state().tate) - std::abs(tate), 5);
    EXPECT_EQ(std::abs(state().yoko) - std::abs(yoko), 50);
    EXPECT_TRUE(form->clockRunning());
}

TEST_F(GlidorWindow, AGoalAsksOkAndPlayResumesWhenItIsClosed) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    puckAboutToScore();
    bool checked = false;
    // The callback runs inside the message call, before the game learns that the message was
    // closed. The checked flag proves that it ran at all.
    services->duringMessage = [&] {
        checked = true;
        EXPECT_TRUE(form->game().isWaitingForGoal());
        EXPECT_EQ(form->Label1->text(), QStringLiteral("1")) << "the score shows at once";
        const Box puck = state().puck;
        advance(500);  // the message stays open; the window's clock goes on
        EXPECT_EQ(state().puck, puck);
    };
    advance(8);
    ASSERT_TRUE(checked);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("OK?"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("Glidor"));
    // Closing the message puts the puck and the computer's paddle back at their places, and play
    // goes on without another click on Start.
    EXPECT_EQ(state().puck, (Box{1520, 1680, 255, 255}));
    EXPECT_EQ(state().computer.left, 1560);
    EXPECT_TRUE(form->game().isRunning());
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0"));
}

TEST_F(GlidorWindow, TheTenthGoalEndsTheProgramAfterTwoMessagesWithNothingRunning) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    state().playerScore = 9;
    puckAboutToScore();
    Box puckAtEnd{};
    // The callback is entered again for each message, so it looks at the last one recorded, which
    // is the one just opened.
    services->duringMessage = [&] {
        const QString shown = services->messages.back().text;
        if (shown == u"OK?") {
            advance(1000);  // the end-of-game check comes round while "OK?" is open
        } else if (shown == u"Gameover") {
            EXPECT_TRUE(form->game().isOver());
            puckAtEnd = state().puck;
            advance(3000);
            EXPECT_EQ(state().puck, puckAtEnd) << "nothing moves behind the messages";
            EXPECT_EQ(state().playerScore, 10);
        }
    };
    // The scripted services turn the end of the program into an exception, which has to travel out
    // through the nested advance calls.
    EXPECT_THROW(advance(8), ProgramEnded);
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("OK?"), QStringLiteral("Gameover"),
                                           QStringLiteral("Game Over")}));
}

TEST_F(GlidorWindow, TheComputersTenthGoalDoesNotEndTheGame) {
    state().computerScore = 10;
    advance(2000);
    EXPECT_FALSE(form->game().isOver());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(GlidorWindow, AScoreOfManyDigitsStillShowsWhole) {
    state().computerScore = 12345;
    // One tick carries the score from the state to the label, even before Start.
    advance(1);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("12345"));
    EXPECT_EQ(testing_support::clippedCaptions(form), QStringList());
}

TEST_F(GlidorWindow, ThePucksPictureIsDrawnWhereThePuckIs) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    state().puck = {1500, 2400, 255, 255};
    // Zero steps hold the puck still while its picture is brought up to date.
    state().tate = 0;
    state().yoko = 0;
    advance(10);
    const QImage shot = form->grab().toImage();
    // 1500 and 2400 twips are pixels 100 and 160; 8 more lands near the middle of the 19 pixel
    // picture.
    const QColor centre = shot.pixelColor(100 + 8, 160 + 8);
    EXPECT_GT(centre.red(), 2 * centre.green()) << "the red puck at (100, 160) pixels";
    const QColor ice = shot.pixelColor(100 + 8, 130);
    EXPECT_GT(ice.blue(), 200) << "the table's surface above it";
}

TEST_F(GlidorWindow, ClosingTheWindowStopsTheGame) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    bool unloaded = false;
    QObject::connect(form, &forms::Form::unloaded, [&] { unloaded = true; });
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(unloaded);
    const Box puck = state().puck;
    // The form must survive its own closing, since advance still calls it and TearDown deletes it.
    // At 8 ms a beat, 100 ms would otherwise move the puck twelve times.
    advance(100);
    EXPECT_EQ(state().puck, puck);
}

TEST(GlidorPictures, HaveTheirSizesAndTheGoalLinesTheirColours) {
    const QImage table = glidor::tablePicture();
    EXPECT_EQ(table.size(), QSize(275, 392));
    // 540 to 795 twips is rows 36 to 53, so row 45 lies well inside the band; row 343 does the
    // same for rows 335 to 351.
    const QColor green = table.pixelColor(20, 45);  // 540 to 795 twips
    EXPECT_GT(green.green(), 150);
    EXPECT_LT(green.red(), 60);
    const QColor magenta = table.pixelColor(20, 343);  // 5025 to 5265 twips
    EXPECT_GT(magenta.red(), 150);
    EXPECT_GT(magenta.blue(), 150);
    EXPECT_LT(magenta.green(), 60);
    EXPECT_EQ(table.pixelColor(20, 182), QColor(Qt::black)) << "the centre line at 2730 twips";

    struct Picture {
        QImage image;
        QSize size;
    } const pictures[] = {{glidor::playerPaddlePicture(), {39, 35}},
                          {glidor::computerPaddlePicture(), {39, 35}},
                          {glidor::puckPicture(), {19, 19}}};
    for (const Picture& p : pictures) {
        EXPECT_EQ(p.image.size(), p.size);
        // A transparent bottom right corner lets the table show around the drawn shape.
        EXPECT_EQ(p.image.pixelColor(p.size.width() - 1, p.size.height() - 1).alpha(), 0);
    }
}

}  // namespace
