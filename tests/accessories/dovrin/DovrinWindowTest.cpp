// The game window offscreen: the stone-flip animation and its fallback, the move guard,
// whole games against the computer, clicks, keys and the music commands.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <random>
#include <vector>

#include "BoardRows.h"
#include "ShippedFiles.h"
#include "forms/Twips.h"
#include "frmDovrin.h"
#include "support/ScriptedServices.h"

using namespace dovrin;

namespace {

// A music device that plays nothing and writes each command to the test's list in the order it
// arrives. The list and the mode text are borrowed from the fixture and must outlive the window
// that owns the device.
class ScriptedMusic : public MusicDevice {
  public:
    explicit ScriptedMusic(QStringList* log) : log_(log) {}
    void open(const QString& path) override { *log_ << QStringLiteral("open ") + path; }
    void seekToStart() override { *log_ << QStringLiteral("seek"); }
    void play() override { *log_ << QStringLiteral("play"); }
    void stop() override { *log_ << QStringLiteral("stop"); }
    // The query is left out of the log, so the window may poll the mode without upsetting tests
    // that compare the log exactly.
    QString mode() override { return modeAnswer ? *modeAnswer : QString(); }
    void close() override { *log_ << QStringLiteral("close"); }
    // Points at the fixture's text, so a test can change the answer after the device has moved
    // into the window. Null answers with an empty mode.
    QString* modeAnswer = nullptr;

  private:
    QStringList* log_;
};

// Reads the drawn board at a position in twips, the unit of the board's layout; a twip is a
// fifteenth of a pixel here.
QColor canvasAt(frmDovrin* w, int xTwips, int yTwips) {
    return w->canvas().pixelColor(forms::twipsToPx(xTwips), forms::twipsToPx(yTwips));
}

// Cells are 500 twips apart with cell (1, 1) centred on 500, so (4, 3) lies at twips (2000, 1500).
QPoint cellCentre(int x, int y) { return {forms::twipsToPx(500 * x), forms::twipsToPx(500 * y)}; }

// Opens the window on a temporary folder with scripted music and waits, so a whole move runs at
// once and a test can step in between its frames.
class DovrinWindow : public ::testing::Test {
  protected:
    // Loads a new window on the test's folder. With false the folder is left as it is, which lets
    // a test put its own picture there first. A test that opens again must unload and delete the
    // earlier window, because the pointer kept for clean-up is overwritten.
    frmDovrin* open(bool withPicture) {
        if (withPicture) {
            EXPECT_TRUE(writeShippedFiles(dir.path()));
        }
        DovrinSetup setup;
        setup.folder = dir.path();
        setup.wait = [this](int ms) {
            // Recorded before the hook runs, so inside duringWait the size of waits is the number
            // of the current step, counted from 1.
            waits.push_back(ms);
            if (duringWait) duringWait();
        };
        auto music = std::make_unique<ScriptedMusic>(&musicLog);
        music->modeAnswer = &musicMode;
        setup.music = std::move(music);
        window = new frmDovrin(std::move(setup));
        window->load();
        return window;
    }

    void TearDown() override {
        // Unloading makes the music device write to the fixture's log, so it is done here, while
        // the members still exist. The pointer is null if a test has already deleted the window.
        if (window && !window->isUnloaded()) window->unloadForm();
        delete window.data();
    }

    // Plays ticks until the result box shows; the number of ticks taken.
    int tickUntilResult(int limit = 400) {
        // Calls the tick handler directly, so no real time passes. The limit keeps a game that
        // does not finish from looping for ever, and -1 then fails the caller's check.
        for (int i = 1; i <= limit; ++i) {
            window->timPut_Timer();
            if (!services->messages.empty()) return i;
        }
        return -1;
    }

    QTemporaryDir dir;
    testing_support::ScopedScriptedServices services;
    // Turns null when the window is deleted, so a test may delete it without TearDown doing so
    // again.
    QPointer<frmDovrin> window;
    std::vector<int> waits;
    // Runs inside each wait of a move. Hooks that capture a test's locals by reference must not be
    // called after the test body; TearDown makes no move, so it does not reach them.
    std::function<void()> duringWait;
    QStringList musicLog;
    QString musicMode;
};

}  // namespace

