/*
 * Turns record numbers into byte offsets and works on the file through raw descriptors with
 * positioned reads and writes. How many records exist is worked out from the file size by integer
 * division at each use, so no counter has to be kept in step. RecordFile opens the file by path
 * within a call; RecordAppender keeps one descriptor and passes it to RecordFile's appendOpen and
 * cutOpen, so both share the same append and cut logic. The helpers report failure through errno,
 * which callers must read or save before another system call changes it.
 */
#include "records/RecordFile.h"

using namespace Qt::StringLiterals;

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <thread>

#include "files/AtomicFile.h"

using platform::Result;
using platform::Status;

namespace records {
namespace {

// An open file descriptor, closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would hold the same descriptor number and close it a second time, perhaps after the
    // system had given that number to another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports the close's failure (a delayed write error shows here).
    bool close() {
        // fd_ is cleared before the close so that the destructor does not close the number again,
        // even when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

Status failure(const QString& path, const QString& what, int err) {
    // All three texts go into one arg() call, which substitutes in a single pass, so a file name
    // that contains "%2" is not itself expanded.
    return Status::failure(QStringLiteral("%1\n%2: %3")
                               .arg(QFileInfo(path).fileName(), what, files::systemError(err)));
}

// Loops because pread may give fewer bytes than asked or be interrupted by a signal. On false,
// errno holds the reason, but buf may already be partly filled.
bool preadAll(int fd, char* buf, size_t n, off_t offset) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, buf, n, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;  // the file ended early
            return false;
        }
        buf += r;
        n -= size_t(r);
        offset += r;
    }
    return true;
}

bool pwriteAll(int fd, const char* buf, size_t n, off_t offset) {
    // A short write, as on a nearly full disk, is continued from where it stopped; the next pwrite
    // then reports the real error.
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, buf, n, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        buf += r;
        n -= size_t(r);
        offset += r;
    }
    return true;
}

// Copies n bytes from in at inOffset to the end of out, in the kernel where it can.
bool copyRange(int in, off_t inOffset, int out, off_t outOffset, size_t n) {
    // The kernel advances inOffset and outOffset by what it copied, and n shrinks to match. When
    // the loop is left for the buffered copy, that copy therefore carries on at the right place,
    // even after a partial success.
    while (n > 0) {
        const ssize_t r = ::copy_file_range(in, &inOffset, out, &outOffset, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            break;  // not possible between these files: copy through a buffer
        }
        if (r < 0) return false;
        // Zero means the source ended before n bytes were copied. Without this exit the loop would
        // never finish, and errno has to be set by hand because the call did not fail.
        if (r == 0) {
            errno = EIO;
            return false;
        }
        n -= size_t(r);
    }
    std::vector<char> buf(1 << 20);
    while (n > 0) {
        const size_t chunk = std::min(n, buf.size());
        if (!preadAll(in, buf.data(), chunk, inOffset)) return false;
        if (!pwriteAll(out, buf.data(), chunk, outOffset)) return false;
        inOffset += off_t(chunk);
        outOffset += off_t(chunk);
        n -= chunk;
    }
    return true;
}

// The division drops a trailing piece: 250 bytes with 100-byte records give 2. A result of -1
// means fstat failed, with errno still set for the caller.
qint64 wholeRecords(int fd, int length) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return qint64(st.st_size) / length;
}

}  // namespace

