#pragma once
// A server process that a test fixture starts and stops: its own process group,
// output to a file, killed by its process id when the fixture ends.

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace testing_support {

class ChildProcess {
  public:
    // Starts argv[0] (a path) with the arguments that follow; stdout and stderr go to
    // outputFile. Throws std::runtime_error when it cannot be started. The child gets
    // SIGTERM if the test process dies first.
    ChildProcess(const QStringList& argv, const QString& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // False once the process has ended (it is then reaped).
    bool running();
    // The exit code, or 128 + the signal number, once it has ended; -1 before.
    int exitCode() const { return exitCode_; }

    // SIGTERM to the process and its process group (a server's helper processes),
    // SIGKILL after graceMs; waits for it and for the group to be gone.
    void stop(int graceMs = 5000);

  private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

}  // namespace testing_support