TEST_F(DovrinWindow, StartsWithTheBoardTheMusicAndTheHumanPlayingBlack) {
    frmDovrin* w = open(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ストレス溜まらない、「弱い」リバース"));
    EXPECT_EQ(w->size(), QSize(307, 306));
    EXPECT_EQ(w->cmbPlayer[0]->currentText(), QStringLiteral("プレイヤー"));
    EXPECT_EQ(w->cmbPlayer[1]->currentText(), QStringLiteral("コンピュータ"));
    EXPECT_EQ(w->cmbDiff->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(w->IsHuman()[kBlack]);
    EXPECT_FALSE(w->IsHuman()[kWhite]);
    EXPECT_TRUE(w->timPut->isActive());
    EXPECT_EQ(w->timPut->interval(), 100);
    EXPECT_EQ(musicLog,
              (QStringList{QStringLiteral("open ") + dir.filePath(QStringLiteral("BGM.MID")),
                           QStringLiteral("seek"), QStringLiteral("play")}));
    // White on (4, 4) and black on (5, 4), then the bare green of cell (1, 1) and the red border
    // beside the board.
    EXPECT_EQ(canvasAt(w, 2000, 2000), QColor(255, 255, 255));
    EXPECT_EQ(canvasAt(w, 2500, 2000), QColor(0, 0, 0));
    EXPECT_EQ(canvasAt(w, 600, 600), QColor(0, 64, 0));
    EXPECT_EQ(canvasAt(w, 100, 100), QColor(255, 0, 0));
    EXPECT_FALSE(w->picDest->isVisible());
    // The other controls lie beyond the right edge, out of sight.
    EXPECT_GE(w->cmbPlayer[0]->x(), w->width());
    EXPECT_GE(w->lblDiff->x(), w->width());
}

TEST_F(DovrinWindow, FlipFramesRunUpwardsForWhiteAndDownwardsForBlack) {
    frmDovrin* w = open(true);
    const QImage frames = flipFrames();
    // Finds which of the twelve frames is on show by comparing pixels, or gives -1 if it is none
    // of them.
    auto frameShown = [&]() {
        const QImage shown = w->picDest->picture().copy(0, 0, 28, 28);
        for (int i = 0; i < kFrameCount; ++i)
            if (shown == frames.copy(frameLeft(i), kFrameTop, 28, 28)) return i;
        return -1;
    };
    std::vector<int> seen;
    std::vector<QPoint> at;
    duringWait = [&] {
        seen.push_back(frameShown());
        EXPECT_TRUE(w->picDest->isVisible());
        at.push_back(w->picDest->geometry().center());
    };
    // Black (the human) on (4, 3) turns the white stone on (4, 4).
    QTest::mouseClick(w, Qt::LeftButton, {}, cellCentre(4, 3));
    // The click returns only after the whole flip, so the hook has seen every frame by now.
    EXPECT_EQ(seen, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(waits, std::vector<int>(12, 50));
    // A 28-pixel picture is 420 twips wide, so centring it on the stone at 2000 puts its corner at
    // 2000 - 210 = 1790.
    EXPECT_EQ(at.front(), QRect(forms::twipsToPx(1790), forms::twipsToPx(1790), 28, 28).center());
    EXPECT_FALSE(w->picDest->isVisible());
    // Both the turned stone and the new one must be on the canvas once the moving picture is
    // hidden.
    EXPECT_EQ(canvasAt(w, 2000, 2000), QColor(0, 0, 0));
    EXPECT_EQ(canvasAt(w, 2000, 1500), QColor(0, 0, 0));

    // The computer (white) answers on its tick; each stone it turns runs 0 to 11.
    seen.clear();
    // A draw of 0.0 takes the first of any tied moves, which keeps the computer's answer the same
    // on each run.
    services->randoms = {0.0};
    w->timPut_Timer();
    ASSERT_FALSE(seen.empty());
    // Stones are turned one after another, each with a full run of twelve frames, so the number
    // turned need not be known here.
    ASSERT_EQ(seen.size() % 12, 0u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(i % 12)) << i;
    EXPECT_EQ(w->game().SideToMove, kBlack);
    // The count starts at 1, and two moves have been made.
    EXPECT_EQ(w->game().MoveCount, 3);
}

TEST_F(DovrinWindow, WithoutThePictureAFlipIsFourFlatSteps) {
    frmDovrin* w = open(false);
    std::vector<std::pair<QColor, QColor>> steps;  // centre, and 10 px above it
    // The second sample, 150 twips or 10 pixels higher, lies outside the small disc of the middle
    // steps but inside a full stone.
    duringWait = [&] { steps.push_back({canvasAt(w, 2000, 2000), canvasAt(w, 2000, 2000 - 150)}); };
    ASSERT_TRUE(w->PutStone(4, 3));
    EXPECT_EQ(waits, std::vector<int>(4, 40));
    const QColor green(0, 128, 0), white(255, 255, 255), black(0, 0, 0);
    // In order: the stone is wiped, a small white disc, a small black one, then the full black
    // stone. The wipe uses a lighter green than the (0, 64, 0) of an untouched cell.
    const std::vector<std::pair<QColor, QColor>> expected = {
        {green, green}, {white, green}, {black, green}, {black, black}};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(w->picDest->isVisible());
}

TEST_F(DovrinWindow, APictureThatAppearsDuringAGameIsTakenOnlyAtTheNextStart) {
    frmDovrin* w = open(false);
    ASSERT_TRUE(writeShippedFiles(dir.path()));
    ASSERT_TRUE(w->PutStone(4, 3));
    // Four waits of 40 ms mark the flat steps, twelve of 50 ms the frames. The picture was missing
    // at load, so the file written since then makes no difference.
    EXPECT_EQ(waits, std::vector<int>(4, 40));
    EXPECT_FALSE(w->picDest->isVisible());
}

TEST_F(DovrinWindow, APictureRemovedDuringAGameSwitchesToTheFlatSteps) {
    frmDovrin* w = open(true);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("picture.bmp"))));
    ASSERT_TRUE(w->PutStone(4, 3));
    // Having had the picture at load is not enough: the file must still be there when the stone is
    // turned.
    EXPECT_EQ(waits, std::vector<int>(4, 40));
}

