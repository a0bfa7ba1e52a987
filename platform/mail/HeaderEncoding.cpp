#include "mail/HeaderEncoding.h"

#include <algorithm>
#include <optional>

#include "mail/MailText.h"
#include "mail/SmtpSend.h"

namespace mail {
namespace {

// Room enough for the longest single character in either charset.
constexpr int kSmallestWord = 30;

bool isAscii(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isPrintableAscii(const QString& s) {
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

// A text that a reader could take for an encoded word, or that loses something when a
// header is unfolded and trimmed, is encoded whatever its characters.
bool mayStandAsIs(const QString& s) {
    return !s.isEmpty() && isPrintableAscii(s) && !s.startsWith(u' ') && !s.endsWith(u' ') &&
           !s.contains(QStringLiteral("=?"));
}

bool isAtext(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

// Pieces joined by one blank each, a line break before a piece that would pass the line
// limit. The first piece follows "Name:" on the first line.
QByteArray joinFolded(const QByteArrayList& pieces, int nameWidth) {
    QByteArray out;
    qsizetype line = nameWidth;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const qsizetype need = 1 + pieces[i].size();
        if (i > 0 && line + need > kMaxHeaderLine) {
            out += '\n';
            line = 0;
        }
        out += ' ';
        out += pieces[i];
        line += need;
    }
    return out;
}

// Plain ASCII folded at its own blanks: a fold goes before a blank that follows a
// character, so that unfolding gives the text back and no line ends in a blank.
// Nothing when a run without such a blank is too long for a line.
std::optional<QByteArray> foldedAsIs(const QString& text, int nameWidth) {
    const QByteArray bytes = text.toLatin1();
    QByteArrayList segments;
    qsizetype start = 0;
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == ' ' && bytes[i - 1] != ' ') {
            segments.append(bytes.mid(start, i - start));
            start = i;
        }
    }
    segments.append(bytes.mid(start));
    QByteArray out = ' ' + segments[0];
    qsizetype line = nameWidth + out.size();
    if (line > kMaxHeaderLine) return std::nullopt;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        if (line + segments[i].size() > kMaxHeaderLine) {
            out += '\n';
            line = 0;
        }
        if (line + segments[i].size() > kMaxHeaderLine) return std::nullopt;
        out += segments[i];
        line += segments[i].size();
    }
    return out;
}

QByteArray quoted(const QString& s) {
    QByteArray out = "\"";
    for (char c : s.toLatin1()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The pieces of a display name: the name as it is, quoted when it holds anything but
// words, or encoded words.
QByteArrayList phrasePieces(const QString& name, int room) {
    if (mayStandAsIs(name) && !name.contains(QStringLiteral("  "))) {
        if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || isAtext(c); }))
            return name.toLatin1().split(' ');
        if (const QByteArray q = quoted(name); q.size() < room) return {q};
    }
    return encodedWords(name, room);
}

}  // namespace

QByteArrayList encodedWords(const QString& text, int firstWord) {
    const bool jis = !isAscii(text) && encodeIso2022JpExact(text).has_value();
    const QByteArray charset = jis ? QByteArray("ISO-2022-JP") : QByteArray("UTF-8");
    const qsizetype overhead = charset.size() + 7;  // "=?" charset "?B?" … "?="
    const auto length = [&](const QByteArray& bytes) {
        return overhead + (bytes.size() + 2) / 3 * 4;
    };
    const auto word = [&](const QByteArray& bytes) {
        return "=?" + charset + "?B?" + bytes.toBase64() + "?=";
    };
    const auto bytesOf = [&](const QString& s) {
        return jis ? encodeIso2022JpExact(s).value_or(QByteArray()) : s.toUtf8();
    };

    QByteArrayList words;
    QString chunk;
    QByteArray chunkBytes;
    const QList<uint> points = text.toUcs4();
    for (uint u : points) {
        const char32_t point = char32_t(u);
        const QString c = QString::fromUcs4(&point, 1);
        const QByteArray bytes = jis ? bytesOf(chunk + c) : chunkBytes + c.toUtf8();
        const qsizetype room =
            words.isEmpty() ? std::max(firstWord, kSmallestWord) : kMaxEncodedWord;
        if (length(bytes) > room && !chunk.isEmpty()) {
            words.append(word(chunkBytes));
            chunk = c;
            chunkBytes = bytesOf(c);
            continue;
        }
        chunk += c;
        chunkBytes = bytes;
    }
    if (!chunk.isEmpty()) words.append(word(chunkBytes));
    return words;
}

QByteArray unstructuredValue(const QString& text, int nameWidth) {
    if (text.isEmpty()) return {};
    if (mayStandAsIs(text))
        if (const std::optional<QByteArray> plain = foldedAsIs(text, nameWidth)) return *plain;
    return joinFolded(encodedWords(text, kMaxHeaderLine - nameWidth - 1), nameWidth);
}

QByteArray mailboxListValue(const QList<Mailbox>& list, int nameWidth) {
    QByteArrayList pieces;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Mailbox& m = list[i];
        const QByteArray address = m.address.toUtf8();
        if (m.name.isEmpty()) {
            pieces.append(address);
        } else {
            // The first piece may follow the field's name on its line.
            const int room = pieces.isEmpty() ? kMaxHeaderLine - nameWidth - 1 : kMaxEncodedWord;
            pieces += phrasePieces(m.name, room);
            pieces.append('<' + address + '>');
        }
        if (i + 1 < list.size()) pieces.last() += ',';
    }
    return joinFolded(pieces, nameWidth);
}

}  // namespace mail
