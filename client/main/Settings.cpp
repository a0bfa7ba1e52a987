/*
 * Turns a key's row into a read or write of one entry in the profile file that the row names, and
 * checks whether a text survives the files' CP932 encoding. Nothing is cached: each read or write
 * builds its file object anew from the path. write() does not run the check itself, so callers
 * with free text call storable() first.
 */
#include "Settings.h"

#include <QStringList>

#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"
#include "text/Cp932.h"

namespace settings {
namespace {

profile::ProfileFile fileOf(const Key& key) { return profile::ProfileFile(filePath(key.file)); }

}  // namespace

// The switch has no default, so a compiler that checks enums can point out a File value added
// without a path.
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
    return fileOf(key).readInt(QString::fromUtf16(key.section), QString::fromUtf16(key.name), 0);
}

QString readText(const Key& key) {
    const QString def = QString::fromUtf16(key.textDefault);
    const QString value =
        fileOf(key).readText(QString::fromUtf16(key.section), QString::fromUtf16(key.name), def);
    // The default passed above serves a missing entry; this line serves one that is present but
    // empty.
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
