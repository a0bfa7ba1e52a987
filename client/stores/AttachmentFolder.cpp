/*
 * Lists the plain files of one folder and deletes them by full path. The folder is read anew at
 * each call and nothing is remembered, so a listed file may have changed or gone since; remove()
 * therefore asks holds() again, which applies the same shown() test as the list.
 */
#include "AttachmentFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "paths/ProgramFolder.h"

using namespace Qt::StringLiterals;

namespace stores {

namespace {

// isFile() follows a link to its target, so links need their own test.
bool shown(const QFileInfo& entry) {
    return entry.isFile() && !entry.isSymLink() && !entry.fileName().startsWith(u'.');
}

}  // namespace

AttachmentFolder::AttachmentFolder() : folder_(paths::resolve(u"添付フォルダ"_s)) {}

AttachmentFolder::AttachmentFolder(QString folder) : folder_(std::move(folder)) {}

QStringList AttachmentFolder::files() const {
    // QDir's own filters count a link to a file as a file; each entry is looked at
    // itself instead.
    const QFileInfoList entries = QDir(folder_).entryInfoList(
        QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QFileInfo& entry : entries)
        if (shown(entry)) names.append(entry.fileName());
    return names;
}

QString AttachmentFolder::fullPath(const QString& name) const { return folder_ + u'/' + name; }

bool AttachmentFolder::holds(const QString& fullPath) const {
    const QFileInfo entry(fullPath);
    // Only the parent folder is resolved, so a link as the last part is still seen as a link. A
    // missing folder resolves to an empty path; without the isEmpty() test two missing folders
    // would compare equal.
    const QString folder = QDir(folder_).canonicalPath();
    return !folder.isEmpty() && QDir(entry.path()).canonicalPath() == folder && shown(entry);
}

platform::Status AttachmentFolder::remove(const QString& fullPath) const {
    if (!holds(fullPath))
        return platform::Status::failure(u"添付フォルダのファイルではありません。"_s);
    QFile file(fullPath);
    if (!file.remove()) return platform::Status::failure(file.errorString());
    return platform::Status::success();
}

}  // namespace stores
