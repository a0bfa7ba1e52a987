#pragma once
// Whole-file replacement that a crash cannot leave half written.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

#include "Status.h"

namespace files {

// Writes data to a temporary file in the same folder, flushes it to disk and renames
// it over path. A missing folder makes the write fail; the old file stays as it was
// on every failure.
platform::Status writeAtomically(const QString& path, QByteArrayView data);

// The steps that decide whether a written file survives a crash: its data on disk, the
// rename of a replacement into place, the folder's entry on disk. Every writer takes
// them only through the calls below, which tell each step that succeeded to the watch
// a test installs; nothing watches in the program.
enum class DiskStep { DataSynced, Renamed, FolderSynced };
// `path` is the file synced, the file renamed or the folder synced; `into` the name a
// rename gave (empty for the other steps).
using DiskStepWatch = std::function<void(DiskStep step, const QString& path, const QString& into)>;
// Installs a watch; an empty one removes it.
void setDiskStepWatch(DiskStepWatch watch);

// What a test makes of a sync (of a file's data or of a folder) that is about to run:
// Fail gives EIO as a failing disk would; Drop skips it and reports success, as a disk
// that loses what it was given would, and the watch is not told.
enum class SyncFault { None, Fail, Drop };
using SyncFaultRule = std::function<SyncFault(const QString& path)>;
// Installs a rule; an empty one removes it.
void setSyncFaultRule(SyncFaultRule rule);

// Flushes an open file's data and metadata to disk (fsync); false with errno set on failure.
bool syncData(int fd, const QString& path);
// Flushes an open file's data and its length, not its times (fdatasync): for a file
// written in place, whose name is already on disk. False with errno set on failure.
bool syncDataOnly(int fd, const QString& path);
// Opens the file at path for reading and flushes it as syncDataOnly does, for a writer
// that has closed it. False with errno set on failure; *opened (where given) tells
// whether the open had succeeded. With followLink false a link is not followed: the
// open fails (ELOOP).
bool syncDataOnlyAt(const QString& path, bool* opened = nullptr, bool followLink = true);
// Renames a file over another (rename(2)); false with errno set on failure.
bool renameInto(const QString& from, const QString& to);
// Flushes a folder's entries (a rename or a new file in it) to disk. A file system that
// cannot flush a folder (EINVAL, EOPNOTSUPP) keeps its entries as it can: that is success.
platform::Status syncFolder(const QString& folder);

// A kill between the creation of writeAtomically's temporary file and its rename leaves
// the temporary file (hidden, beside the file). Removes those of the files at `paths`;
// only for files that no other process writes, at a time their own writers do not run.
void removeAtomicLeftovers(const QStringList& paths);

// The OS error text for errno, for messages.
QString systemError(int err);

}  // namespace files
