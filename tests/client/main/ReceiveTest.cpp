// Receiving through the main window against real POP3 servers on 127.0.0.1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "Account.h"
#include "BrowserView.h"
#include "ComposeSend.h"
#include "MailStore.h"
#include "MainForm.h"
#include "Msg2Form.h"
#include "SetForm.h"
#include "TyakuForm.h"
#include "client/main/ClientTest.h"
#include "client/main/NoticeWatch.h"
#include "mail/MailServer.h"
#include "mail/MimeMessage.h"
#include "mail/TlsServers.h"
#include "profile/ProfileFile.h"
#include "support/Bytes.h"
#include "support/MissingModules.h"
#include "support/mail/DovecotServer.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestCa.h"
#include "support/mail/TestMails.h"
#include "support/mail/TrustedCa.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace {

using testing_support::crlf;
using testing_support::DovecotServer;
using testing_support::mailFrom;
using testing_support::NoticeWatch;
using testing_support::readBytes;
using testing_support::ScriptedPop3Server;
using testing_support::TestCa;
using testing_support::TrustedCa;
using testing_support::writeBytes;

// A keyword record: CR LF, live, the keyword in CP932 padded with blanks.
QByteArray keywordRecord(const QString& keyword) {
    QByteArray field = text::encodeCp932(keyword);
    field.append(QByteArray(200 - field.size(), ' '));
    return QByteArray("\r\n\x01\x00", 4) + field;
}

class Receiving : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        mail::setTimeouts({5, 2, 20});
        writeBytes(data(QStringLiteral("iniIdPass.ini")),
                   "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
    }
    void TearDown() override {
        mail::setTimeouts({});
        ClientTest::TearDown();
    }
    // Starts the client with the given POP3 server in its account file.
    MainForm* start(const QString& server, int apop = 1) {
        writeBytes(at(QStringLiteral("korvel.ini")),
                   "SMTP=\r\nPOP3=" + server.toUtf8() +
                       "\r\nMAIL=alice@example.jp\r\nAPOP= " + QByteArray::number(apop) + "\r\n");
        return forms::mainForm();
    }
    QList<stores::MailRecord> records(stores::Store store) {
        QList<stores::MailRecord> out;
        const QByteArray bytes = readBytes(stores::storePath(store));
        for (qsizetype at = 0; at + stores::kMailRecordLength <= bytes.size();
             at += stores::kMailRecordLength) {
            stores::MailRecord r;
            memcpy(r.data(), bytes.constData() + at, stores::kMailRecordLength);
            out.append(r);
        }
        return out;
    }
    QString iniValue(const QString& key) {
        return profile::ProfileFile(data(QStringLiteral("ini.ini")))
            .readValue(QStringLiteral("EXEINI"), key)
            .value_or(QStringLiteral("<missing>"));
    }
};

