// The music heard on a sound server of the test's own (PulseAudio with a null sink, its
// monitor recorded): while a game runs it plays, at the end of the game its stream is
// gone and all is quiet, a new game brings it back, and a tune that has played to its
// end starts again.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "BoardRows.h"
#include "FluidMusic.h"
#include "MidiFile.h"
#include "ShippedFiles.h"
#include "forms/Twips.h"
#include "frmDovrin.h"
#include "support/PulseAudioSession.h"
#include "support/ScriptedServices.h"
#include "support/Settle.h"

using namespace dovrin;
using testing_support::MonitorRecording;
using testing_support::PulseAudioSession;

namespace {

QPoint cellCentre(int x, int y) { return {forms::twipsToPx(500 * x), forms::twipsToPx(500 * y)}; }

class DovrinMusicHeard : public ::testing::Test {
  protected:
    PulseAudioSession& session = PulseAudioSession::shared();
    testing_support::ScopedScriptedServices services;
    QTemporaryDir dir;
};

TEST_F(DovrinMusicHeard, PlaysWhileAGameRunsAndItsStreamIsGoneWhenTheGameHasEnded) {
    ASSERT_TRUE(writeShippedFiles(dir.path()));
    MonitorRecording rec(session);
    DovrinSetup setup;
    setup.folder = dir.path();
    setup.music = std::make_unique<FluidMusic>();
    auto* w = new frmDovrin(std::move(setup));
    w->load();
    ASSERT_TRUE(rec.waitUntilHeard()) << "no music while the game runs";
    EXPECT_EQ(session.playbackStreams().size(), 1);

    // The last stone of a full board: black, the player, takes (8, 8) and the game ends.
    setOneMoveFromTheEnd(w->game(), kBlack);
    QTest::mouseClick(w, Qt::LeftButton, {}, cellCentre(8, 8));
    ASSERT_EQ(services->messages.size(), 1u) << "the game did not end";
    EXPECT_TRUE(session.waitUntilNoStreams()) << "a stream left open after the game";
    EXPECT_TRUE(rec.silentFromNow()) << "music after the game";

    // Enter: a new game, and the music again.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(rec.waitUntilHeard()) << "no music in the new game";
    EXPECT_EQ(session.playbackStreams().size(), 1);
    w->unloadForm();
    EXPECT_TRUE(session.waitUntilNoStreams()) << "a stream left open after closing";
    EXPECT_TRUE(rec.silentFromNow());
}

TEST_F(DovrinMusicHeard, ATuneThatHasPlayedToItsEndStartsAgainWhenPlayedOnceMore) {
    // One short note, so that the end comes soon.
    MidiTrack track;
    track.tempo(0, 500000);
    track.programChange(0, 0, 0);
    track.note(0, 240, 0, 69, 110);
    QFile f(dir.filePath(QStringLiteral("short.MID")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(midiFile({track}, 480));
    f.close();

    MonitorRecording rec(session);
    FluidMusic music;
    music.open(f.fileName());
    music.seekToStart();
    music.play();
    ASSERT_TRUE(rec.waitUntilHeard());
    QElapsedTimer clock;
    clock.start();
    while (music.mode() != QStringLiteral("stopped") && clock.elapsed() < 30000) QTest::qWait(50);
    ASSERT_EQ(music.mode(), QStringLiteral("stopped")) << "the end of the tune was not seen";
    // As the window does when it sees the end.
    music.seekToStart();
    music.play();
    EXPECT_EQ(music.mode(), QStringLiteral("playing"));
    EXPECT_TRUE(rec.waitUntilHeard()) << "the tune did not start again";
    music.stop();
    EXPECT_TRUE(session.waitUntilNoStreams());
    EXPECT_TRUE(rec.silentFromNow());

    // Closing while the tune is still being rendered returns at once and plays nothing.
    {
        FluidMusic closing;
        closing.open(dir.filePath(QStringLiteral("short.MID")));
        closing.play();
    }
    // What was queued meanwhile is handled, and no stream is open.
    ASSERT_TRUE(testing_support::postedEventsHandled());
    EXPECT_TRUE(session.playbackStreams().isEmpty());
}

}  // namespace
