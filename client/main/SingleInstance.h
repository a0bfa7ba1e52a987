#pragma once
// One client per program folder. The lock is a file lock the kernel drops when
// the process ends, however it ends, so a crashed client leaves nothing stuck.

#include <QString>

namespace instance {

// Takes the lock on lockPath and keeps it for the life of the process. False
// only when another process holds it; a lock file that cannot be made at all
// does not keep the client from starting.
bool acquire(const QString& lockPath);

}  // namespace instance