std::int16_t flagOf(const char* record, const RecordLayout& layout) {
    // Read as unsigned bytes, since a plain char of 0x80 or more could be sign-extended and spoil
    // the other half. Bytes 01 00 give 1, and FF FF give -1.
    const auto* p = reinterpret_cast<const unsigned char*>(record + layout.flagOffset);
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

void setFlagOf(char* record, const RecordLayout& layout, std::int16_t flag) {
    // Going through the unsigned type makes the shift well defined for negative flags: -2 becomes
    // 0xFFFE and is stored as FE FF, which flagOf reads back as -2.
    const auto v = std::uint16_t(flag);
    record[layout.flagOffset] = char(v & 0xFF);
    record[layout.flagOffset + 1] = char(v >> 8);
}

QString RecordFile::defaultTempPath() const {
    const QFileInfo info(path_);
    // Only the last suffix is replaced, so "/d/send.dat" gives "/d/SEND.TMP". Staying in the same
    // folder lets compact() rename the result over the file.
    return info.path() + u'/' + info.completeBaseName().toUpper() + u".TMP"_s;
}

Result<int> RecordFile::count() const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    // Creation is tried only when the file is missing. fd holds -1 here, so reset() closes nothing
    // and errno still describes the second open if that fails too.
    if (!fd.valid() && errno == ENOENT)
        fd.reset(::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return failure(path_, QStringLiteral("開けません"), errno);
    // A folder opens for reading too, but holds no records.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(path_, QStringLiteral("読めません"), errno);
    if (!S_ISREG(st.st_mode))
        return failure(path_, QStringLiteral("開けません"), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    const qint64 n = qint64(st.st_size) / layout_.length;
    // Capping before the conversion keeps the result within int, and within the record limit,
    // however large the file is.
    return int(std::min<qint64>(n, kMaxRecords));
}

Result<bool> RecordFile::read(int n, char* buf) const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return false;
        return failure(path_, QStringLiteral("開けません"), errno);
    }
    const qint64 whole = wholeRecords(fd.get(), layout_.length);
    if (whole < 0) return failure(path_, QStringLiteral("読めません"), errno);
    // Comparing with the whole records keeps a trailing piece from being read as a record. Record
    // 3 of 100-byte records needs at least 300 bytes and is read from offset 200.
    if (n < 1 || n > whole) return false;
    if (!preadAll(fd.get(), buf, size_t(layout_.length), off_t(n - 1) * layout_.length))
        return failure(path_, QStringLiteral("読めません"), errno);
    return true;
}

Result<int> RecordFile::append(const char* record) const { return appendRecord(record, true); }

Result<int> RecordFile::appendUnsynced(const char* record) const {
    return appendRecord(record, false);
}

Status RecordFile::sync() const {
    bool opened = false;
    if (!files::syncDataOnlyAt(path_, &opened))
        return failure(
            path_, opened ? QStringLiteral("書き込めません") : QStringLiteral("開けません"), errno);
    return Status::success();
}

Status RecordFile::dropTornPiece() const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDWR | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? Status::success()
                               : failure(path_, QStringLiteral("開けません"), errno);
    const qint64 whole = wholeRecords(fd.get(), layout_.length);
    if (whole < 0) return failure(path_, QStringLiteral("読めません"), errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(path_, QStringLiteral("読めません"), errno);
    // With 100-byte records, a file of 250 bytes is cut to 200. A file that already ends on a
    // record boundary returns below without being truncated or flushed.
    const off_t end = off_t(whole) * layout_.length;
    if (st.st_size == end) return Status::success();
    if (::ftruncate(fd.get(), end) != 0 || !files::syncDataOnly(fd.get(), path_))
        return failure(path_, QStringLiteral("書き込めません"), errno);
    return Status::success();
}

Status RecordFile::cutTo(int keep) const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDWR | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? Status::success()
                               : failure(path_, QStringLiteral("開けません"), errno);
    return cutOpen(fd.get(), keep).status();
}

Result<bool> RecordFile::cutOpen(int fd, int keep) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(path_, QStringLiteral("読めません"), errno);
    // A negative keep counts as 0 and empties the file.
    const off_t end = off_t(std::max(keep, 0)) * layout_.length;
    // ftruncate would lengthen a shorter file with zero bytes, which would then count as records,
    // so only a longer file goes on to it.
    if (st.st_size <= end) return false;
    if (::ftruncate(fd, end) != 0) return failure(path_, QStringLiteral("書き込めません"), errno);
    return true;
}

Result<int> RecordFile::appendRecord(const char* record, bool sync) const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return failure(path_, QStringLiteral("開けません"), errno);
    const Result<int> n = appendOpen(fd.get(), record, sync);
    if (!n) return n;
    // Closed explicitly because the destructor ignores the result of its close, and a late write
    // error would go unnoticed. On the earlier returns the destructor closes the file.
    if (!fd.close()) return failure(path_, QStringLiteral("書き込めません"), errno);
    return n;
}

