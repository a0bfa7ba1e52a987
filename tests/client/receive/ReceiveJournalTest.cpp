// The journal of filed mails on its own, and receive sessions killed at every step
// that matters, after which the next session must file each mail exactly once.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <functional>
#include <thread>

#include "MailRecord.h"
#include "MailStore.h"
#include "ReceiveJournal.h"
#include "ReceiveSession.h"
#include "Sorting.h"
#include "mail/MailEngine.h"
#include "mail/MailServer.h"
#include "mail/TlsServers.h"
#include "paths/ProgramFolder.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/ScriptedPop3Server.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

using receive::ReceiveJournal;
using stores::kMailRecordLength;
using stores::MailRecord;
using stores::Store;
using testing_support::readBytes;
using testing_support::ScriptedPop3Server;
using testing_support::writeBytes;

MailRecord liveRecord(const QString& subject) {
    MailRecord r;
    r.fill(subject, u"2026/12/17"_s, u"a@example.jp"_s, u"本文\n"_s);
    return r;
}

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::Append) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot append to a test file");
}

// The subjects of the live records of a store, in order.
QStringList liveSubjects(Store store) {
    QStringList out;
    const QByteArray bytes = readBytes(stores::storePath(store));
    for (qsizetype at = 0; at + kMailRecordLength <= bytes.size(); at += kMailRecordLength) {
        MailRecord r;
        memcpy(r.data(), bytes.constData() + at, kMailRecordLength);
        if (r.liveFlag() == 1) out.append(r.subject());
    }
    return out;
}

class Journal : public testing_support::ProgramFolderTest {
  protected:
    static QString path() { return ReceiveJournal::defaultPath(); }
    const QByteArray mailbox = ReceiveJournal::mailboxOf(u"alice"_s, u"pop.example.jp"_s);
    // A journal as the next program run sees it: read from the file and settled.
    static ReceiveJournal settled() {
        ReceiveJournal j(path());
        const platform::Status s = j.settle();
        EXPECT_TRUE(s) << qPrintable(s.message());
        return j;
    }
};

