/*
 * Turns wave file bytes into a checked WaveSound and back again. Reading walks the chunks in file
 * order, takes the format from "fmt " and returns at the first "data" chunk, so the format has to
 * come first. Whatever fails a check gives no sound, and a reason if the caller wants one. Writing
 * produces the plain layout, one 16-byte format chunk and one data chunk.
 */
#include "WaveFile.h"

#include <QtEndian>
#include <algorithm>
#include <climits>

namespace dizizod {
namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

// Neither reader checks bounds: the caller must have made sure that the bytes from `at` on exist.
// The offset need not be aligned.
quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

std::optional<WaveSound> refuse(QString* why, const char16_t* reason) {
    if (why) *why = QString::fromUtf16(reason);
    return std::nullopt;
}

}  // namespace

std::optional<WaveSound> readWave(const QByteArray& bytes, QString* why) {
    // The header is "RIFF", a four-byte size and "WAVE". The size is not looked at; the real
    // length of the bytes sets the limits below.
    if (bytes.size() < 12) return refuse(why, u"shorter than a RIFF header");
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return refuse(why, u"not a RIFF WAVE file");

    WaveSound sound;
    bool haveFormat = false;
    quint16 formatTag = 0;
    quint16 bits = 0;
    qsizetype at = 12;
    // A chunk needs its 8-byte header, so fewer trailing bytes end the walk. `at` never passes the
    // end, because the step below stops at an oversized chunk.
    while (bytes.size() - at >= 8) {
        const QByteArray id = bytes.mid(at, 4);
        // Held in 64 bits, so that rounding up a declared size of 0xFFFFFFFF cannot wrap to 0.
        const qint64 declared = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        const qint64 available = bytes.size() - body;
        if (id == "fmt ") {
            if (declared < 16 || available < 16) return refuse(why, u"format chunk too short");
            formatTag = u16(bytes, body);
            sound.channels = u16(bytes, body + 2);
            // Capped before the conversion, as a rate above INT_MAX could otherwise turn negative.
            sound.sampleRate = int(std::min<quint32>(u32(bytes, body + 4), INT_MAX));
            sound.bytesPerFrame = u16(bytes, body + 12);
            bits = u16(bytes, body + 14);
            if (formatTag == kFormatExtensible) {
                // The real format is the first two bytes of the sub-format.
                if (declared < 40 || available < 40)
                    return refuse(why, u"extensible format chunk too short");
                formatTag = u16(bytes, body + 24);
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return refuse(why, u"data before the format chunk");
            if (sound.channels <= 0) return refuse(why, u"no channels");
            if (sound.sampleRate <= 0) return refuse(why, u"no sample rate");
            if (formatTag == kFormatPcm && bits == 8)
                sound.sample = WaveSound::Sample::UInt8;
            else if (formatTag == kFormatPcm && bits == 16)
                sound.sample = WaveSound::Sample::Int16;
            else if (formatTag == kFormatPcm && bits == 32)
                sound.sample = WaveSound::Sample::Int32;
            else if (formatTag == kFormatFloat && bits == 32)
                sound.sample = WaveSound::Sample::Float;
            else
                return refuse(why, u"unsupported sample format");
            // 16-bit stereo must have 2 * 2 = 4 bytes per frame. With at least one channel and 8
            // bits, this also rules out a zero divisor in the remainder below.
            if (sound.bytesPerFrame != sound.channels * (bits / 8))
                return refuse(why, u"block alignment does not match the format");
            // A data chunk that claims more than the file holds is cut to what is there, then to
            // whole frames: 10 bytes at 4 per frame leave 8.
            const qint64 length = std::min(declared, available);
            const qint64 whole = length - length % sound.bytesPerFrame;
            if (whole <= 0) return refuse(why, u"no sound data");
            sound.data = bytes.mid(body, qsizetype(whole));
            return sound;
        }
        // Chunks are padded to an even length.
        const qint64 skip = declared + (declared & 1);
        // A chunk running past the end leaves no place to look for the next one, so the search
        // ends with one of the reasons below.
        if (skip > available) break;
        at = body + qsizetype(skip);
    }
    return refuse(why, haveFormat ? u"no data chunk" : u"no format chunk");
}

QByteArray waveFileBytes(const WaveSound& sound) {
    quint16 tag = kFormatPcm;
    quint16 bits = 16;
    switch (sound.sample) {
        case WaveSound::Sample::UInt8:
            bits = 8;
            break;
        case WaveSound::Sample::Int16:
            bits = 16;
            break;
        case WaveSound::Sample::Int32:
            bits = 32;
            break;
        case WaveSound::Sample::Float:
            tag = kFormatFloat;
            bits = 32;
            break;
    }
    QByteArray out;
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto dataSize = quint32(sound.data.size());
    out.append("RIFF");
    // Counts everything after this field: "WAVE", both chunk headers, the format, the data and its
    // padding. For 5 data bytes that is 36 + 5 + 1 = 42, in a file of 50 bytes.
    put32(4 + 8 + 16 + 8 + dataSize + (dataSize & 1));
    out.append("WAVE");
    out.append("fmt ");
    put32(16);
    put16(tag);
    put16(quint16(sound.channels));
    put32(quint32(sound.sampleRate));
    put32(quint32(sound.sampleRate) * quint32(sound.channels) * (bits / 8));
    // Worked out from the channels and the sample type, not taken from the sound's bytesPerFrame.
    put16(quint16(sound.channels * (bits / 8)));
    put16(bits);
    out.append("data");
    // The size leaves out the padding byte; readWave steps over it by rounding odd sizes up.
    put32(dataSize);
    out.append(sound.data);
    if (dataSize & 1) out.append('\0');
    return out;
}

}  // namespace dizizod
