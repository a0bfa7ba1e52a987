/*
 * Turns the raw bytes of mail headers and bodies into text, and text back into ISO-2022-JP for
 * sending. Header values are unfolded, cut into encoded words and plain stretches, and each run is
 * handed to decodeCharset, which picks a decoder by label and falls back to guessing between UTF-8
 * and CP932. The ISO-2022-JP and EUC-JP decoders first rewrite their input as Shift-JIS bytes, so
 * one CP932 table serves all the Japanese charsets. The functions keep no state between calls, and
 * bad input yields replacement marks or skipped bytes rather than an error.
 */
#include "mail/MailText.h"

#include <iconv.h>

#include <QByteArrayList>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "text/Cp932.h"

namespace mail {
namespace {

// JIS X 0208 row and cell (each 0x21..0x7E) to the Shift-JIS double byte.
void appendJisAsSjis(QByteArray& out, unsigned c1, unsigned c2) {
    // Two JIS rows share one lead byte: the odd row takes the lower trail bytes, the even row
    // those from 0x9F. Row 0x30, cell 0x21 gives lead 7 + 0x81 = 0x88 and trail 0x21 + 0x7E =
    // 0x9F.
    unsigned s1 = ((c1 - 0x21) >> 1) + 0x81;
    // Lead bytes jump from 0x9F to 0xE0, because 0xA1 to 0xDF are the single-byte half-width kana.
    if (s1 > 0x9F) s1 += 0x40;
    unsigned s2;
    if (c1 & 1) {
        s2 = c2 + 0x1F;
        // 0x7F is never a trail byte, so cells from 0x60 move up by one.
        if (s2 >= 0x7F) ++s2;
    } else {
        s2 = c2 + 0x7E;
    }
    out.append(char(s1));
    out.append(char(s2));
}

// The geta mark, the usual stand-in for a character that cannot be shown.
void appendGeta(QByteArray& out) { out.append("\x81\xAC", 2); }

bool isJisByte(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

QString lower(QByteArrayView b) { return QString::fromLatin1(b).trimmed().toLower(); }

bool isAscii(QByteArrayView b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Nothing comes back only when iconv does not know the charset, which lets decodeCharset fall
// back. Bad bytes inside a known charset become U+FFFD and the rest is still decoded.
std::optional<QString> decodeWithIconv(QByteArrayView bytes, const QByteArray& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    QByteArray out;
    std::vector<char> buf(4096);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), qsizetype(buf.size() - oLeft));
        if (r == size_t(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or cut-off sequence: mark it and go on with the next byte.
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
            // Puts the converter back in its initial shift state, so the damaged sequence does not
            // colour what follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

// Expects v to begin with the opening quote, which is skipped unchecked. Reading stops at the
// first unescaped quote, or at the end if none closes it: "a\"b" in quotes gives a"b.
QByteArray unquote(QByteArrayView v) {
    QByteArray out;
    for (qsizetype i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') break;
        if (c == '\\' && i + 1 < v.size()) {
            out.append(v[++i]);
            continue;
        }
        out.append(c);
    }
    return out;
}

QByteArray percentDecode(QByteArrayView v) {
    return QByteArray::fromPercentEncoding(v.toByteArray());
}

// Removes folding: a line break followed by a blank or tab.
QByteArray unfold(QByteArrayView raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Every CR and LF is dropped, whatever follows it. The blank that began the continued line
        // stays and separates the words.
        if (c == '\r' || c == '\n') continue;
        out.append(c);
    }
    return out;
}

struct EncodedWord {
    qsizetype end = 0;  // index just past "?="
    QByteArray charset;
    QByteArray bytes;  // decoded from B or Q, still in the charset
};

// Reads one word of the form =?charset?B?data?= starting at index at. Anything malformed gives
// nothing, and the caller then keeps those characters as plain text.
std::optional<EncodedWord> readEncodedWord(QByteArrayView s, qsizetype at) {
    if (!s.sliced(at).startsWith("=?")) return std::nullopt;
    const qsizetype q1 = s.indexOf('?', at + 2);
    if (q1 < 0 || q1 - at > 80) return std::nullopt;
    const qsizetype q2 = s.indexOf('?', q1 + 1);
    // The encoding is exactly one letter, so the two question marks stand two apart.
    if (q2 != q1 + 2) return std::nullopt;
    const char enc = s[q1 + 1];
    // A word is at most 75 characters; looking further would make a long
    // hostile header slow.
    const qsizetype q3 = s.sliced(0, std::min(s.size(), at + 200)).indexOf("?=", q2 + 1);
    if (q3 < 0) return std::nullopt;
    // The search for "?=" began after the third '?', so a Q payload that opens with '=', as in
    // "?Q?=E3", does not end the word at once.
    const QByteArrayView payload = s.sliced(q2 + 1, q3 - q2 - 1);
    for (char c : payload)
        if (c == ' ' || c == '\t') return std::nullopt;
    EncodedWord w;
    w.end = q3 + 2;
    w.charset = s.sliced(at + 2, q1 - at - 2).toByteArray();
    if (const qsizetype star = w.charset.indexOf('*'); star >= 0)
        w.charset.truncate(star);  // RFC 2231 language
    if (enc == 'B' || enc == 'b') {
        const auto r = QByteArray::fromBase64Encoding(payload.toByteArray());
        w.bytes = r.decoded;
    } else if (enc == 'Q' || enc == 'q') {
        QByteArray p = payload.toByteArray();
        // Underscores must become blanks before the =XX codes are decoded; afterwards a real
        // underscore, sent as =5F, would be turned into a blank too.
        p.replace('_', ' ');
        w.bytes = QByteArray::fromPercentEncoding(p, '=');
    } else {
        return std::nullopt;
    }
    return w;
}

bool onlyBlanks(QByteArrayView s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

}  // namespace

QString decodeUnlabelled(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    // Stateless makes a character cut off at the end count as an error, instead of being held back
    // for a next call that never comes. Such bytes then go to CP932.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    return text::decodeCp932(bytes);
}

// Runs as a small state machine: escapes set the mode, SO and SI switch shiftOut, and every other
// byte is rewritten as Shift-JIS under that state. The result is decoded in one go at the end.
QString decodeIso2022Jp(QByteArrayView bytes) {
    enum class Mode { Ascii, Jis0208, Kana, Other };
    Mode mode = Mode::Ascii;
    bool shiftOut = false;
    QByteArray sjis;
    sjis.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            // Longer designators are tested before their prefixes: "$(B" must be seen before "$(",
            // and "(B" before the bare "(". Each i += counts one byte less than the sequence,
            // since the loop's own increment takes the last.
            const QByteArrayView rest = bytes.sliced(i + 1);
            if (rest.startsWith("(B") || rest.startsWith("(J") || rest.startsWith("(H")) {
                mode = Mode::Ascii;
                i += 2;
            } else if (rest.startsWith("(I")) {
                mode = Mode::Kana;
                i += 2;
            } else if (rest.startsWith("$@") || rest.startsWith("$B")) {
                mode = Mode::Jis0208;
                i += 2;
            } else if (rest.startsWith("$(Q") || rest.startsWith("$(O") || rest.startsWith("$(B")) {
                mode = Mode::Jis0208;  // plane 1 of the 2000s standard extends JIS X 0208
                i += 3;
            } else if (rest.startsWith("$(")) {
                mode = Mode::Other;  // supplementary planes: no CP932 form
                i += 3;
            } else if (rest.startsWith("$A") || rest.startsWith("(")) {
                mode = Mode::Other;
                i += 2;
            } else {
                // An unknown escape is kept, and only the ESC byte itself is consumed, so the
                // bytes after it are read in the current mode.
                sjis.append(char(b));
            }
            continue;
        }
        if (b == 0x0E) {
            shiftOut = true;
            continue;
        }
        if (b == 0x0F) {
            shiftOut = false;
            continue;
        }
        // SO kana wins over the mode in force. Adding 0x80 maps 0x21..0x5F onto the half-width
        // kana at 0xA1..0xDF.
        if (shiftOut && b >= 0x21 && b <= 0x5F) {
            sjis.append(char(b + 0x80));
            continue;
        }
        if (b == '\r' || b == '\n') {  // a line ends in ASCII, whether the sender said so or not
            mode = Mode::Ascii;
            shiftOut = false;
            sjis.append(char(b));
            continue;
        }
        if (b < 0x21 || b >= 0x7F) {  // controls, blanks and stray 8-bit bytes
            sjis.append(char(b));
            continue;
        }
        switch (mode) {
            case Mode::Ascii:
                sjis.append(char(b));
                break;
            case Mode::Kana:
                if (b <= 0x5F)
                    sjis.append(char(b + 0x80));
                else
                    appendGeta(sjis);
                break;
            case Mode::Jis0208:
            case Mode::Other:
                // A pair is consumed together, giving one character or one geta. A first byte with
                // no valid partner gives a geta alone, and the next byte is read afresh, so a line
                // break after it still resets the mode.
                if (i + 1 < n && isJisByte(static_cast<unsigned char>(bytes[i + 1]))) {
                    if (mode == Mode::Jis0208)
                        appendJisAsSjis(sjis, b, static_cast<unsigned char>(bytes[i + 1]));
                    else
                        appendGeta(sjis);
                    ++i;
                } else {
                    appendGeta(sjis);
                }
                break;
        }
    }
    return text::decodeCp932(sjis);
}

// The lead byte decides the length: 0x8E starts a two-byte half-width kana, 0x8F a three-byte
// character, and 0xA1..0xFE a two-byte JIS X 0208 one. Each branch checks that its trail bytes
// exist before reading them.
QString decodeEucJp(QByteArrayView bytes) {
    QByteArray sjis;
    sjis.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            sjis.append(char(b));
        } else if (b == 0x8E && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1) {
            const auto k = static_cast<unsigned char>(bytes[i + 1]);
            if (k <= 0xDF)
                sjis.append(char(k));
            else
                appendGeta(sjis);
            ++i;
        } else if (b == 0x8F && i + 2 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 2]) >= 0xA1) {
            appendGeta(sjis);  // JIS X 0212 has no CP932 form
            i += 2;
        } else if (b >= 0xA1 && b <= 0xFE && i + 1 < n &&
                   static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0xFE) {
            // EUC is the JIS row and cell with the high bit set: B0 A1 becomes 30 21, which is 88
            // 9F in Shift-JIS.
            appendJisAsSjis(sjis, b - 0x80, static_cast<unsigned char>(bytes[i + 1]) - 0x80);
            ++i;
        } else {
            // Only the bad byte is consumed, so the one after it can still start a character.
            sjis.append(char(0xFF));  // not CP932 either: decodes as a replacement character
        }
    }
    return text::decodeCp932(sjis);
}

