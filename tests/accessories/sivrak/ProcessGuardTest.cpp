// One cleaner at a time, and the cleaner offered to the out-of-memory killer first.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ProcessGuard.h"

using sivrak::InstanceLock;

namespace {

// Sets an environment variable for one scope.
class EnvScope {
  public:
    // A null value removes the variable for the scope, while an empty but non-null one sets it to
    // an empty string. The name is kept as a pointer, so it must outlive the object, as a string
    // literal does.
    EnvScope(const char* name, const QByteArray& value) : name_(name) {
        // Remembered apart from the old value, because qgetenv gives an empty array both for an
        // unset variable and for an empty one.
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(SivrakInstanceLock, RefusesASecondHolderAndIsFreeAfterTheFirstIsKilled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Carries one byte from child to parent, so the parent tries the lock after the child's own
    // attempt and not by chance before it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first cleaner: takes the lock, says so, and waits to be killed.
        const auto lock = InstanceLock::acquire(dir.path());
        const char answer = lock ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
        // The child must never return from here, or it would go on running the rest of the test
        // program as a second copy.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies without answering makes this
    // read return 0 instead of waiting for ever.
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');

    EXPECT_FALSE(InstanceLock::acquire(dir.path())) << "a second cleaner got the lock";

    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting comes before the next attempt: kill only sends the signal, and the lock is known to
    // be free once the child has ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(InstanceLock::acquire(dir.path())) << "the killed cleaner still blocks";
}

TEST(SivrakInstanceLock, HeldUntilTheHolderEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        auto first = InstanceLock::acquire(dir.path());
        ASSERT_TRUE(first);
        EXPECT_FALSE(InstanceLock::acquire(dir.path()));
        auto moved = std::move(*first);
        // Destroys the moved-from object, which must no longer own the lock; the holder is now
        // moved, and it lets go at the end of this block.
        first.reset();
        EXPECT_FALSE(InstanceLock::acquire(dir.path())) << "a moved lock was dropped";
    }
    EXPECT_TRUE(InstanceLock::acquire(dir.path()));
    // A folder that cannot hold the lock file gives no lock rather than a crash.
    EXPECT_FALSE(InstanceLock::acquire(dir.path() + QStringLiteral("/missing")));
    // An empty path is what lockFolder returns when it finds no usable folder, so its result can
    // be passed straight on.
    EXPECT_FALSE(InstanceLock::acquire(QString()));
}

TEST(SivrakInstanceLock, RefusesALockFileThatIsALink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(QStringLiteral("Sivrak.lock"))));
    EXPECT_FALSE(InstanceLock::acquire(dir.path()));
    // The link points at a file that does not exist. Following it while creating the lock file
    // would have made that file, so its absence shows the link was not followed.
    EXPECT_FALSE(QFile::exists(elsewhere));
}

TEST(SivrakLockFolder, RuntimeFolderOrAPrivateOneOfThisUser) {
    // Two separate folders, so the returned path tells which of the variables was used.
    QTemporaryDir runtime, temp;
    ASSERT_TRUE(runtime.isValid() && temp.isValid());
    {
        EnvScope r("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        EXPECT_EQ(sivrak::lockFolder(), runtime.path());
    }
    const QString fallback = temp.path() + QStringLiteral("/sivrak-%1").arg(::geteuid());
    {
        EnvScope r("XDG_RUNTIME_DIR", QByteArray());
        EnvScope t("TMPDIR", temp.path().toLocal8Bit());
        EXPECT_EQ(sivrak::lockFolder(), fallback);
        struct stat st {};
        // lstat looks at the entry itself, so a link to a private folder would not pass for one.
        // The mask 0777 leaves out the file type bits.
        ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(InstanceLock::acquire(sivrak::lockFolder()));
        // Opened up to others, the folder is not trusted any more.
        ::chmod(QFile::encodeName(fallback).constData(), 0777);
        EXPECT_EQ(sivrak::lockFolder(), QString());
    }
    {
        EnvScope r("XDG_RUNTIME_DIR", "relative/folder");
        EnvScope t("TMPDIR", temp.path().toLocal8Bit());
        ::chmod(QFile::encodeName(fallback).constData(), 0700);
        // A relative runtime path is passed over like an unset one. The folder from the previous
        // block is still there and is accepted again once its mode is back to 0700.
        EXPECT_EQ(sivrak::lockFolder(), fallback);
    }
}

TEST(SivrakOutOfMemoryKiller, TheCleanerIsOfferedFirst) {
    // In a child: the score stays with the process that set it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The exit code carries the result: 0 for a score of 1000, the highest there is, 1 for another
    // score, 2 if the call failed and 3 if the file could not be opened. _exit skips the exit
    // handlers inherited from the test program.
    if (child == 0) {
        if (!sivrak::offerToOutOfMemoryKiller()) ::_exit(2);
        QFile f(QStringLiteral("/proc/self/oom_score_adj"));
        if (!f.open(QIODevice::ReadOnly)) ::_exit(3);
        ::_exit(f.readAll().trimmed() == "1000" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
