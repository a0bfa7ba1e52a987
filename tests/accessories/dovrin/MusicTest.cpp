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

}  // namespace

TEST(DovrinMusic, TheTuneIsRenderedAudiblyToItsEndThroughTheSynthesizer) {
    const QString font = soundFont();
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed";
    const QByteArray samples = FluidMusic::render(backgroundTune(), {font});
    ASSERT_EQ(samples.size() % 4, 0) << "whole stereo frames of 16 bits";
    const double seconds = double(samples.size() / 4) / FluidMusic::kSampleRate;
    EXPECT_GT(seconds, 15.0);
    EXPECT_LT(seconds, 31.0);
    int peak = 0;
    const auto* v = reinterpret_cast<const int16_t*>(samples.constData());
    for (qsizetype i = 0; i < samples.size() / 2; ++i) peak = std::max(peak, std::abs(int(v[i])));
    EXPECT_GT(peak, 330) << "the tune made no sound";
    EXPECT_LT(peak, 32767) << "the tune clips";
    // It ends as it should: the last notes have died away.
    int tail = 0;
    for (qsizetype i = samples.size() / 2 - 256; i < samples.size() / 2; ++i)
        tail = std::max(tail, std::abs(int(v[i])));
    EXPECT_LT(tail, 330);
}

TEST(DovrinMusic, NoTuneIsRenderedWithoutASoundFontOrFromBytesThatAreNoTune) {
    const QString font = soundFont();
    EXPECT_TRUE(FluidMusic::render(backgroundTune(), {QStringLiteral("/no/such.sf2")}).isEmpty());
    EXPECT_TRUE(FluidMusic::render("not a midi file", {font}).isEmpty());
    EXPECT_TRUE(FluidMusic::render(QByteArray("MThd") + QByteArray(30, '\0'), {font}).isEmpty());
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
