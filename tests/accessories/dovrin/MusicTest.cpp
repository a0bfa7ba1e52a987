// The tune through the synthesizer with the General MIDI sound font, rendered without an
// audio device; and the music device on a machine without one.

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <vector>

#include "FluidMusic.h"
#include "ShippedFiles.h"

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

}  // namespace

TEST(DovrinMusic, TheTunePlaysAudiblyToItsEndThroughTheSynthesizer) {
    const QString font = soundFont();
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed";
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 22050);
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(fluid_synth_sfload(synth, QFile::encodeName(font).constData(), 1), FLUID_FAILED);
    fluid_player_t* player = new_fluid_player(synth);
    const QByteArray tune = backgroundTune();
    ASSERT_EQ(fluid_player_add_mem(player, tune.constData(), size_t(tune.size())), FLUID_OK);
    ASSERT_EQ(fluid_player_play(player), FLUID_OK);

    const int block = 1024;
    std::vector<float> left(block), right(block);
    double seconds = 0, peak = 0;
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && seconds < 120) {
        fluid_synth_write_float(synth, block, left.data(), 0, 1, right.data(), 0, 1);
        for (int i = 0; i < block; ++i)
            peak = std::max(
                {peak, double(std::fabs(left[size_t(i)])), double(std::fabs(right[size_t(i)]))});
        seconds += double(block) / 22050;
    }
    EXPECT_EQ(fluid_player_get_status(player), FLUID_PLAYER_DONE);
    EXPECT_GT(seconds, 15.0);
    EXPECT_LT(seconds, 30.0);
    EXPECT_GT(peak, 0.01) << "the tune made no sound";
    EXPECT_LT(peak, 1.0) << "the tune clips";
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}

TEST(DovrinMusic, WithoutAnAudioDeviceTheMusicIsSilentAndNothingWaits) {
    QTemporaryDir dir;
    const QString tune = writeFile(dir, QStringLiteral("BGM.MID"), backgroundTune());
    QElapsedTimer clock;
    clock.start();
    FluidMusic music({QStringLiteral("no-such-driver")});
    music.open(tune);
    music.seekToStart();
    music.play();
    EXPECT_LT(clock.elapsed(), 1000) << "opening waited for the device";
    // Once the device has been looked for, the music stays silent: no mode to restart.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(music.mode(), QString());
        QThread::msleep(50);
    }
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
    // Closing while the device is still being opened returns at once.
    const QString tune = writeFile(dir, QStringLiteral("BGM.MID"), backgroundTune());
    QElapsedTimer clock;
    clock.start();
    {
        FluidMusic music;
        music.open(tune);
        music.play();
    }
    EXPECT_LT(clock.elapsed(), 1000);
}
