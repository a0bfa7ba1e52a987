#pragma once
// The attachment folder as its browser shows it: the files that receiving unpacked,
// listed by name, and their deletion. Without widgets.

#include <QString>
#include <QStringList>

#include "Status.h"

namespace stores {

class AttachmentFolder {
  public:
    // The folder under the program folder that receiving fills.
    AttachmentFolder();
    explicit AttachmentFolder(QString folder);

    const QString& path() const { return folder_; }

    // The names of the folder's files, sorted without regard to case. Folders, hidden
    // files (a name that starts with a dot), links and special files (pipes, sockets,
    // devices) are left out: only plain files are shown, opened or deleted. A missing
    // or unreadable folder lists nothing.
    QStringList files() const;

    // A listed name's full path.
    QString fullPath(const QString& name) const;

    // True when the path names a plain file directly in this folder now, by a name the
    // list would show.
    bool holds(const QString& fullPath) const;

    // Deletes one file of the folder. Anything the list would not show (a folder, a
    // link, a path outside the folder) is refused, and so is a file that is already gone.
    platform::Status remove(const QString& fullPath) const;

  private:
    QString folder_;
};

}  // namespace stores
