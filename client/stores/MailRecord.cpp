#include "MailRecord.h"

#include <cstring>

#include "text/Cp932.h"
#include "text/Strings.h"

namespace stores {

namespace {

// A one-line box keeps at most this many characters of a text it is given.
constexpr qsizetype kLineBoxLength = 32767;

// What the text box gives back of a text: every line break it knows (CR LF, CR, LF,
// the Unicode line and paragraph separators, its frame marks) as "\n", and a
// no-break space as a space.
QString asTextBox(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
            case u'\r':
                if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
                out += u'\n';
                break;
            case 0x2028:
            case 0x2029:
            case 0xFDD0:
            case 0xFDD1:
                out += u'\n';
                break;
            case 0x00A0:
                out += u' ';
                break;
            default:
                out += QChar(c);
        }
    }
    return out;
}

}  // namespace

void writeTextField(char* record, MailField field, const QString& text) {
    const QByteArray bytes =
        text::cutCp932(text::encodeCp932(text::toCrLf(text::trimBlanks(text))), field.width);
    char* dst = record + field.offset;
    std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
    std::memset(dst + bytes.size(), ' ', size_t(field.width - bytes.size()));
}

QString readTextField(QByteArrayView bytes) {
    // Only the bytes before the first NUL can reach the text.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes = bytes.first(nul);
    return text::fromCrLf(text::trimTrailingBlanks(text::decodeCp932(bytes)));
}

void MailRecord::fill(const QString& subject, const QString& date, const QString& from,
                      const QString& body) {
    setSubject(subject);
    setDate(date);
    setFrom(from);
    setBody(body);
    setLineEnd();
    setLiveFlag(1);
}

MailRecord MailRecord::staged(const QString& subject, const QString& from, const QString& date,
                              const QString& body) {
    // Only the body's start can reach its field: every character takes at least half
    // a byte (a pair of surrogates becomes one '?'), so what lies past four times the
    // width is cut anyway, and blanks cut off its end read as the field's padding.
    // Leading blanks (a no-break space is one in the box) would be trimmed.
    QStringView text(body);
    qsizetype lead = 0;
    while (lead < text.size() && (text[lead] == u' ' || text[lead] == QChar(0x00A0))) ++lead;
    text = text.sliced(lead);
    constexpr qsizetype kReach = 4 * qsizetype(kBodyField.width) + 8;
    if (text.size() > kReach) text = text.first(kReach);
    const auto line = [](const QString& s) { return text::trimBlanks(s.left(kLineBoxLength)); };
    MailRecord r;
    r.fill(line(subject), line(date), line(from), text::trimBlanks(asTextBox(text)));
    return r;
}

}  // namespace stores
