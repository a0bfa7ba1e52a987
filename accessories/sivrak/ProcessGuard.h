#pragma once
// What keeps one cleaner from harming the machine or running twice.

#include <QString>
#include <optional>

namespace sivrak {

// Marks this process as the first one the kernel ends when memory runs out, so that
// the cleaner goes rather than the user's programs. False when the kernel refused.
bool offerToOutOfMemoryKiller();

// The folder for the lock: $XDG_RUNTIME_DIR when it names a folder, otherwise a
// private folder of this user under the system's temporary folder (created with mode
// 0700; refused when it exists but is not this user's own, private and real folder).
// Empty when there is no usable folder.
QString lockFolder();

// One cleaner at a time, per user: an exclusive lock on a file in lockFolder(). The
// kernel drops it when the holder ends in any way, so a killed cleaner never blocks
// the next one.
class InstanceLock {
  public:
    // The lock, or nothing when another process holds it (or no folder can take it).
    static std::optional<InstanceLock> acquire(const QString& folder = lockFolder());

    InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace sivrak
