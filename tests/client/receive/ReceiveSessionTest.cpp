// The receive session on its own, without windows or an application object, against
// Dovecot and against our scripted POP3 server for the faults.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "MailRecord.h"
#include "MailStore.h"
#include "ReceiveJournal.h"
#include "ReceiveSession.h"
#include "Sorting.h"
#include "files/AtomicFile.h"
#include "mail/MailServer.h"
#include "mail/MimeMessage.h"
#include "mail/NMail.h"
#include "mail/TlsServers.h"
#include "paths/ProgramFolder.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/DovecotServer.h"
#include "support/mail/LineClient.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/TestMails.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

using receive::ReceiveOutcome;
using stores::MailRecord;
using stores::Store;
using testing_support::crlf;
using testing_support::DovecotServer;
using testing_support::mailFrom;
using testing_support::readBytes;
using testing_support::ScriptedPop3Server;
using testing_support::writeBytes;

// A header value as an encoded word, blanks and all.
QByteArray encodedWord(const QString& text) {
    // Base64 keeps the blanks that header parsing would strip from a raw value, and it carries
    // text outside ASCII. The text becomes a single word however long it is, since nothing here
    // folds or splits it.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The subject also serves as the local part of the sender's address and as the start of the body,
// so it has to be valid in an address: plain ASCII without blanks. Tests recognise a mail by it
// after filing.
QByteArray simpleMail(const QByteArray& subject) {
    return mailFrom(subject + "@example.jp", subject, subject + " body\n");
}

// A mail with one text part and one attached file.
QByteArray mailWithFile(const QByteArray& subject, const QByteArray& fileName,
                        const QByteArray& base64 = "aGVsbG8=") {
    // The file name goes into a quoted parameter and the subject into the header as given, so
    // neither may need escaping or encoding. The content must already be base64; the default
    // decodes to "hello", which the attachment tests compare against.
    return crlf("From: files@example.jp\nSubject: " + subject +
                "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\nMIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"B\"\n\n"
                "--B\nContent-Type: text/plain; charset=utf-8\n\nsee file\n"
                "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment; filename=\"" +
                fileName + "\"\n\n" + base64 + "\n--B--\n");
}

// The encoding has to be CP932, as the record maker takes bytes and not a QString. Written alone
// to the keyword file, the result is a list with one keyword.
QByteArray keywordRecord(const QString& keyword) {
    return sorting::makeSpamKeywordRecord(text::encodeCp932(keyword));
}

// A short write counts as a failure just as a failed open does. The QFile closes and flushes when
// it goes out of scope, so the bytes are in the file before the caller, here a hook in the middle
// of a session, goes on.
void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::Append) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot append to a test file");
}

// Builds an expected record with fill(), so a test can compare whole records through bytes(). That
// also covers what fill() leaves in the unused part of each field, which comparing single fields
// would miss.
MailRecord recordOf(const QString& subject, const QString& date, const QString& from,
                    const QString& body) {
    MailRecord r;
    r.fill(subject, date, from, body);
    return r;
}

// Reads the store file itself and not through the store's own code, so a test sees what really
// reached the disk. The records come in file order, which is what the tests on filing order rely
// on.
QList<MailRecord> records(Store store) {
    QList<MailRecord> out;
    const QByteArray bytes = readBytes(stores::storePath(store));
    // Steps through the file one fixed-length record at a time. The bound keeps memcpy within the
    // bytes read: a rest shorter than one record is left out and not padded.
    for (qsizetype at = 0; at + stores::kMailRecordLength <= bytes.size();
         at += stores::kMailRecordLength) {
        MailRecord r;
        memcpy(r.data(), bytes.constData() + at, stores::kMailRecordLength);
        out.append(r);
    }
    return out;
}

// Duplicates are kept, so comparing with an expected list also shows a mail that was filed twice.
QStringList subjects(Store store) {
    QStringList out;
    for (const MailRecord& r : records(store)) out.append(r.subject());
    return out;
}

// Every line the server received that starts with one of these words.
QList<QByteArray> commandsNamed(const ScriptedPop3Server& server, const QList<QByteArray>& verbs) {
    // Only the received line is put into upper case, so the verbs must be given in upper case. The
    // blank after the verb keeps "DELE 1" from matching "DELE 10". A line that fits two of the
    // verbs is listed twice. The server's list runs on over several sessions, so a count covers
    // every session held with that server so far.
    QList<QByteArray> out;
    for (const QByteArray& line : server.commands())
        for (const QByteArray& verb : verbs)
            if (line.toUpper() == verb || line.toUpper().startsWith(verb + ' ')) out.append(line);
    return out;
}

// What a window host does, recorded.
class TestHost : public receive::ReceiveHost {
  public:
    using Staged = receive::StagedMail;
    struct Message {
        QString text, title;
    };

    // The mail is recorded before the hook runs, so the hook gets 1 for the first mail. It runs
    // inside the session's call to the host, so whatever it changes on disk is in place before
    // that call returns.
    void filed(const Staged& mail) override {
        staged.append(mail);
        if (afterStage) afterStage(int(staged.size()));
    }
    void message(const QString& text, const QString& title) override {
        messages.append({text, title});
    }
    void loginMissing() override { ++loginsMissing; }
    // Each report is appended instead of overwriting a number, so comparing with QList<int>{1}
    // checks two things: that one report came, and that it said 1.
    void nuisanceCounted(int n) override { nuisanceCounts.append(n); }
    void vipCounted(int n) override { vipCounts.append(n); }
    // Works like filed(): the subject is recorded first, then the hook gets the number of mails
    // put to the nuisance test so far. This includes mails that turn out to be nuisance mail and
    // so never appear in staged.
    void testing(const QString& subject, const QString&) override {
        tested.append(subject);
        if (afterTest) afterTest(int(tested.size()));
    }

    QStringList stagedSubjects() const {
        QStringList out;
        for (const Staged& s : staged) out.append(s.subject);
        return out;
    }

    // Both hooks may stay empty. They are checked before each call, because calling an empty
    // std::function throws.
    std::function<void(int staged)> afterStage;
    std::function<void(int tested)> afterTest;
    QList<Staged> staged;
    QList<Message> messages;
    int loginsMissing = 0;
    QList<int> nuisanceCounts;
    QList<int> vipCounts;
    QStringList tested;
};

