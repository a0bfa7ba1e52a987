#pragma once
// Wave files built byte by byte, so that a test can get every field wrong on purpose.

#include <QByteArray>
#include <QtEndian>

namespace dizizod::testing {

inline QByteArray le16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

inline QByteArray le32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray chunk(const char* id, quint32 declared, const QByteArray& body) {
    return QByteArray(id, 4) + le32(declared) + body;
}

inline QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray c = chunk(id, quint32(body.size()), body);
    if (body.size() % 2) c.append('\0');
    return c;
}

inline QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits,
                          int alignOverride = -1) {
    const quint16 align =
        alignOverride >= 0 ? quint16(alignOverride) : quint16(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

inline QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// A valid 16-bit mono file whose data chunk holds `dataBytes` bytes.
inline QByteArray monoWave(int dataBytes) {
    QByteArray data(dataBytes, '\x11');
    return riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", data));
}

}  // namespace dizizod::testing
