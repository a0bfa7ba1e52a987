/*
 * Checks PlaySoundFile() by the code it returns and by what reaches a recording sink, using small
 * wave files written to a temporary folder. A purge comes first, then the flags and the file are
 * judged, and only an accepted sound counts as a play. The remaining tests look at the samples
 * handed over, at how long they stay intact, and at the text for each code.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FakeSoundSink.h"
#include "SoundPlay.h"
#include "WaveBytes.h"

using namespace dizizod;
using namespace dizizod::testing;

namespace {

class DizizodSoundPlayTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;

    // Returns a value, so it has to use EXPECT: a fatal assertion needs a void function. The file
    // is closed on return and ready to be read.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(DizizodSoundPlayTest, CodesWithARecordingOutput) {
    const QString good = file(QStringLiteral("babble.wav"), monoWave(400));
    // The length is given because the literal contains zero bytes, and without it the array would
    // end at the first one.
    const QString bad = file(QStringLiteral("bad.wav"), QByteArray("RIFF\x10\0\0\0WAV", 11));
    const QString empty = file(QStringLiteral("empty.wav"), QByteArray());
    // 44 bytes of header: exactly the memory limit, and one byte more.
    const QString atLimit = file(QStringLiteral("limit.wav"), monoWave(2097152 - 44));
    const QString overLimit = file(QStringLiteral("over.wav"), monoWave(2097152 - 44 + 1));
    const QString missing = dir.filePath(QStringLiteral("none.wav"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
    const QString folder = dir.filePath(QStringLiteral("folder.wav"));

    // The code and the play are stated separately, so a case cannot pass on the right code while a
    // sound slips through.
    struct Case {
        const char* name;
        QString path;
        bool sync, loop, onMemory, purge;
        bool alreadyPlaying;
        bool deviceThere;
        int code;
        bool played;
    };
    // The route decides the code for a missing, empty or folder path: 4 from the file, 3 from
    // memory. A file that is no wave gives 4 either way. Looping and synchronous together give 2
    // even after a purge, which has still stopped the sound by then. The stop case passes no path,
    // so its 4 is the expected answer and not a failed stop.
    const Case cases[] = {
        {"the window's play: looping from the file", good, false, true, false, false, false, true,
         0, true},
        {"once from the file", good, false, false, false, false, false, true, 0, true},
        {"synchronously", good, true, false, false, false, false, true, 0, true},
        {"sync and loop together", good, true, true, false, false, false, true, 2, false},
        {"sync and loop together after a purge", good, true, true, false, true, true, true, 2,
         false},
        {"file missing", missing, false, true, false, false, false, true, 4, false},
        {"a folder in its place", folder, false, true, false, false, false, true, 4, false},
        {"no wave file", bad, false, true, false, false, false, true, 4, false},
        {"empty file", empty, false, true, false, false, false, true, 4, false},
        {"from memory", good, false, true, true, false, false, true, 0, true},
        {"from memory, file missing", missing, false, true, true, false, false, true, 3, false},
        {"from memory, a folder in its place", folder, false, false, true, false, false, true, 3,
         false},
        {"from memory, empty file", empty, false, true, true, false, false, true, 3, false},
        {"from memory, no wave file", bad, false, true, true, false, false, true, 4, false},
        {"from memory, exactly 2 MiB", atLimit, false, false, true, false, false, true, 0, true},
        {"from memory, one byte more", overLimit, false, false, true, false, false, true, 1, false},
        {"from the file, one byte more than memory takes", overLimit, false, false, false, false,
         false, true, 0, true},
        {"a sound of ours still playing", good, false, true, false, false, true, true, 4, false},
        {"the same after a purge", good, false, true, false, true, true, true, 0, true},
        {"no audio device", good, false, true, false, false, false, false, 4, false},
        {"the window's stop", QString(), false, false, false, true, true, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundSink sink;
        // With a sound already playing, a new one is refused with 4 unless the purge clears it
        // first.
        sink.playing = c.alreadyPlaying;
        sink.accepts = c.deviceThere;
        EXPECT_EQ(PlaySoundFile(sink, c.path, c.sync, c.loop, c.onMemory, c.purge), c.code);
        EXPECT_EQ(sink.plays.size(), c.played ? 1u : 0u);
        EXPECT_EQ(sink.stops, c.purge ? 1 : 0);
        if (c.purge) {
            // The stop has to come before the play, or it would silence the sound just started.
            EXPECT_EQ(sink.calls.front(), 's');
        }
        if (c.played) {
            EXPECT_EQ(sink.plays[0].loop, c.loop);
            EXPECT_EQ(sink.plays[0].sync, c.sync);
        }
    }
}

TEST_F(DizizodSoundPlayTest, PlayedSoundIsTheFilesData) {
    const QString good = file(QStringLiteral("babble.wav"), monoWave(400));
    // Both routes must deliver the same samples and rate, with the header stripped off.
    for (bool onMemory : {false, true}) {
        FakeSoundSink sink;
        ASSERT_EQ(PlaySoundFile(sink, good, false, true, onMemory, false), 0);
        ASSERT_EQ(sink.plays.size(), 1u);
        EXPECT_EQ(sink.plays[0].sound.data, QByteArray(400, '\x11'));
        EXPECT_EQ(sink.plays[0].sound.sampleRate, 22050);
    }
}

// The first sound must keep its own samples when another file is read into memory. The second file
// differs in length, rate and fill byte, so a shared buffer would show up as 0x22 bytes in place
// of the hundred 0x11.
TEST_F(DizizodSoundPlayTest, SoundFromMemoryOutlivesTheNextMemoryPlay) {
    const QString first = file(QStringLiteral("a.wav"), monoWave(100));
    const QString second =
        file(QStringLiteral("b.wav"),
             riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", QByteArray(60, '\x22'))));
    FakeSoundSink sink;
    ASSERT_EQ(PlaySoundFile(sink, first, false, true, true, false), 0);
    // Refused (ours still plays), but it reads the second file into memory first.
    ASSERT_EQ(PlaySoundFile(sink, second, false, true, true, false), 4);
    EXPECT_EQ(sink.plays[0].sound.data, QByteArray(100, '\x11'));
}

// Codes outside 1 to 4 share one fallback text, tried here with 5 and -1.
TEST(DizizodPlayErrorTextTest, OneTextPerCode) {
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"ファイルサイズが大きすぎて展開に\n時間がかかる可能性があるため中止しました"},
        {2, u"フラグの指定が正しくありません"},
        {3, u"指定されたファイルは存在しません"},
        {4, u"API がエラーを返しました"},
        {5, u"未定義の致命的なエラーです"},
        {-1, u"未定義の致命的なエラーです"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(playErrorText(code), QString::fromUtf16(text));
    }
}

}  // namespace
