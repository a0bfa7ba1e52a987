/*
 * Starts the accessory programs from their folders below the data folder, and keeps one of them
 * supplied with a copy of the main settings file. One table maps each program to its folder and
 * file name, and both the path and the name shown in messages come from it. Resetting the growth
 * count goes through the main settings first and then through the same copy step, so the copy is
 * made from what was just written.
 */
#include "Accessories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Settings.h"
#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"
#include "services.h"

namespace accessories {

namespace {

// Each program's folder below DATA, and its file's name there.
struct Place {
    const char16_t* folder;
    const char16_t* name;
};

Place placeOf(Program p) {
    switch (p) {
        case Program::Dovrin:
            return {u"Adata", u"Dovrin"};
        case Program::Glidor:
            return {u"Bdata", u"Glidor"};
        case Program::Dizizod:
            return {u"Ddata", u"dizizod"};
        case Program::Columbra:
            return {u"Edata", u"Columbra"};
        case Program::Sivrak:
            // Leaves the switch for the return below it, which also gives every path through the
            // function a value.
            break;
    }
    return {u"Fdata", u"Sivrak"};
}

}  // namespace

QString programPath(Program p) {
    // For Dovrin this gives DATA/Adata/Dovrin below the data folder.
    const Place place = placeOf(p);
    return paths::dataPath(QStringLiteral("DATA/") + QString::fromUtf16(place.folder) + u'/' +
                           QString::fromUtf16(place.name));
}

QString programName(Program p) { return QString::fromUtf16(placeOf(p).name); }

platform::Status start(Program p) {
    const QString path = programPath(p);
    if (platform::services().startProcess(path, {})) return platform::Status::success();
    // The file is examined only after the start has failed, to choose the message. Existence is
    // tested first, because isFile() is false for a missing file too.
    const QFileInfo file(path);
    const QString why = !file.exists() ? QStringLiteral("プログラムのファイルが見つかりません。")
                        : !file.isFile() || !file.isExecutable()
                            ? QStringLiteral("このファイルは実行できません。")
                            : QStringLiteral("プログラムを開始できませんでした。");
    return platform::Status::failure(QStringLiteral("「%1」を起動できませんでした。\n%2\n%3")
                                         .arg(programName(p), why, QDir::toNativeSeparators(path)));
}

platform::Status refreshPetCopy() {
    const QString copy = paths::dataPath(QStringLiteral("DATA/Ddata/DATA/ini.ini"));
    const QString sourcePath = settings::filePath(settings::File::Ini);
    if (!QFileInfo::exists(sourcePath)) {
        QFile::remove(copy);
        return platform::Status::success();
    }
    // The copy is of a settings file: nothing the settings reader would refuse.
    const std::optional<QByteArray> read =
        files::readPlainFile(sourcePath, profile::ProfileFile::kMaxFileBytes);
    if (!read)
        return platform::Status::failure(QStringLiteral("設定ファイルを読めません。\n") +
                                         sourcePath);
    const QByteArray& bytes = *read;
    // Most starts find the copy as the last one left it: it is not written and flushed
    // to disk again. Only a plain file is read back; a pipe there would hold the start.
    const QFileInfo current(copy);
    // Comparing sizes first spares reading a copy that cannot match; equal sizes still need the
    // byte comparison, since changing one digit keeps the length.
    if (current.isFile() && current.size() == bytes.size()) {
        QFile old(copy);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
            return platform::Status::success();
    }
    return files::writeAtomically(copy, bytes);
}

void resetPetGrowth() {
    if (!platform::services().ask(QStringLiteral("アロワナを幼魚に戻します。処理を続けますか? "
                                                 "処理は次回起動より反映されます。"),
                                  QStringLiteral("確認")))
        return;
    platform::Status s = settings::write(settings::keys::growthCount, QStringLiteral("0"));
    // Runs only if the settings were written; either failure ends in the one message below.
    if (s) s = refreshPetCopy();
    if (!s)
        platform::services().msgBox(
            QStringLiteral("dizizodの成育をリセットできませんでした。\n") + s.message(), QString(),
            platform::MsgIcon::Exclamation);
}

}  // namespace accessories