TEST_F(Receiving, NuisanceVipAndOrdinaryMailAreSortedAndFiled) {
    DovecotServer server;
    const QByteArray ordinary = mailFrom("taro@example.jp", "=?UTF-8?B?5LyR5pel?=");  // 休日
    server.deliver(ordinary);
    server.deliver(mailFrom("shop@example.jp", "=?UTF-8?B?5pys5pel44K744O844Or?="));  // 本日セール
    const QByteArray vipMail =
        mailFrom("=?UTF-8?B?5aSn5YiH44Gq5Lq6?= <vip@example.jp>", "VIP");  // 大切な人
    server.deliver(vipMail);
    writeBytes(data(QStringLiteral("kvldata50.data")), keywordRecord(QStringLiteral("セール")));
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNAME12=vip@example.jp\r\nNUMBER28=10\r\n");

    MainForm* f = start(server.server());
    f->Label8_Click();

    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 1);
    stores::MailRecord expected;
    expected.fill(QStringLiteral("休日"), mail::headerFields(ordinary).date,
                  QStringLiteral("taro@example.jp"), QStringLiteral("本文です。\n"));
    EXPECT_EQ(received[0].bytes().toByteArray(), expected.bytes().toByteArray());
    const QList<stores::MailRecord> vips = records(stores::Store::Vip);
    ASSERT_EQ(vips.size(), 1);
    stores::MailRecord expectedVip;
    expectedVip.fill(QStringLiteral("VIP"), mail::headerFields(vipMail).date,
                     QStringLiteral("大切な人 <vip@example.jp>"), QStringLiteral("本文です。\n"));
    EXPECT_EQ(vips[0].bytes().toByteArray(), expectedVip.bytes().toByteArray());
    EXPECT_EQ(f->Text21->text(), QStringLiteral("1"));

    EXPECT_EQ(f->Text6->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text22->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text16->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text17->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text20->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text3->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text15->text(), QStringLiteral("1"));
    EXPECT_EQ(iniValue(QStringLiteral("NUMBER28")), QStringLiteral("13"));
    EXPECT_FALSE(f->Picture4->isHidden());
    EXPECT_TRUE(server.storedMessages().isEmpty());
    // The nuisance mail was never fetched: two RETR in the session.
    EXPECT_TRUE(server.waitForLog(QStringLiteral("retr=2/"))) << qPrintable(server.logText());
    // The staging boxes hold the last mail filed, and no row is marked read.
    EXPECT_EQ(forms::tyakuForm()->Text8->text(), QStringLiteral("大切な人 <vip@example.jp>"));
    EXPECT_TRUE(forms::tyakuForm()->Text5->text().isEmpty());

    // A second session in the same run adds to the count written last.
    server.deliver(mailFrom("b@example.jp", "two"));
    f->Label8_Click();
    EXPECT_EQ(iniValue(QStringLiteral("NUMBER28")), QStringLiteral("14"));
    EXPECT_EQ(f->Text6->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text17->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text16->text(), QStringLiteral("0"));
}

TEST_F(Receiving, AnEmptyMailboxShowsTheNotice) {
    DovecotServer server;
    MainForm* f = start(server.server());
    const NoticeWatch notices;
    f->Label8_Click();
    EXPECT_EQ(notices.seen, QStringList{QStringLiteral("新着メールはありませんでした。")});
    EXPECT_EQ(f->Text6->text(), QStringLiteral("0"));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(Receiving, AnUnreadableMailIsFiledAsItCameAndABoxSaysSoWhole) {
    DovecotServer server;
    server.deliver(mailFrom("a@example.jp", "first"));
    server.deliver(crlf("no header here\nat all\n"));
    server.deliver(mailFrom("b@example.jp", "last", "最後の本文\n"));
    MainForm* f = start(server.server());
    const NoticeWatch notices;
    f->Label8_Click();
    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[1].body(), QStringLiteral("no header here\nat all\n"));
    EXPECT_EQ(received[2].subject(), QStringLiteral("last"));
    // A box keeps the whole text, count and all, until it is read.
    EXPECT_TRUE(notices.seen.isEmpty()) << qPrintable(notices.seen.join(u'|'));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text,
              QStringLiteral("メールとして読み取れないメールが 1 通ありました。届いたままの内容を"
                             "本文に保存し、添付フォルダにも 読み取れなかったメール.eml として"
                             "残しました。"));
    EXPECT_TRUE(server.storedMessages().isEmpty());
    // The staging boxes hold the last mail filed.
    EXPECT_EQ(forms::tyakuForm()->Text7->text(), QStringLiteral("last"));
    EXPECT_EQ(forms::tyakuForm()->rtfEd->toPlainText(), QStringLiteral("最後の本文\n"));
    EXPECT_EQ(f->Text6->text(), QStringLiteral("3"));
}

