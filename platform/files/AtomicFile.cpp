#include "files/AtomicFile.h"

using namespace Qt::StringLiterals;

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using platform::Status;

namespace files {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

namespace {

DiskStepWatch& watch() {
    static DiskStepWatch w;
    return w;
}

void tell(DiskStep step, const QString& path, const QString& into = QString()) {
    if (watch()) watch()(step, path, into);
}

}  // namespace

void setDiskStepWatch(DiskStepWatch w) { watch() = std::move(w); }

bool syncData(int fd, const QString& path) {
    if (::fsync(fd) != 0) return false;
    tell(DiskStep::DataSynced, path);
    return true;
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
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return Status::failure(systemError(err));
    tell(DiskStep::FolderSynced, folder);
    return Status::success();
}

Status writeAtomically(const QString& path, QByteArrayView data) {
    const QFileInfo info(path);
    const QString folder = info.path();
    const QByteArray tmpName = QFile::encodeName(folder + u"/."_s + info.fileName() + u".XXXXXX"_s);
    QByteArray tmpl = tmpName;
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
    (void)syncFolder(folder);  // the new contents are whole either way
    return Status::success();
}

}  // namespace files
