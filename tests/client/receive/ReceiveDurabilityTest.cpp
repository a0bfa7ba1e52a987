// What a receive session puts on disk before it lets the server delete anything, seen
// through the durability seam, and what it does when the disk fails: injected through
// the seam and from outside the process (strace's fault injection on a child session).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

#include "MailRecord.h"
#include "MailStore.h"
#include "ReceiveJournal.h"
#include "ReceiveSession.h"
#include "Sorting.h"
#include "files/AtomicFile.h"
#include "mail/MailServer.h"
#include "mail/TlsServers.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/DovecotServer.h"
#include "support/mail/TestMails.h"

using namespace Qt::StringLiterals;

namespace {

using files::DiskStep;
using files::SyncFault;
using receive::ReceiveHost;
using receive::ReceiveOutcome;
using stores::Store;
using testing_support::crlf;
using testing_support::DovecotServer;
using testing_support::mailFrom;
using testing_support::readBytes;

// What happened, in order: the syncs the seam told, with the synced file's bytes at
// that moment, and the deletions the session told its host of.
struct Event {
    // Only DataSynced events carry bytes. FolderSynced has just a path, and Deleted has neither,
    // since its place in the list is all the tests need.
    enum Kind { DataSynced, FolderSynced, Deleted } kind;
    QString path;
    QByteArray bytes;
};

class EventLog {
  public:
    // Locked because the disk seam and the session's host both feed this one list, and the order
    // of the calls is the evidence the tests judge.
    void add(Event e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    // Hands out a copy, so iterators into it stay valid whatever is logged later.
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// A host without a log only gathers messages. The tests read messages without the lock, so they
// must do so after run() has returned.
class Host : public ReceiveHost {
  public:
    explicit Host(EventLog* log = nullptr) : log_(log) {}
    void message(const QString& text, const QString&) override {
        std::lock_guard lock(mutex_);
        messages.append(text);
    }
    void passed(Step step, int) override {
        // Puts deletions into the same list as the syncs, which is what lets a test ask what came
        // before the first one. Other steps are ignored.
        if (log_ && step == Step::Deleted) log_->add({Event::Deleted, {}, {}});
    }
    QStringList messages;

  private:
    EventLog* log_;
    std::mutex mutex_;
};

// Takes every whole record without looking at its live flag, so a record filed twice or marked as
// removed would also show up in the comparison.
QStringList subjects(Store store) {
    QStringList out;
    const QByteArray bytes = readBytes(stores::storePath(store));
    // A tail shorter than one record is skipped: two records plus 300 bytes give two subjects.
    for (qsizetype at = 0; at + stores::kMailRecordLength <= bytes.size();
         at += stores::kMailRecordLength) {
        stores::MailRecord r;
        memcpy(r.data(), bytes.constData() + at, stores::kMailRecordLength);
        out.append(r.subject());
    }
    return out;
}

QByteArray mailWithFile(const QByteArray& subject, const QByteArray& fileName) {
    return crlf("From: files@example.jp\nSubject: " + subject +
                "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\nMIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"B\"\n\n"
                "--B\nContent-Type: text/plain; charset=utf-8\n\nsee file\n"
                "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment; filename=\"" +
                fileName + "\"\n\naGVsbG8=\n--B--\n");
}

class ReceiveDurability : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        mail::setTimeouts({5, 2, 20});
        // The file is read back inside the callback, so the event holds what it contained at that
        // sync and not what was added later. The lambda captures this, so it must be taken out
        // again before the fixture goes.
        files::setDiskStepWatch([this](DiskStep step, const QString& path, const QString&) {
            if (step == DiskStep::DataSynced)
                log.add({Event::DataSynced, path, readBytes(path)});
            else if (step == DiskStep::FolderSynced)
                log.add({Event::FolderSynced, QFileInfo(path).absoluteFilePath(), {}});
        });
    }
    void TearDown() override {
        // These settings outlive a test. The watch points into this fixture and a fault rule may
        // point at a test's locals, so both are cleared even when an assertion ended the test
        // early.
        files::setDiskStepWatch({});
        files::setSyncFaultRule({});
        mail::setTimeouts({});
        ProgramFolderTest::TearDown();
    }

    static receive::ReceiveSnapshot snapshot(const QString& server) {
        receive::ReceiveSnapshot s;
        s.server = server;
        s.user = u"alice"_s;
        s.password = u"secret"_s;
        // Matches the sender of the second mail in deliverFour, which is why "two" is expected in
        // the VIP store and the other three in the received store.
        s.vipAddress = u"vip@example.jp"_s;
        s.keywordFile = sorting::keywordFilePath();
        s.attachmentFolder = attachments();
        s.journalFile = receive::ReceiveJournal::defaultPath();
        s.tlsServersFile = mail::TlsServers::defaultPath();
        return s;
    }
    static QString attachments() { return receive::ReceiveJournal::defaultAttachmentFolder(); }

