#pragma once
// Texts of mail messages: charsets, encoded header words and parameters.
// Japanese charsets go through CP932 so that the characters only Windows
// senders use (circled digits, ㈱, the IBM extensions) decode as well.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace mail {

// Bytes in the charset a MIME label names; an empty, ASCII or unknown label
// falls back to decodeUnlabelled.
QString decodeCharset(QByteArrayView bytes, QByteArrayView charset);

// UTF-8 when the bytes are valid UTF-8, otherwise CP932.
QString decodeUnlabelled(QByteArrayView bytes);

QString decodeIso2022Jp(QByteArrayView bytes);
QString decodeEucJp(QByteArrayView bytes);

// A header value as it stands in the message (possibly folded): folding
// undone, encoded words decoded, raw 8-bit text decoded by the unlabelled rule.
QString decodeHeaderValue(QByteArrayView raw);

// The value of one parameter of a structured header value such as
// 'attachment; filename="a.txt"', in any of its forms: continued and
// charset-labelled, quoted, bare, or holding encoded words.
std::optional<QString> headerParameter(QByteArrayView rawValue, QByteArrayView name);

// Whether a text labelled base64 holds base64 at all: every line one run of the
// alphabet with at most two '=' at its end, and no lone character left over whole
// groups (six bits make no byte). Plain text that its sender labelled base64 does not.
bool holdsBase64(QByteArrayView encoded);

// A part's base64 content as a mail reader decodes it: line breaks and any other
// character outside the alphabet skipped, a group closed where padding ends it (a sender
// that encodes line by line pads each line), and a last group cut short still giving the
// bytes its characters hold (two characters one byte, three two).
QByteArray decodeBase64Content(QByteArrayView encoded);

// ISO-2022-JP with escapes back to ASCII before every line end and at the end,
// only when every character is ASCII or has a JIS X 0208 form; else nothing.
std::optional<QByteArray> encodeIso2022JpExact(const QString& s);

}  // namespace mail
