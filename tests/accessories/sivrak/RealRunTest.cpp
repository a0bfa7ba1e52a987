// The real program in a small run: a copy beside its own Sivraker.ini, without a
// display, its address space held small with prlimit, so that whatever it asks for,
// it can take only a few tens of MiB.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string>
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

    // Runs the copy with no display and this test's runtime folder: under prlimit, or,
    // given a group's process list, inside that group and held by its limit instead.
    Outcome run(const QString& groupProcs = QString()) {
        const QByteArray limit = "--as=" + QByteArray::number(kAddressSpace);
        const QByteArray exe = QFile::encodeName(program_);
        const QByteArray runtimeEnv = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime_);
        const QByteArray procs = QFile::encodeName(groupProcs);
        const pid_t child = ::fork();
        if (child == 0) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            ::putenv(const_cast<char*>(runtimeEnv.constData()));
            if (!procs.isEmpty()) {
                const int fd = ::open(procs.constData(), O_WRONLY);
                const std::string pid = std::to_string(::getpid());
                if (fd < 0 || ::write(fd, pid.data(), pid.size()) != ssize_t(pid.size()))
                    ::_exit(125);
                ::close(fd);
                ::execl(exe.constData(), exe.constData(), static_cast<char*>(nullptr));
                ::_exit(126);
            }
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

// A memory group of the test's own, made below the group this process is in, with a
// limit: control-group version 1 or 2, whichever holds the memory controller here.
class MemoryGroup {
  public:
    // None where the machine does not allow it (no memory controller, no right to make
    // a group, or a version 2 parent that does not hand the controller down).
    static std::optional<MemoryGroup> make(quint64 limit) {
        const QByteArray cgroups = readAll(QStringLiteral("/proc/self/cgroup"));
        for (const QByteArray& mount :
             readAll(QStringLiteral("/proc/self/mountinfo")).split('\n')) {
            const QList<QByteArray> f = mount.split(' ');
            const qsizetype dash = f.indexOf("-");
            if (dash < 5 || dash + 3 > f.size()) continue;
            const bool v2 = f[dash + 1] == "cgroup2";
            const bool v1 = f[dash + 1] == "cgroup" && f[dash + 3].split(',').contains("memory");
            if (!v1 && !v2) continue;
            QByteArray path;
            for (const QByteArray& line : cgroups.split('\n')) {
                const QList<QByteArray> parts = line.split(':');
                if (parts.size() < 3) continue;
                if ((v2 && parts[0] == "0") || (v1 && parts[1].split(',').contains("memory")))
                    path = line.mid(parts[0].size() + parts[1].size() + 2);
            }
            if (path.isEmpty() || !path.startsWith(f[3])) continue;
            const QString parent = QString::fromUtf8(f[4] + '/' + path.mid(f[3].size()));
            if (v2 &&
                !readAll(parent + QStringLiteral("/cgroup.subtree_control")).contains("memory"))
                continue;
            MemoryGroup g;
            g.folder_ = parent + QStringLiteral("/sivrak-test-") + QString::number(::getpid());
            if (!QDir().mkdir(g.folder_)) continue;
            g.v2_ = v2;
            if (writeText(g.file(v2 ? "memory.max" : "memory.limit_in_bytes"),
                          QByteArray::number(limit)))
                return g;
        }
        return std::nullopt;
    }

    MemoryGroup(MemoryGroup&& other) noexcept
        : folder_(std::exchange(other.folder_, {})), v2_(other.v2_) {}
    MemoryGroup& operator=(MemoryGroup&&) = delete;
    ~MemoryGroup() {
        if (!folder_.isEmpty()) QDir().rmdir(folder_);
    }

    QString procs() const { return file("cgroup.procs"); }
    // The most the group has held at once, where the kernel tells.
    std::optional<quint64> peak() const {
        bool ok = false;
        const quint64 v = readAll(file(v2_ ? "memory.peak" : "memory.max_usage_in_bytes"))
                              .trimmed()
                              .toULongLong(&ok);
        return ok ? std::optional<quint64>(v) : std::nullopt;
    }

  private:
    MemoryGroup() = default;
    QString file(const char* name) const { return folder_ + u'/' + QLatin1String(name); }
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
    }
    static bool writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush();
    }

    QString folder_;
    bool v2_ = false;
};

}  // namespace

TEST_F(SivrakRealRun, InA600MBGroupTakesItsShareAndKeepsATenth) {
    constexpr quint64 kMB = 1000 * 1000;
    const std::optional<MemoryGroup> group = MemoryGroup::make(600 * kMB);
    if (!group) GTEST_SKIP() << "this machine lets no memory group be made here";
    writeSettings("[Setting]\r\nClearMemory=50\r\nDlgVisble=0\r\n");
    const Outcome o = run(group->procs());
    EXPECT_EQ(o.exitCode, 0);
    // Half of the group's 600 MB, written page by page, besides the program itself.
    EXPECT_GE(o.peakResident, 290 * kMB);
    if (const std::optional<quint64> peak = group->peak()) {
        EXPECT_LE(*peak, 540 * kMB);
    }
}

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