    // Two ordinary mails, a VIP mail and a mail with a file.
    static void deliverFour(DovecotServer& server) {
        server.deliver(mailFrom("a@example.jp", "one"));
        server.deliver(mailFrom("vip@example.jp", "two"));
        server.deliver(mailWithFile("three", "three.txt"));
        server.deliver(mailFrom("b@example.jp", "four"));
    }

    // The next session, with a sound disk, files each mail exactly once and empties the
    // server.
    void nextSessionFilesEachMailOnce(DovecotServer& server) {
        // Must come before the session: the caller's rule would fail this one's syncs too.
        files::setSyncFaultRule({});
        Host host;
        const ReceiveOutcome out = receive::ReceiveSession(snapshot(server.server()), host).run();
        EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join(u'\n'));
        EXPECT_EQ(out.handled, 4);
        // How many mails the failed session had already filed depends on where it stopped, so only
        // the sum is fixed: 3 before and 1 now passes as well as 0 before and 4 now.
        EXPECT_EQ(out.filedBefore + out.ordinary + out.vip, 4);
        EXPECT_EQ(subjects(Store::Received), (QStringList{u"one"_s, u"three"_s, u"four"_s}));
        EXPECT_EQ(subjects(Store::Vip), QStringList{u"two"_s});
        // Hidden and system files are listed too, so a leftover temporary file or a second copy
        // under another name fails the comparison.
        EXPECT_EQ(QDir(attachments()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{u"three.txt"_s});
        EXPECT_TRUE(server.storedMessages().isEmpty());
        EXPECT_FALSE(QFile::exists(receive::ReceiveJournal::defaultPath()));
    }

    // The first session left every mail on the server and told the user why.
    static void nothingWasDeleted(DovecotServer& server, const QStringList& messages,
                                  const ReceiveOutcome* out = nullptr) {
        EXPECT_EQ(server.storedMessages().size(), 4);
        // The server's own count at logout: 0 of 4 messages deleted. It is waited for because the
        // server is another process and may write its log a little later.
        EXPECT_TRUE(server.waitForLog(u"del=0/4"_s)) << qPrintable(server.logText());
        // A session run in a child process has no outcome object here, so its caller passes none
        // and checks the printed count instead.
        if (out) {
            EXPECT_EQ(out->handled, 0);
        }
        // Guards the messages[0] below. A failure here leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join(u'\n'));
        EXPECT_TRUE(messages[0].contains(u"ディスクに書き込めなかったため"_s))
            << qPrintable(messages[0]);
        EXPECT_TRUE(messages[0].contains(u"サーバーからは削除しませんでした"_s))
            << qPrintable(messages[0]);
        EXPECT_TRUE(messages[0].contains(u"保存し直さずに削除します"_s)) << qPrintable(messages[0]);
    }

    EventLog log;
};

TEST_F(ReceiveDurability, EveryFileTheServerLetsGoOfIsOnDiskBeforeTheFirstDeletion) {
    DovecotServer server;
    deliverFour(server);
    Host host(&log);
    const ReceiveOutcome out = receive::ReceiveSession(snapshot(server.server()), host).run();
    ASSERT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join(u'\n'));
    EXPECT_EQ(out.handled, 4);
    EXPECT_TRUE(server.storedMessages().isEmpty());

    const std::vector<Event> events = log.events();
    const auto firstDelete = std::find_if(events.begin(), events.end(),
                                          [](const Event& e) { return e.kind == Event::Deleted; });
    // Everything below searches the events before firstDelete, so without a deletion the test
    // would prove nothing about order.
    ASSERT_NE(firstDelete, events.end());
    // Each file as it is now was synced, whole, before the server was asked to delete.
    const QString files[] = {stores::storePath(Store::Received), stores::storePath(Store::Vip),
                             attachments() + u"/three.txt"_s};
    for (const QString& path : files) {
        SCOPED_TRACE(qPrintable(path));
        // Walks backwards from the event just before the first deletion and so finds the file's
        // last sync before it. If a store was synced after one record and again after three, the
        // sync with three is compared.
        const auto synced = std::find_if(
            std::make_reverse_iterator(firstDelete), events.rend(),
            [&](const Event& e) { return e.kind == Event::DataSynced && e.path == path; });
        ASSERT_NE(synced, events.rend()) << "never synced before a deletion";
        // The session is over, so a byte written at any time after that sync makes the two differ.
        EXPECT_EQ(synced->bytes, readBytes(path)) << "written to after its last sync";
    }
    // The attachment's name in its folder, and the journal's word that all is filed.
    const QString folder = QFileInfo(attachments()).absoluteFilePath();
    EXPECT_TRUE(std::any_of(events.begin(), firstDelete, [&](const Event& e) {
        return e.kind == Event::FolderSynced && e.path == folder;
    }));
    // The journal is synced under a temporary name that starts this way. The first line has no
    // line end before it, so four "C " lines give 3 from count plus 1 from startsWith.
    EXPECT_TRUE(std::any_of(events.begin(), firstDelete, [](const Event& e) {
        return e.kind == Event::DataSynced &&
               QFileInfo(e.path).fileName().startsWith(u".受信済み.log."_s) &&
               e.bytes.count("\nC ") + e.bytes.startsWith("C ") == 4;
    })) << "the journal confirmed the four mails";
}