// Gives each test its program folder and short mail timeouts. What one session leaves for the next
// is in files only: the stores, the journal, the attachment folder and the list of TLS servers. A
// test that loops over cases therefore has to clear these itself, since SetUp runs once per test
// and not once per case.
class ReceiveSessions : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Shorter limits keep the tests with silent or broken servers from waiting long. The
        // setting belongs to no object, so it outlives the test unless TearDown puts it back.
        mail::setTimeouts({5, 2, 20});
    }
    void TearDown() override {
        // An empty argument restores the default limits. This comes before the base class clears
        // up, in the reverse order of SetUp.
        mail::setTimeouts({});
        ProgramFolderTest::TearDown();
    }

    static receive::ReceiveSnapshot snapshot(const QString& server, bool apop = false) {
        receive::ReceiveSnapshot s;
        s.server = server;
        s.apop = apop;
        s.user = u"alice"_s;
        s.password = u"secret"_s;
        s.vipAddress = u"vip@example.jp"_s;
        s.keywordFile = sorting::keywordFilePath();
        // Must name the same folder as attachments(), which the tests use to look at the result.
        s.attachmentFolder = paths::programDir() + u"/添付フォルダ"_s;
        s.journalFile = receive::ReceiveJournal::defaultPath();
        s.tlsServersFile = mail::TlsServers::defaultPath();
        return s;
    }
    // Each call runs a new session from a new snapshot, so a second call stands for the user's
    // next receive: it knows about the first only what the files say. The host must outlive the
    // call and gathers what was reported meanwhile.
    static ReceiveOutcome receiveFrom(const QString& server, TestHost& host, bool apop = false) {
        return receive::ReceiveSession(snapshot(server, apop), host).run();
    }
    QString attachments() const { return at(u"添付フォルダ"_s); }
    static QString journal() { return receive::ReceiveJournal::defaultPath(); }
};

TEST_F(ReceiveSessions, NuisanceVipAndOrdinaryMailAreSortedAndFiledInServerOrder) {
    DovecotServer server;
    const QByteArray first = mailFrom("taro@example.jp", encodedWord(u"休日"_s));
    const QByteArray nuisance = mailFrom("shop@example.jp", encodedWord(u"本日セール"_s));
    const QByteArray vip = mailFrom(encodedWord(u"大切な人"_s) + " <vip@example.jp>", "VIP");
    // ASCII blanks around the subject go; the full-width ones are part of it.
    const QByteArray last =
        mailFrom("hanako@example.jp", encodedWord(u"  　二通目　  "_s), "二通目の本文\n");
    // The order of delivery gives the message numbers: 1 ordinary, 2 nuisance, 3 VIP, 4 ordinary.
    for (const QByteArray& m : {first, nuisance, vip, last}) server.deliver(m);
    // The keyword is only a part of the subject 本日セール, so this also checks that a match inside a
    // longer subject is enough.
    writeBytes(sorting::keywordFilePath(), keywordRecord(u"セール"_s));

    TestHost host;
    // The last argument asks for APOP, so this test also covers that login against a real server.
    const ReceiveOutcome out = receiveFrom(server.server(), host, true);

    EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Connected);
    // The four mails split into 1 nuisance, 1 VIP and 2 ordinary ones. All four count as handled,
    // the nuisance mail included, although it is filed in neither store.
    EXPECT_EQ(out.n, 4);
    EXPECT_EQ(out.nuisance, 1);
    EXPECT_EQ(out.vip, 1);
    EXPECT_EQ(out.ordinary, 2);
    EXPECT_EQ(out.handled, 4);
    EXPECT_EQ(out.filedBefore, 0);
    EXPECT_EQ(host.nuisanceCounts, QList<int>{1});
    EXPECT_EQ(host.vipCounts, QList<int>{1});
    EXPECT_TRUE(host.messages.isEmpty());
    // Every mail goes through the nuisance test; the nuisance mail is never staged.
    EXPECT_EQ(host.tested.size(), 4);
    ASSERT_EQ(host.staged.size(), 3);
    // With the nuisance mail left out, the staged mails are numbers 1, 3 and 4, so the VIP mail
    // stands at index 1.
    EXPECT_EQ(host.staged[1].subject, u"VIP"_s);

    // One date serves for all three expected records. This holds as long as mailFrom gives its
    // mails the same Date header. An empty date is ruled out first, as the comparison would then
    // say nothing about dates.
    const QString date = mail::headerFields(first).date;
    ASSERT_FALSE(date.isEmpty());
    const QList<MailRecord> received = records(Store::Received);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].bytes(),
              recordOf(u"休日"_s, date, u"taro@example.jp"_s, u"本文です。\n"_s).bytes());
    EXPECT_EQ(received[1].bytes(),
              recordOf(u"　二通目　"_s, date, u"hanako@example.jp"_s, u"二通目の本文\n"_s).bytes());
    EXPECT_EQ(received[1].subject(), u"　二通目　"_s);
    // The subject stands at the very start of a record, so its first two bytes show that the
    // full-width blank was kept and stored in its two-byte form.
    EXPECT_EQ(received[1].bytes().first(2), QByteArrayView("\x81\x40"));  // U+3000 in CP932
    const QList<MailRecord> vips = records(Store::Vip);
    ASSERT_EQ(vips.size(), 1);
    EXPECT_EQ(vips[0].bytes(),
              recordOf(u"VIP"_s, date, u"大切な人 <vip@example.jp>"_s, u"本文です。\n"_s).bytes());

    // The headers of a nuisance mail are enough to delete it, so the mailbox ends up empty without
    // that mail ever having been fetched.
    EXPECT_TRUE(server.storedMessages().isEmpty());
    // Four headers read, three mails fetched, four deleted: the nuisance mail never
    // came whole.
    EXPECT_TRUE(server.waitForLog(u"retr=3/"_s)) << qPrintable(server.logText());
    EXPECT_TRUE(server.logText().contains(u"del=4/4"_s)) << qPrintable(server.logText());
    // The journal bridges a session that broke off. After an orderly close the server has carried
    // out the deletions, and nothing is left to remember.
    EXPECT_FALSE(QFile::exists(journal()));
}