TEST_F(Journal, AnUnconfirmedEntryCountsAsFiledOnlyWhenItsRecordFollowsInTheStore) {
    struct Case {
        const char* name;
        int recordsBefore;  // in the received store when the entry is written
        Store store;        // the entry's store
        bool filedLine;     // the "F" line came too
        std::function<void()> after;
        bool filed;
    };
    const QString received = stores::storePath(Store::Received);
    const auto append = [received] {
        ASSERT_TRUE(stores::AppendRecord(received, liveRecord(u"new"_s)));
    };
    const auto zeros = [received] { appendBytes(received, QByteArray(kMailRecordLength, '\0')); };
    const auto noLineEnd = [received] {
        MailRecord r = liveRecord(u"new"_s);
        r.data()[stores::kLineEndOffset] = 0;
        r.data()[stores::kLineEndOffset + 1] = 0;
        appendBytes(received, r.bytes().toByteArray());
    };
    const auto removed = [received] {
        MailRecord r = liveRecord(u"new"_s);
        r.setLiveFlag(0);
        appendBytes(received, r.bytes().toByteArray());
    };
    const Case cases[] = {
        {"the store did not grow", 0, Store::Received, false, [] {}, false},
        {"the store did not grow, F written", 2, Store::Received, true, [] {}, false},
        {"a live record followed", 0, Store::Received, false, append, true},
        {"a live record followed, F written", 2, Store::Received, true, append, true},
        {"a record of zeros", 0, Store::Received, true, zeros, false},
        {"a record without its line end", 1, Store::Received, true, noLineEnd, false},
        {"a record marked for removal", 0, Store::Received, true, removed, false},
        {"the record went into the other store", 0, Store::Vip, true, append, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(received);
        QFile::remove(stores::storePath(Store::Vip));
        for (int i = 0; i < c.recordsBefore; ++i)
            ASSERT_TRUE(stores::AppendRecord(received, liveRecord(u"old"_s)));
        {
            ReceiveJournal j(path());
            ASSERT_TRUE(j.settle());
            const qint64 length = sizeOf(stores::storePath(c.store));
            ASSERT_TRUE(j.pending(mailbox, "uid-1", c.store, length));
            EXPECT_FALSE(j.isFiled(mailbox, "uid-1"));
            if (c.filedLine) {
                ASSERT_TRUE(j.filed(mailbox, "uid-1"));
                EXPECT_TRUE(j.isFiled(mailbox, "uid-1"));
            }
        }
        c.after();
        const ReceiveJournal j = settled();
        EXPECT_EQ(j.isFiled(mailbox, "uid-1"), c.filed);
        EXPECT_EQ(j.size(), c.filed ? 1 : 0);
        // What is decided is written back: a confirmed entry, or no file at all.
        EXPECT_EQ(QFile::exists(path()), c.filed);
        if (c.filed) {
            const QByteArray text = readBytes(path());
            EXPECT_TRUE(text.startsWith("C ")) << text.toStdString();
            EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
        }
        QFile::remove(path());
    }
}

TEST_F(Journal, ATornRecordAtTheEndOfAStoreIsCutOffBySettling) {
    const QString received = stores::storePath(Store::Received);
    ASSERT_TRUE(stores::AppendRecord(received, liveRecord(u"one"_s)));
    const QByteArray two = liveRecord(u"two"_s).bytes().toByteArray();
    {
        ReceiveJournal j(path());
        ASSERT_TRUE(j.settle());
        ASSERT_TRUE(j.pending(mailbox, "uid-2", Store::Received, kMailRecordLength));
    }
    // The program stopped with the record half written.
    appendBytes(received, two.first(5000));
    {
        const ReceiveJournal j = settled();
        EXPECT_FALSE(j.isFiled(mailbox, "uid-2"));
        EXPECT_EQ(sizeOf(received), kMailRecordLength);
        EXPECT_EQ(liveSubjects(Store::Received), QStringList{u"one"_s});
    }

    // A fragment that lay there when the length was taken is written over by the record.
    appendBytes(received, two.first(300));
    {
        ReceiveJournal j(path());
        ASSERT_TRUE(j.settle());
        ASSERT_EQ(stores::CountRecords(received).value(), 1);
        ASSERT_TRUE(j.pending(mailbox, "uid-2", Store::Received, kMailRecordLength));
        ASSERT_TRUE(stores::AppendRecordUnsynced(received, liveRecord(u"two"_s)));
    }
    const ReceiveJournal j = settled();
    EXPECT_TRUE(j.isFiled(mailbox, "uid-2"));
    EXPECT_EQ(sizeOf(received), 2 * kMailRecordLength);
}

TEST_F(Journal, ConfirmedEntriesStandOnTheirOwnUntilTheirMailsAreGone) {
    const QString received = stores::storePath(Store::Received);
    {
        ReceiveJournal j(path());
        ASSERT_TRUE(j.settle());
        for (const QByteArray uid : {"uid-1", "uid-2"}) {
            ASSERT_TRUE(j.pending(mailbox, uid, Store::Received, sizeOf(received)));
            ASSERT_TRUE(
                stores::AppendRecordUnsynced(received, liveRecord(QString::fromLatin1(uid))));
            ASSERT_TRUE(j.filed(mailbox, uid));
        }
        ASSERT_TRUE(j.confirmAll());
        const QList<QByteArray> lines = readBytes(path()).trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        for (const QByteArray& line : lines) EXPECT_TRUE(line.startsWith("C ")) << line.data();
    }
    // Confirmed: no longer measured against the store, which the user may have emptied.
    ASSERT_TRUE(QFile::resize(received, 0));
    {
        ReceiveJournal j = settled();
        EXPECT_TRUE(j.isFiled(mailbox, "uid-1"));
        EXPECT_TRUE(j.isFiled(mailbox, "uid-2"));
        // Each login keeps its own ids.
        EXPECT_FALSE(j.isFiled(ReceiveJournal::mailboxOf(u"bob"_s, u"pop.example.jp"_s), "uid-1"));
        EXPECT_FALSE(
            j.isFiled(ReceiveJournal::mailboxOf(u"alice"_s, u"pop.example.com"_s), "uid-1"));
        EXPECT_FALSE(j.isFiled(mailbox, "uid-3"));
        // A close committed the deletion of uid-1; uid-2 is still on the server, and
        // another login's entries are not this session's to keep.
        ASSERT_TRUE(j.retainOnly(mailbox, {"uid-2", "uid-3"}));
        EXPECT_EQ(j.size(), 1);
        EXPECT_FALSE(j.isFiled(mailbox, "uid-1"));
        EXPECT_TRUE(j.isFiled(mailbox, "uid-2"));
    }
    EXPECT_TRUE(settled().isFiled(mailbox, "uid-2"));
    {
        ReceiveJournal j = settled();
        ASSERT_TRUE(j.retainOnly(mailbox, {}));
        EXPECT_EQ(j.size(), 0);
    }
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(settled().size(), 0);
    EXPECT_FALSE(QFile::exists(path())) << "settling an empty journal writes no file";
}

TEST_F(Journal, OnlyWholeWellFormedLinesAreRead) {
    const QByteArray m = mailbox;
    writeBytes(path(), "C 0 0 " + m + " whole\n" +              // read
                           "C 0 0 " + m + "\n" +                // a word short
                           "C 9 0 " + m + " no-such-store\n" +  //
                           "C 0 -1 " + m + " negative\n" +      //
                           "C x 0 " + m + " not-a-number\n" +   //
                           "Q 0 0 " + m + " unknown\n" +        //
                           "F " + m + " filed-alone\n" +        // F without its P
                           "\n" +                               // an empty line
                           "C 0 0 " + m + " half-written");     // no line end
    const ReceiveJournal j = settled();
    EXPECT_TRUE(j.isFiled(m, "whole"));
    for (const QByteArray uid :
         {"no-such-store", "negative", "not-a-number", "unknown", "filed-alone", "half-written"})
        EXPECT_FALSE(j.isFiled(m, uid)) << uid.data();
    EXPECT_EQ(j.size(), 1);
    EXPECT_EQ(readBytes(path()), "C 0 0 " + m + " whole\n");
}

TEST_F(Journal, AnUnreadableJournalIsSaid) {
    // A folder where the file belongs.
    ASSERT_TRUE(QDir().mkpath(path()));
    ReceiveJournal j(path());
    const platform::Status s = j.settle();
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.message().isEmpty());
    EXPECT_FALSE(j.pending(mailbox, "uid-1", Store::Received, 0));
}