namespace {

// The value of a base64 character, or -1.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

QByteArray decodeBase64Content(QByteArrayView encoded) {
    QByteArray out;
    out.reserve(encoded.size() / 4 * 3 + 3);
    quint32 bits = 0;
    int held = 0;  // characters of the group under way
    // Two characters hold 12 bits, so the last 4 are dropped; three hold 18, so the last 2 are.
    // "QQ==" gives (16 << 6) | 16 = 1040, and 1040 >> 4 is 65, 'A'. A lone character gives
    // nothing.
    const auto closeGroup = [&] {
        if (held == 2) {
            out.append(char(bits >> 4));
        } else if (held == 3) {
            out.append(char(bits >> 10));
            out.append(char(bits >> 2));
        }
        bits = 0;
        held = 0;
    };
    for (const char c : encoded) {
        const int v = base64Value(c);
        if (v < 0) {
            // The first '=' closes the group and sets held to 0, so a second one does nothing.
            // Decoding then goes on, which makes "QQ==QQ==" two bytes.
            if (c == '=' && held >= 2) closeGroup();
            continue;
        }
        bits = (bits << 6) | quint32(v);
        if (++held == 4) {
            // The cast to char keeps the low eight bits, so no masking is needed.
            out.append(char(bits >> 16));
            out.append(char(bits >> 8));
            out.append(char(bits));
            bits = 0;
            held = 0;
        }
    }
    closeGroup();
    return out;
}

bool holdsBase64(QByteArrayView encoded) {
    qsizetype characters = 0;
    qsizetype pos = 0;
    // The comparison is <= so that text after the last line break is examined too. Empty lines
    // pass, and so does an entirely empty text.
    while (pos <= encoded.size()) {
        qsizetype eol = encoded.indexOf('\n', pos);
        if (eol < 0) eol = encoded.size();
        QByteArrayView line = encoded.sliced(pos, eol - pos);
        pos = eol + 1;
        while (!line.isEmpty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
            line = line.sliced(1);
        qsizetype i = 0;
        while (i < line.size() && base64Value(line[i]) >= 0) ++i;
        characters += i;
        const qsizetype run = i;
        while (i < line.size() && line[i] == '=') ++i;
        if (i != line.size() || i - run > 2) return false;
    }
    // Characters are counted over all lines, not per line, because a group may run across a break.
    // "Hello" has five, one over a whole group, so it is refused.
    return characters % 4 != 1;
}

QString decodeCharset(QByteArrayView bytes, QByteArrayView charset) {
    const QString cs = lower(charset);
    if (cs.isEmpty() || cs == u"us-ascii" || cs == u"ascii" || cs == u"unknown-8bit" ||
        cs == u"x-unknown" || cs == u"default")
        return decodeUnlabelled(bytes);
    // The prefix also takes in the numbered variants such as iso-2022-jp-2.
    if (cs.startsWith(u"iso-2022-jp") || cs == u"csiso2022jp" || cs == u"jis" || cs == u"iso2022jp")
        return decodeIso2022Jp(bytes);
    if (cs == u"shift_jis" || cs == u"shift-jis" || cs == u"sjis" || cs == u"x-sjis" ||
        cs == u"ms_kanji" || cs == u"csshiftjis" || cs == u"cp932" || cs == u"windows-31j" ||
        cs == u"x-ms-cp932" || cs == u"ms932" || cs == u"shift_jisx0213")
        return text::decodeCp932(bytes);
    if (cs == u"euc-jp" || cs == u"x-euc-jp" || cs == u"eucjp" || cs == u"euc-jp-ms" ||
        cs == u"cseucpkdfmtjapanese" || cs == u"euc-jisx0213")
        return decodeEucJp(bytes);
    if (cs == u"utf-8" || cs == u"utf8") return QString::fromUtf8(bytes);
    // This shortcut must stay below the ISO-2022-JP branch: that charset is made of 7-bit bytes
    // only, and its escapes would be passed through as text.
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    if (auto s = decodeWithIconv(bytes, charset.toByteArray().trimmed())) return *s;
    return decodeUnlabelled(bytes);
}

// Works in two passes: the first cuts the value into tokens, the second joins and decodes them. In
// "=?UTF-8?B?44GC?= =?UTF-8?B?44GE?=" the blank is dropped and the six bytes are decoded together
// as two kana.
QString decodeHeaderValue(QByteArrayView raw) {
    const QByteArray s = unfold(raw);
    // Tokens: encoded words and the raw text between them.
    struct Token {
        bool word;
        QByteArray charset;
        QByteArray bytes;
    };
    std::vector<Token> tokens;
    qsizetype i = 0;
    qsizetype textStart = 0;
    while (i < s.size()) {
        if (s[i] == '=' && i + 1 < s.size() && s[i + 1] == '?') {
            if (auto w = readEncodedWord(s, i)) {
                if (i > textStart) tokens.push_back({false, {}, s.mid(textStart, i - textStart)});
                tokens.push_back({true, w->charset, w->bytes});
                // Moving textStart along with i keeps the word itself out of the next plain
                // stretch.
                i = textStart = w->end;
                continue;
            }
        }
        // A "=?" that starts no valid word is passed over here and stays part of the plain text.
        ++i;
    }
    if (i > textStart) tokens.push_back({false, {}, s.mid(textStart, i - textStart)});

    QString out;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& tok = tokens[t];
        if (!tok.word) {
            // Blanks between two encoded words are not part of the text.
            const bool between =
                t > 0 && tokens[t - 1].word && t + 1 < tokens.size() && tokens[t + 1].word;
            if (!(between && onlyBlanks(tok.bytes))) out += decodeUnlabelled(tok.bytes);
            continue;
        }
        // Words of one charset run together before decoding: senders split
        // multi-byte characters and escape sequences across words.
        QByteArray bytes = tok.bytes;
        size_t next = t + 1;
        while (next < tokens.size()) {
            size_t w = next;
            if (!tokens[w].word && onlyBlanks(tokens[w].bytes)) ++w;
            if (w >= tokens.size() || !tokens[w].word ||
                tokens[w].charset.toLower() != tok.charset.toLower())
                break;
            bytes += tokens[w].bytes;
            // Advancing t makes the outer loop resume after the last word taken. tok still refers
            // to the first word of the run, whose charset is the one compared and used. Blanks are
            // skipped only if a matching word follows them.
            t = w;
            next = w + 1;
        }
        out += decodeCharset(bytes, tok.charset);
    }
    return out;
}

// Collects every form of the parameter first, then picks one: name*= wins over the numbered
// name*0, name*1 pieces, and those over plain name=. Names are compared without regard to case,
// and a repeated form keeps its last value.
std::optional<QString> headerParameter(QByteArrayView rawValue, QByteArrayView name) {
    const QByteArray v = unfold(rawValue);
    const QByteArray wanted = name.toByteArray().toLower();
    // Split at ';' outside quotes; the first piece is the value itself.
    QByteArrayList pieces;
    {
        QByteArray cur;
        bool quoted = false;
        for (qsizetype i = 0; i < v.size(); ++i) {
            const char c = v[i];
            // Escaped pairs are copied with their backslash, so that an escaped quote does not end
            // the quoting here and unquote can still resolve it later.
            if (quoted && c == '\\' && i + 1 < v.size()) {
                cur.append(c);
                cur.append(v[++i]);
                continue;
            }
            if (c == '"') quoted = !quoted;
            if (c == ';' && !quoted) {
                pieces.append(cur);
                cur.clear();
                continue;
            }
            cur.append(c);
        }
        pieces.append(cur);
    }
    std::optional<QByteArray> plainValue;
    struct Section {
        bool extended;
        QByteArray value;
    };
    // Indexed by section number, so the pieces may come in any order; an empty slot marks a number
    // that was not sent.
    std::vector<std::optional<Section>> sections;
    bool singleExtended = false;
    QByteArray singleExtendedValue;
    for (qsizetype p = 1; p < pieces.size(); ++p) {
        const QByteArray piece = pieces[p].trimmed();
        const qsizetype eq = piece.indexOf('=');
        // Skips pieces without '=' or with no name before it.
        if (eq <= 0) continue;
        const QByteArray key = piece.left(eq).trimmed().toLower();
        QByteArray value = piece.mid(eq + 1).trimmed();
        if (value.startsWith('"')) value = unquote(value);
        if (key == wanted) {
            plainValue = value;
        } else if (key == wanted + '*') {
            singleExtended = true;
            singleExtendedValue = value;
        } else if (key.startsWith(wanted + '*')) {
            QByteArray idx = key.mid(wanted.size() + 1);
            bool extended = idx.endsWith('*');
            if (extended) idx.chop(1);
            bool ok = false;
            const int n = idx.toInt(&ok);
            // The cap bounds the resize below: one parameter numbered in the millions would
            // otherwise allocate that many slots.
            if (!ok || n < 0 || n > 999) continue;
            if (size_t(n) >= sections.size()) sections.resize(size_t(n) + 1);
            sections[size_t(n)] = Section{extended, value};
        }
    }
    // The later sections arrive already percent-decoded and are joined before the charset is
    // applied, so a character split between two sections survives. UTF-8''%E3%81%82.txt splits
    // into charset UTF-8, an ignored language and one kana followed by ".txt".
    auto decodeExtended = [](const QByteArray& first, const QByteArray& restBytes) {
        // charset'language'percent-encoded
        const qsizetype a = first.indexOf('\'');
        const qsizetype b = a >= 0 ? first.indexOf('\'', a + 1) : -1;
        // Without both quotes there is no charset label, so the whole value is percent-decoded and
        // its charset guessed.
        if (a < 0 || b < 0) return decodeUnlabelled(percentDecode(first) + restBytes);
        const QByteArray charset = first.left(a);
        return decodeCharset(percentDecode(first.mid(b + 1)) + restBytes, charset);
    };
    if (singleExtended) return decodeExtended(singleExtendedValue, {});
    if (!sections.empty() && sections[0]) {
        QByteArray restBytes;
        // Stops at the first gap: with sections 0, 1 and 3, the last is left out. Without section
        // 0 the whole set is passed over in favour of the plain value.
        for (size_t k = 1; k < sections.size() && sections[k]; ++k)
            restBytes +=
                sections[k]->extended ? percentDecode(sections[k]->value) : sections[k]->value;
        if (sections[0]->extended) return decodeExtended(sections[0]->value, restBytes);
        // Only the first section can carry the charset label. When it has none, the joined value
        // is read like any header text, encoded words included.
        return decodeHeaderValue(sections[0]->value + restBytes);
    }
    if (plainValue) return decodeHeaderValue(*plainValue);
    return std::nullopt;
}

std::optional<QByteArray> encodeIso2022JpExact(const QString& s) {
    // CP932 gives these the codes of other characters in JIS X 0208 (～ is
    // read back as 〜): they have no exact form here.
    for (QChar c : s)
        if (c == u'\uFF5E' || c == u'\u2225' || c == u'\uFF0D' || c == u'\uFFE0' ||
            c == u'\uFFE1' || c == u'\uFFE2')
            return std::nullopt;
    const std::optional<QByteArray> sjis = text::encodeCp932Exact(s);
    if (!sjis) return std::nullopt;
    QByteArray out;
    out.reserve(sjis->size() + 16);
    bool jis = false;
    const qsizetype n = sjis->size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>((*sjis)[i]);
        // Line ends are ASCII as well, so this branch also puts the escape back to ASCII before
        // each of them.
        if (b < 0x80) {
            if (jis) {
                out.append("\x1B(B");
                jis = false;
            }
            out.append(char(b));
            continue;
        }
        // Half-width kana, the NEC row and everything past JIS X 0208 have no form here.
        if (!text::isCp932Lead(b) || b == 0x87 || b > 0xEA || i + 1 >= n) return std::nullopt;
        unsigned s1 = b;
        const unsigned s2 = static_cast<unsigned char>((*sjis)[++i]);
        if (s1 >= 0xE0) s1 -= 0x40;
        // The inverse of appendJisAsSjis: 88 9F gives 7 * 2 + 0x21 = 0x2F, raised to 0x30 because
        // the trail is at least 0x9F, and cell 0x9F - 0x7E = 0x21.
        unsigned c1 = (s1 - 0x81) * 2 + 0x21;
        unsigned c2;
        if (s2 >= 0x9F) {
            ++c1;
            c2 = s2 - 0x7E;
        } else {
            // Trail bytes from 0x80 lie past the unused 0x7F and need one more taken off: 0x7E
            // gives cell 0x5F, 0x80 gives 0x60.
            c2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
        }
        if (!jis) {
            out.append("\x1B$B");
            jis = true;
        }
        out.append(char(c1));
        out.append(char(c2));
    }
    if (jis) out.append("\x1B(B");
    return out;
}

}  // namespace mail
