// The real program in a small run: a copy beside its own Sivraker.ini, without a
// display, its address space held small with prlimit, so that whatever it asks for,
// it can take only a few tens of MiB.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "CleaningRun.h"
#include "MemoryProbe.h"
#include "ProcessGuard.h"

namespace {

constexpr quint64 kMiB = quint64(1) << 20;
constexpr quint64 kAddressSpace = 128 * kMiB;

struct Outcome {
    int exitCode = -1;
    quint64 peakResident = 0;  // bytes
};

class SivrakRealRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath(QStringLiteral("Sivrak"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SIVRAK_BINARY), program_));
        runtime_ = dir_.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(runtime_));
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeSettings(const QByteArray& bytes) {
        QFile f(dir_.filePath(QStringLiteral("Sivraker.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs the copy under prlimit with no display and this test's runtime folder.
    Outcome run() {
        const QByteArray limit = "--as=" + QByteArray::number(kAddressSpace);
        const QByteArray exe = QFile::encodeName(program_);
        const QByteArray runtimeEnv = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime_);
        const pid_t child = ::fork();
        if (child == 0) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            ::putenv(const_cast<char*>(runtimeEnv.constData()));
            ::execlp("prlimit", "prlimit", limit.constData(), "--", exe.constData(),
                     static_cast<char*>(nullptr));
            ::_exit(126);
        }
        Outcome o;
        int status = 0;
        struct rusage usage {};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return o;
        if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
        o.peakResident = quint64(usage.ru_maxrss) * 1024;
        return o;
    }

    QString runtime_;

  private:
    QTemporaryDir dir_;
    QString program_;
};

}  // namespace

TEST_F(SivrakRealRun, SmallRunTakesPagesAndEndsWithZero) {
    writeSettings("[Setting]\r\nClearMemory=0\r\nDlgVisble=0\r\n");
    const Outcome idle = run();
    EXPECT_EQ(idle.exitCode, 0);

    // One percent of this machine, cut by the address-space limit: the blocks that do
    // not fit are skipped, and the run still ends well.
    writeSettings("[Setting]\r\nClearMemory=1\r\nDlgVisble=0\r\n");
    const Outcome small = run();
    EXPECT_EQ(small.exitCode, 0);
    EXPECT_LT(small.peakResident, kAddressSpace);

    // The pages were really taken, as far as this machine left room for them.
    sivrak::ProcMemoryProbe probe;
    const quint64 room = sivrak::budgetFor(probe.read(), 1).limit;
    if (room >= 32 * kMiB) {
        EXPECT_GE(small.peakResident, idle.peakResident + 16 * kMiB)
            << "idle " << idle.peakResident << ", cleaning " << small.peakResident;
    }
}

TEST_F(SivrakRealRun, SecondCleanerEndsAtOnce) {
    // While this test holds the lock, even a request for everything takes nothing: the
    // address-space limit is only the safety net.
    writeSettings("[Setting]\r\nClearMemory=100\r\nDlgVisble=0\r\n");
    const auto lock = sivrak::InstanceLock::acquire(runtime_);
    ASSERT_TRUE(lock);
    const Outcome second = run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(second.peakResident, 64 * kMiB);
}
