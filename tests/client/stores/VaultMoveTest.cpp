// Moving a mail into a vault, killed at each step and at any moment in a child process:
// after the next start's settling the mail is in exactly one place.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <functional>
#include <thread>

#include "MailStore.h"
#include "VaultMove.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using namespace stores;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

MailRecord mail(int i) {
    MailRecord r;
    r.fill(QStringLiteral("件名%1").arg(i), QStringLiteral("2026/12/%1").arg(i),
           QStringLiteral("from%1@example.jp").arg(i), QStringLiteral("本文%1\n").arg(i));
    return r;
}

QByteArray bytesOf(const MailRecord& r) { return r.bytes().toByteArray(); }

// The mail moved: the store's record 3, whose twin (the same mail received twice) is
// record 4; the copy carries the texts of the list window's boxes, one of them edited.
constexpr int kMoved = 3;

class VaultMoves : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        copy_ = mail(kMoved);
        copy_.setSubject(QStringLiteral("件名%1（編集）").arg(kMoved));
    }

    // A received store of n mails and a gold vault of two.
    void lay(int n) {
        storeBefore_.clear();
        storeAfter_.clear();
        for (int i = 1; i <= n; ++i) {
            const QByteArray r = bytesOf(mail(i == kMoved + 1 ? kMoved : i));
            storeBefore_ += r;
            if (i != kMoved) storeAfter_ += r;
        }
        vaultBefore_ = bytesOf(mail(101)) + bytesOf(mail(102));
        writeBytes(storePath(Store::Received), storeBefore_);
        writeBytes(storePath(Store::GoldVault), vaultBefore_);
        QFile::remove(VaultMove::defaultJournalPath());
    }
    VaultMove move() const { return VaultMove(Store::Received, kMoved, Store::GoldVault, copy_); }

    enum class Where { Store, Vault };
    // The files are exactly as before the move or exactly as after it; nothing else.
    Where whereTheMailIs() const {
        EXPECT_FALSE(QFile::exists(VaultMove::defaultJournalPath()));
        const QByteArray store = readBytes(storePath(Store::Received));
        const QByteArray vault = readBytes(storePath(Store::GoldVault));
        if (store == storeBefore_ && vault == vaultBefore_) return Where::Store;
        EXPECT_EQ(store, storeAfter_) << "the store is neither as before nor as after";
        EXPECT_EQ(vault, vaultBefore_ + bytesOf(copy_))
            << "the vault is neither as before nor as after";
        return Where::Vault;
    }

    // Runs steps in a child that then dies; false unless it died of SIGKILL.
    static bool killedAfter(const std::function<void()>& steps) {
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            steps();
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    MailRecord copy_;
    QByteArray storeBefore_;
    QByteArray storeAfter_;
    QByteArray vaultBefore_;
};

TEST_F(VaultMoves, AMoveKilledAtEachStepIsSettledIntoOnePlace) {
    struct Case {
        const char* name;
        std::function<void(VaultMove&)> steps;
        Where where;
    };
    const Case cases[] = {
        {"nothing written", [](VaultMove&) {}, Where::Store},
        {"journal written", [](VaultMove& m) { (void)m.writeJournal(); }, Where::Store},
        {"a piece of the copy",
         [](VaultMove& m) {
             (void)m.writeJournal();
             QFile f(storePath(Store::GoldVault));
             if (f.open(QIODevice::Append)) f.write(QByteArray(1000, 'x'));
         },
         Where::Store},
        {"copy appended",
         [](VaultMove& m) {
             (void)m.writeJournal();
             (void)m.appendCopy();
         },
         Where::Vault},
        {"removed from the store, the journal left",
         [](VaultMove& m) {
             (void)m.writeJournal();
             (void)m.appendCopy();
             (void)m.removeFromStore();
         },
         Where::Vault},
        {"the whole move", [](VaultMove& m) { (void)m.run(); }, Where::Vault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay(6);
        ASSERT_TRUE(killedAfter([&] {
            VaultMove m = move();
            c.steps(m);
        }));
        // The next start; settling twice changes nothing more.
        for (int start = 0; start < 2; ++start) {
            const platform::Status s = VaultMove::settle();
            ASSERT_TRUE(s) << qPrintable(s.message());
            EXPECT_EQ(whereTheMailIs(), c.where);
        }
    }
}

TEST_F(VaultMoves, AMoveKilledAtAnyMomentLeavesTheMailInOnePlace) {
    // A store large enough that the removal takes a while.
    lay(300);
    QElapsedTimer clock;
    clock.start();
    {
        VaultMove m = move();
        ASSERT_TRUE(m.run());
    }
    const qint64 spanUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(whereTheMailIs(), Where::Vault);

    int inStore = 0;
    int inVault = 0;
    constexpr int kRuns = 16;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        lay(300);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            VaultMove m = move();
            ::_exit(m.run().ok() ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(spanUs * 3 * run / kRuns));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const platform::Status s = VaultMove::settle();
        ASSERT_TRUE(s) << qPrintable(s.message());
        (whereTheMailIs() == Where::Store ? inStore : inVault) += 1;
    }
    RecordProperty("store", inStore);
    RecordProperty("vault", inVault);
}

TEST_F(VaultMoves, ARemovalThatFailsIsFinishedAtTheNextSettling) {
    lay(6);
    // The store's temporary file cannot be made: a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(storeTempPath(Store::Received)));
    VaultMove m = move();
    const platform::Status s = m.run();
    EXPECT_FALSE(s);
    EXPECT_TRUE(s.message().contains(QStringLiteral("次に起動したときに消します")))
        << qPrintable(s.message());
    EXPECT_TRUE(m.copied());
    EXPECT_EQ(readBytes(storePath(Store::Received)), storeBefore_);
    EXPECT_TRUE(QFile::exists(VaultMove::defaultJournalPath()));

    // Still in the way: the journal stays for another try.
    EXPECT_FALSE(VaultMove::settle());
    EXPECT_TRUE(QFile::exists(VaultMove::defaultJournalPath()));
    ASSERT_TRUE(QDir(storeTempPath(Store::Received)).removeRecursively());
    ASSERT_TRUE(VaultMove::settle());
    EXPECT_EQ(whereTheMailIs(), Where::Vault);
}

TEST_F(VaultMoves, AJournalThatHoldsNoMoveIsDropped) {
    lay(6);
    for (const QByteArray& text : {QByteArray(""), QByteArray("M 1 3\n"),
                                   QByteArray("M 9 3 6 ab 3 3 cd\n"), QByteArray("garbage")}) {
        SCOPED_TRACE(text.toStdString());
        writeBytes(VaultMove::defaultJournalPath(), text);
        ASSERT_TRUE(VaultMove::settle());
        EXPECT_EQ(whereTheMailIs(), Where::Store);
    }
}

}  // namespace
