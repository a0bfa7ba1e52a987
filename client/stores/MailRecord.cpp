#include "MailRecord.h"

#include <cstring>

#include "text/Cp932.h"
#include "text/Strings.h"

namespace stores {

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

}  // namespace stores