// Without the mail module, or without the secrets module for a saved password, a receive
// says which file is missing and touches nothing: the mail stays on the server, no store
// grows, no notice claims there was no mail. A module of another version (left from an
// older build) is never called: it reads as missing. With the modules back, the mail
// comes in.
TEST_F(Receiving, WithoutItsModulesAReceiveSaysWhatIsMissingAndTouchesNothing) {
    DovecotServer server;
    server.deliver(mailFrom("taro@example.jp", "kept"));
    MainForm* f = start(server.server());
    using Unusable = testing_support::ModuleFolder::Unusable;
    struct Case {
        const char* storedPassword;
        QString module;
        Unusable how;
    };
    // Our encrypted form: only the secrets module reads it.
    const char* protectedPassword = "tvsb1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const Case cases[] = {
        {"secret", QStringLiteral("tovaro-mail"), Unusable::Missing},
        {"secret", QStringLiteral("tovaro-mail"), Unusable::OtherVersion},
        {protectedPassword, QStringLiteral("tovaro-secrets"), Unusable::Missing},
        {protectedPassword, QStringLiteral("tovaro-secrets"), Unusable::OtherVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.toStdString() + (c.how == Unusable::Missing ? " missing" : " stale"));
        writeBytes(data(QStringLiteral("iniIdPass.ini")),
                   QByteArray("[EXEINI]\r\nNAME=alice\r\nNAME2=") + c.storedPassword + "\r\n");
        services->messages.clear();
        const NoticeWatch notices;
        {
            const testing_support::ModuleFolder unusable({c.module}, c.how);
            f->Label8_Click();
        }
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
        EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("「lib/") + c.module +
                                                        QStringLiteral(".so」")))
            << qPrintable(services->messages[0].text);
        EXPECT_TRUE(notices.seen.isEmpty()) << qPrintable(notices.seen.join(u'|'));
        EXPECT_EQ(server.storedMessages().size(), 1);
        EXPECT_TRUE(records(stores::Store::Received).isEmpty());
        EXPECT_FALSE(f->receiving());
    }
    writeBytes(data(QStringLiteral("iniIdPass.ini")), "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
    services->messages.clear();
    f->Label8_Click();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(records(stores::Store::Received).size(), 1);
    EXPECT_TRUE(server.storedMessages().isEmpty());
}

