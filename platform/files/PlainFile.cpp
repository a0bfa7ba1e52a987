#include "files/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace files {

namespace {

PlainFileFault kindFault(mode_t mode) {
    return S_ISDIR(mode) ? PlainFileFault::Folder : PlainFileFault::NotAFile;
}

PlainFileFault openFault(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return PlainFileFault::Missing;
        default:
            return PlainFileFault::Unreadable;
    }
}

// An open descriptor of the plain file at path, or the fault. O_NONBLOCK keeps the open
// from waiting for a writer should a pipe have taken the file's place after the first
// look; the second look, on the descriptor itself, then refuses it.
int openPlain(const QString& path, PlainFileFault& fault) {
    if (path.isEmpty()) {
        fault = PlainFileFault::Missing;
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        fault = openFault(errno);
        return -1;
    }
    // A device is not even opened: opening some has effects of its own.
    if (!S_ISREG(st.st_mode)) {
        fault = kindFault(st.st_mode);
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fault = openFault(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = S_ISREG(st.st_mode) ? PlainFileFault::Unreadable : kindFault(st.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<PlainFileFault> checkPlainFile(const QString& path) {
    PlainFileFault fault{};
    const int fd = openPlain(path, fault);
    if (fd < 0) return fault;
    ::close(fd);
    return std::nullopt;
}

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, Oversize oversize,
                                        PlainFileFault* fault) {
    PlainFileFault why{};
    auto fail = [&](PlainFileFault f) -> std::optional<QByteArray> {
        if (fault) *fault = f;
        return std::nullopt;
    };
    const int fd = openPlain(path, why);
    if (fd < 0) return fail(why);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(PlainFileFault::Unreadable);
    }
    if (oversize == Oversize::Refuse && f.size() > maxBytes) return fail(PlainFileFault::TooLarge);
    QByteArray bytes = f.read(maxBytes);
    if (f.error() != QFileDevice::NoError) return fail(PlainFileFault::Unreadable);
    return bytes;
}

}  // namespace files
