/*
 * Turns a Key into a file, section and name and does each read or write through a ProfileFile
 * built for that one call, so no value is cached here. Integers pass through wholeNumber, texts
 * through the key's default rule. write does not check the characters itself: a caller storing
 * free text asks storable first and writes only on success.
 */
#include "Settings.h"

#include <QStringList>
#include <climits>

#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"
#include "text/Cp932.h"
#include "text/Strings.h"

namespace settings {
namespace {

profile::ProfileFile fileOf(const Key& key) { return profile::ProfileFile(filePath(key.file)); }

}  // namespace

QString filePath(File file) {
    switch (file) {
        case File::Ini:
            return paths::dataPath(QStringLiteral("ini.ini"));
        case File::IdPass:
            return paths::dataPath(QStringLiteral("iniIdPass.ini"));
        case File::FStay:
            return paths::dataPath(QStringLiteral("FStay.ini"));
        case File::Flash:
            return paths::dataPath(QStringLiteral("Flash.ini"));
        case File::Stay:
            return paths::dataPath(QStringLiteral("Stay.ini"));
        case File::Vip:
            return paths::dataPath(QStringLiteral("DATA\\VIP\\Vip.ini"));
        case File::NewIni:
            return paths::dataPath(QStringLiteral("newini.ini"));
        case File::Sivraker:
            return paths::dataPath(QStringLiteral("DATA\\Fdata\\Sivraker.ini"));
    }
    return {};
}

int readInt(const Key& key) {
    const auto stored =
        fileOf(key).readValue(QString::fromUtf16(key.section), QString::fromUtf16(key.name));
    // A missing value, an empty one and a refused one such as "12a" all come back as 0, so a
    // caller cannot tell them from a stored 0.
    return stored ? wholeNumber(*stored).value_or(0) : 0;
}

std::optional<int> wholeNumber(const QString& stored) {
    // Only what the program itself writes counts: digits, perhaps with blanks around.
    // Reading the leading digits would take "1e308" or "1.5" for 1 and switch a setting
    // on that nobody chose.
    const QString digits = text::trimBlanks(stored);
    if (digits.isEmpty()) return 0;
    qint64 n = 0;
    for (QChar c : digits) {
        // A sign is no digit either, so "-1" is refused and readInt gives 0.
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps n within int before the next multiplication, so qint64
        // cannot overflow however long the text is; "2147483648" is refused at its last digit.
        if (n > INT_MAX) return std::nullopt;
    }
    return int(n);
}

QString readText(const Key& key) {
    const QString def = QString::fromUtf16(key.textDefault);
    const QString value =
        fileOf(key).readText(QString::fromUtf16(key.section), QString::fromUtf16(key.name), def);
    if (value.isEmpty() && key.empty == EmptyValue::MeansDefault) return def;
    return value;
}

platform::Status write(const Key& key, const QString& value) {
    return fileOf(key).writeText(QString::fromUtf16(key.section), QString::fromUtf16(key.name),
                                 value);
}

platform::Status storable(const QString& field, const QString& value) {
    if (text::encodeCp932Exact(value)) return platform::Status::success();
    return platform::Status::failure(
        QStringLiteral("「%1」に設定ファイルに保存できない文字（%2）が含まれています。")
            .arg(field, text::charactersWithoutCp932(value).join(u'、')));
}

}  // namespace settings