// A copied program folder whose lib/ lacks the mail module uses its own folder and no
// other, though the build's modules are there: a receive and a send say which file is
// missing, the mail stays on the server and nothing reaches the SMTP server. The copy
// is this test program, put into a folder of its own and run on this one test without
// being pointed at any modules.
TEST_F(Receiving, ACopiedProgramFolderUsesOnlyItsOwnModules) {
    const QString copiedPop = qEnvironmentVariable("TOVARO_TEST_COPY_POP3");
    if (!copiedPop.isEmpty()) {
        // In the copy.
        ASSERT_FALSE(qEnvironmentVariableIsSet("TOVARO_MODULE_DIR"));
        MainForm* f = start(copiedPop);
        f->Label8_Click();
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("「lib/tovaro-mail.so」")))
            << qPrintable(services->messages[0].text);
        EXPECT_TRUE(records(stores::Store::Received).isEmpty());
        compose::ReplySnapshot reply;
        reply.server = qEnvironmentVariable("TOVARO_TEST_COPY_SMTP");
        reply.sender = QStringLiteral("alice@example.jp");
        reply.to = QStringLiteral("taro@example.jp");
        reply.subject = QStringLiteral("Re: kept");
        reply.body = QStringLiteral("届きました。");
        compose::SendHost host;
        const compose::SendOutcome sent = compose::sendReply(reply, host);
        EXPECT_TRUE(sent.refused);
        EXPECT_TRUE(sent.errorMessage().contains(QStringLiteral("「lib/tovaro-mail.so」")))
            << qPrintable(sent.errorMessage());
        return;
    }

    const QString built = qEnvironmentVariable("TOVARO_MODULE_DIR");
    ASSERT_TRUE(QFile::exists(built + QStringLiteral("/tovaro-mail.so"))) << qPrintable(built);
    DovecotServer server;
    server.deliver(mailFrom("taro@example.jp", "kept"));
    testing_support::SmtpSink sink;

    // Beside the test program, so that a hard link will do for the copy.
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QTemporaryDir folder(self.absolutePath() + QStringLiteral("/copied-program-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(self.fileName());
    if (::link(QFile::encodeName(self.absoluteFilePath()).constData(),
               QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(self.absoluteFilePath(), program));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("lib")));
    for (const QString& file :
         {QStringLiteral("tovaro-secrets.so"), QStringLiteral("tovaro-browser.so")})
        ASSERT_TRUE(
            QFile::copy(built + u'/' + file, folder.filePath(QStringLiteral("lib/") + file)));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TOVARO_MODULE_DIR"));
    env.insert(QStringLiteral("TOVARO_TEST_COPY_POP3"), server.server());
    env.insert(QStringLiteral("TOVARO_TEST_COPY_SMTP"), sink.server());
    QProcess copy;
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(
        program,
        {QStringLiteral("--gtest_filter=Receiving.ACopiedProgramFolderUsesOnlyItsOwnModules")});
    ASSERT_TRUE(copy.waitForFinished(120000));
    const QByteArray said = copy.readAll();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << said.constData();
    EXPECT_EQ(copy.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.constData();
    EXPECT_EQ(server.storedMessages().size(), 1);
    EXPECT_EQ(sink.connections(), 0);
}

TEST_F(Receiving, AWrongPasswordShowsTheServersTextAndDeletesNothing) {
    DovecotServer server;
    server.deliver(mailFrom("a@example.jp", "kept"));
    writeBytes(data(QStringLiteral("iniIdPass.ini")), "[EXEINI]\r\nNAME=alice\r\nNAME2=wrong\r\n");
    MainForm* f = start(server.server());
    f->Text6->setText(QStringLiteral("5"));
    f->Text22->setText(QStringLiteral("5"));
    f->Text16->setText(QStringLiteral("2"));
    f->Text17->setText(QStringLiteral("3"));
    const NoticeWatch notices;
    f->Label8_Click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("ログイン")));
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("-ERR")))
        << qPrintable(services->messages[0].text);
    // The new-mail counts stand; the others are zero; the notice shows.
    EXPECT_EQ(f->Text6->text(), QStringLiteral("5"));
    EXPECT_EQ(f->Text22->text(), QStringLiteral("5"));
    EXPECT_EQ(f->Text16->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text17->text(), QStringLiteral("0"));
    // The box said why; no notice claims there was no mail.
    EXPECT_TRUE(notices.seen.isEmpty()) << qPrintable(notices.seen.join(u'|'));
    EXPECT_EQ(server.storedMessages().size(), 1);
    EXPECT_TRUE(records(stores::Store::Received).isEmpty());
}