TEST_F(ReceiveSessions, AFilingFailureStopsAtThatMailAndKeepsItAndTheRestOnTheServer) {
    // The VIP room cannot be opened: a folder stands where its file belongs. Without ids
    // the append fails; with them the measuring of the store before it.
    for (const bool uidl : {true, false}) {
        // Both rounds must give the same result for the user, although the failure turns up at a
        // different step.
        SCOPED_TRACE(uidl ? "with UIDL" : "without UIDL");
        // The first round leaves "one" and "two" in the store. Without this the second round would
        // find four records.
        QFile::remove(stores::storePath(Store::Received));
        ASSERT_TRUE(QDir().mkpath(stores::storePath(Store::Vip)));
        // Mails 1, 2 and 4 are ordinary and could be filed. Only number 3 needs the blocked VIP
        // store, so number 4 shows that the session stops at the failure and does not skip it.
        ScriptedPop3Server server({simpleMail("one"), simpleMail("two"),
                                   mailFrom("vip@example.jp", "three"), simpleMail("four")});
        server.setUidl(uidl);
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host);

        EXPECT_EQ(subjects(Store::Received), (QStringList{u"one"_s, u"two"_s}));
        EXPECT_EQ(out.ordinary, 2);
        EXPECT_EQ(out.vip, 0);
        EXPECT_EQ(out.handled, 2);
        // POP3 carries out deletions only when the session ends with QUIT. Seeing 1 and 2 here
        // therefore means the session still closed in an orderly way after the filing error.
        EXPECT_EQ(server.committedDeletions(), (QList<int>{1, 2}));
        ASSERT_EQ(server.remainingMessages().size(), 2);
        EXPECT_TRUE(server.remainingMessages()[0].contains("Subject: three"));
        // The mails fetched ahead of it stay on the server too.
        EXPECT_TRUE(commandsNamed(server, {"DELE 3", "DELE 4"}).isEmpty());
        // One message reports the failure and the mails left behind together. Its count is 4 mails
        // less the 2 handled, so 2, the failed mail included.
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0].title, u"エラー"_s);
        EXPECT_TRUE(host.messages[0].text.contains(u"開けません"_s))
            << qPrintable(host.messages[0].text);
        EXPECT_TRUE(host.messages[0].text.endsWith(
            u"\nこのメールを含む 2 通のメールはサーバーに残してあります。"_s))
            << qPrintable(host.messages[0].text);
        EXPECT_FALSE(QFile::exists(journal()));
        ASSERT_TRUE(QDir(stores::storePath(Store::Vip)).removeRecursively());
    }
}

TEST_F(ReceiveSessions, ADiskThatFailsInMidReceiveSaysHowManyMailsStayOnTheServer) {
    // After two mails the store can no longer be written, nor anything synced: the two
    // filed are not deleted either, so all five stay.
    QList<QByteArray> mails;
    for (int i = 1; i <= 5; ++i) mails.append(simpleMail("mail" + QByteArray::number(i)));
    ScriptedPop3Server server(mails);
    // The rule applies to every path and from the first mail on, so even the two mails that get
    // into the store cannot be synced. It is global and is taken away again right after the
    // session, before anything is checked.
    files::setSyncFaultRule([](const QString&) { return files::SyncFault::Fail; });
    TestHost host;
    host.afterStage = [&](int staged) {
        // Acts once, after the second mail. The store file has to be removed first, because a
        // folder cannot be created where a file stands. From then on opening the store fails for
        // mail 3.
        if (staged != 2) return;
        const QString store = stores::storePath(Store::Received);
        QFile::remove(store);
        QDir().mkpath(store);
    };
    const ReceiveOutcome out = receiveFrom(server.server(), host);
    files::setSyncFaultRule({});
    // Two mails were staged, yet none counts as handled, because a mail may be deleted from the
    // server only once its record is known to be on disk. So the notice says 5 and not 3.
    EXPECT_EQ(out.handled, 0);
    EXPECT_EQ(server.remainingMessages().size(), 5);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].text.endsWith(
        u"\nこのメールを含む 5 通のメールはサーバーに残してあります。"_s))
        << qPrintable(host.messages[0].text);
    ASSERT_TRUE(QDir(stores::storePath(Store::Received)).removeRecursively());
}

TEST_F(ReceiveSessions, AMailWhoseFilingFailedIsFiledNextTimeEvenWhenTheCloseFailedToo) {
    // The VIP room is full: the mail's entry is written to the journal, its record is
    // refused. The connection then drops at QUIT, so the journal outlives the session.
    ScriptedPop3Server server({simpleMail("one"), mailFrom("vip@example.jp", "two")});
    {
        QFile full(stores::storePath(Store::Vip));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        // Resizing fills the store to its limit without writing records: the length alone,
        // kMaxRecords times the record length, makes it full. The inner block closes the file
        // before the session opens it.
        ASSERT_TRUE(full.resize(qint64(records::kMaxRecords) * stores::kMailRecordLength));
    }
    server.dropAfter("QUIT");
    TestHost first;
    const ReceiveOutcome out1 = receiveFrom(server.server(), first);
    EXPECT_EQ(out1.ordinary, 1);
    EXPECT_EQ(out1.vip, 0);
    // Filing and closing both fail in this session, yet the user gets one message and not two.
    ASSERT_EQ(first.messages.size(), 1);
    EXPECT_TRUE(first.messages[0].text.contains(u"サーバーに残して"_s))
        << qPrintable(first.messages[0].text);
    // "one" was filed, but the connection dropped at QUIT, so its deletion was not carried out and
    // both mails are offered again.
    EXPECT_EQ(server.remainingMessages().size(), 2);

    // The user makes room; the next session files the VIP mail.
    ASSERT_TRUE(QFile::remove(stores::storePath(Store::Vip)));
    server.clearFaults();
    TestHost second;
    const ReceiveOutcome out2 = receiveFrom(server.server(), second);
    // Only "one" counts as filed before. "two" has a journal entry as well, but its record never
    // reached the store, so the entry alone must not pass for a filed mail; otherwise it would be
    // deleted without having been saved.
    EXPECT_EQ(out2.filedBefore, 1);
    EXPECT_EQ(out2.vip, 1);
    EXPECT_EQ(subjects(Store::Received), QStringList{u"one"_s});
    EXPECT_EQ(subjects(Store::Vip), QStringList{u"two"_s}) << "the mail was deleted unfiled";
    EXPECT_TRUE(server.remainingMessages().isEmpty());
}

