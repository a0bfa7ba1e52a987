/*
 * Checks how readWave and waveFileBytes treat wave files held in memory. A table of byte strings,
 * one fault or odd feature to a row, goes through readWave, and each row names the sample bytes
 * expected back, or nothing for a refusal. The inputs are put together from the chunk helpers,
 * which let a declared size differ from the real one. Two further tests compare the decoded format
 * fields and send a written file back through the reader. The tests share only constant data, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <optional>

#include "WaveBytes.h"
#include "WaveFile.h"

using namespace dizizod;
using namespace dizizod::testing;

namespace {

// Eight bytes make whole frames in each format the table accepts: 8 of 8-bit mono, 4 of 16-bit
// mono, 2 of 16-bit stereo or of 32-bit float. A change of length would break the rows that expect
// all of it back.
const QByteArray kFrames = QByteArray::fromHex("0102030405060708");

struct WaveCase {
    const char* name;
    QByteArray bytes;
    std::optional<QByteArray> data;  // nothing: refused
};

TEST(DizizodWaveFileTest, MalformedFilesAreRefusedAndNothingIsReadPastTheEnd) {
    const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const QByteArray fmtStereo = chunk("fmt ", fmtBody(1, 2, 22050, 16));
    // The two-argument chunk() declares the true size and pads an odd body, while the
    // three-argument one declares whatever it is given and adds no padding. Where the data chunk
    // overstates its size, the reader must keep the whole frames that are there: ten stereo bytes
    // at 4 to a frame give back 8.
    const WaveCase cases[] = {
        {"plain 16-bit mono", riff(fmt16 + chunk("data", kFrames)), kFrames},
        {"empty file", QByteArray(), std::nullopt},
        {"short header", QByteArray("RIFF\x10\0\0\0WAV", 11), std::nullopt},
        {"header only", QByteArray("RIFF\x04\0\0\0WAVE", 12), std::nullopt},
        {"not a wave", QByteArray("RIFF\x04\0\0\0AVI ", 12), std::nullopt},
        {"format chunk cut off", riff(chunk("fmt ", 16, fmtBody(1, 1, 22050, 16).left(10))),
         std::nullopt},
        {"format chunk too short",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 16).left(14)) + chunk("data", kFrames)),
         std::nullopt},
        {"zero channels", riff(chunk("fmt ", fmtBody(1, 0, 22050, 16, 2)) + chunk("data", kFrames)),
         std::nullopt},
        {"zero sample rate", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", kFrames)),
         std::nullopt},
        {"block alignment that does not fit the format",
         riff(chunk("fmt ", fmtBody(1, 2, 22050, 16, 3)) + chunk("data", kFrames)), std::nullopt},
        {"24-bit samples",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 24)) + chunk("data", kFrames.left(6))),
         std::nullopt},
        {"compressed format",
         riff(chunk("fmt ", fmtBody(2, 1, 22050, 16)) + chunk("data", kFrames)), std::nullopt},
        {"data before format", riff(chunk("data", kFrames) + fmt16), std::nullopt},
        {"no data chunk", riff(fmt16), std::nullopt},
        {"data length past the end", riff(fmt16 + chunk("data", 1000, kFrames)), kFrames},
        {"data length past the end, half a frame at the end",
         riff(fmtStereo + chunk("data", 1000, kFrames + "\x09\x0a")), kFrames},
        {"data length of 4 GiB", riff(fmt16 + chunk("data", 0xFFFFFFFFu, kFrames)), kFrames},
        {"data shorter than one frame", riff(fmtStereo + chunk("data", kFrames.left(3))),
         std::nullopt},
        {"empty data", riff(fmt16 + chunk("data", QByteArray())), std::nullopt},
        {"other chunk of odd length before the format",
         riff(chunk("LIST", QByteArray("abc")) + fmt16 + chunk("data", kFrames)), kFrames},
        {"other chunk claiming more than the file holds",
         riff(fmt16 + chunk("LIST", 5000, QByteArray("abcd")) + chunk("data", kFrames)),
         std::nullopt},
        {"8-bit", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", kFrames)), kFrames},
        {"float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", kFrames)), kFrames},
        {"extensible PCM",
         riff(chunk("fmt ", fmtBody(0xFFFE, 2, 44100, 16) + le16(22) + le16(16) + le32(3) +
                                QByteArray::fromHex("0100000000001000800000aa00389b71")) +
              chunk("data", kFrames)),
         kFrames},
        {"extensible without its extension",
         riff(chunk("fmt ", fmtBody(0xFFFE, 2, 44100, 16)) + chunk("data", kFrames)), std::nullopt},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const auto sound = readWave(c.bytes, &why);
        // This has to be an ASSERT: once both sides agree, a decoded sound means the row holds
        // data, so the dereference of c.data below is valid.
        ASSERT_EQ(sound.has_value(), c.data.has_value()) << why.toStdString();
        if (sound) {
            EXPECT_EQ(sound->data, *c.data);
        } else {
            // A refusal must come with a reason for the caller to show.
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST(DizizodWaveFileTest, FormatFieldsAreRead) {
    const auto sound =
        readWave(riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", kFrames)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sample, WaveSound::Sample::Int16);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->sampleRate, 44100);
    EXPECT_EQ(sound->bytesPerFrame, 4);
    // 8 bytes of data at 4 bytes per frame.
    EXPECT_EQ(sound->frames(), 2);
}

TEST(DizizodWaveFileTest, WrittenFileReadsBackWithItsOddLengthPadded) {
    WaveSound s;
    s.sample = WaveSound::Sample::UInt8;
    s.channels = 1;
    s.sampleRate = 11025;
    s.bytesPerFrame = 1;
    // The length is given because three one-byte frames are wanted, an odd count that forces a pad
    // byte.
    s.data = QByteArray("\x80\x81\x82", 3);
    const QByteArray bytes = waveFileBytes(s);
    // The 44 is 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header; the 3
    // samples take 4 bytes with the pad.
    EXPECT_EQ(bytes.size(), 44 + 4);
    // The size at offset 4 leaves out the first eight bytes but counts the pad: 48 - 8 = 40.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
    const auto back = readWave(bytes);
    ASSERT_TRUE(back);
    // The pad byte must not come back as a fourth sample.
    EXPECT_EQ(back->data, s.data);
    EXPECT_EQ(back->sampleRate, 11025);
}

}  // namespace