TEST_F(ReceiveDurability, ASyncThatFailsDeletesNothingAndTheNextSessionFilesEachMailOnce) {
    struct Case {
        const char* name;
        // Decides by path which syncs fail. Every matching sync of the session fails, not just the
        // first.
        std::function<bool(const QString& path)> fails;
    };
    const Case cases[] = {
        {"the received store",
         [](const QString& p) { return p == stores::storePath(Store::Received); }},
        {"the VIP store", [](const QString& p) { return p == stores::storePath(Store::Vip); }},
        {"an attachment", [](const QString& p) { return p.endsWith(u"/three.txt"_s); }},
        {"the attachment folder",
         [](const QString& p) {
             // Both sides are made absolute, so a different spelling of the same folder still
             // matches.
             return QFileInfo(p).absoluteFilePath() == QFileInfo(attachments()).absoluteFilePath();
         }},
        {"the journal",
         [](const QString& p) { return QFileInfo(p).fileName().startsWith(u".受信済み.log."_s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with all four mails filed. Its stores and attachments would
        // otherwise add to the exact lists expected below.
        for (Store s : {Store::Received, Store::Vip}) QFile::remove(stores::storePath(s));
        ASSERT_TRUE(QDir(attachments()).removeRecursively());
        DovecotServer server;
        deliverFour(server);
        bool failed = false;
        // Captures failed and c by reference, so it must not outlive this round;
        // nextSessionFilesEachMailOnce removes it.
        files::setSyncFaultRule([&](const QString& path) {
            if (!c.fails(path)) return SyncFault::None;
            failed = true;
            return SyncFault::Fail;
        });
        Host host;
        const ReceiveOutcome out = receive::ReceiveSession(snapshot(server.server()), host).run();
        // Without this, a path that never matched would go unnoticed as the cause of a session
        // that simply met no fault.
        EXPECT_TRUE(failed) << "the sync was never asked for";
        nothingWasDeleted(server, host.messages, &out);
        nextSessionFilesEachMailOnce(server);
    }
}

TEST_F(ReceiveDurability, ADiskThatFailsFromOutsideTheProcessDeletesNothing) {
    // strace makes the system call itself fail in a child session: the stores are
    // synced with fdatasync, the journal's replacement and the folder with fsync.
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/packages.txt)";
    for (const char* call : {"fdatasync", "fsync"}) {
        SCOPED_TRACE(call);
        for (Store s : {Store::Received, Store::Vip}) QFile::remove(stores::storePath(s));
        ASSERT_TRUE(QDir(attachments()).removeRecursively());
        DovecotServer server;
        deliverFour(server);
        QProcess child;
        child.setProgram(strace);
        // -f follows the child's threads as well, and -o keeps strace's own lines out of the
        // output parsed below. With no count given in inject, every call of that kind returns EIO.
        child.setArguments({u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                            u"trace="_s + QString::fromLatin1(call), u"-e"_s,
                            u"inject="_s + QString::fromLatin1(call) + u":error=EIO"_s,
                            QString::fromUtf8(RECEIVE_ONCE_BINARY), server.server()});
        child.start();
        ASSERT_TRUE(child.waitForFinished(120000)) << "the child session did not end";
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        // strace passes on the exit code of the program it runs, so 0 means the session reported
        // the disk error and ended normally.
        ASSERT_EQ(child.exitCode(), 0)
            << qPrintable(said + QString::fromUtf8(child.readAllStandardError()));
        EXPECT_TRUE(said.contains(u"handled: 0"_s)) << qPrintable(said);
        QStringList messages;
        // "message: " is 9 characters long, so mid(9) leaves the text alone. Only the part of a
        // message up to its first line end is kept.
        for (const QString& line : said.split(u'\n'))
            if (line.startsWith(u"message: "_s)) messages.append(line.mid(9));
        nothingWasDeleted(server, messages);
        // Runs in this process, outside strace, so its syncs reach the real disk.
        nextSessionFilesEachMailOnce(server);
    }
}

}  // namespace
