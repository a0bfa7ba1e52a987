#pragma once
// One client per program folder. The locks are file locks the kernel drops when
// the process ends, however it ends, so a crashed client leaves nothing stuck.
//
// Each program folder has two locks: one in the user's runtime folder, which
// can always be made, even when the data folder is read-only; and one in the
// data folder, which also keeps out a client that another user or another
// machine starts on the same program folder.

#include <QString>
#include <QStringList>

namespace instance {

// The lock file of a program folder in the user's runtime folder
// ($XDG_RUNTIME_DIR, or else the temporary folder), named after the folder's
// canonical path, so that every spelling of one folder names one lock.
QString runtimeLockPath(const QString& programDir);

// Takes the lock on each of lockPaths and keeps them for the life of the
// process. False only when another process holds one of them; a lock file that
// cannot be made at all does not keep the client from starting.
bool acquire(const QStringList& lockPaths);

// Both locks of a program folder, the second one at dataLockPath.
bool acquireForProgramFolder(const QString& programDir, const QString& dataLockPath);

}  // namespace instance