// ---------------------------------------------------------------------------------------
// Killed sessions.

constexpr int kMails = 6;
constexpr int kVipMail = 5;  // goes to the VIP room; the others to the received store

// Each mail carries a file of its own, "file<i>.txt" holding "content <i>".
QByteArray crashMail(int i) {
    const QByteArray from =
        i == kVipMail ? "vip@example.jp" : "m" + QByteArray::number(i) + "@example.jp";
    const QByteArray n = QByteArray::number(i);
    return QByteArray("From: " + from + "\r\nTo: alice@example.jp\r\nSubject: mail" + n +
                      "\r\nDate: Thu, 17 Dec 2026 15:20:46 +0900\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
                      "Content-Type: text/plain\r\n\r\nbody " +
                      n +
                      "\r\n--B\r\nContent-Type: text/plain\r\n"
                      "Content-Disposition: attachment; filename=file" +
                      n + ".txt\r\n\r\ncontent " + n + "\r\n--B--\r\n");
}

receive::ReceiveSnapshot crashSnapshot(const QString& server) {
    receive::ReceiveSnapshot s;
    s.server = server;
    s.user = u"alice"_s;
    s.password = u"secret"_s;
    s.vipAddress = u"vip@example.jp"_s;
    s.keywordFile = sorting::keywordFilePath();
    s.attachmentFolder = paths::programDir() + u"/添付フォルダ"_s;
    s.journalFile = ReceiveJournal::defaultPath();
    s.tlsServersFile = mail::TlsServers::defaultPath();
    return s;
}