// A provider's POP3 over TLS from the first byte, with a certificate from a CA the mail
// layer is told to trust: every mail is filed once and is gone from the server, and the
// server is remembered as one that speaks TLS.
TEST_F(Receiving, OverTlsFromTheFirstByteEveryMailIsFiledOnce) {
    const TestCa ca;
    DovecotServer server{DovecotServer::Certificate{ca.certificateFile(), ca.keyFile()}};
    for (const char* subject : {"one", "two", "three"})
        server.deliver(mailFrom("a@example.jp", subject));
    const TrustedCa trusted(ca.caFile());
    MainForm* f = start(server.tlsServer(), 0);
    const NoticeWatch notices;
    f->Label8_Click();
    EXPECT_TRUE(services->messages.empty()) << qPrintable(services->messages[0].text);
    QStringList subjects;
    for (const stores::MailRecord& r : records(stores::Store::Received)) subjects << r.subject();
    EXPECT_EQ(subjects, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
    EXPECT_TRUE(server.storedMessages().isEmpty());
    EXPECT_EQ(f->Text6->text(), QStringLiteral("3"));
    // Pinned by its name and by the address reached.
    const mail::TlsServers pins(mail::TlsServers::defaultPath(), mail::MailProtocol::Pop3);
    EXPECT_TRUE(pins.spokeTls(server.tlsServer()));
    EXPECT_TRUE(pins.spokeTls({}, u"127.0.0.1:%1"_s.arg(server.tlsPort())));

    // The next receive finds nothing new and files nothing twice.
    f->Label8_Click();
    EXPECT_TRUE(services->messages.empty()) << qPrintable(services->messages[0].text);
    EXPECT_EQ(records(stores::Store::Received).size(), 3);
    EXPECT_TRUE(notices.seen.contains(u"新着メールはありませんでした。"_s))
        << qPrintable(notices.seen.join(u'|'));
}

// Its certificate not trusted (the system's store does not know the test's CA): the
// receive stops before any login and says why in a box; the mail stays on the server.
TEST_F(Receiving, OverTlsFromTheFirstByteAnUntrustedCertificateIsToldAndNothingIsSent) {
    const TestCa ca;
    DovecotServer server{DovecotServer::Certificate{ca.certificateFile(), ca.keyFile()}};
    server.deliver(mailFrom("a@example.jp", "kept"));
    MainForm* f = start(server.tlsServer(), 0);
    const NoticeWatch notices;
    f->Label8_Click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(
        services->messages[0].text.contains(u"POP3 サーバーとの暗号化通信を始められません"_s))
        << qPrintable(services->messages[0].text);
    EXPECT_TRUE(services->messages[0].text.contains(u"証明書"_s));
    // The box said why: no notice claims the server was out of reach or had no mail.
    EXPECT_TRUE(notices.seen.isEmpty()) << qPrintable(notices.seen.join(u'|'));
    EXPECT_FALSE(server.logText().contains(u"user=<alice>"_s)) << qPrintable(server.logText());
    EXPECT_EQ(server.storedMessages().size(), 1);
    EXPECT_TRUE(records(stores::Store::Received).isEmpty());
    EXPECT_FALSE(QFile::exists(mail::TlsServers::defaultPath()));
}

// "APOP= 0" at a server whose greeting offers APOP, whose CAPA offers no SASL and which
// refuses APOP: the login is USER and PASS, and the mail comes.
TEST_F(Receiving, WithApopOffAServerThatRefusesApopIsReceivedWithUserAndPass) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one")});
    server.setSaslPlain(false);
    server.replyWith("APOP", "-ERR APOP is not allowed here.\r\n");
    MainForm* f = start(server.server(), 0);
    f->Label8_Click();
    EXPECT_TRUE(services->messages.empty()) << qPrintable(services->messages[0].text);
    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].subject(), QStringLiteral("one"));
    EXPECT_TRUE(server.remainingMessages().isEmpty());
    const QList<QByteArray> commands = server.commands();
    EXPECT_TRUE(commands.contains("USER alice")) << commands.join(" | ").constData();
    EXPECT_TRUE(commands.contains("PASS secret"));
    for (const QByteArray& command : commands)
        EXPECT_FALSE(command.startsWith("APOP")) << command.constData();
}