// A session is broken off at different points, then a second one runs without the fault. Together
// they must file each of the six mails once, in order, and empty the server.
TEST_F(ReceiveSessions, ASessionThatBrokeOffIsFinishedWithoutFilingAnyMailTwice) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPop3Server&)> fault;
        int filedFirst;  // mails in the store after the first session
    };
    // The expected number follows from the order of work. A break at RETR 4 comes while mails are
    // still being fetched, so 3 are filed; a break at DELE or QUIT comes after the filing, so all
    // 6 are.
    const Case cases[] = {
        // The deletions go out together once every mail is filed.
        {"dropped after DELE 3", [](ScriptedPop3Server& s) { s.dropAfter("DELE 3"); }, 6},
        {"dropped after RETR 4", [](ScriptedPop3Server& s) { s.dropAfter("RETR 4"); }, 3},
        {"RETR 4 cut off",
         [](ScriptedPop3Server& s) {
             // The reply lacks the line with a single dot that ends a POP3 reply, and it stops
             // within the headers. What did arrive looks like the start of a mail and must not be
             // filed as one.
             s.replyAndDrop("RETR 4", "+OK 200 octets\r\nFrom: 4@example.jp\r\nSubject: 4\r\n");
         },
         3},
        {"dropped after DELE 1", [](ScriptedPop3Server& s) { s.dropAfter("DELE 1"); }, 6},
        {"dropped after QUIT", [](ScriptedPop3Server& s) { s.dropAfter("QUIT"); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stores::storePath(Store::Received));
        QList<QByteArray> mails;
        QStringList all;
        for (int i = 1; i <= 6; ++i) {
            mails.append(simpleMail("mail" + QByteArray::number(i)));
            all.append(u"mail"_s + QString::number(i));
        }
        ScriptedPop3Server server(mails);
        c.fault(server);

        TestHost first;
        receiveFrom(server.server(), first);
        EXPECT_EQ(subjects(Store::Received), all.first(c.filedFirst));
        // Nothing is deleted in any of the cases, not even after DELE 3, because no session got
        // through its QUIT. The second session therefore meets the same six mails under the same
        // numbers.
        EXPECT_TRUE(server.committedDeletions().isEmpty());
        ASSERT_EQ(first.messages.size(), 1);

        server.clearFaults();
        TestHost second;
        const ReceiveOutcome out = receiveFrom(server.server(), second);
        // The two sessions share the mails. After a break at RETR 4, 3 are known from before and 3
        // are filed now; after a break at QUIT it is 6 and 0. Handled is 6 either way, because
        // known mails are still deleted.
        EXPECT_EQ(out.filedBefore, c.filedFirst);
        EXPECT_EQ(out.ordinary, 6 - c.filedFirst);
        EXPECT_EQ(out.handled, 6);
        EXPECT_TRUE(second.messages.isEmpty());
        // The full list in its order shows three things at once: no mail missing, none twice, and
        // the later ones appended behind those of the first session.
        EXPECT_EQ(subjects(Store::Received), all);
        EXPECT_TRUE(server.remainingMessages().isEmpty());
        // What was filed before is not fetched again.
        for (int k = 1; k <= c.filedFirst; ++k)
            EXPECT_EQ(commandsNamed(server, {"RETR " + QByteArray::number(k)}).size(), 1)
                << "RETR " << k;
        // The second session closed properly, so the journal that the first one left is gone as
        // well.
        EXPECT_FALSE(QFile::exists(journal()));
    }
}

// The filing works and only the deletion fails. What the notice may promise depends on the ids:
// with them the next session recognises the mail, without them it cannot.
TEST_F(ReceiveSessions, TheClosingNoticeSaysWhetherTheNextSessionKnowsTheFiledMails) {
    for (const bool uidl : {true, false}) {
        SCOPED_TRACE(uidl ? "with UIDL" : "without UIDL");
        ScriptedPop3Server server({simpleMail("one")});
        server.setUidl(uidl);
        server.dropAfter("QUIT");
        TestHost host;
        receiveFrom(server.server(), host);
        ASSERT_EQ(host.messages.size(), 1);
        const QString& text = host.messages[0].text;
        EXPECT_TRUE(text.contains(u"サーバーから削除できませんでした"_s)) << qPrintable(text);
        // Comparing with uidl checks both directions. With ids the promise to delete without
        // saving again must be there and the warning about a second delivery must not; without ids
        // it is the other way round.
        EXPECT_EQ(text.contains(u"保存し直さずに削除します"_s), uidl) << qPrintable(text);
        EXPECT_EQ(text.contains(u"もう一度届くことがあります"_s), !uidl) << qPrintable(text);
        EXPECT_EQ(server.remainingMessages().size(), 1);
        // The mail was filed although the close failed, and with ids a journal stays behind too.
        // Neither may reach the next round.
        QFile::remove(stores::storePath(Store::Received));
        QFile::remove(journal());
    }
}

// Ids are usable only as a whole set. One id that is doubled or too long is enough for the session
// to do without a journal, even for the mails whose own ids are fine. Receiving itself goes on as
// usual.
TEST_F(ReceiveSessions, AServerWithoutUsableIdsIsReceivedAsBefore) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPop3Server&)> shape;
    };
    const Case cases[] = {
        {"no UIDL", [](ScriptedPop3Server& s) { s.setUidl(false); }},
        {"the same id twice", [](ScriptedPop3Server& s) { s.setUid(3, "uid-1"); }},
        {"an id of 71 characters", [](ScriptedPop3Server& s) { s.setUid(2, QByteArray(71, 'u')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stores::storePath(Store::Received));
        ScriptedPop3Server server({simpleMail("one"), simpleMail("two"), simpleMail("three")});
        c.shape(server);
        TestHost host;
        // The journal is looked for at each staged mail, in the middle of the session. Afterwards
        // it would be gone in any case, and its absence would prove nothing. Three entries also
        // show that three mails were staged.
        QList<bool> journalSeen;
        host.afterStage = [&](int) { journalSeen.append(QFile::exists(journal())); };
        const ReceiveOutcome out = receiveFrom(server.server(), host);
        EXPECT_EQ(out.n, 3);
        EXPECT_EQ(out.ordinary, 3);
        EXPECT_EQ(out.handled, 3);
        EXPECT_TRUE(host.messages.isEmpty());
        EXPECT_EQ(subjects(Store::Received), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        EXPECT_EQ(server.committedDeletions(), (QList<int>{1, 2, 3}));
        // Without ids there is nothing to journal.
        EXPECT_EQ(journalSeen, (QList<bool>{false, false, false}));
    }
}

// Mail 1 arrives whole and mail 2 does not. The session has to give up at mail 2, without filing
// the fragment and without going on to mail 3.
TEST_F(ReceiveSessions, AFetchThatIsNotAWholeMailFilesNothingAndLeavesTheMail) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPop3Server&)> fault;
        const char16_t* said;  // in the message
        QList<int> committed;  // by the first session's QUIT
    };
    const Case cases[] = {
        {"cut off in mid-transfer",
         [](ScriptedPop3Server& s) {
             // The reply stops in the middle of the body and has no closing line with a dot.
             // Headers and blank line are complete, so only the missing end tells that this is not
             // the whole mail.
             s.replyAndDrop("RETR 2",
                            "+OK 400 octets\r\nFrom: two@example.jp\r\nSubject: two\r\n\r\nhalf a");
         },
         u"サーバーに残して",
         {}},
        {"a reply without end",
         [](ScriptedPop3Server& s) { s.replyEndlessly("RETR 2", "+OK\r\n"); },
         u"大きすぎます",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stores::storePath(Store::Received));
        ScriptedPop3Server server({simpleMail("one"), simpleMail("two"), simpleMail("three")});
        c.fault(server);
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host);
        // Staged and stored must both be checked: the broken mail is neither handed to the host
        // nor written to the store.
        EXPECT_EQ(host.stagedSubjects(), QStringList{u"one"_s});
        EXPECT_EQ(subjects(Store::Received), QStringList{u"one"_s});
        EXPECT_EQ(out.ordinary, 1);
        // Mail 1 is filed but stays on the server too, since the session ended without a QUIT that
        // would carry out deletions.
        EXPECT_EQ(server.committedDeletions(), c.committed);
        EXPECT_TRUE(commandsNamed(server, {"DELE 2"}).isEmpty());
        // TOP is how the session reads the headers of the next mail. Its absence for number 3
        // shows that the broken connection was not used any further.
        EXPECT_TRUE(commandsNamed(server, {"TOP 3"}).isEmpty());
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].text.contains(QString::fromUtf16(c.said)))
            << qPrintable(host.messages[0].text);

        // The next session finds the mail whole and files each once.
        server.clearFaults();
        TestHost again;
        receiveFrom(server.server(), again);
        EXPECT_TRUE(again.messages.isEmpty());
        // "one" was filed by the first session and appears only once here, so the second session
        // recognised it and only deleted it.
        EXPECT_EQ(subjects(Store::Received), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        EXPECT_TRUE(server.remainingMessages().isEmpty());
    }
}