TEST_F(DovrinWindow, APictureThatIsNoFramePictureGivesTheFlatSteps) {
    const QByteArray cases[] = {QByteArray("BM not a bitmap at all"), QByteArray()};
    for (const QByteArray& bytes : cases) {
        QFile f(dir.filePath(QStringLiteral("picture.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Opened with false, because writing the shipped files would replace the broken picture
        // under test.
        open(false);
        // The list belongs to the fixture and still holds the steps of the previous window.
        waits.clear();
        ASSERT_TRUE(window->PutStone(4, 3));
        EXPECT_EQ(waits, std::vector<int>(4, 40));
        window->unloadForm();
        // TearDown deletes just the last window opened, so each earlier one is deleted here before
        // the next takes its place.
        delete window.data();
    }
    // A bitmap too small for the twelve frames.
    QImage small(100, 40, QImage::Format_RGB32);
    // Twelve frames of 28 pixels side by side need 336 pixels of width; this bitmap has 100.
    small.fill(Qt::white);
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("picture.bmp")), "BMP"));
    open(false);
    waits.clear();
    ASSERT_TRUE(window->PutStone(4, 3));
    EXPECT_EQ(waits, std::vector<int>(4, 40));
    window->unloadForm();
    delete window.data();
    // A pipe under the name is never opened: the read would wait for a writer.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("picture.bmp"))));
    // If the window did open the pipe, the test would hang instead of failing, since nothing ever
    // writes to it.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("picture.bmp"))).constData(), 0600),
        0);
    open(false);
    EXPECT_FALSE(window->picSource->hasPicture());
    waits.clear();
    ASSERT_TRUE(window->PutStone(4, 3));
    EXPECT_EQ(waits, std::vector<int>(4, 40));
}

