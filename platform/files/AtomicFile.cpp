#include "files/AtomicFile.h"

using namespace Qt::StringLiterals;

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using platform::Status;

namespace files {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

namespace {

// Set by a test before the code it watches runs, and removed after it: the writers
// may run on any thread in between, one at a time.
DiskStepWatch& watch() {
    static DiskStepWatch w;
    return w;
}

SyncFaultRule& faultRule() {
    static SyncFaultRule r;
    return r;
}

void tell(DiskStep step, const QString& path, const QString& into = QString()) {
    if (watch()) watch()(step, path, into);
}

// writeAtomically's temporary file: hidden, beside the file, and made unique by
// mkostemp's characters (letters and digits) in place of the tail's X's.
constexpr int kUniqueTail = 6;
QString temporaryName(const QString& fileName, QChar tail) {
    return u'.' + fileName + u'.' + QString(kUniqueTail, tail);
}

SyncFault faultFor(const QString& path) {
    return faultRule() ? faultRule()(path) : SyncFault::None;
}

// One sync through the rule and the watch; `run` is the system call.
template <typename Run>
bool sync(DiskStep step, const QString& path, Run run) {
    switch (faultFor(path)) {
        case SyncFault::Fail:
            errno = EIO;
            return false;
        case SyncFault::Drop:
            return true;
        case SyncFault::None:
            break;
    }
    int rc;
    do {
        rc = run();
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return false;
    tell(step, path);
    return true;
}

}  // namespace

void setDiskStepWatch(DiskStepWatch w) { watch() = std::move(w); }

void setSyncFaultRule(SyncFaultRule rule) { faultRule() = std::move(rule); }

bool syncData(int fd, const QString& path) {
    return sync(DiskStep::DataSynced, path, [fd] { return ::fsync(fd); });
}

bool syncDataOnly(int fd, const QString& path) {
    return sync(DiskStep::DataSynced, path, [fd] { return ::fdatasync(fd); });
}

bool syncDataOnlyAt(const QString& path, bool* opened, bool followLink) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (opened) *opened = fd >= 0;
    if (fd < 0) return false;
    const bool ok = syncDataOnly(fd, path);
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool renameInto(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    tell(DiskStep::Renamed, from, to);
    return true;
}

Status syncFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Status::failure(systemError(errno));
    const bool ok = sync(DiskStep::FolderSynced, folder, [fd] { return ::fsync(fd); });
    const int err = errno;
    ::close(fd);
    if (!ok && err != EINVAL && err != EOPNOTSUPP) return Status::failure(systemError(err));
    return Status::success();
}

void removeAtomicLeftovers(const QStringList& paths) {
    // Each folder is listed once, for the leftovers of all its files.
    QMap<QString, QStringList> patterns;  // folder → name patterns
    for (const QString& path : paths) {
        const QFileInfo info(path);
        patterns[info.path()] << temporaryName(info.fileName(), u'?');
    }
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it) {
        const QDir folder(it.key());
        for (const QString& name :
             folder.entryList(it.value(), QDir::Files | QDir::Hidden | QDir::System)) {
            const QStringView tail = QStringView(name).right(kUniqueTail);
            if (std::all_of(tail.begin(), tail.end(), [](QChar c) {
                    return c.unicode() < 0x80 && std::isalnum(int(c.unicode()));
                }))
                QFile::remove(folder.filePath(name));
        }
    }
}

Status writeAtomically(const QString& path, QByteArrayView data) {
    const QFileInfo info(path);
    const QString folder = info.path();
    QByteArray tmpl = QFile::encodeName(folder + u'/' + temporaryName(info.fileName(), u'X'));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return Status::failure(systemError(errno));
    auto failWith = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        return Status::failure(systemError(err));
    };
    // Keep the permissions of the file it replaces; a new file gets the usual ones.
    struct stat st {};
    const QByteArray target = QFile::encodeName(path);
    mode_t mode = 0666;
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0) return failWith(errno);
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(errno);
        }
        p += n;
        left -= n;
    }
    const QString tmpPath = QFile::decodeName(tmpl);
    if (!syncData(fd, tmpPath)) return failWith(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return Status::failure(systemError(err));
    }
    if (!renameInto(tmpPath, path)) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return Status::failure(systemError(err));
    }
    // The new contents are in place, but a power cut could still undo the rename: the
    // caller must not count on them (a receive would delete mails on the server).
    return syncFolder(folder);
}

}  // namespace files
