#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

namespace instance {
namespace {

// A folder that every user may write to and only remove their own files from, as
// the temporary folder is.
bool sharedFolder(const QString& path) {
    struct stat st {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    return ::stat(folder.constData(), &st) == 0 && (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
}

// Opens a lock file for flock(), which needs no write access: a lock file that
// exists in a read-only folder still locks. -1 when there is none to use.
int openLockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // An existing file of another user in a shared folder may refuse O_CREAT.
    if (fd < 0 && errno == EACCES) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    // In a shared folder only a file of our own counts: another user could otherwise
    // make the file and hold its lock to keep our client from starting.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_uid != ::geteuid() && sharedFolder(path))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString runtimeLockPath(const QString& programDir) {
    QString canonical = QFileInfo(programDir).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(QDir(programDir).absolutePath());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/Tovaro-") + key + QStringLiteral(".lock");
    // The temporary folder is shared by every user: the name carries the user too, so
    // that one user's client never keeps out another's.
    return QDir::tempPath() + QStringLiteral("/Tovaro-%1-").arg(::geteuid()) + key +
           QStringLiteral(".lock");
}

bool acquire(const QStringList& lockPaths) {
    static std::vector<int> held;
    static bool acquired = false;
    if (acquired) return true;
    std::vector<int> taken;
    for (const QString& path : lockPaths) {
        const int fd = openLockFile(path);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool other = errno == EWOULDBLOCK;
            ::close(fd);
            if (!other) continue;
            for (const int t : taken) ::close(t);
            return false;
        }
        taken.push_back(fd);
    }
    held = std::move(taken);  // kept open until the process ends
    acquired = true;
    return true;
}

bool acquireForProgramFolder(const QString& programDir, const QString& dataLockPath) {
    return acquire({runtimeLockPath(programDir), dataLockPath});
}

}  // namespace instance
