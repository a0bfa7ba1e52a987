/*
 * Everything here reports failure as false, an empty string or no lock, so callers can carry on
 * without exceptions. lockFolder() chooses where the lock file lives, acquire() opens and locks it
 * there, and the returned object keeps the descriptor open for as long as the lock must last.
 */
#include "ProcessGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace sivrak {
namespace {

bool isPrivateFolderOfMine(const QByteArray& path) {
    struct stat st {};
    // lstat judges a symbolic link itself, so a link to a folder fails the S_ISDIR test. Mode 0700
    // passes, while 0750 leaves 050 under the mask and is refused.
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

bool offerToOutOfMemoryKiller() {
    const int fd = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const char value[] = "1000";
    // sizeof counts the terminating NUL, so four of the five bytes are written.
    const bool ok = ::write(fd, value, sizeof value - 1) == ssize_t(sizeof value - 1);
    ::close(fd);
    return ok;
}

QString lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime;
    // A folder others cannot create in advance for us: the name holds our user id and
    // it is used only when it is ours and private.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/sivrak-%1").arg(quint64(::geteuid()));
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is not yet accepted: the check below decides.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolderOfMine(native) ? folder : QString();
}

std::optional<InstanceLock> InstanceLock::acquire(const QString& folder) {
    if (folder.isEmpty()) return std::nullopt;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Sivrak.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sivrak
