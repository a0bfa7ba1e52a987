#include "support/mail/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

namespace {

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool groupAlive(pid_t group) { return ::kill(-group, 0) == 0 || errno == EPERM; }

}  // namespace

ChildProcess::ChildProcess(const QStringList& argv, const QString& outputFile) {
    if (argv.isEmpty()) throw std::runtime_error("ChildProcess: no program given");
    // Everything the child needs is prepared before fork(): after it, only
    // async-signal-safe calls.
    std::vector<QByteArray> args;
    for (const QString& a : argv) args.push_back(QFile::encodeName(a));
    std::vector<char*> cargv;
    for (QByteArray& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outputFile);
    const pid_t parent = ::getpid();

    const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("ChildProcess: cannot open " + out.toStdString());
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fd);
        throw std::runtime_error("ChildProcess: fork failed");
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(cargv[0], cargv.data());
        static const char failed[] = "exec failed\n";
        [[maybe_unused]] const auto n = ::write(2, failed, sizeof failed - 1);
        ::_exit(127);
    }
    ::close(fd);
    ::setpgid(pid, pid);  // also from here, so the group exists before any kill(-pid)
    pid_ = pid;
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() {
    if (pid_ <= 0 || exitCode_ >= 0) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exitCode_ = decodeStatus(status);
        return false;
    }
    return r == 0;
}

void ChildProcess::stop(int graceMs) {
    if (pid_ <= 0) return;
    using Clock = std::chrono::steady_clock;
    if (running()) {
        // The whole group at once: a server left to stop its own helpers takes a second.
        ::kill(-pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::milliseconds(graceMs);
        while (running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (running()) {
            ::kill(-pid_, SIGKILL);
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) exitCode_ = decodeStatus(status);
        }
    }
    // Helpers the server started may outlive it by a moment; they are not our
    // children, so wait for the group to empty, then make sure.
    const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
    while (groupAlive(pid_) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (groupAlive(pid_)) ::kill(-pid_, SIGKILL);
    pid_ = -1;
}

}  // namespace testing_support