TEST_F(DovrinWindow, TicksClicksAndEnterDuringAMoveWaitForItsEnd) {
    frmDovrin* w = open(true);
    w->cmbPlayer[1]->setCurrentIndex(0);  // both human: no computer move hides the fault
    // Starts a game in which the changed player choice counts.
    w->NewGame();
    int moveCountSeen = 0;
    duringWait = [&] {
        EXPECT_TRUE(w->moveInProgress());
        w->timPut_Timer();
        // (3, 4) is a legal opening move for Black, so a refusal can come only from the guard
        // against a second move during the first.
        EXPECT_FALSE(w->PutStone(3, 4));
        moveCountSeen = w->game().MoveCount;
        // Sent once, at the third of the twelve waits, so the new game is asked for in the middle
        // of a flip.
        if (waits.size() == 3) QTest::keyClick(w, Qt::Key_Return);
    };
    ASSERT_TRUE(w->PutStone(4, 3));
    EXPECT_EQ(moveCountSeen, 1) << "the move counts only once its flips are done";
    // Enter pressed during the move started a new game after it.
    EXPECT_EQ(w->game().MoveCount, 1);
    EXPECT_EQ(w->game().Board, ReversiGame().Board);
    // One flip's worth of waits: neither the ticks nor the refused moves turned a stone.
    EXPECT_EQ(waits.size(), 12u);
}

TEST_F(DovrinWindow, ClosingDuringAFlipClosesOnceTheMoveIsDone) {
    frmDovrin* w = open(true);
    bool unloadedEarly = false;
    duringWait = [&] {
        // The request comes with ten frames still to run; unloading at once would pull the window
        // away from under PutStone, which is still drawing.
        if (waits.size() == 2) w->close();
        if (w->isUnloaded()) unloadedEarly = true;
    };
    w->PutStone(4, 3);
    EXPECT_FALSE(unloadedEarly);
    EXPECT_EQ(waits.size(), 12u) << "every frame of the flip ran";
    // The close is not lost: it has taken effect by the time PutStone returns.
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_EQ(musicLog.back(), QStringLiteral("close"));
}

TEST_F(DovrinWindow, ComputerAgainstComputerPlaysAWholeGameToTheResultBox) {
    frmDovrin* w = open(true);
    w->cmbPlayer[0]->setCurrentIndex(1);
    QTest::keyClick(w->cmbPlayer[0], Qt::Key_Return);  // the window sees the key first
    EXPECT_FALSE(w->IsHuman()[kBlack]);
    EXPECT_FALSE(w->IsHuman()[kWhite]);
    // The standard fixes this engine's output for a given seed, and dividing by 1000 keeps each
    // draw in [0, 1). A game has at most 60 moves, so 200 draws leave room to spare.
    std::mt19937 engine(5);
    for (int i = 0; i < 200; ++i) services->randoms.push_back(double(engine() % 1000) / 1000);
    ASSERT_GT(tickUntilResult(), 0);
    ASSERT_EQ(services->messages.size(), 1u);
    const QString text = services->messages[0].text;
    const ReversiBoard& b = w->game().Board;
    const int white = b.count(kWhite), black = b.count(kBlack);
    // With no human at the board the texts follow the usual seating: a win for White is told as
    // the computer's, a win for Black as the player's.
    EXPECT_EQ(text, white == black  ? QStringLiteral("引き分けです。")
                    : white > black ? QStringLiteral("コンピューターの勝ちです。")
                                    : QStringLiteral("あなたの勝ちです。"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("Dovrin"));
    EXPECT_FALSE(w->timPut->isActive());
    EXPECT_EQ(musicLog.back(), QStringLiteral("stop"));
    // Neither side can move any more, or the board is full.
    std::vector<int16_t> px, py;
    // Both calls fill the same two lists, in either order, which does no harm because only the
    // returned counts are added.
    EXPECT_EQ(WhereToPut(b, kWhite, px, py) + WhereToPut(b, kBlack, px, py), 0);
    const ReversiBoard final = b;
    // The timer has stopped, so the handler is called by hand to show that a late tick changes
    // nothing and asks for no further move.
    for (int i = 0; i < 5; ++i) w->timPut_Timer();
    EXPECT_EQ(w->game().Board, final);
}

TEST_F(DovrinWindow, TheResultIsToldFromTheHumansSideWhenTheHumanPlaysWhite) {
    frmDovrin* w = open(false);
    w->cmbPlayer[0]->setCurrentIndex(1);
    w->cmbPlayer[1]->setCurrentIndex(0);
    w->NewGame();
    // Set after NewGame, which would otherwise put the opening position back over it.
    setOneMoveFromTheEnd(w->game(), kWhite);
    // White's stone also turns (7, 7) and (6, 6), backed by (5, 5), and the game ends 44 to 20.
    QTest::mouseClick(w, Qt::LeftButton, {}, cellCentre(8, 8));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("あなたの勝ちです。"));
}

