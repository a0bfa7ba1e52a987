/*
 * Starts the companion programs kept under the data folder and keeps the settings copy that one of
 * them has in its own folder. A start turns a failure into a message naming the program, the cause
 * and the path. A growth reset changes the main settings first and then renews the copy from them,
 * so the two steps must stay in that order.
 */
#include "Accessories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Settings.h"
#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"
#include "services.h"

namespace accessories {

QString programPath(Program p) {
    switch (p) {
        case Program::Dovrin:
            return paths::dataPath(QStringLiteral("DATA/Adata/Dovrin"));
        case Program::Glidor:
            return paths::dataPath(QStringLiteral("DATA/Bdata/Glidor"));
        case Program::Dizizod:
            return paths::dataPath(QStringLiteral("DATA/Ddata/dizizod"));
        case Program::Columbra:
            return paths::dataPath(QStringLiteral("DATA/Edata/Columbra"));
        case Program::Sivrak:
            break;
    }
    // Sivrak leaves the switch by its break and gets its path here, so the function returns a path
    // for whatever value comes in.
    return paths::dataPath(QStringLiteral("DATA/Fdata/Sivrak"));
}

QString programName(Program p) {
    switch (p) {
        case Program::Dovrin:
            return QStringLiteral("Dovrin");
        case Program::Glidor:
            return QStringLiteral("Glidor");
        case Program::Dizizod:
            return QStringLiteral("dizizod");
        case Program::Columbra:
            return QStringLiteral("Columbra");
        case Program::Sivrak:
            break;
    }
    return QStringLiteral("Sivrak");
}

platform::Status start(Program p) {
    const QString path = programPath(p);
    if (platform::services().startProcess(path, {})) return platform::Status::success();
    // The file is examined only after the start has failed, to choose the message. A folder at
    // that path exists but is no file, so it gets the "cannot be run" text; an executable file
    // gets the general one.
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
    QFile source(settings::filePath(settings::File::Ini));
    // Without a settings file the copy is removed too, so no stale values stay behind, and that
    // counts as success.
    if (!source.exists()) {
        QFile::remove(copy);
        return platform::Status::success();
    }
    if (!source.open(QIODevice::ReadOnly))
        return platform::Status::failure(QStringLiteral("設定ファイルを読めません。\n") +
                                         source.errorString());
    const QByteArray bytes = source.readAll();
    // readAll() returns what it got even when reading breaks off, so the error is checked before a
    // partial text could replace the copy.
    if (source.error() != QFileDevice::NoError)
        return platform::Status::failure(QStringLiteral("設定ファイルを読めません。\n") +
                                         source.errorString());
    return files::writeAtomically(copy, bytes);
}

void resetPetGrowth() {
    if (!platform::services().ask(QStringLiteral("アロワナを幼魚に戻します。処理を続けますか? "
                                                 "処理は次回起動より反映されます。"),
                                  QStringLiteral("確認")))
        return;
    platform::Status s = settings::write(settings::keys::NUMBER28, QStringLiteral("0"));
    // Runs only if the setting was written; s then holds the first failure of the two steps for
    // the message below.
    if (s) s = refreshPetCopy();
    if (!s)
        platform::services().msgBox(
            QStringLiteral("dizizodの成育をリセットできませんでした。\n") + s.message(), QString(),
            platform::MsgIcon::Exclamation);
}

}  // namespace accessories
