/*
 * Keeps the run's one set of account values and translates the account file to and from
 * AccountFileValues. Reading decodes the bytes as CP932, splits them into lines and picks values
 * by prefix; writing checks the texts first, then builds and encodes the whole file before
 * replacing it. The two structs stay separate: nothing here copies file values into current(), so
 * a caller has to do that after reading.
 */
#include "Account.h"

using namespace Qt::StringLiterals;

#include <QFile>
#include <QStringList>
#include <cmath>

#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"
#include "text/Strings.h"

namespace account {

Account& current() {
    static Account values;
    return values;
}

namespace {

constexpr qsizetype kMaxValueLength = 100;
// Longer than the four prefixes of five characters, whose first five it does not match.
constexpr QStringView kSmtpAuthPrefix = u"SMTPAUTH=";

// CR LF has to be folded first: replacing single CRs first would turn each pair into two breaks
// and add an empty line.
QStringList splitLines(const QString& text) {
    QString t = text;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

}  // namespace

QString accountFilePath() { return paths::resolve(QStringLiteral("korvel.ini")); }

std::int16_t apopValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    // The longest number at the start: sign, digits, a decimal point and more digits.
    qsizetype j = i;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    const qsizetype digitsStart = j;
    while (j < text.size() && text[j].isDigit() && text[j].unicode() < 0x80) ++j;
    if (j < text.size() && text[j] == u'.') {
        ++j;
        while (j < text.size() && text[j].isDigit() && text[j].unicode() < 0x80) ++j;
    }
    if (j == digitsStart) return 0;
    bool ok = false;
    const double d = text.mid(i, j - i).toDouble(&ok);
    if (!ok) return 0;
    const double r = std::nearbyint(d);  // halves to the even number, as the platform rounds
    if (r == 0) return 0;
    // Tested before the cast, which could not hold the number: "70000" gives 1, while " 2.5x" is
    // read as 2.5 and gives 2.
    if (r < -32768 || r > 32767) return 1;
    return std::int16_t(r);
}

void applyAccountLines(const QByteArray& fileBytes, AccountFileValues& values) {
    for (const QString& line : splitLines(text::decodeCp932(fileBytes))) {
        const QString prefix = line.left(5);
        // A line that ends at its "=" yields an empty value, which still replaces an earlier one.
        const QString value = line.mid(5, kMaxValueLength);
        if (prefix == u"SMTP="_s) {
            values.smtp = value;
        } else if (prefix == u"POP3="_s) {
            values.pop3 = value;
        } else if (prefix == u"MAIL="_s) {
            values.mail = value;
        } else if (prefix == u"APOP="_s) {
            values.apop = apopValue(value);
        } else if (line.startsWith(kSmtpAuthPrefix)) {
            values.smtpAuth = apopValue(line.mid(kSmtpAuthPrefix.size(), kMaxValueLength)) != 0;
        }
    }
}

bool readAccountFile(const QString& path, AccountFileValues& values) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The values are not cleared first, so a kind of line absent from the file keeps what the
    // caller passed in.
    applyAccountLines(f.readAll(), values);
    return true;
}

platform::Status writeAccountFile(const QString& path, const AccountFileValues& values) {
    // A line break in a value would add a line of another kind ("APOP=") to the file.
    for (const QString* value : {&values.smtp, &values.pop3, &values.mail})
        if (text::breaksLine(*value))
            return platform::Status::failure(
                path + u"\n改行やNUL文字を含む値は設定ファイルに書き込めません。"_s);
    // 1 is written as "APOP= 1" and -1 as "APOP=-1"; apopValue skips the blank, so both read back
    // unchanged.
    const QString apop =
        values.apop < 0 ? QString::number(values.apop) : u' ' + QString::number(values.apop);
    const QString text = u"SMTP="_s + values.smtp + u"\r\nPOP3="_s + values.pop3 + u"\r\nMAIL="_s +
                         values.mail + u"\r\nAPOP="_s + apop + u"\r\n"_s +
                         kSmtpAuthPrefix.toString() + (values.smtpAuth ? u" 1\r\n"_s : u" 0\r\n"_s);
    return files::writeAtomically(path, text::encodeCp932(text));
}

}  // namespace account