// A login that cannot be had: the settings window opens for it, the notice says why
// (never that there was no mail), nothing reaches the server and the mail stays there.
TEST_F(Receiving, AMissingOrUnreadableLoginIsSaidAndTheMailStaysOnTheServer) {
    DovecotServer server;
    server.deliver(mailFrom("a@example.jp", "kept"));
    MainForm* f = start(server.server());
    struct Case {
        const char* name;
        QByteArray ini;
        QString said;
    };
    const Case cases[] = {
        // Our encrypted form, under a key that is not this user's.
        {"a saved password that cannot be decrypted",
         "[EXEINI]\r\nNAME=alice\r\nNAME2=tvsb1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
         "\r\n",
         QStringLiteral("保存したパスワードを読み取れないため、ログインできませんでした。"
                        "設定画面でパスワードを入れ直してください。")},
        {"no password", "[EXEINI]\r\nNAME=alice\r\nNAME2=\r\n",
         QStringLiteral(
             "ユーザーIDかパスワードが設定されていないため、ログインできませんでした。")},
        {"no login at all", "",
         QStringLiteral(
             "ユーザーIDかパスワードが設定されていないため、ログインできませんでした。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(data(QStringLiteral("iniIdPass.ini")), c.ini);
        forms::setForm()->hide();
        const NoticeWatch notices;
        f->Label8_Click();
        EXPECT_EQ(notices.seen, QStringList{c.said});
        EXPECT_TRUE(forms::setForm()->isVisible());
        EXPECT_TRUE(services->messages.empty());
        EXPECT_EQ(server.storedMessages().size(), 1);
        EXPECT_FALSE(server.logText().contains(QStringLiteral("Login:")))
            << qPrintable(server.logText());
        EXPECT_TRUE(records(stores::Store::Received).isEmpty());
    }
}

TEST_F(Receiving, ADroppedConnectionFilesWhatCameAndLeavesTheRestOnTheServer) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one"), mailFrom("b@example.jp", "two"),
                               mailFrom("c@example.jp", "three")});
    server.dropAfter("RETR 2");
    MainForm* f = start(server.server(), 0);
    f->Label8_Click();
    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].subject(), QStringLiteral("one"));
    EXPECT_TRUE(server.committedDeletions().isEmpty());
    EXPECT_EQ(server.remainingMessages().size(), 3);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
    // Mail 1 was filed, but its deletion never reached the server for good: the
    // next session knows it by its id.
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("保存し直さずに削除します")))
        << qPrintable(services->messages[0].text);
}

TEST_F(Receiving, AFullStoreLeavesTheMailOnTheServer) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one")});
    // A store with the most records there can be, as a sparse file.
    {
        QFile store(data(QStringLiteral("kvldata2.data")));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        ASSERT_TRUE(store.resize(qint64(records::kMaxRecords) * stores::kMailRecordLength));
    }
    MainForm* f = start(server.server(), 0);
    f->Label8_Click();
    EXPECT_TRUE(server.committedDeletions().isEmpty());
    EXPECT_EQ(server.remainingMessages().size(), 1);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.endsWith(
        QStringLiteral("\nこのメールはサーバーに残してあります。")))
        << qPrintable(services->messages[0].text);
    EXPECT_EQ(QFile(data(QStringLiteral("kvldata2.data"))).size(),
              qint64(records::kMaxRecords) * stores::kMailRecordLength);
}

TEST_F(Receiving, NoSecondSessionStartsWhileOneWaits) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one")}, "alice", "other");
    MainForm* f = start(server.server(), 0);
    int attempts = 0;
    services->duringMessage = [&] {
        ++attempts;
        f->Label8_Click();
        forms::setForm()->Text6->setText(QStringLiteral("1"));
        f->AutoCheckSeconds = 600;
        f->Timer1_Timer();
    };
    const int before = server.connections();
    f->Label8_Click();  // the login fails: its message box opens while the session ends
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(server.connections(), before + 2);  // one probe and one session
}

TEST_F(Receiving, TheTimerDrivesTheAutomaticCheck) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one")});
    MainForm* f = start(server.server(), 0);
    const int before = server.connections();
    // Lowered to 5 minutes after 10 had been counted: the next tick receives.
    forms::setForm()->Text6->setText(QStringLiteral("5"));
    f->AutoCheckSeconds = 600;
    f->Timer1->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connections() > before; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->receiving(); }, 5000));
    EXPECT_LT(f->AutoCheckSeconds, 600);
    EXPECT_EQ(records(stores::Store::Received).size(), 1);
}

