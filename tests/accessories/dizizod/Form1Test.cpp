/*
 * Runs the aquarium window against a temporary folder, a scripted clock and message box, and in
 * most tests a recording sound sink, so nothing depends on real time or a sound device. SetUp
 * stages the files, a test may then change or remove some of them, and open() builds and loads the
 * window, so file changes meant for the load must come first. From there advance() moves the
 * virtual time and runs what is due, after which the tests read widgets, the tank's scene, the
 * sink's call log or the recorded messages. A second test suite checks the real audio output with
 * no sound server.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <optional>

#include "AquariumView.h"
#include "AudioOutput.h"
#include "DizizodFiles.h"
#include "FakeSoundSink.h"
#include "Form1.h"
#include "art/Art.h"
#include "support/CaptionFit.h"
#include "support/NoSoundServer.h"
#include "support/ScriptedServices.h"

using namespace dizizod;
using dizizod::testing::FakeSoundSink;
using testing_support::ProgramEnded;
using testing_support::ScopedScriptedServices;

namespace {

// The program's folder with its DATA beside it, as staged: the pictures and the sound
// from the generator, and the client's settings copy when the test writes one.
class DizizodForm1Test : public ::testing::Test {
  protected:
    // Members go in reverse order of declaration, so the folder and the scripted services are
    // still there when the window's pointer goes. TearDown has deleted the window itself by then.
    QTemporaryDir folder;
    ScopedScriptedServices services;
    // Turns null by itself when the window is deleted, so a test may delete the window early and
    // the delete in TearDown then does nothing.
    QPointer<Form1> form;
    // Borrowed: ownership moves into the window in open(), so this must not be used after the
    // window is gone. It stays null in a test that builds the window without open().
    FakeSoundSink* sink = nullptr;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test starts with half a
        // DATA folder.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("DATA")));
        for (const auto& p : art::pictures()) ASSERT_TRUE(p.image.save(data(p.fileName)));
        writeFile(files::waterSound(), waveFileBytes(art::babble()));
        // A fixed start makes the date and time the same on every run; advance() moves this clock
        // and the millisecond count together.
        services->clockNow = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 1));
    }
    void TearDown() override { delete form.data(); }

    QString data(const QString& name) const {
        return folder.filePath(QStringLiteral("DATA/") + name);
    }
    // The file closes when the function returns, so the bytes are on disk before a following
    // open() reads them. The assertion leaves only this helper; the calling test goes on after a
    // failure.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(data(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The neighbouring key holds 1, a value none of the growth tests expect, so reading the wrong
    // key would show. The value goes in unchecked, which lets a test write text or a negative
    // number.
    void writeGrowth(const QByteArray& value) {
        writeFile(files::settingsCopy(), "[EXEINI]\r\nNUMBER27=1\r\nNUMBER28=" + value + "\r\n");
    }

    // The raw pointer is taken before the move, since the unique pointer is empty afterwards.
    // Calling this twice overwrites the form pointer without deleting the earlier window, so a
    // test that opens again deletes the window first.
    void open() {
        auto fake = std::make_unique<FakeSoundSink>();
        sink = fake.get();
        form = new Form1(folder.path(), std::move(fake));
        form->load();
    }

    // The clock moves on in steps, as the window's timer would see it.
    void advance(qint64 ms) {
        // Whole steps of 50 only: 550 makes eleven steps, and 30 would still move the clock by 50.
        // Both clocks move before runDue(), so what falls due at the end of a step runs within
        // that step.
        for (qint64 done = 0; done < ms; done += 50) {
            services->clockMsecs += 50;
            services->clockNow = services->clockNow.addMSecs(50);
            form->runDue();
        }
    }
};

TEST_F(DizizodForm1Test, LoadShowsATopmostAquariumWithItsMenusAndStartsTheSound) {
    open();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("アジアアロワナ・・・時々ボヤキます。　餌の大きさは気にしないでね。"
                             "小さいと見えませんから・・・。"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->view->size(), QSize(797, 579));

    const auto menus = form->menuBar->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("飼育(&S)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("操作((&M)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("水音(&W)"));
    EXPECT_EQ(form->mnuesa2->text(), QStringLiteral("餌をやる"));
    EXPECT_EQ(form->mEnd2->text(), QStringLiteral("終了"));
    EXPECT_EQ(form->mnarasu->text(), QStringLiteral("鳴らす"));
    EXPECT_EQ(form->mstop->text(), QStringLiteral("止める"));
    // Loading has already started the sound, so only stopping is on offer.
    EXPECT_FALSE(form->mnarasu->isEnabled());
    EXPECT_TRUE(form->mstop->isEnabled());

    // Looping keeps the synchronous switch off; none of the switches is shown.
    EXPECT_TRUE(form->ChkLoop->isChecked());
    EXPECT_FALSE(form->ChkSynchro->isChecked());
    EXPECT_FALSE(form->ChkSynchro->isEnabled());
    EXPECT_FALSE(form->ChkOnMem->isChecked());
    // The element type is spelled out because the widgets are of different classes, and a plain
    // braced list of their pointers would have no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->ChkLoop, form->ChkSynchro, form->ChkOnMem, form->Command1, form->Command2})
        EXPECT_FALSE(w->isVisible());

    // Stop, then play: looping, asynchronously, the shipped water sound.
    EXPECT_EQ(std::string(sink->calls.begin(), sink->calls.end()), "sp");
    // Fatal, because the lines below index the first play.
    ASSERT_EQ(sink->plays.size(), 1u);
    EXPECT_TRUE(sink->plays[0].loop);
    EXPECT_FALSE(sink->plays[0].sync);
    // Compares the samples that reached the sink with those the generator made, so the file must
    // have been both found and parsed.
    EXPECT_EQ(sink->plays[0].sound.data, art::babble().data);
    EXPECT_TRUE(services->messages.empty());

    EXPECT_EQ(form->Label2[0]->text(), QStringLiteral("チビアロ"));
    EXPECT_EQ(form->Label2[1]->text(), QStringLiteral("もう立派なアロワナ"));
    EXPECT_EQ(form->Label2[2]->text(), QStringLiteral("かなりアロワナらしく・・・"));
    EXPECT_EQ(form->Label2[3]->text(), QStringLiteral("成長指数"));
    EXPECT_EQ(form->Label2[3]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(testing_support::clippedCaptions(form), QStringList());
}

// Text, bar and fish size follow different limits. The fish takes a percentage of 4650 by 1800,
// held between 10 and 100: 37 gives 1720.5 by 666, while 5 is shown as 5 but sized as 10, giving
// 465 by 180. The text is capped at 100 yet keeps a negative number, and the bar stops at 0.
TEST_F(DizizodForm1Test, GrowthFromTheSettingsCopySizesTheFish) {
    struct Case {
        const char* name;
        // No value means that no settings copy is written, which differs from a copy with an
        // unusable value.
        std::optional<QByteArray> value;
        QString text;
        int bar;
        double width, height;
    };
    const Case cases[] = {
        {"250", QByteArray("250"), QStringLiteral("100"), 100, 4650, 1800},
        {"37", QByteArray("37"), QStringLiteral("37"), 37, 1720.5, 666},
        {"5", QByteArray("5"), QStringLiteral("5"), 5, 465, 180},
        {"no settings copy", std::nullopt, QStringLiteral("0"), 0, 465, 180},
        {"abc", QByteArray("abc"), QStringLiteral("0"), 0, 465, 180},
        {"-5", QByteArray("-5"), QStringLiteral("-5"), 0, 465, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind; otherwise the case without a copy would read
        // the 5 written just before it.
        QFile::remove(data(files::settingsCopy()));
        if (c.value) writeGrowth(*c.value);
        open();
        EXPECT_EQ(form->Text2->text(), c.text);
        EXPECT_EQ(form->ProgressBar1->value(), c.bar);
        EXPECT_DOUBLE_EQ(form->tank().fish().width, c.width);
        EXPECT_DOUBLE_EQ(form->tank().fish().height, c.height);
        // The copy is the client's: read, never written.
        if (c.value) {
            QFile f(data(files::settingsCopy()));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "[EXEINI]\r\nNUMBER27=1\r\nNUMBER28=" + *c.value + "\r\n");
        }
        // The next round's open() overwrites the pointer, so the window has to go here.
        delete form.data();
    }
}

TEST_F(DizizodForm1Test, MissingSoundShowsOneErrorAndTheAquariumRunsOn) {
    QFile::remove(data(files::waterSound()));
    bool waterDrawn = false;
    // Set before open() so that it is in place whenever the box appears. The flag starts false, so
    // a box that never came would fail the test too.
    services->duringMessage = [&] { waterDrawn = form->tank().scene().framed; };
    open();
    // The box comes once the window stands, over water already drawn.
    EXPECT_TRUE(services->messages.empty());
    // The error waits for the event loop, so the count goes from none to one across this call.
    QCoreApplication::processEvents();
    EXPECT_TRUE(waterDrawn);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("API がエラーを返しました"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Critical);
    // The play entry stays disabled although nothing plays: the menus follow the request, not its
    // success.
    EXPECT_FALSE(form->mnarasu->isEnabled());

    const double left = form->tank().fish().left;
    // A second of game time shows that the fish still swims and that the failed sound is not
    // reported again.
    advance(1000);
    EXPECT_TRUE(form->tank().scene().framed);
    EXPECT_NE(form->tank().fish().left, left);
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(DizizodForm1Test, PipesInPlaceOfThePicturesAreNeverOpened) {
    // Opening a pipe to read waits for a writer: the window would never come up.
    for (const auto& p : art::pictures()) {
        // The picture has to go first, since mkfifo fails on a path that already exists.
        ASSERT_TRUE(QFile::remove(data(p.fileName)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(data(p.fileName)).constData(), 0600), 0);
    }
    open();
    // A picture that cannot be loaded leaves an empty pixmap, and the window still comes up.
    EXPECT_TRUE(form->Picture2->pixmap().isNull());
    const double left = form->tank().fish().left;
    advance(1000);
    EXPECT_NE(form->tank().fish().left, left);
    // Paints the whole view once without its pictures; getting through the call is the check.
    form->view->grab();
}

TEST_F(DizizodForm1Test, WithoutASoundServerTheSameErrorOnceAndNoWait) {
    testing_support::NoSoundServer noServer;
    // Built by hand to use the real output, so the sink pointer stays null in this test. The sound
    // server is already out of reach when the output is constructed.
    form = new Form1(folder.path(), std::make_unique<AudioOutput>());
    form->load();
    QCoreApplication::processEvents();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("API がエラーを返しました"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
    const double left = form->tank().fish().left;
    advance(1000);
    EXPECT_NE(form->tank().fish().left, left);
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(DizizodForm1Test, SoundMenuStopsAndStartsAgain) {
    open();
    form->mstop->trigger();
    EXPECT_FALSE(sink->playing);
    EXPECT_TRUE(form->mnarasu->isEnabled());
    EXPECT_FALSE(form->mstop->isEnabled());

    form->mnarasu->trigger();
    EXPECT_TRUE(sink->playing);
    // The first of the two plays came from loading the window.
    EXPECT_EQ(sink->plays.size(), 2u);
    EXPECT_FALSE(form->mnarasu->isEnabled());
    EXPECT_TRUE(form->mstop->isEnabled());
    EXPECT_TRUE(services->messages.empty());

    // Without the file the menus switch all the same, after the error.
    form->mstop->trigger();
    QFile::remove(data(files::waterSound()));
    // Starts true so that the check below fails if the box never appears.
    bool onTopDuringBox = true;
    services->duringMessage = [&] {
        // Asks the native window rather than the widget, because the flag is expected to change
        // there while the box is open.
        onTopDuringBox = form->windowHandle()->flags() & Qt::WindowStaysOnTopHint;
    };
    // Here the box opens and is answered inside the trigger, so no turn of the event loop is
    // needed, unlike the error at load.
    form->mnarasu->trigger();
    // The box has no owner: the window steps down from the top while it is open.
    EXPECT_FALSE(onTopDuringBox);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("API がエラーを返しました"));
    // The window is back on top once the box is answered.
    EXPECT_TRUE(form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // As after a failed load, the menus stand as if the sound were playing.
    EXPECT_FALSE(form->mnarasu->isEnabled());
    EXPECT_TRUE(form->mstop->isEnabled());
}

TEST_F(DizizodForm1Test, FeedingFromTheMenuBringsTheFishToTheFood) {
    writeGrowth("60");
    open();
    advance(1000);
    form->mnuesa2->trigger();
    // The flag rises with the menu click itself; the fish turns to the food only as the clock
    // moves on.
    EXPECT_EQ(form->tank().feedFlag(), 1);
    advance(550);
    EXPECT_EQ(form->tank().moveState(), Esada);
    EXPECT_TRUE(form->tank().scene().food);
    advance(900);
    EXPECT_EQ(form->tank().fishPicture(), FishPicture::Eating);
    EXPECT_EQ(form->tank().feedFlag(), 0);
    // The frame's size depends on the window manager, so the expected place is worked out from it.
    // At 15 twips to the pixel, an outer width of 800 would give 800 * 15 / 2 - 2500 = 3500 for
    // the left edge.
    const QRect outer = form->frameGeometry();
    EXPECT_DOUBLE_EQ(form->tank().fish().left, outer.width() * 15 / 2.0 - 2500);
    EXPECT_DOUBLE_EQ(form->tank().fish().top, outer.height() * 15 / 2.0 - 3500);
}

TEST_F(DizizodForm1Test, PaintsTheWaterTheFlashingLightsAndAGrumbleLine) {
    open();
    advance(1000);  // the red lights come with the frame at one second
    ASSERT_TRUE(form->tank().scene().redLights);
    const QImage shot = form->view->grab().toImage();
    const QImage tile = art::waterTile();
    // The water repeats a 32-pixel tile from the view's corner, so the point (100, 300) must match
    // the tile at (4, 12), and (790, 200) below must match (22, 8).
    EXPECT_EQ(shot.pixel(100, 300), tile.pixel(100 % 32, 300 % 32));
    EXPECT_EQ(shot.pixel(790, 200), tile.pixel(790 % 32, 200 % 32));
    // One red ring round each light's centre.
    for (const QPointF& c : redLightCentres()) {
        const QPoint at(int(std::lround(c.x() / 15)), int(std::lround(c.y() / 15)));
        // The search reads one pixel to each side, so a light at the right or bottom edge is
        // passed over rather than read outside the image.
        if (at.x() >= shot.width() - 1 || at.y() >= shot.height() - 1) continue;
        // Twips rarely land on whole pixels, so a red pixel anywhere in the three by three square
        // round the rounded centre will do.
        int red = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                red += shot.pixel(at + QPoint(dx, dy)) == qRgb(255, 0, 0);
        EXPECT_GT(red, 0) << c.x() << "," << c.y();
    }
    // Two steps later the lights are off again, which shows that they flash rather than stay on.
    advance(100);
    EXPECT_FALSE(form->tank().scene().redLights);

    // The grumble line at thirty seconds, white on the water where it starts.
    const auto whiteWhereTheLineStarts = [&] {
        // Counts pure white pixels in a box 200 wide and 20 high from the line's starting point.
        const QImage water = form->view->grab().toImage();
        const QPoint at(int(kGrumbleTextAt.x() / 15), int(kGrumbleTextAt.y() / 15));
        int white = 0;
        for (int y = at.y(); y < at.y() + 20; ++y)
            for (int x = at.x(); x < at.x() + 200; ++x)
                white += water.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    // Taken before the line appears, because something else in the box may be white already; only
    // the gain counts.
    const int whiteBefore = whiteWhereTheLineStarts();
    // 1100 ms have passed by now, so this brings the total to exactly thirty seconds.
    advance(30000 - 1100);
    ASSERT_EQ(form->tank().scene().texts.size(), 1);
    EXPECT_GT(whiteWhereTheLineStarts(), whiteBefore + 30);
}

// The window repaints only the places where something moved: whatever it has put on
// the screen after any number of such repaints is what a whole paint shows.
TEST_F(DizizodForm1Test, RepaintingWhatMovedLeavesTheScreenAsAWholePaintWould) {
    open();
    // The screen can only be read back once the window is really on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The grab is made from the top-level window, so the view's offset inside it is needed to cut
    // out the view alone.
    const QPoint viewAt = form->view->mapTo(form, QPoint(0, 0));
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        return form->screen()
            ->grabWindow(form->winId(), viewAt.x(), viewAt.y(), form->view->width(),
                         form->view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Draws the entire view into an image of its own, apart from the screen. Both images are
    // turned into the same format so that the comparison is about colours only.
    const auto wholePaint = [&] {
        return form->view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Swimming, a grumble line coming and going, the lights, the mouth bubble, then
    // feeding and eating: every kind of change.
    for (int step = 0; step < 180; ++step) {
        if (step == 120) form->mnuesa2->trigger();
        advance(250);
        // Compares every tenth step and the last five, 23 in all. The steps between still handle
        // events, so their partial repaints reach the screen and any leftovers pile up until the
        // next comparison.
        if (step % 10 != 0 && step < 175) {
            QCoreApplication::processEvents();
            continue;
        }
        SCOPED_TRACE(step);
        // The game's clock is virtual, so the scene holds still while the repaints it
        // asked for reach the screen; a busy machine can take a few turns of the loop.
        const QImage expected = wholePaint();
        // Kept outside the wait so that the last grab can be checked below; the wait's own result
        // is dropped because those checks report a timeout.
        QImage shown;
        (void)QTest::qWaitFor(
            [&] {
                shown = onScreen();
                return shown == expected;
            },
            30000);
        ASSERT_EQ(shown.size(), form->view->size());
        EXPECT_TRUE(shown == expected);
    }
}

// Qt passes a mouse press that a widget ignores on to its parent, so presses on the label and the
// picture must not end up as presses on the water.
TEST_F(DizizodForm1Test, PressOnTheWaterDragsButNotOnTheStrip) {
    open();
    QSignalSpy drags(form->view, &AquariumView::pressedOnWater);
    QTest::mousePress(form->view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(drags.count(), 1);
    QTest::mousePress(form->Label2[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(form->Picture3, Qt::LeftButton, {}, QPoint(700, 5));
    EXPECT_EQ(drags.count(), 1);
}

TEST_F(DizizodForm1Test, ClosingStopsTheSoundThenTheWindowGoes) {
    open();
    QSignalSpy unloaded(form.data(), &forms::Form::unloaded);
    // Loading stops the sound once before playing, so the count is compared with this value and
    // not with zero.
    const int stops = sink->stops;
    FakeSoundSink* s = sink;
    std::vector<char> atUnload;
    // Copies the call log at the moment of the signal. A stop made only afterwards would be
    // missing from the copy, so the last entry proves the order.
    QObject::connect(form.data(), &forms::Form::unloaded, [&] { atUnload = s->calls; });
    form->close();
    EXPECT_EQ(unloaded.count(), 1);
    ASSERT_FALSE(atUnload.empty());
    EXPECT_EQ(atUnload.back(), 's');
    EXPECT_EQ(s->stops, stops + 1);
}

TEST_F(DizizodForm1Test, EndFromTheMenuEndsAtOnceWithoutStoppingTheSound) {
    open();
    const int stops = sink->stops;
    // Under the scripted services, ending the program throws, and the exception comes out through
    // the menu action.
    EXPECT_THROW(form->mEnd2->trigger(), ProgramEnded);
    EXPECT_EQ(sink->stops, stops);
}

// The real output without a sound server: every play is refused at once, and nothing
// counts as playing.
TEST(DizizodAudioOutputTest, RefusesEveryPlayWithoutASoundServer) {
    testing_support::NoSoundServer noServer;
    AudioOutput out;
    const WaveSound sound = art::babble();
    EXPECT_FALSE(out.play(sound, true, false));
    EXPECT_FALSE(out.isPlaying());
    EXPECT_FALSE(out.play(sound, false, true));
    EXPECT_FALSE(out.isPlaying());
    out.stopAll();  // stopping with nothing playing is harmless
}

}  // namespace
