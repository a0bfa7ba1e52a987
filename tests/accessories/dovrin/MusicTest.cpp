// The tune rendered through the synthesizer with the General MIDI sound font; and the
// music device without a sound server. The music heard on a sound server is in
// MusicSoundTest.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "FluidMusic.h"
#include "ShippedFiles.h"
#include "support/NoSoundServer.h"

using namespace dovrin;

namespace {

QString soundFont() {
    for (const QString& f : FluidMusic::standardSoundFonts())
        if (QFile::exists(f)) return f;
    return {};
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// 16-bit stereo samples, read as the ear would take them.
class Samples {
  public:
    explicit Samples(QByteArray bytes)
        : bytes_(std::move(bytes)),
          v_(reinterpret_cast<const int16_t*>(bytes_.constData())),
          frames_(bytes_.size() / 4) {}

    // The largest magnitude in frames [from, to).
    int peak(qsizetype from, qsizetype to) const {
        int result = 0;
        for (qsizetype i = 2 * from; i < 2 * to; ++i)
            result = std::max(result, std::abs(int(v_[i])));
        return result;
    }
    // The longest run of frames in which both channels stay below the level of the
    // synthesizer's faintest sound.
    qsizetype longestSilence() const {
        qsizetype longest = 0;
        qsizetype run = 0;
        for (qsizetype f = 0; f < frames_; ++f) {
            run = std::abs(v_[2 * f]) < 16 && std::abs(v_[2 * f + 1]) < 16 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

  private:
    QByteArray bytes_;
    const int16_t* v_;
    qsizetype frames_;
};

}  // namespace

TEST(DovrinMusic, TheTuneIsRenderedAudiblyToItsEndThroughTheSynthesizer) {
    const QString font = soundFont();
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed";
    const FluidMusic::Rendering r = FluidMusic::render(backgroundTune(), {font});
    ASSERT_EQ(r.samples.size() % 4, 0) << "whole stereo frames of 16 bits";
    // Eight bars of four beats at 100 beats a minute, to within the synthesizer's block:
    // the tune ends at its last bar line, not when the synthesizer has gone quiet.
    EXPECT_NEAR(double(r.tuneFrames) / FluidMusic::kSampleRate, 19.2, 0.003);
    const qsizetype frames = r.samples.size() / 4;
    EXPECT_GE(frames, r.tuneFrames);
    EXPECT_LE(frames - r.tuneFrames, 3 * FluidMusic::kSampleRate) << "an endless ring-out";
    const Samples v(r.samples);
    EXPECT_GT(v.peak(0, frames), 330) << "the tune made no sound";
    EXPECT_LT(v.peak(0, frames), 32767) << "the tune clips";
    // Its last sounds have died away.
    EXPECT_LT(v.peak(frames - 128, frames), 330);
}

TEST(DovrinMusic, ThePassesOfTheTuneFollowOneAnotherWithoutASilence) {
    const QString font = soundFont();
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed";
    const FluidMusic::Rendering r = FluidMusic::render(backgroundTune(), {font});
    const FluidMusic::Loop loop = FluidMusic::loopOf(r);
    // What loops is one pass of the tune, after the first.
    ASSERT_GT(loop.loopStart, 0);
    ASSERT_EQ(loop.samples.size() / 4 - loop.loopStart, r.tuneFrames);
    // The first pass, a later one and the start of the one after it, as the stream plays
    // them: no stretch of 200 ms without a sound anywhere, the two seams included.
    const Samples heard(loop.samples + loop.samples.mid(loop.loopStart * 4));
    EXPECT_LT(heard.longestSilence(), FluidMusic::kSampleRate / 5);
}

TEST(DovrinMusic, ALaterPassOpensWithTheRingOutOfThePassBefore) {
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        qsizetype tuneFrames;
        std::vector<int16_t> loop;
        qsizetype loopStart;
    };
    const Case cases[] = {
        {"no ring-out: the tune is its own loop",
         {100, -100, 200, -200},
         2,
         {100, -100, 200, -200},
         0},
        // Played: the first pass, the opening with the ring-out, then from frame 2 on,
        // the rest of a pass and the opening again, over and over.
        {"a short ring-out over the opening",
         {100, -100, 200, -200, 300, -300, 10, -10, 20, -20},
         3,
         {100, -100, 200, -200, 300, -300, 110, -110, 220, -220},
         2},
        {"a ring-out longer than a pass goes on into the pass after",
         {100, 0, 200, 0, 1, 2, 3, 4, 5, 6},
         2,
         {100, 0, 200, 0, 106, 8, 203, 4},
         2},
        {"loud sounds meeting are held at the limits",
         {32000, -32000, 1000, -1000},
         1,
         {32000, -32000, 32767, -32768},
         1},
        {"an end beyond the samples: no ring-out", {100, -100}, 5, {100, -100}, 0},
        {"no tune", {100, -100}, 0, {}, 0},
    };
    const auto bytes = [](const std::vector<int16_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * 2));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FluidMusic::Loop loop = FluidMusic::loopOf({bytes(c.samples), c.tuneFrames});
        EXPECT_EQ(loop.samples.toHex(' '), bytes(c.loop).toHex(' '));
        EXPECT_EQ(loop.loopStart, c.loopStart);
    }
}

TEST(DovrinMusic, NoTuneIsRenderedWithoutASoundFontOrFromBytesThatAreNoTune) {
    const QString font = soundFont();
    struct Case {
        const char* what;
        QByteArray midi;
        QString soundFont;
    };
    const Case cases[] = {
        {"no sound font loads", backgroundTune(), QStringLiteral("/no/such.sf2")},
        {"bytes that are no tune", "not a midi file", font},
        {"a header and nothing more", QByteArray("MThd") + QByteArray(30, '\0'), font},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FluidMusic::Rendering r = FluidMusic::render(c.midi, {c.soundFont});
        EXPECT_TRUE(r.samples.isEmpty());
        EXPECT_EQ(r.tuneFrames, 0);
    }
}

TEST(DovrinMusic, WithoutASoundServerTheMusicIsSilentAndNothingWaits) {
    testing_support::NoSoundServer noServer;
    QTemporaryDir dir;
    const QString tune = writeFile(dir, QStringLiteral("BGM.MID"), backgroundTune());
    // Without a server every call returns at once, and the music has no mode that the
    // window would restart.
    FluidMusic music;
    music.open(tune);
    music.seekToStart();
    music.play();
    EXPECT_EQ(music.mode(), QString());
    music.stop();
    music.close();
    EXPECT_EQ(music.mode(), QString());
}

TEST(DovrinMusic, FilesThatAreNoTuneAreNotPlayed) {
    QTemporaryDir dir;
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing.MID")),
        writeFile(dir, QStringLiteral("empty.MID"), {}),
        writeFile(dir, QStringLiteral("text.MID"), "not a midi file"),
        writeFile(dir, QStringLiteral("huge.MID"),
                  QByteArray("MThd") + QByteArray(FluidMusic::kMaxFileSize, '\0')),
    };
    // A pipe would hold the window in the read, waiting for a writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe.MID"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {cases[0], cases[1], cases[2], cases[3], pipe}) {
        SCOPED_TRACE(path.toStdString());
        FluidMusic music;
        music.open(path);
        music.play();
        EXPECT_EQ(music.mode(), QString());
        music.close();
    }
}
