/*
 * Tests the store files as sequences of fixed-length records: their names, appending, reading,
 * counting and deleting. Records are numbered from 1, and a delete compacts the store through a
 * temporary path, after which later records move up. Helpers build the expected file from mail
 * numbers, so that whole stores can be compared byte for byte. Two tests go beyond the plain
 * calls: one kills a child process in the middle of a delete, the other works in a folder that
 * cannot be written.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "MailStore.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/ReadOnlyFolder.h"

using namespace stores;
using platform::Result;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class MailStores : public testing_support::ProgramFolderTest {};

// The same number gives the same bytes each time, so a test can rebuild a stored record and
// compare it whole.
MailRecord mail(int i) {
    MailRecord r;
    r.fill(QStringLiteral("件名%1").arg(i), QStringLiteral("2026/12/%1").arg(i),
           QStringLiteral("from%1@example.jp").arg(i), QStringLiteral("本文%1\n").arg(i));
    return r;
}

TEST_F(MailStores, EveryStoreLiesInTheDataFolderUnderItsOwnNames) {
    struct Case {
        Store store;
        const char* file;
        const char* temp;
        int selector;
    };
    const Case cases[] = {
        {Store::Received, "kvldata2.data", "KVLDATA2.TMP", 1},
        {Store::Sent, "kvldata5.data", "KVLDATA5.TMP", 2},
        {Store::GoldVault, "kvldata6.data", "KVLDATA6.TMP", 3},
        {Store::SilverVault, "kvldata7.data", "KVLDATA7.TMP", 4},
        {Store::BronzeVault, "kvldata8.data", "KVLDATA8.TMP", 5},
        {Store::Vip, "kvldata80.data", "KVLDATA80.TMP", 6},
        {Store::HeldMail, "kvldata10.data", "KVLDATA10.TMP", 0},
        {Store::HeldReply, "kvldata11.data", "KVLDATA11.TMP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(storePath(c.store), data(QString::fromLatin1(c.file)));
        EXPECT_EQ(storeTempPath(c.store), data(QString::fromLatin1(c.temp)));
        EXPECT_EQ(storeInfo(c.store).selector, c.selector);
        // Both held stores carry selector 0, which therefore names no single store: the way back
        // from selector to store is checked for 1 to 6, and 0 and 7 must find nothing.
        if (c.selector) {
            ASSERT_NE(storeForSelector(c.selector), nullptr);
            EXPECT_EQ(storeForSelector(c.selector)->store, c.store);
        }
    }
    EXPECT_EQ(storeForSelector(0), nullptr);
    EXPECT_EQ(storeForSelector(7), nullptr);
}

TEST_F(MailStores, AppendReadAndRemoveOneMail) {
    const QString path = storePath(Store::Received);
    ASSERT_EQ(CountRecords(path).value(), 0);
    for (int i = 1; i <= 5; ++i) {
        const auto n = AppendRecord(path, mail(i));
        ASSERT_TRUE(n);
        // An append answers with the new record's number, which is also the new count.
        EXPECT_EQ(n.value(), i);
    }
    MailRecord fourth;
    ASSERT_TRUE(ReadRecord(path, 4, fourth).value());
    EXPECT_EQ(fourth.subject(), QStringLiteral("件名4"));
    EXPECT_EQ(fourth.date(), QStringLiteral("2026/12/4"));
    EXPECT_EQ(fourth.from(), QStringLiteral("from4@example.jp"));

    // The list holds record positions counted from 1. Taking out 3 of five moves mail 4 to
    // position 3 and mail 5 to position 4.
    ASSERT_TRUE(CompactStore(path, storeTempPath(Store::Received), {3}));
    EXPECT_EQ(QFileInfo(path).size(), 4 * kMailRecordLength);
    const int expected[] = {1, 2, 4, 5};
    for (int n = 1; n <= 4; ++n) {
        MailRecord r;
        ASSERT_TRUE(ReadRecord(path, n, r).value());
        EXPECT_EQ(r.bytes(), mail(expected[n - 1]).bytes()) << "record " << n;
    }
    MailRecord r;
    // Position 5 existed before the compaction; now it lies past the end, and the read answers
    // false.
    EXPECT_FALSE(ReadRecord(path, 5, r).value());
}

// The store with the mails numbered in `mails`, in that order.
QByteArray storeOf(const std::vector<int>& mails) {
    QByteArray out;
    for (int i : mails) out += mail(i).bytes().toByteArray();
    return out;
}

// `position` counts from 1 as record numbers do: without({1, 2, 4}, 3) gives {1, 2}. It must lie
// within the list.
std::vector<int> without(std::vector<int> mails, int position) {
    mails.erase(mails.begin() + (position - 1));
    return mails;
}

// A delete killed at any moment leaves the old store or the new one, and the old file is
// never written: nothing of a killed delete is left for a later delete to carry out.
TEST_F(MailStores, ADeleteKilledAtAnyMomentLeavesTheOldOrTheNewStoreAndNoLaterDeleteTakesMore) {
    const QString path = storePath(Store::Received);
    const QString temp = storeTempPath(Store::Received);
    std::vector<int> mails;
    // 120 records of 32284 bytes make about 3.9 MB, so that a delete has a copy long enough to be
    // interrupted.
    for (int i = 1; i <= 120; ++i) mails.push_back(i);
    const QByteArray before = storeOf(mails);
    constexpr int kKilled = 80;  // the delete that is killed
    constexpr int kLater = 20;   // the delete that follows it
    const QByteArray after = storeOf(without(mails, kKilled));

    // How long one delete takes here, to spread the kills over it and past its end.
    writeBytes(path, before);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(CompactStore(path, temp, {kKilled}));
    // At least 1000 microseconds, so that the delays below still differ from run to run where a
    // delete is very quick.
    const qint64 spanUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(readBytes(path), after);

    // These go into the test report only. Where a kill lands depends on the machine's timing, so a
    // round of runs that sees just one outcome still passes.
    int oldSeen = 0;
    int newSeen = 0;
    constexpr int kRuns = 20;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        writeBytes(path, before);
        // The file as the list window last saw it.
        QFile old(path);
        // The open handle stays on this file even after another one takes its name, so reading it
        // later shows whether its own bytes were changed.
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child does the delete and nothing else; _exit ends it without running the exit
        // handlers and flushing the buffers it inherited from the test process.
        if (child == 0) ::_exit(CompactStore(path, temp, {kKilled}).ok() ? 0 : 1);
        // The delay grows from 0 at run 0 to 2.85 spans at run 19. From run 7 on (1.05 spans) it
        // is longer than the delete measured above.
        std::this_thread::sleep_for(std::chrono::microseconds(spanUs * 3 * run / kRuns));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it has stopped writing before the files are looked at. Its
        // status is not checked, since being killed and having finished are both allowed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        EXPECT_EQ(old.readAll(), before) << "the old file was written in place";
        const QByteArray now = readBytes(path);
        const bool killedBeforeTheSwitch = now == before;
        if (killedBeforeTheSwitch) {
            ++oldSeen;
        } else {
            ASSERT_EQ(now, after) << "the store is neither old nor new";
            ++newSeen;
        }
        // The user deletes another mail: exactly that one goes.
        const std::vector<int> listed = killedBeforeTheSwitch ? mails : without(mails, kKilled);
        // The killed run may have left a partial temporary file under this same name, and the
        // delete has to work in spite of it. Position 20 lies before position 80, so it is mail 20
        // in either store.
        ASSERT_TRUE(CompactStore(path, temp, {kLater}));
        EXPECT_EQ(readBytes(path), storeOf(without(listed, kLater)));
        // 119 records remain if the killed delete had not taken effect, 118 if it had.
        EXPECT_EQ(CountRecords(path).value(), int(listed.size()) - 1);
    }
    // Both outcomes occurring shows the kills landed before and after the switch.
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}

// Counting has a side effect: a store that does not exist is created with no bytes, and the count
// is 0 rather than a failure.
TEST_F(MailStores, CountingAMissingStoreCreatesItEmpty) {
    const QString path = storePath(Store::Vip);
    ASSERT_FALSE(QFile::exists(path));
    EXPECT_EQ(CountRecords(path).value(), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// A data folder that cannot be written (a copy on read-only media, a folder of another
// user): its stores are counted and read as they are.
TEST_F(MailStores, AReadOnlyStoreIsCountedAndReadAsItIs) {
    const QString received = storePath(Store::Received);
    const QString vip = storePath(Store::Vip);
    // The records must be written before the folder is made read-only; the Vip store is left
    // missing on purpose of the count below.
    for (int i = 1; i <= 2; ++i) ASSERT_TRUE(AppendRecord(received, mail(i)));
    const QByteArray before = readBytes(received);
    const testing_support::ReadOnlyFolder readOnly(QFileInfo(received).path(), root());

    // Permission bits do not hold root back, so the calls run in a child without it. The child
    // hands its findings back as one byte string, because a failed expectation inside it would not
    // be recorded in this process.
    const std::optional<QByteArray> seen = testing_support::inChildWithoutRoot([&] {
        const auto count = [](const QString& path) {
            const Result<int> n = CountRecords(path);
            return n ? QByteArray::number(n.value()) : QByteArray("failed");
        };
        MailRecord second;
        const Result<bool> read = ReadRecord(received, 2, second);
        return "received " + count(received) + ", record 2 " +
               (read && read.value() ? second.subject().toUtf8() : QByteArray("unread")) +
               ", missing vip " + count(vip) +
               (QFile::exists(vip) ? QByteArray(" created") : QByteArray());
    });
    if (!seen) GTEST_SKIP() << "no child process that cannot write the folder";

    // Counting an existing store needs no write and gives 2. Counting the missing one would have
    // to create it, so it fails and leaves no file.
    EXPECT_EQ(*seen, QStringLiteral("received 2, record 2 件名2, missing vip failed").toUtf8());
    EXPECT_EQ(readBytes(received), before);
}

}  // namespace
