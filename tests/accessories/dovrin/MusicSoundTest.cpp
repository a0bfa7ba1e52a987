// The music heard on a sound server of the test's own (PulseAudio with a null sink, its
// monitor recorded): while a game runs it plays, its end followed by its start without a
// break, at the end of the game its stream is gone and all is quiet, a new game brings it
// back, and a tune stopped starts again when played.

#include <gtest/gtest.h>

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

    // The track as a MIDI file in the test's folder; its path, or empty when it could not
    // be written.
    QString writeTune(const QString& name, const MidiTrack& track) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(midiFile({track}, 480)) < 0) return {};
        return f.fileName();
    }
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

TEST_F(DovrinMusicHeard, TheTuneGoesOnFromItsEndToItsStartWithoutASilenceWhileAGameRuns) {
    ASSERT_TRUE(writeShippedFiles(dir.path()));
    // One bar of a held organ chord, a second and a half: its end comes soon and again,
    // and any silence heard is a break between two passes.
    MidiTrack track;
    track.tempo(0, 375000);
    track.programChange(0, 0, 19);
    for (int key : {53, 57, 60}) track.note(0, 4 * 480, 0, key, 100);
    ASSERT_FALSE(writeTune(QStringLiteral("BGM.MID"), track).isEmpty());

    MonitorRecording rec(session);
    DovrinSetup setup;
    setup.folder = dir.path();
    setup.music = std::make_unique<FluidMusic>();
    auto* w = new frmDovrin(std::move(setup));
    // The computer plays both sides: the window is kept busy with moves and their
    // animation while the music plays.
    w->cmbPlayer[0]->setCurrentIndex(1);
    w->load();
    ASSERT_TRUE(rec.waitUntilHeard()) << "no music while the game runs";
    const QStringList streams = session.playbackStreams();
    ASSERT_EQ(streams.size(), 1);
    const std::string stream = streams.front().toStdString();
    const qint64 from = rec.frames();
    constexpr qint64 kPasses = 3 * MonitorRecording::kRate * 3 / 2;
    ASSERT_TRUE(rec.waitForFrames(from, kPasses + MonitorRecording::kRate / 2));
    EXPECT_GT(w->game().MoveCount, 2) << "no game ran meanwhile";
    EXPECT_LT(rec.longestSilence(from, from + kPasses, 100), MonitorRecording::kRate / 5)
        << "a break between two passes of the tune";
    // Every pass on the stream the game began with.
    EXPECT_EQ(session.playbackStreams().join(u'\n').toStdString(), stream);

    // The computer's next move fills the board and ends the game.
    setOneMoveFromTheEnd(w->game(), w->game().SideToMove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services->messages.empty(); }, 60000))
        << "the game did not end";
    EXPECT_TRUE(session.waitUntilNoStreams()) << "a stream left open after the game";
    EXPECT_TRUE(rec.silentFromNow()) << "music after the game";
    w->unloadForm();
}

TEST_F(DovrinMusicHeard, AShortTunePlaysOverAndOverUntilStoppedAndStartsAgainWhenPlayed) {
    // One short note, so that the end comes soon.
    MidiTrack track;
    track.tempo(0, 500000);
    track.programChange(0, 0, 0);
    track.note(0, 240, 0, 69, 110);
    const QString tune = writeTune(QStringLiteral("short.MID"), track);
    ASSERT_FALSE(tune.isEmpty());

    MonitorRecording rec(session);
    FluidMusic music;
    music.open(tune);
    music.seekToStart();
    music.play();
    ASSERT_TRUE(rec.waitUntilHeard());
    // Far past the tune's end it still plays: the window never has to start it again.
    const qint64 from = rec.frames();
    ASSERT_TRUE(rec.waitForFrames(from, 2 * MonitorRecording::kRate));
    EXPECT_EQ(music.mode(), QStringLiteral("playing"));
    EXPECT_TRUE(rec.waitUntilHeard()) << "the tune did not go on";
    music.stop();
    EXPECT_EQ(music.mode(), QStringLiteral("stopped"));
    EXPECT_TRUE(session.waitUntilNoStreams());
    EXPECT_TRUE(rec.silentFromNow());
    // As the window does at a new game.
    music.seekToStart();
    music.play();
    EXPECT_EQ(music.mode(), QStringLiteral("playing"));
    EXPECT_TRUE(rec.waitUntilHeard()) << "the tune did not start again";
    music.stop();
    EXPECT_TRUE(session.waitUntilNoStreams());

    // Closing while the tune is still being rendered returns at once and plays nothing.
    {
        FluidMusic closing;
        closing.open(tune);
        closing.play();
    }
    // What was queued meanwhile is handled, and no stream is open.
    ASSERT_TRUE(testing_support::postedEventsHandled());
    EXPECT_TRUE(session.playbackStreams().isEmpty());
}

}  // namespace