Result<int> RecordFile::appendOpen(int fd, const char* record, bool sync) const {
    const qint64 whole = wholeRecords(fd, layout_.length);
    if (whole < 0) return failure(path_, QStringLiteral("読めません"), errno);
    if (whole >= kMaxRecords) {
        return Status::failure(QStringLiteral("%1\nこれ以上記録できません（上限 %2 件）。")
                                   .arg(QFileInfo(path_).fileName())
                                   .arg(kMaxRecords));
    }
    // The offset comes from whole records, not from the end of the file. With 100-byte records and
    // 250 bytes, the write covers bytes 200 to 299 and the method returns 3.
    const off_t offset = off_t(whole) * layout_.length;
    if (!pwriteAll(fd, record, size_t(layout_.length), offset) ||
        (sync && !files::syncDataOnly(fd, path_))) {
        // Saved first because the truncation and flush below may overwrite errno, and the caller
        // should see the error that made the append fail.
        const int err = errno;
        // Leave no piece of the failed record behind; the failure is reported either way.
        if (::ftruncate(fd, offset) == 0) (void)files::syncDataOnly(fd, path_);
        return failure(path_, QStringLiteral("書き込めません"), err);
    }
    // A trailing piece shorter than a record lay inside what was just written; a longer
    // file cannot occur, since the piece is shorter than one record.
    return int(whole + 1);
}

RecordAppender::RecordAppender(QString path, RecordLayout layout)
    : file_(std::move(path), layout) {}

// Only closes the descriptor and flushes nothing, so a writer that needs its records to be durable
// must call sync() before the appender goes.
RecordAppender::~RecordAppender() {
    if (fd_ >= 0) ::close(fd_);
}

