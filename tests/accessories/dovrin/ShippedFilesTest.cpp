// The MIDI writer's bytes, and the two files that ship beside the game.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "MidiFile.h"
#include "ShippedFiles.h"

using namespace dovrin;

namespace {

// fromHex skips characters that are not hex digits, so the expected bytes can be grouped with
// spaces.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The top-left 28 x 28 pixels of frame i: what the animation shows.
QImage shown(const QImage& frames, int i) { return frames.copy(frameLeft(i), kFrameTop, 28, 28); }

// How many pixels of the frame's middle row show the stone's face.
int faceWidth(const QImage& frames, int i) {
    int n = 0;
    for (int x = 0; x < kFrameSize; ++x) {
        const int grey = qGray(frames.pixel(frameLeft(i) + x, kFrameTop + 14));
        // The first half of the frames shows the black face, the second half the white one. The
        // dark limit is tight: the background, qRgb(0, 64, 0), has a grey of 32 and must not count
        // as black.
        n += i < kFrameCount / 2 ? grey < 30 : grey > 225;
    }
    return n;
}

}  // namespace

// Each byte carries seven bits, highest first, and all but the last have the top bit set: 0x80 is
// 1 * 128 + 0, so 81 00. Four bytes hold 28 bits, and 0xFFFFFFFF comes out as the same bytes as
// 0x0FFFFFFF.
TEST(MidiWriter, VariableLengthQuantities) {
    const struct {
        uint32_t value;
        const char* bytes;
    } cases[] = {{0, "00"},
                 {0x40, "40"},
                 {0x7F, "7f"},
                 {0x80, "8100"},
                 {0x2000, "c000"},
                 {0x3FFF, "ff7f"},
                 {0x4000, "818000"},
                 {0x1FFFFF, "ffff7f"},
                 {0x200000, "81808000"},
                 {0x0FFFFFFF, "ffffff7f"},
                 {0xFFFFFFFF, "ffffff7f"}};
    for (const auto& c : cases)
        EXPECT_EQ(variableLength(c.value).toHex(), QByteArray(c.bytes)) << c.value;
}

// Both notes use one key and meet at tick 480. If the second note-on came before the first
// note-off, that note-off would end the new note. The delta of 480 is 3 * 128 + 96, written 83 60.
TEST(MidiWriter, TracksInTimeOrderWithNoteOffsFirst) {
    MidiTrack t;
    t.tempo(0, 600000);
    t.programChange(0, 1, 32);
    t.note(0, 480, 1, 60, 100);
    t.note(480, 240, 1, 60, 90);  // the same key again at once
    const QByteArray body =
        hex("00ff5103 0927c0"  // tempo
            "00c1 20"          // program 32 on channel 2
            "0091 3c64"        // note on
            "8360 813c00"      // 480 later: the first note off before ...
            "00 913c5a"        // ... the second note on
            "8170 813c00"      // 240 later: off
            "00ff2f00");
    EXPECT_EQ(t.chunk().toHex(), (QByteArray("MTrk") + hex("00000020") + body).toHex());
    EXPECT_EQ(body.size(), 0x20);

    // After the name come the header length 6, format 1, two tracks and 480 ticks a quarter note,
    // which is 01e0. The text is compared as hex digits, so its split inside a byte does not
    // matter.
    const QByteArray file = midiFile({t, t}, 480);
    EXPECT_EQ(file.left(14).toHex(), QByteArray("MThd").toHex() +
                                         "00000006000100020"
                                         "1e0");
}

TEST(MidiWriter, ATrackEndsAtItsBarLineButNeverBeforeItsLastEvent) {
    struct Case {
        const char* what;
        uint32_t endAt;
        const char* end;  // the end of track with its delta time
    };
    // The note ends at tick 240, so an end at 1920 is 1680 ticks later: 13 * 128 + 16, written 8d
    // 10. An end at 100 would need a negative delta, which the format cannot express, so it
    // follows at once.
    const Case cases[] = {
        {"after the last note-off", 1920, "8d10ff2f00"},  // 1920 - 240 later
        {"before the last note-off", 100, "00ff2f00"},
        {"at the last note-off", 240, "00ff2f00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiTrack t;
        t.note(0, 240, 0, 60, 100);
        t.endAt(c.endAt);
        EXPECT_TRUE(t.chunk().toHex().endsWith(QByteArray("803c00") + c.end));
    }
}

TEST(DovrinShippedFiles, TwelveFramesTurningFromBlackToWhite) {
    const QImage frames = flipFrames();
    // The last frame must lie wholly inside the image before any pixel is read.
    ASSERT_GE(frames.width(), frameLeft(11) + kFrameSize);
    ASSERT_GE(frames.height(), kFrameTop + kFrameSize);
    EXPECT_EQ(frames.pixel(frameLeft(0) + 14, kFrameTop + 14), qRgb(0, 0, 0));
    EXPECT_EQ(frames.pixel(frameLeft(11) + 14, kFrameTop + 14), qRgb(255, 255, 255));
    for (int i = 0; i < kFrameCount; ++i) {
        SCOPED_TRACE(i);
        // The corner of a frame lies outside the stone and shows the background.
        EXPECT_EQ(frames.pixel(frameLeft(i), kFrameTop), qRgb(0, 64, 0));
        EXPECT_EQ(frames.pixel(frameLeft(i) + 14, kFrameTop + 14),
                  i < 6 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        // The black face narrows up to frame 5 and the white one widens from frame 6. Frames 5 and
        // 6 are not compared, because faceWidth measures a different face in each.
        if (i > 0 && i <= 5) {
            EXPECT_LT(faceWidth(frames, i), faceWidth(frames, i - 1));
        }
        if (i >= 7) {
            EXPECT_GT(faceWidth(frames, i), faceWidth(frames, i - 1));
        }
    }
    // Every frame shows differently, so the order of an animation can be seen.
    std::set<QByteArray> seen;
    for (int i = 0; i < kFrameCount; ++i) {
        const QImage s = shown(frames, i);
        // The byte array copies the pixels, so the set stays valid after s is gone; equal frames
        // would collapse into one entry.
        seen.insert(QByteArray(reinterpret_cast<const char*>(s.constBits()), s.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), size_t(kFrameCount));
}

TEST(DovrinShippedFiles, WrittenIntoTheFolderAsABitmapAndAMidiFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShippedFiles(dir.path()));
    QFile bmp(dir.filePath(QStringLiteral("picture.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // QImage can recognise a format by its content whatever the file's name, so loading alone
    // would not prove that this is a bitmap.
    EXPECT_TRUE(bmp.read(2) == "BM");
    const QImage loaded(dir.filePath(QStringLiteral("picture.bmp")));
    // Images of different pixel formats compare unequal, and the loader chooses its own, so the
    // format is converted first.
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), flipFrames());
    QFile mid(dir.filePath(QStringLiteral("BGM.MID")));
    ASSERT_TRUE(mid.open(QIODevice::ReadOnly));
    EXPECT_EQ(mid.readAll(), backgroundTune());
    EXPECT_TRUE(backgroundTune().startsWith("MThd"));

    // A folder that cannot be made is reported.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // A plain file stands where the parent folder would have to be. This fails for every user,
    // while missing permissions would not stop an administrator.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writeShippedFiles(dir.filePath(QStringLiteral("file/sub"))));
}