TEST_F(ReceiveSessions, AttachmentsGoIntoTheFolderWhichIsCreatedWhenMissing) {
    // The fixture provides the folder, so it has to be removed for the session to have something
    // to create.
    ASSERT_TRUE(QDir(attachments()).removeRecursively());
    ScriptedPop3Server server({mailWithFile("files", "report.txt")});
    TestHost host;
    const ReceiveOutcome out = receiveFrom(server.server(), host);
    EXPECT_EQ(out.ordinary, 1);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(QFileInfo(attachments()).isDir());
    EXPECT_EQ(readBytes(attachments() + u"/report.txt"_s), QByteArray("hello"));
    const QList<MailRecord> received = records(Store::Received);
    ASSERT_EQ(received.size(), 1);
    // The notice follows the text on a line of its own. The line break that ends "see file" in the
    // mail belongs to the boundary by the MIME rules, so the one expected here does not come from
    // the text part.
    EXPECT_EQ(received[0].body(), u"see file\n"_s + receive::ReceiveSession::attachmentNotice());
    EXPECT_EQ(server.committedDeletions(), QList<int>{1});
}

TEST_F(ReceiveSessions, AttachmentsThatCannotBeWrittenKeepTheMailOnTheServer) {
    // A file where the folder belongs: it can be neither created nor written into.
    ASSERT_TRUE(QDir(attachments()).removeRecursively());
    // A plain file blocks the path whatever rights the user has, so the failure also occurs for an
    // account that may write everywhere.
    writeBytes(attachments(), "not a folder");
    ScriptedPop3Server server(
        {simpleMail("one"), mailWithFile("two", "report.txt"), simpleMail("three")});
    TestHost host;
    const ReceiveOutcome out = receiveFrom(server.server(), host);

    ASSERT_EQ(host.messages.size(), 1);
    // The message is built in lines: what went wrong in general, then the details, and at the end
    // how many mails stay. That number is 2, for "two" itself and for "three", which was not
    // tried.
    const QStringList lines = host.messages[0].text.split(u'\n');
    ASSERT_GE(lines.size(), 2) << qPrintable(host.messages[0].text);
    EXPECT_EQ(lines[0], u"添付ファイルをオープンできません"_s);
    EXPECT_TRUE(lines[1].contains(u"添付ファイルを書き込めません"_s)) << qPrintable(lines[1]);
    EXPECT_TRUE(host.messages[0].text.endsWith(
        u"\nこのメールを含む 2 通のメールはサーバーに残してあります。"_s))
        << qPrintable(host.messages[0].text);
    EXPECT_EQ(host.stagedSubjects(), QStringList{u"one"_s});
    EXPECT_EQ(subjects(Store::Received), QStringList{u"one"_s});
    // "one" had been filed before the failure and the connection was still good, so its deletion
    // goes through. An attachment error costs only the mails from that point on.
    EXPECT_EQ(out.handled, 1);
    EXPECT_EQ(server.committedDeletions(), QList<int>{1});
    EXPECT_EQ(server.remainingMessages().size(), 2);
    EXPECT_TRUE(commandsNamed(server, {"DELE 2", "DELE 3"}).isEmpty());
    // The file in the way must survive unchanged; it is not the session's to replace.
    EXPECT_EQ(readBytes(attachments()), QByteArray("not a folder"));
}

// A name that is taken is left to its owner, and the new attachment gets a number instead. The
// link case matters because writing through the link would change a file outside the folder.
TEST_F(ReceiveSessions, AUsersOwnFileInTheAttachmentFolderIsLeftAlone) {
    struct Case {
        const char* name;
        bool link;
    };
    for (const Case c : {Case{"a file of the user's", false}, Case{"a link to outside", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(attachments()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(attachments()));
        QFile::remove(stores::storePath(Store::Received));
        const QString mine = attachments() + u"/0.txt"_s;
        const QString outside = at(u"outside.txt"_s);
        writeBytes(outside, "outside");
        if (c.link)
            ASSERT_TRUE(QFile::link(outside, mine));
        else
            writeBytes(mine, "mine");

        // Plain mail, a file of another name, and a file of that very name.
        ScriptedPop3Server server({simpleMail("plain"), mailWithFile("other", "report.txt"),
                                   mailWithFile("same", "0.txt", "dGhlaXJz")});
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host);
        EXPECT_EQ(out.ordinary, 3);
        EXPECT_TRUE(host.messages.isEmpty());
        EXPECT_EQ(QFileInfo(mine).isSymLink(), c.link);
        // Reading follows the link, so in the link case the content seen under 0.txt is that of
        // the outside file.
        EXPECT_EQ(readBytes(mine), c.link ? QByteArray("outside") : QByteArray("mine"));
        EXPECT_EQ(readBytes(outside), QByteArray("outside"));
        // The number goes before the extension, so the file keeps its type.
        EXPECT_EQ(readBytes(attachments() + u"/0 (2).txt"_s), QByteArray("theirs"));
        EXPECT_EQ(readBytes(attachments() + u"/report.txt"_s), QByteArray("hello"));
        QFile::remove(outside);
    }
}

// A server that offers TLS and then refuses it must not get a login in clear text. APOP is held to
// the same rule here, although it sends only a digest.
TEST_F(ReceiveSessions, NoPasswordLeavesWhenTlsIsOfferedButRefused) {
    for (const bool apop : {false, true}) {
        SCOPED_TRACE(apop ? "APOP" : "any login");
        ScriptedPop3Server server({simpleMail("one")});
        server.setStlsOffered(true);
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host, apop);
        // Reach tells only that the server answered. The negative n tells that the session did not
        // get as far as counting mails, which keeps this apart from an empty mailbox with n = 0.
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Connected);
        EXPECT_LT(out.n, 0);
        EXPECT_FALSE(commandsNamed(server, {"STLS"}).isEmpty());
        EXPECT_TRUE(commandsNamed(server, {"USER", "PASS", "AUTH", "APOP"}).isEmpty())
            << server.commands().join(" | ").toStdString();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].text.contains(u"STARTTLS"_s))
            << qPrintable(host.messages[0].text);
        // Only a completed TLS connection may be remembered. The mere offer must not count, or
        // later sessions would be held to something the server never did.
        EXPECT_FALSE(mail::TlsServers(mail::TlsServers::defaultPath(), mail::MailProtocol::Pop3)
                         .spokeTls(server.server()));
        EXPECT_EQ(server.remainingMessages().size(), 1);
        EXPECT_TRUE(records(Store::Received).isEmpty());
    }
}

