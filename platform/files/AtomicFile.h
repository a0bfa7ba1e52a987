#pragma once
// Whole-file replacement that a crash cannot leave half written.

#include <QByteArrayView>
#include <QString>
#include <functional>

#include "Status.h"

namespace files {

// Writes data to a temporary file in the same folder, flushes it to disk and renames
// it over path. A missing folder makes the write fail; the old file stays as it was
// on every failure.
platform::Status writeAtomically(const QString& path, QByteArrayView data);

// The three steps that decide whether a replaced file survives a crash whole: its new
// data on disk, the rename into place, the folder's entry on disk. Every writer that
// replaces a file takes them only through the calls below, which tell each step that
// succeeded to the watch a test installs; nothing watches in the program.
enum class DiskStep { DataSynced, Renamed, FolderSynced };
// `path` is the file synced, the file renamed or the folder synced; `into` the name a
// rename gave (empty for the other steps).
using DiskStepWatch = std::function<void(DiskStep step, const QString& path, const QString& into)>;
// Installs a watch; an empty one removes it.
void setDiskStepWatch(DiskStepWatch watch);

// Flushes an open file's data and metadata to disk (fsync); false with errno set on failure.
bool syncData(int fd, const QString& path);
// Renames a file over another (rename(2)); false with errno set on failure.
bool renameInto(const QString& from, const QString& to);
// Flushes a folder's entries (a rename or a new file in it) to disk.
platform::Status syncFolder(const QString& folder);

// The OS error text for errno, for messages.
QString systemError(int err);

}  // namespace files