TEST_F(DovrinWindow, ClicksOnTheBoardAndBesideIt) {
    frmDovrin* w = open(false);
    // Pixel 16 is twip 240, beside the board; pixel 284 is twip 4260, beyond it.
    for (QPoint p : {QPoint(16, 100), QPoint(284, 100), QPoint(100, 16)}) {
        // The board starts at twip 250 and ends at 4250, that is at about pixels 16.7 and 283.3,
        // so these points just miss it. A miss is ignored without a message.
        QTest::mouseClick(w, Qt::LeftButton, {}, p);
        EXPECT_TRUE(services->messages.empty());
        EXPECT_EQ(w->game().MoveCount, 1);
    }
    // Pixel 17 is twip 255: the cell (1, 2), which encloses nothing.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(17, 34));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("挟める駒がありません。"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("Dovrin"));
    // The right button plays a stone just as the left one does.
    QTest::mouseClick(w, Qt::RightButton, {}, cellCentre(3, 4));
    EXPECT_EQ(w->game().MoveCount, 2);
    EXPECT_EQ(w->game().SideToMove, kWhite);
    // On the computer's turn clicks are ignored.
    QTest::mouseClick(w, Qt::LeftButton, {}, cellCentre(3, 3));
    EXPECT_EQ(w->game().MoveCount, 2);
    // Still the one message from before: a click out of turn is dropped silently, not answered as
    // a bad move.
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(DovrinWindow, TheMusicStartsAgainWhenItHasPlayedToItsEnd) {
    frmDovrin* w = open(false);
    // With two humans a tick has no computer move to make, so what it logs comes from the music
    // check alone.
    w->cmbPlayer[1]->setCurrentIndex(0);
    w->NewGame();
    musicLog.clear();
    musicMode = QStringLiteral("playing");
    w->timPut_Timer();
    EXPECT_TRUE(musicLog.isEmpty());
    musicMode = QStringLiteral("stopped");
    w->timPut_Timer();
    // The rewind must come before play, because the device stands at the end of the piece.
    EXPECT_EQ(musicLog, (QStringList{QStringLiteral("seek"), QStringLiteral("play")}));
    musicLog.clear();
    musicMode.clear();  // no device
    w->timPut_Timer();
    // An empty mode must not be taken for "stopped", or each tick would send commands to a device
    // that is not there.
    EXPECT_TRUE(musicLog.isEmpty());
}

TEST_F(DovrinWindow, EnterStartsAFreshGameAndEscapeCloses) {
    frmDovrin* w = open(false);
    ASSERT_TRUE(w->PutStone(4, 3));
    // Drops the commands of the load, so the check below shows that a new game rewinds the music
    // without opening it again.
    musicLog.clear();
    QTest::keyClick(w, Qt::Key_Enter);
    EXPECT_EQ(w->game().MoveCount, 1);
    EXPECT_EQ(w->game().SideToMove, kBlack);
    EXPECT_EQ(musicLog, (QStringList{QStringLiteral("seek"), QStringLiteral("play")}));
    // The stone played on (4, 3) is gone from the canvas as well as from the game.
    EXPECT_EQ(canvasAt(w, 2000, 1500), QColor(0, 64, 0));
    // Sent to a child control, as the key must reach the window wherever the focus is.
    QTest::keyClick(w->Text2, Qt::Key_Escape);
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_EQ(musicLog.back(), QStringLiteral("close"));
}