TEST_F(ReceiveSessions, AServerThatSpokeTlsBeforeAndNoLongerOffersItGetsNoPassword) {
    ScriptedPop3Server server({simpleMail("one")});
    const mail::TlsServers tls(mail::TlsServers::defaultPath(), mail::MailProtocol::Pop3);
    // Puts the server on the list as an earlier TLS session would have done. The scripted server
    // itself offers no STLS here, so the list is the only sign that TLS is to be expected.
    ASSERT_TRUE(tls.remember(server.server()));
    {
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host, false);
        EXPECT_LT(out.n, 0);
        EXPECT_TRUE(commandsNamed(server, {"USER", "PASS", "AUTH", "APOP"}).isEmpty())
            << server.commands().join(" | ").toStdString();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].text.contains(u"暗号化通信"_s))
            << qPrintable(host.messages[0].text);
        EXPECT_TRUE(host.messages[0].text.contains(u"ログインせずに"_s))
            << qPrintable(host.messages[0].text);
        // The refusal leaves the mail where it is, and the next block needs it there to be
        // received.
        EXPECT_EQ(server.remainingMessages().size(), 1);
    }
    {
        // APOP sends no password: the session goes ahead.
        TestHost host;
        const ReceiveOutcome out = receiveFrom(server.server(), host, true);
        EXPECT_EQ(out.n, 1);
        EXPECT_EQ(out.ordinary, 1);
        EXPECT_TRUE(host.messages.isEmpty());
        EXPECT_EQ(commandsNamed(server, {"USER", "PASS", "AUTH"}), QList<QByteArray>{});
        // The server's list covers both blocks, so exactly one APOP also means that the refused
        // session before it sent none.
        EXPECT_EQ(commandsNamed(server, {"APOP"}).size(), 1);
        EXPECT_TRUE(server.remainingMessages().isEmpty());
    }
}

// Other ways to write the same address, with a blank at the end, a zero before the port or the
// host's name, must all find the remembered entry. Otherwise a small change in the account
// settings would let the password go out in clear text.
TEST_F(ReceiveSessions, EverySpellingOfAPinnedServerIsHeldToTls) {
    ScriptedPop3Server server({simpleMail("one")});
    const QByteArray port = QByteArray::number(server.port());
    // The pin as older versions wrote it: the name the account gave, in lower case.
    writeBytes(mail::TlsServers::defaultPath(), "127.0.0.1:" + port + "\n");
    for (const QString& spelling :
         {u"127.0.0.1:%1 "_s.arg(server.port()), u"127.0.0.1:0%1"_s.arg(server.port()),
          u"localhost:%1"_s.arg(server.port())}) {
        SCOPED_TRACE(qPrintable(spelling));
        TestHost host;
        const ReceiveOutcome out = receiveFrom(spelling, host, false);
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Connected);
        EXPECT_LT(out.n, 0);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].text.contains(u"ログインせずに"_s))
            << qPrintable(host.messages[0].text);
    }
    // Checked after the loop, because the list of commands runs on over all three sessions.
    EXPECT_TRUE(commandsNamed(server, {"USER", "PASS", "AUTH"}).isEmpty())
        << server.commands().join(" | ").toStdString();
    EXPECT_EQ(server.remainingMessages().size(), 1);
}

// Goes through the stages at which a session can end, from no server set to a refused login, and
// checks for each what the host hears and what it must learn from the outcome.
TEST_F(ReceiveSessions, TheSessionReachesAsFarAsTheSettingsAllow) {
    {
        TestHost host;
        const ReceiveOutcome out = receiveFrom(QString(), host);
        // An empty server name ends the session without a message. As with Unreachable and Silent
        // below, the host is told only through the outcome.
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::NoServer);
        EXPECT_TRUE(host.messages.isEmpty());
    }
    {
        // A port on 127.0.0.1 that nothing listens on.
        TestHost host;
        const ReceiveOutcome out =
            receiveFrom(u"127.0.0.1:"_s + QString::number(testing_support::pickFreePort()), host);
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Unreachable);
        EXPECT_TRUE(host.messages.isEmpty());
        EXPECT_EQ(host.loginsMissing, 0);
    }
    {
        // A port that takes the connection (the system does, for a listening socket)
        // and never greets.
        const testing_support::SilentServer silent;
        TestHost host;
        const ReceiveOutcome out = receiveFrom(silent.server(), host);
        // Silent differs from Unreachable in that the connection did come about. The session waits
        // for the greeting until the timeout from SetUp runs out.
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Silent);
        EXPECT_TRUE(host.messages.isEmpty());
    }
    ScriptedPop3Server server({simpleMail("one")});
    struct Case {
        const char* name;
        QString user, password;
    };
    for (const Case& c :
         {Case{"no user", QString(), u"secret"_s}, Case{"no password", u"alice"_s, QString()}}) {
        SCOPED_TRACE(c.name);
        // The snapshot is changed by hand here, since receiveFrom always uses the complete login.
        receive::ReceiveSnapshot s = snapshot(server.server());
        s.user = c.user;
        s.password = c.password;
        TestHost host;
        const ReceiveOutcome out = receive::ReceiveSession(s, host).run();
        EXPECT_EQ(out.reach, ReceiveOutcome::Reach::Connected);
        // The missing login is reported twice, in the outcome and by a call to the host, and not
        // as an error message.
        EXPECT_TRUE(out.loginMissing);
        EXPECT_EQ(host.loginsMissing, 1);
        EXPECT_TRUE(host.messages.isEmpty());
    }
    // Has to stand before the next block, which does send a login and would add to the same list.
    EXPECT_TRUE(commandsNamed(server, {"USER", "PASS", "AUTH", "APOP"}).isEmpty());
    {
        receive::ReceiveSnapshot s = snapshot(server.server());
        s.password = u"wrong"_s;
        TestHost host;
        const ReceiveOutcome out = receive::ReceiveSession(s, host).run();
        EXPECT_LT(out.n, 0);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0].title, u"エラー"_s);
        // The server's own reply is passed on in the message, so the user can see the reason it
        // gave.
        EXPECT_TRUE(host.messages[0].text.contains(u"-ERR"_s)) << qPrintable(host.messages[0].text);
    }
    EXPECT_EQ(server.remainingMessages().size(), 1);
    EXPECT_TRUE(records(Store::Received).isEmpty());
}