qint64 storedBytes() {
    return sizeOf(stores::storePath(Store::Received)) + sizeOf(stores::storePath(Store::Vip));
}

// Where a session in a child process kills itself, at the steps the session tells its
// host of; mail counts the mails filed (for AfterDelete: the message number).
enum class KillAt {
    Nowhere,         // the parent kills it
    AfterPending,    // the entry and the files are written, the record not yet in the store
    AfterRecord,     // the record is in the store, the "F" line not yet in the journal
    AfterFiledLine,  // its "F" line is written
    AfterDelete,     // DELE answered, not committed
    AfterConfirm,    // every entry confirmed and the stores synced, before any DELE
};

class CrashHost : public receive::ReceiveHost {
  public:
    CrashHost(KillAt at, int mail, int pauseMs) : at_(at), mail_(mail), pauseMs_(pauseMs) {}

    void passed(Step step, int mail) override {
        const KillAt at = step == Step::Unpacked   ? KillAt::AfterPending
                          : step == Step::Appended ? KillAt::AfterRecord
                          : step == Step::Filed    ? KillAt::AfterFiledLine
                          : step == Step::Deleted  ? KillAt::AfterDelete
                                                   : KillAt::AfterConfirm;
        if (at_ == at && (at == KillAt::AfterConfirm || mail == mail_)) die();
        if (pauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
    }
    void message(const QString&, const QString&) override {}

  private:
    [[noreturn]] static void die() {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }

    const KillAt at_;
    const int mail_;
    const int pauseMs_;
};

class PlainHost : public receive::ReceiveHost {
  public:
    void message(const QString& text, const QString&) override { messages.append(text); }
    QStringList messages;
};

class KilledSession : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        mail::setTimeouts({5, 2, 20});
        // Everything the mail layer sets up once (its module loaded) is set up before any
        // fork.
        ASSERT_NE(mail::mailEngine(), nullptr);
    }
    void TearDown() override {
        mail::setTimeouts({});
        ProgramFolderTest::TearDown();
    }

    // Runs a session in a child; stop(), when given, is polled and kills the child
    // once it answers true. Returns whether the child died of SIGKILL.
    static bool sessionKilled(const QString& server, KillAt at, int mail, int pauseMs,
                              const std::function<bool()>& stop = {}) {
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            CrashHost host(at, mail, pauseMs);
            receive::ReceiveSession(crashSnapshot(server), host).run();
            ::_exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(child, &status, WNOHANG);
            if (r == child) break;
            if (std::chrono::steady_clock::now() > deadline || (stop && stop())) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // After the kill: the program starts again and settles, then receives all.
    void finishAndCheck(ScriptedPop3Server& server, int filedBefore) {
        // The killed session committed nothing.
        EXPECT_EQ(server.remainingMessages().size(), kMails);
        {
            // As the client's start settles it.
            ReceiveJournal j(ReceiveJournal::defaultPath(),
                             ReceiveJournal::defaultAttachmentFolder());
            const platform::Status s = j.settle();
            ASSERT_TRUE(s) << qPrintable(s.message());
            EXPECT_EQ(j.size(), filedBefore) << "mails the journal knows as filed";
        }
        PlainHost host;
        const receive::ReceiveOutcome out =
            receive::ReceiveSession(crashSnapshot(server.server()), host).run();
        EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join(u'\n'));
        EXPECT_EQ(out.filedBefore, filedBefore);
        EXPECT_EQ(out.handled, kMails);
        QStringList ordinary;
        for (int i = 1; i <= kMails; ++i)
            if (i != kVipMail) ordinary.append(u"mail"_s + QString::number(i));
        EXPECT_EQ(liveSubjects(Store::Received), ordinary);
        EXPECT_EQ(liveSubjects(Store::Vip), QStringList{u"mail%1"_s.arg(kVipMail)});
        EXPECT_TRUE(server.remainingMessages().isEmpty());
        EXPECT_FALSE(QFile::exists(ReceiveJournal::defaultPath()));
        // Every mail's file once, under its own name: none left of a mail that was
        // not filed, so none came twice.
        const QDir folder(ReceiveJournal::defaultAttachmentFolder());
        QStringList files;
        for (int i = 1; i <= kMails; ++i) files.append(u"file%1.txt"_s.arg(i));
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), files);
        for (int i = 1; i <= kMails; ++i)
            EXPECT_EQ(readBytes(folder.filePath(u"file%1.txt"_s.arg(i))),
                      "content " + QByteArray::number(i));
    }

    static void startAfresh() {
        for (Store s : {Store::Received, Store::Vip}) QFile::remove(stores::storePath(s));
        QDir(ReceiveJournal::defaultAttachmentFolder()).removeRecursively();
    }

    static QList<QByteArray> crashMails() {
        QList<QByteArray> mails;
        for (int i = 1; i <= kMails; ++i) mails.append(crashMail(i));
        return mails;
    }
};