TEST_F(Receiving, TheAutomaticCheckFiresAtTheInterval) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one")});
    MainForm* f = start(server.server(), 0);
    f->Timer1->stop();
    for (const QString& interval :
         {QStringLiteral("1"), QStringLiteral(" 1"), QStringLiteral("01")}) {
        forms::setForm()->Text6->setText(interval);
        f->AutoCheckSeconds = 0;
        const int before = server.connections();
        for (int tick = 1; tick < 60; ++tick) f->Timer1_Timer();
        EXPECT_EQ(f->timeLabel1->text(), QStringLiteral("0"));
        EXPECT_EQ(server.connections(), before) << qPrintable(interval);
        f->Timer1_Timer();
        EXPECT_EQ(f->timeLabel1->text(), QStringLiteral("1"));
        EXPECT_GT(server.connections(), before) << qPrintable(interval);
        EXPECT_EQ(f->AutoCheckSeconds, 0);
    }
    // No interval: nothing counts.
    forms::setForm()->Text6->setText(QStringLiteral("0"));
    f->Timer1_Timer();
    EXPECT_EQ(f->AutoCheckSeconds, 0);
}

TEST_F(Receiving, NewMailShowsTheArrivalPage) {
    DovecotServer server;
    server.deliver(mailFrom("vip@example.jp", "vip"));
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNAME12=vip@example.jp\r\nNUMBER31=1\r\n");
    writeBytes(data(QStringLiteral("Flash.ini")), "[EXEINI]\r\nNAME=2\r\n");
    QDir().mkpath(data(QStringLiteral("DATA/VIP")));
    writeBytes(data(QStringLiteral("DATA/VIP/Vip.ini")), "[EXEINI]\r\nNAME=4\r\nNAME2=1\r\n");
    MainForm* f = start(server.server());
    f->Label8_Click();
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_FALSE(f->Picture2->isHidden());
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(at(QStringLiteral("Stay/4.html"))));
}

TEST_F(Receiving, ALoginGivenWithOkButNotSavedIsUsed) {
    DovecotServer server;
    server.deliver(mailFrom("a@example.jp", "one"));
    QFile::remove(data(QStringLiteral("iniIdPass.ini")));
    MainForm* f = start(server.server());
    SetForm* set = forms::setForm();
    set->IdText->setText(QStringLiteral("alice"));
    set->PassText->setText(QStringLiteral("secret"));
    set->Command6->click();  // "OK" without saving
    f->Label8_Click();
    EXPECT_EQ(records(stores::Store::Received).size(), 1);
    EXPECT_TRUE(server.storedMessages().isEmpty());
    EXPECT_FALSE(set->isVisible());
}

