#pragma once
// Folders that cannot be written, for tests that may run as root. Root passes every
// permission check, so read-only modes alone change nothing for it: the code under
// test then runs in a child process that has become the unprivileged user nobody,
// for whom the modes hold. Run as any other user, the modes hold already and the
// child stays that user.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <optional>

namespace testing_support {

inline constexpr uid_t kNobody = 65534;

inline void setMode(const QString& path, mode_t mode) {
    (void)::chmod(QFile::encodeName(path).constData(), mode);
}

// Hands a folder the test made over to the user the child runs as.
inline void giveToChildUser(const QString& path) {
    if (::geteuid() == 0) (void)::chown(QFile::encodeName(path).constData(), kNobody, kNobody);
}

// Makes a folder read-only (0555) and every file in it (0444) for as long as it lives;
// the folders from top down to it become passable (0755), since a test's temporary
// folder is private to its owner. The write permissions come back at the end, so that
// the test's folder can be removed by a user other than root.
class ReadOnlyFolder {
  public:
    ReadOnlyFolder(QString folder, const QString& top) : folder_(std::move(folder)) {
        for (QString f = QFileInfo(folder_).path(); f.startsWith(top); f = QFileInfo(f).path()) {
            setMode(f, 0755);
            if (f == top) break;
        }
        for (const QFileInfo& e : files()) setMode(e.filePath(), 0444);
        setMode(folder_, 0555);
    }
    ~ReadOnlyFolder() {
        setMode(folder_, 0755);
        for (const QFileInfo& e : files()) setMode(e.filePath(), 0644);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    QFileInfoList files() const { return QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden); }
    QString folder_;
};

// In a child process: stops being root, where it is. False when it cannot.
inline bool leaveRoot() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() == kNobody;
}

// Runs work in a child process that has left root, and gives what work wrote; nothing
// when the child could not leave root or did not end normally.
inline std::optional<QByteArray> inChildWithoutRoot(const std::function<QByteArray()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (!leaveRoot()) ::_exit(2);
        const QByteArray out = work();
        const bool written = ::write(pipeFds[1], out.constData(), size_t(out.size())) == out.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

}  // namespace testing_support