// Makes fd_ refer to the file now at the path. append(), next() and cutTo() call it first, so any
// of them may create a missing file.
Status RecordAppender::openCurrent() {
    const QString& path = file_.path();
    const QByteArray name = QFile::encodeName(path);
    if (fd_ >= 0) {
        // Device and inode together identify a file, as inode numbers repeat across file systems.
        // While fd_ is open the old inode cannot be reused, so a match does mean the same file.
        struct stat now {};
        if (::stat(name.constData(), &now) == 0 && quint64(now.st_dev) == device_ &&
            quint64(now.st_ino) == inode_)
            return Status::success();
        // Replaced or removed since it was opened: what went into the old file is made
        // durable there, the next record goes into the file at the path.
        const Status synced = sync();
        ::close(fd_);
        fd_ = -1;
        if (!synced) return synced;
    }
    Fd fd(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return failure(path, QStringLiteral("開けません"), errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(path, QStringLiteral("読めません"), errno);
    if (!S_ISREG(st.st_mode))
        return failure(path, QStringLiteral("開けません"), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The identity is taken from the opened descriptor, not from the path, so it describes the
    // file held even if the path is replaced just after the open.
    device_ = quint64(st.st_dev);
    inode_ = quint64(st.st_ino);
    // Until here the local Fd closes the file on an early return; release() hands the descriptor
    // over to the appender.
    fd_ = fd.release();
    return Status::success();
}

Result<int> RecordAppender::append(const char* record) {
    if (Status s = openCurrent(); !s) return s;
    const Result<int> n = file_.appendOpen(fd_, record, false);
    // A failed append leaves the file as it found it.
    if (n) unsynced_ = true;
    return n;
}

Result<int> RecordAppender::next() {
    if (Status s = openCurrent(); !s) return s;
    // Counted afresh from the size, so records added or cut through another descriptor are taken
    // into account.
    const qint64 whole = wholeRecords(fd_, file_.layout().length);
    if (whole < 0) return failure(file_.path(), QStringLiteral("読めません"), errno);
    return int(whole + 1);
}

Status RecordAppender::cutTo(int keep) {
    if (Status s = openCurrent(); !s) return s;
    const Result<bool> cut = file_.cutOpen(fd_, keep);
    // A cut changes the file just as an append does, and sync() skips its flush unless this flag
    // is set. A cut that shortened nothing leaves the flag as it was.
    if (cut && cut.value()) unsynced_ = true;
    return cut.status();
}

Status RecordAppender::sync() {
    if (fd_ < 0 || !unsynced_) return Status::success();
    if (!files::syncData(fd_, file_.path()))
        return failure(file_.path(), QStringLiteral("書き込めません"), errno);
    // Cleared only after the flush succeeded, so that after a failure the next sync() tries again.
    unsynced_ = false;
    return Status::success();
}

Status RecordFile::compact(const QString& tempPath, const std::vector<int>& drop) const {
    const QByteArray name = QFile::encodeName(path_);
    const QByteArray tmpName = QFile::encodeName(tempPath);
    Fd in(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return failure(path_, QStringLiteral("開けません"), errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return failure(path_, QStringLiteral("読めません"), errno);
    const qint64 whole = qint64(st.st_size) / layout_.length;

    std::vector<qint64> dropped(drop.begin(), drop.end());
    // The copy loop needs ascending numbers. With {5, 2} it would step back to record 3 after
    // passing record 5, copying records 3 and 4 twice and bringing 5 back.
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    // All numbers are checked before the temporary file is opened, so a refused removal neither
    // creates nor truncates anything.
    for (const qint64 n : dropped) {
        if (n < 1 || n > whole)
            return Status::failure(QStringLiteral("%1\nレコード %2 がありません。")
                                       .arg(QFileInfo(path_).fileName())
                                       .arg(n));
    }

    Fd out(::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.valid()) return failure(tempPath, QStringLiteral("作れません"), errno);
    // Takes the error number as an argument, read by the caller before the unlink here can change
    // errno.
    auto fail = [&](const QString& what, int err) {
        ::unlink(tmpName.constData());
        return failure(tempPath, what, err);
    };
    // The mode given to open is narrowed by the umask and applies only to a newly created file, so
    // the old file's permission bits are set explicitly.
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
        return fail(QStringLiteral("作れません"), errno);

    // Copy each run of kept records, between two dropped ones, in one go.
    const qint64 len = layout_.length;
    qint64 written = 0;                             // bytes in the new file
    auto copyRun = [&](qint64 first, qint64 end) {  // records from 0, end excluded
        if (end <= first) return true;
        const qint64 bytes = (end - first) * len;
        if (!copyRange(in.get(), off_t(first * len), out.get(), off_t(written), size_t(bytes)))
            return false;
        written += bytes;
        return true;
    };
    // With 6 records and {2, 5} dropped, the runs are 0 to 1, 2 to 4 and 5 to 6 (end excluded),
    // which keeps records 1, 3, 4 and 6.
    qint64 next = 0;  // the first record (from 0) not yet copied or dropped
    for (const qint64 n : dropped) {
        if (!copyRun(next, n - 1)) return fail(QStringLiteral("書き込めません"), errno);
        // n counts from 1, so used as an index from 0 it already points to the record after the
        // dropped one.
        next = n;
    }
    if (!copyRun(next, whole)) return fail(QStringLiteral("書き込めません"), errno);
    // The data must reach the disk before the rename; otherwise a power cut could leave the path
    // naming a file whose contents were never written.
    if (!files::syncData(out.get(), tempPath)) return fail(QStringLiteral("書き込めません"), errno);
    if (!out.close()) return fail(QStringLiteral("書き込めません"), errno);
    if (!files::renameInto(tempPath, path_))
        return fail(QStringLiteral("置き換えられません"), errno);
    // The store is replaced from here on: the result is success even where the file
    // system cannot flush folders, so that the caller shows the new store.
    (void)files::syncFolder(QFileInfo(path_).path());
    // The old file is freed when its last descriptor closes; freeing a large file takes
    // the file system a while, which the caller need not wait for.
    std::thread([fd = in.release()] { ::close(fd); }).detach();
    return Status::success();
}

// prefixLength should not exceed the record length: a longer prefix would run into the next record
// and, at the last one, could pass the end of the file and fail.
Result<QByteArray> RecordFile::readPrefixes(int prefixLength) const {
    const QByteArray name = QFile::encodeName(path_);
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return QByteArray();
        return failure(path_, QStringLiteral("開けません"), errno);
    }
    const qint64 whole = wholeRecords(fd.get(), layout_.length);
    if (whole < 0) return failure(path_, QStringLiteral("読めません"), errno);
    const qint64 n = std::min<qint64>(whole, kMaxRecords);
    // Only a few bytes of each record are wanted: no read-ahead of the rest.
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_RANDOM);
    // Left uninitialized because the loop fills every byte, and a failed read returns without
    // handing the block out. With 8-byte prefixes and 100-byte records, record 3 goes from file
    // offset 200 to block offset 16.
    QByteArray out(n * prefixLength, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) {
        if (!preadAll(fd.get(), out.data() + i * prefixLength, size_t(prefixLength),
                      off_t(i * layout_.length)))
            return failure(path_, QStringLiteral("読めません"), errno);
    }
    return out;
}

}  // namespace records
