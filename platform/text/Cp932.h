#pragma once
// Code page 932 (Windows Shift-JIS), the encoding of every file the programs read or write.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace text {

// True for a byte that starts a double-byte character.
inline bool isCp932Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Encodes; a character without a CP932 form becomes '?'.
QByteArray encodeCp932(const QString& s);

// Encodes only when every character has a CP932 form; for texts that must not be
// stored changed (keywords, paths).
std::optional<QByteArray> encodeCp932Exact(const QString& s);
// The characters of a text that have no CP932 form, each once, in their order: what a
// refusal names.
QStringList charactersWithoutCp932(const QString& s);

// The longest prefix of at most maxBytes bytes that does not split a double-byte
// character; a lead byte whose trail would fall past the cut is left out.
QByteArray cutCp932(QByteArrayView bytes, qsizetype maxBytes);

// Decodes every byte: an invalid byte or a dangling lead byte becomes U+FFFD and
// decoding goes on. NUL bytes stay as U+0000.
QString decodeCp932(QByteArrayView bytes);

}  // namespace text