TEST_F(ReceiveSessions, HtmlAndAlternativeMailAreStoredAsPlainText) {
    // The page holds what must not reach the stored text: a title, a style sheet, tags and an
    // entity.
    const QByteArray html = crlf(
        "From: a@example.jp\nSubject: html\nMIME-Version: 1.0\n"
        "Content-Type: text/html; charset=utf-8\n\n"
        "<html><head><title>t</title><style>p {color: red}</style></head>"
        "<body><p>こんにちは</p><p>二行目&amp;<b>太字</b></p></body></html>\n");
    // Each part brings its own headers and must end with a line break, because the next boundary
    // has to start a line.
    const auto alternative = [](const QByteArray& first, const QByteArray& second) {
        return crlf(
            "From: b@example.jp\nSubject: alternative\nMIME-Version: 1.0\n"
            "Content-Type: multipart/alternative; boundary=\"A\"\n\n--A\n" +
            first + "--A\n" + second + "--A--\n");
    };
    const QByteArray plainPart = "Content-Type: text/plain; charset=utf-8\n\nプレーンの本文\n";
    const QByteArray htmlPart = "Content-Type: text/html; charset=utf-8\n\n<p>HTML の本文</p>\n";
    ScriptedPop3Server server(
        {html, alternative(plainPart, htmlPart), alternative(htmlPart, plainPart)});
    TestHost host;
    receiveFrom(server.server(), host);
    const QList<MailRecord> received = records(Store::Received);
    ASSERT_EQ(received.size(), 3);
    // Each paragraph becomes a line, &amp; becomes &, and title and style sheet are gone.
    EXPECT_EQ(received[0].body(), u"こんにちは\n二行目&太字"_s);
    // The line break before a boundary belongs to the boundary, so the stored text ends without
    // one.
    EXPECT_EQ(received[1].body(), u"プレーンの本文"_s);
    EXPECT_EQ(received[2].body(), u"プレーンの本文"_s);
    for (const MailRecord& r : received) {
        EXPECT_FALSE(r.body().contains(u'<')) << qPrintable(r.body());
        EXPECT_FALSE(r.body().contains(u"Content-Type"_s)) << qPrintable(r.body());
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

// The keyword list has to be read again when its file changes within a session. The three cases
// change it in ways that differ in size, modification time and identity of the file.
TEST_F(ReceiveSessions, AKeywordRegisteredDuringTheSessionCountsFromTheNextMail) {
    struct Case {
        const char* name;
        std::function<void(const QString& file)> change;
    };
    const Case cases[] = {
        {"appended", [](const QString& file) { appendBytes(file, keywordRecord(u"特売"_s)); }},
        // The same size: only the modification time tells.
        {"overwritten in place",
         [](const QString& file) {
             // ReadWrite does not truncate, so the new record is laid over the old one in the same
             // file. A record is 204 bytes long, and the size stays at one record.
             QFile f(file);
             if (!f.open(QIODevice::ReadWrite) || f.write(keywordRecord(u"特売"_s)) != 204)
                 throw std::runtime_error("cannot overwrite the keyword file");
         }},
        {"replaced by another file",
         [](const QString& file) {
             writeBytes(file + u".new"_s, keywordRecord(u"特売"_s));
             // The plain rename() is used because QFile::rename does not replace an existing file.
             // The path then leads to a different file from the one the session read first.
             if (::rename(QFile::encodeName(file + u".new"_s).constData(),
                          QFile::encodeName(file).constData()) != 0)
                 throw std::runtime_error("cannot replace the keyword file");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stores::storePath(Store::Received));
        const QString file = sorting::keywordFilePath();
        // This first keyword fits none of the three subjects, so a nuisance mail can come only
        // from the change.
        writeBytes(file, keywordRecord(u"広告"_s));
        ScriptedPop3Server server({mailFrom("a@example.jp", encodedWord(u"特売の予告"_s)),
                                   mailFrom("b@example.jp", encodedWord(u"特売のお知らせ"_s)),
                                   mailFrom("c@example.jp", encodedWord(u"ふつうの便り"_s))});
        // The list is read at the first mail; the keyword comes once it is tested.
        TestHost host;
        host.afterTest = [&](int tested) {
            if (tested == 1) c.change(file);
        };
        const ReceiveOutcome out = receiveFrom(server.server(), host);
        // Mail 1 also contains 特売 but was tested with the old list and stays ordinary. Mail 2
        // meets the new list and is sorted out, and mail 3 does not match.
        EXPECT_EQ(out.nuisance, 1);
        EXPECT_EQ(out.ordinary, 2);
        EXPECT_EQ(host.stagedSubjects(), (QStringList{u"特売の予告"_s, u"ふつうの便り"_s}));
        // The nuisance mail is deleted on the strength of its headers alone: DELE 2 is carried out
        // without a RETR 2 before it.
        EXPECT_TRUE(commandsNamed(server, {"RETR 2"}).isEmpty());
        EXPECT_EQ(server.committedDeletions(), (QList<int>{1, 2, 3}));
    }
}

TEST_F(ReceiveSessions, UnusualMailsAreFiledAsAReaderReadsThemAndNoneBlocksTheMailsBehind) {
    struct Case {
        const char* label;
        QByteArray raw;
        QString subject;
        QString body;
        // An empty list means that the mail must not leave a file. The folder is compared as a
        // whole at the end, so an extra file would show.
        QList<std::pair<QString, QByteArray>> files;  // name, and a piece of its content
    };
    // Ends without the blank line that closes a header block, so that each case can add its own
    // Content-Type lines before it.
    const QByteArray head = "From: odd@example.jp\nSubject: odd\nMIME-Version: 1.0\n";
    // Builds a multipart mail from parts that carry their own headers. The line break added after
    // each part belongs to the next boundary and not to the content, which is why the expected
    // bodies have none at the end.
    const auto mixed = [&](const QString& subtype, const QList<QByteArray>& parts) {
        QByteArray m = head + "Content-Type: multipart/" + subtype.toLatin1() + "; boundary=B\n\n";
        for (const QByteArray& p : parts) m += "--B\n" + p + "\n";
        return crlf(m + "--B--\n");
    };
    // Kept in a variable because the same bytes are needed three times: as the mail, as the piece
    // to look for and for the exact comparison at the end.
    const QByteArray noHeader = crlf("no header here\n\x01\x02 nor anywhere\n");
    const Case cases[] = {
        {"an envelope line",
         crlf("From MAILER-DAEMON Fri Apr 06 16:46:09 2001\n" + head + "\nafter the envelope\n"),
         u"odd"_s,
         u"after the envelope\n"_s,
         {}},
        {"no header at all",
         noHeader,
         QString(),
         u"no header here\n\x01\x02 nor anywhere\n"_s,
         {{u"読み取れなかったメール.eml"_s, noHeader}}},
        {"text without a subtype",
         crlf(head + "Content-Type: text; charset=us-ascii\n\nwords\n"),
         u"odd"_s,
         u"words\n"_s,
         {}},
        {"inline text with a file name",
         mixed(u"mixed"_s, {"Content-Type: text/plain\nContent-Disposition: inline; "
                            "filename=\"msg.txt\"\n\none",
                            "Content-Type: text/plain\nContent-Disposition: inline; "
                            "filename=\"msg.txt\"\n\ntwo"}),
         u"odd"_s,
         u"one\ntwo"_s,
         {}},
        {"HTML beside plain text",
         mixed(u"mixed"_s, {"Content-Type: text/plain\n\nplain",
                            "Content-Type: text/html\n\n<p>marked up</p>"}),
         u"odd"_s,
         u"plain"_s,
         {{u"添付ファイル.html"_s, "<p>marked up</p>"}}},
        {"a header block without a blank line",
         crlf("From: odd@example.jp\nSubject: odd\nthis line starts the body\nsecond\n"),
         u"odd"_s,
         u"this line starts the body\nsecond\n"_s,
         {}},
        {"a delivery report",
         mixed(u"report"_s, {"Content-Type: text/plain\n\nbounced",
                             "Content-Type: message/delivery-status\n\nReporting-MTA: dns; "
                             "example.jp\n\nAction: failed"}),
         u"odd"_s,
         u"bounced"_s,
         {{u"添付ファイル.txt"_s, "Action: failed"}}},
        {"a reference to a document elsewhere",
         mixed(u"mixed"_s, {"Content-Type: text/plain\n\nsee link",
                            "Content-Type: message/external-body; access-type=URL;\n "
                            "URL=\"http://example.jp/report.pdf\"; name=\"report.pdf\"\n\n"
                            "Content-Type: application/pdf\n"}),
         u"odd"_s,
         u"see link"_s,
         {{u"report.pdf.txt"_s, "http://example.jp/report.pdf"}}},
    };
    DovecotServer server;
    // An ordinary mail goes before each odd one and one more after the last. An odd mail that held
    // up the session would therefore show as a missing neighbour.
    for (const Case& c : cases) {
        server.deliver(simpleMail("before"));
        server.deliver(c.raw);
    }
    server.deliver(simpleMail("last"));

    TestHost host;
    const ReceiveOutcome out = receiveFrom(server.server(), host);
    const qsizetype n = std::size(cases);
    // The 8 cases make 2 * 8 + 1 = 17 mails. The unreadable one counts as ordinary too, since it
    // is filed like the others.
    EXPECT_EQ(out.ordinary, 2 * n + 1);
    EXPECT_EQ(out.handled, 2 * n + 1);
    EXPECT_EQ(out.unreadable, 1);
    EXPECT_TRUE(host.messages.isEmpty());
    const QList<MailRecord> received = records(Store::Received);
    ASSERT_EQ(received.size(), 2 * n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        // Case i lies at index 2 * i + 1, with its ordinary neighbour at 2 * i. This works only
        // because the store keeps the server's order.
        EXPECT_EQ(received[2 * i].subject(), u"before"_s);
        EXPECT_EQ(received[2 * i + 1].subject(), c.subject);
        EXPECT_EQ(received[2 * i + 1].body(), c.body);
        for (const auto& [name, piece] : c.files)
            EXPECT_TRUE(readBytes(attachments() + u'/' + name).contains(piece)) << qPrintable(name);
    }
    EXPECT_EQ(received.last().subject(), u"last"_s);
    QStringList expectedFiles;
    for (const Case& c : cases)
        for (const auto& f : c.files) expectedFiles.append(f.first);
    expectedFiles.sort();
    // Compares the complete folder, hidden files included, so a forgotten temporary file fails the
    // test as well as a missing attachment.
    EXPECT_EQ(QDir(attachments()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    // The mail without a header is saved unchanged, down to its control characters, so nothing is
    // lost even though it could not be read properly.
    EXPECT_EQ(readBytes(attachments() + u"/読み取れなかったメール.eml"_s), noHeader);
    EXPECT_TRUE(server.storedMessages().isEmpty());
}

// The attachments are unpacked before the record is written. When the record is refused they have
// to be taken back, or the next attempt would find their names in use and add numbered copies.
TEST_F(ReceiveSessions, AMailThatCannotBeFiledTakesItsFilesAlongAndComesBackUnderTheSameNames) {
    // The VIP room is full: the VIP mail is unpacked, its record refused.
    for (const bool uidl : {true, false}) {
        SCOPED_TRACE(uidl ? "with UIDL" : "without UIDL");
        // one.txt from the round before would push this round's attachment to a numbered name.
        ASSERT_TRUE(QDir(attachments()).removeRecursively());
        QFile::remove(stores::storePath(Store::Received));
        {
            QFile full(stores::storePath(Store::Vip));
            ASSERT_TRUE(full.open(QIODevice::WriteOnly));
            ASSERT_TRUE(full.resize(qint64(records::kMaxRecords) * stores::kMailRecordLength));
        }
        QByteArray vip = mailWithFile("two", "vip.txt", "dmlw");
        // Makes the sender the VIP so that the mail heads for the full store. The replacement
        // changes nothing if the text is not found, so it must match the From line in mailWithFile
        // exactly.
        vip.replace("From: files@example.jp", "From: vip@example.jp");
        ScriptedPop3Server server({mailWithFile("one", "one.txt"), vip});
        server.setUidl(uidl);
        TestHost first;
        receiveFrom(server.server(), first);
        ASSERT_EQ(first.messages.size(), 1);
        const auto inFolder = [&] {
            return QDir(attachments()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        // one.txt belongs to a mail that was filed and stays. vip.txt is gone, and so is any
        // hidden file from unpacking it.
        EXPECT_EQ(inFolder(), QStringList{u"one.txt"_s});
        EXPECT_EQ(server.remainingMessages().size(), 1);

        ASSERT_TRUE(QFile::remove(stores::storePath(Store::Vip)));
        TestHost second;
        const ReceiveOutcome out = receiveFrom(server.server(), second);
        EXPECT_EQ(out.vip, 1);
        // The file comes back as vip.txt and not as "vip (2).txt", and one.txt is still there only
        // once.
        EXPECT_EQ(inFolder(), (QStringList{u"one.txt"_s, u"vip.txt"_s}));
        EXPECT_EQ(readBytes(attachments() + u"/vip.txt"_s), QByteArray("vip"));
        EXPECT_TRUE(server.remainingMessages().isEmpty());
    }
}

}  // namespace