TEST_F(Receiving, OddMailsAreFiledAsWellAsTheyCanBe) {
    DovecotServer server;
    server.deliver(crlf("X-Nothing: here\n\nno subject, no sender\n"));
    server.deliver(
        crlf("From: a@example.jp\nSubject: =?x-unknown?B?YWJj?=\nContent-Type: text/plain; "
             "charset=x-klingon\n\nplain\n"));
    server.deliver(
        crlf("From: b@example.jp\nSubject: broken\nMIME-Version: 1.0\n"
             "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: "
             "text/plain\n\ncut off\n"));
    server.deliver(crlf("From: c@example.jp\nSubject: long\n\n" + QByteArray(40000, 'x') + "\n"));
    server.deliver(
        crlf("From: d@example.jp\nSubject: file\nMIME-Version: 1.0\n"
             "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: "
             "text/plain\n\nsee file\n"
             "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=\"../../evil.sh\"\n\nZWNobw==\n--B--\n"));
    MainForm* f = start(server.server());
    f->Label8_Click();
    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 5);
    EXPECT_EQ(received[0].subject(), QString());
    EXPECT_EQ(received[0].from(), QString());
    EXPECT_EQ(received[1].body(), QStringLiteral("plain\n"));
    EXPECT_TRUE(received[2].body().startsWith(QStringLiteral("cut off")));
    EXPECT_EQ(received[3].body().size(), 32000);
    // The attachment lands inside the attachment folder under its bare name.
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("添付フォルダ/evil.sh"))));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("../evil.sh"))));
    EXPECT_TRUE(received[4].body().endsWith(
        QStringLiteral("♪♪♪　添付ファイルがありましので、添付フォルダに展開しました。♪♪♪")));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("添付フォルダ/0.txt"))));
    EXPECT_TRUE(server.storedMessages().isEmpty());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(Receiving, APieceOfASplitMailIsSaidAndFiledAndTheSessionGoesOn) {
    ScriptedPop3Server server(
        {crlf("From: a@example.jp\nSubject: piece\nMIME-Version: 1.0\n"
              "Content-Type: message/partial; id=\"x@example.jp\"; number=1; total=2\n\npart\n"),
         mailFrom("b@example.jp", "two")});
    MainForm* f = start(server.server(), 0);
    QList<QByteArray> commandsDuringBox;
    qsizetype filedDuringBox = -1;
    services->duringMessage = [&] {
        commandsDuringBox = server.commands();
        filedDuringBox = records(stores::Store::Received).size();
    };
    f->Label8_Click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("分割されたメールが全て揃っていません"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("Tovaro"));
    // The box shows at its point in the session, which goes on once it is answered
    // (the next mail may already be on its way).
    EXPECT_EQ(filedDuringBox, 0);
    EXPECT_FALSE(commandsDuringBox.contains("QUIT"));
    // The piece is filed and deleted all the same.
    EXPECT_EQ(records(stores::Store::Received).size(), 2);
    EXPECT_EQ(server.committedDeletions(), (QList<int>{1, 2}));
}

TEST_F(Receiving, AMailTheServerWillNotDeleteIsFiledOnceAndTheSessionStops) {
    ScriptedPop3Server server({mailFrom("a@example.jp", "one"), mailFrom("b@example.jp", "two")});
    server.replyWith("DELE 1", "-ERR cannot\r\n");
    MainForm* f = start(server.server(), 0);
    f->Label8_Click();
    // The deletions go out together once both are filed; the refusal stops them.
    const QList<stores::MailRecord> received = records(stores::Store::Received);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].subject(), QStringLiteral("one"));
    EXPECT_EQ(received[1].subject(), QStringLiteral("two"));
    EXPECT_EQ(server.remainingMessages().size(), 2);
    EXPECT_EQ(f->Text6->text(), QStringLiteral("2"));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("エラー"));
}

TEST_F(Receiving, EachStarterSaysSoAndRecountsAsItShould) {
    // No server set: each session runs straight to its follow-up.
    MainForm* f = start(QString());
    struct Case {
        const char* label;
        std::function<void()> start;
        bool caption;
    };
    const Case cases[] = {
        {"Label8", [f] { f->Label8_Click(); }, true},
        {"menu", [f] { f->menuAction(QStringLiteral("mjyushin"))->trigger(); }, true},
        {"popup", [f] { f->menuAction(QStringLiteral("mpopupjyushin"))->trigger(); }, true},
        {"toolbar",
         [f] { f->tbToolBar->findChild<QAction*>(QStringLiteral("Jyushin"))->trigger(); }, false},
    };
    for (const Case& c : cases) {
        f->Label2->setText(QStringLiteral("before"));
        f->Text3->setText(QStringLiteral("x"));
        f->Text15->setText(QStringLiteral("y"));
        c.start();
        EXPECT_EQ(f->Label2->text(),
                  c.caption ? QStringLiteral("メールを受信します。") : QStringLiteral("before"))
            << c.label;
        // Every session ends with the counts of the stores as they are.
        EXPECT_EQ(f->Text3->text(), QStringLiteral("0")) << c.label;
        EXPECT_EQ(f->Text15->text(), QStringLiteral("0")) << c.label;
    }
}

}  // namespace