TEST_F(KilledSession, AtEachStepTheNextSessionFilesEveryMailOnce) {
    struct Case {
        const char* name;
        KillAt at;
        int mail;
        int filedBefore;  // what the journal must know after settling
    };
    const Case cases[] = {
        {"entry of mail 1 written", KillAt::AfterPending, 1, 0},
        {"record of mail 1 appended", KillAt::AfterRecord, 1, 1},
        {"F line of mail 2 written", KillAt::AfterFiledLine, 2, 2},
        // The deletions go out once every mail is filed.
        {"mail 3 deleted", KillAt::AfterDelete, 3, 6},
        {"entry of the VIP mail written", KillAt::AfterPending, kVipMail, kVipMail - 1},
        {"record of the VIP mail appended", KillAt::AfterRecord, kVipMail, kVipMail},
        {"F line of mail 6 written", KillAt::AfterFiledLine, 6, 6},
        {"all confirmed, before any DELE", KillAt::AfterConfirm, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ScriptedPop3Server server(crashMails());
        ASSERT_TRUE(sessionKilled(server.server(), c.at, c.mail, 0));
        finishAndCheck(server, c.filedBefore);
    }
}

TEST_F(KilledSession, ARecordLostInAPowerCutIsFiledAgain) {
    // The same kills, with what a cut power line may leave of the unsynced record:
    // a fragment of it, or zeros in its place.
    const QString received = stores::storePath(Store::Received);
    struct Case {
        const char* name;
        KillAt at;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"a fragment of record 4", KillAt::AfterPending,
         [&] { appendBytes(received, liveRecord(u"mail4"_s).bytes().first(20000).toByteArray()); }},
        {"zeros in place of record 4", KillAt::AfterRecord,
         [&] {
             QFile f(received);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(3 * kMailRecordLength));
             ASSERT_EQ(f.write(QByteArray(kMailRecordLength, '\0')), kMailRecordLength);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ScriptedPop3Server server(crashMails());
        ASSERT_TRUE(sessionKilled(server.server(), c.at, 4, 0));
        c.damage();
        finishAndCheck(server, 3);
    }
}

TEST_F(KilledSession, KilledFromOutsideWhileItRuns) {
    // The child pauses after each blocking call; the parent kills it as soon as it sees
    // the store or the journal reach a point. Where exactly the kill lands varies.
    const QString journal = ReceiveJournal::defaultPath();
    struct Case {
        const char* name;
        std::function<bool()> reached;
    };
    const auto records = [](int n) {
        return [n] { return storedBytes() >= qint64(n) * kMailRecordLength; };
    };
    const auto lines = [journal](int n) {
        return [journal, n] { return readBytes(journal).count('\n') >= n; };
    };
    const Case cases[] = {
        {"first record", records(1)},      {"third record", records(3)},
        {"sixth record", records(6)},      {"fifth journal line", lines(5)},
        {"tenth journal line", lines(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ScriptedPop3Server server(crashMails());
        ASSERT_TRUE(sessionKilled(server.server(), KillAt::Nowhere, 0, 10, c.reached));
        // A record the child appended is filed, whatever the journal says of it.
        const int inStores =
            int(liveSubjects(Store::Received).size() + liveSubjects(Store::Vip).size());
        RecordProperty(c.name, inStores);
        finishAndCheck(server, inStores);
    }
}

}  // namespace
