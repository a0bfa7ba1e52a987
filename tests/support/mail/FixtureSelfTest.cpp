// The mail test servers seen from outside, with raw sockets and the curl tool and none
// of our mail code: what the mail layer's tests take for granted about them.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <thread>

#include "support/Bytes.h"
#include "support/QtPrinters.h"
#include "support/mail/ChildProcess.h"
#include "support/mail/DovecotServer.h"
#include "support/mail/LineClient.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestCa.h"

namespace {

using namespace Qt::StringLiterals;
using testing_support::DovecotServer;
using testing_support::LineClient;
using testing_support::readBytes;
using testing_support::ScriptedPop3Server;
using testing_support::SmtpSink;
using testing_support::TestCa;

// A lone dot, a leading dot and 8-bit bytes: what dot-stuffing and a re-encoding would break.
const QByteArray kTricky =
    "From: taro@example.jp\r\nSubject: tricky\r\n\r\n"
    "first\r\n.\r\n.leading dot\r\n..two dots\r\n\x1b$BF|K\\\x1b(B \xe6\x97\xa5\xff\r\nlast\r\n";
const QByteArray kPlain = "From: hanako@example.jp\r\nSubject: plain\r\n\r\nbody\r\n";

// The <...@...> of a POP3 greeting.
QByteArray apopTimestamp(const QByteArray& greeting) {
    const qsizetype from = greeting.indexOf('<');
    const qsizetype to = greeting.indexOf('>', from);
    return from < 0 || to < 0 ? QByteArray() : greeting.mid(from, to - from + 1);
}

QByteArray apopDigest(const QByteArray& timestamp, const QByteArray& password) {
    return QCryptographicHash::hash(timestamp + password, QCryptographicHash::Md5).toHex();
}

enum class Login { UserPass, Apop, AuthPlain };

// Connects, reads the greeting and logs in; the reply to the last login command.
QByteArray logIn(LineClient& c, Login how, const QByteArray& user, const QByteArray& password) {
    const QByteArray greeting = c.readLine().value_or("(no greeting)");
    if (!greeting.startsWith("+OK")) return greeting;
    switch (how) {
        case Login::UserPass:
            c.command("USER " + user);
            return c.command("PASS " + password).value_or("(none)");
        case Login::Apop:
            return c.command("APOP " + user + ' ' + apopDigest(apopTimestamp(greeting), password))
                .value_or("(none)");
        case Login::AuthPlain:
            return c.command("AUTH PLAIN " + ('\0' + user + '\0' + password).toBase64())
                .value_or("(none)");
    }
    return {};
}

// Runs curl to its end; its exit code. What it fetched goes to out.
int curl(const QStringList& args, const QString& out) {
    testing_support::ChildProcess p(
        QStringList{u"/usr/bin/curl"_s, u"-sS"_s, u"--max-time"_s, u"10"_s, u"-o"_s, out} + args,
        out + u".err"_s);
    while (p.running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return p.exitCode();
}

// --- Dovecot ---------------------------------------------------------------------------

TEST(MailFixtureDovecotTest, ServesDeliveredMailInOrderToEachLogin) {
    DovecotServer server;
    const QByteArray uidl1 = server.deliver(kTricky);
    const QByteArray uidl2 = server.deliver(kPlain);
    EXPECT_EQ(server.storedUidls(), (QList<QByteArray>{uidl1, uidl2}));
    EXPECT_EQ(server.storedMessages(), (QList<QByteArray>{DovecotServer::asStored(kTricky),
                                                          DovecotServer::asStored(kPlain)}));

    const struct {
        Login how;
        QByteArray password;
        bool accepted;
    } cases[] = {
        {Login::UserPass, "secret", true},
        {Login::Apop, "secret", true},
        {Login::UserPass, "wrong", false},
        {Login::Apop, "wrong", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "login " << int(c.how) << " with " << c.password.constData());
        LineClient pop(server.port());
        ASSERT_TRUE(pop.connected());
        const QByteArray reply = logIn(pop, c.how, "alice", c.password);
        EXPECT_EQ(reply, c.accepted ? "+OK Logged in." : "-ERR [AUTH] Authentication failed.");
        if (!c.accepted) continue;

        pop.sendLine("LIST");
        EXPECT_EQ(pop.readLine(), "+OK 2 messages:");
        EXPECT_EQ(pop.readDotTerminated(), "1 " + QByteArray::number(kTricky.size()) + "\r\n2 " +
                                               QByteArray::number(kPlain.size()) + "\r\n");
        pop.sendLine("UIDL");
        EXPECT_TRUE(pop.readLine().value_or("").startsWith("+OK"));
        EXPECT_EQ(pop.readDotTerminated(), "1 " + uidl1 + "\r\n2 " + uidl2 + "\r\n");
        pop.sendLine("RETR 1");
        EXPECT_TRUE(pop.readLine().value_or("").startsWith("+OK"));
        EXPECT_EQ(pop.readDotTerminated(), kTricky);
        EXPECT_TRUE(pop.command("QUIT").value_or("").startsWith("+OK"));
    }
    EXPECT_TRUE(server.waitForLog(u"method=APOP"_s));
    EXPECT_TRUE(server.waitForLog(u"Password mismatch"_s)) << qPrintable(server.logText());
    EXPECT_EQ(server.storedMessages().size(), 2);
}

TEST(MailFixtureDovecotTest, DeletesOnlyAtQuit) {
    DovecotServer server;
    server.deliver(kPlain);
    const QByteArray second = server.deliver(kTricky);
    {
        // Marked, then the connection dropped without QUIT: nothing goes.
        LineClient pop(server.port());
        ASSERT_EQ(logIn(pop, Login::UserPass, "alice", "secret"), "+OK Logged in.");
        EXPECT_TRUE(pop.command("DELE 1").value_or("").startsWith("+OK"));
    }
    EXPECT_TRUE(server.waitForLog(u"del=0/2"_s)) << qPrintable(server.logText());
    EXPECT_EQ(server.storedMessages().size(), 2);

    LineClient pop(server.port());
    ASSERT_EQ(logIn(pop, Login::Apop, "alice", "secret"), "+OK Logged in.");
    EXPECT_TRUE(pop.command("DELE 1").value_or("").startsWith("+OK"));
    EXPECT_TRUE(pop.command("RETR 1").value_or("").startsWith("-ERR"));
    EXPECT_EQ(server.storedMessages().size(), 2);
    EXPECT_TRUE(pop.command("QUIT").value_or("").startsWith("+OK"));
    EXPECT_EQ(server.storedMessages(), QList<QByteArray>{DovecotServer::asStored(kTricky)});
    EXPECT_EQ(server.storedUidls(), QList<QByteArray>{second});
    EXPECT_TRUE(server.waitForLog(u"del=1/2"_s)) << qPrintable(server.logText());
    EXPECT_TRUE(server.logText().contains(u"expunge: box=INBOX, uid=1"_s))
        << qPrintable(server.logText());
}

TEST(MailFixtureDovecotTest, AnAddedUserHasAMailboxOfItsOwn) {
    DovecotServer server;
    server.addUser(u"bob"_s, u"pa ss"_s);
    server.deliver(kPlain, u"bob"_s);
    for (const auto& [user, password, count] :
         {std::tuple{"bob", "pa ss", "+OK 1 "}, std::tuple{"alice", "secret", "+OK 0 "}}) {
        LineClient pop(server.port());
        ASSERT_EQ(logIn(pop, Login::Apop, user, password), "+OK Logged in.") << user;
        EXPECT_TRUE(pop.command("STAT").value_or("").startsWith(count)) << user;
    }
}

// The CA's certificate serves both ways in: TLS from the first byte and STARTTLS; a
// client that does not trust the CA gets nothing.
TEST(MailFixtureDovecotTest, ServesACertificateOfTheTestCaOverTlsFromTheFirstByte) {
    const TestCa ca;
    DovecotServer server{DovecotServer::Certificate{ca.certificateFile(), ca.keyFile()}};
    EXPECT_NE(server.tlsPort(), 0);
    EXPECT_NE(server.tlsPort(), server.port());
    EXPECT_EQ(server.tlsServer(), u"pop3s://127.0.0.1:%1"_s.arg(server.tlsPort()));
    server.deliver(kTricky);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"fetched"_s);
    const QStringList login{u"-u"_s, u"alice:secret"_s};
    const QString implicitTls = server.tlsServer() + u"/1"_s;
    const QString startTls = u"pop3://%1/1"_s.arg(server.server());
    const std::pair<QStringList, QByteArray> trusted[] = {
        {{implicitTls}, "pop3s"},
        {{u"--ssl-reqd"_s, startTls}, "STARTTLS"},
    };
    for (const auto& [how, name] : trusted) {
        SCOPED_TRACE(name.constData());
        QFile::remove(out);
        ASSERT_EQ(curl(QStringList{u"--cacert"_s, ca.caFile()} + login + how, out), 0)
            << readBytes(out + u".err"_s).constData();
        EXPECT_EQ(readBytes(out), kTricky);
    }
    // CURLE_PEER_FAILED_VERIFICATION: the system's store alone does not know the CA.
    EXPECT_EQ(curl(login + QStringList{implicitTls}, out), 60);
    EXPECT_TRUE(server.waitForLog(u"Login: user=<alice>"_s)) << qPrintable(server.logText());
    EXPECT_EQ(server.storedMessages().size(), 1);
}

// --- SMTP sink -------------------------------------------------------------------------

// An SMTP exchange: every command's reply code.
QList<QByteArray> smtpSession(quint16 port, const QList<QByteArray>& rcpts,
                              const QByteArray& data) {
    QList<QByteArray> codes;
    LineClient c(port);
    const auto reply = [&] {
        // The last line of a possibly multi-line reply.
        for (;;) {
            const QByteArray line = c.readLine().value_or("(none)");
            if (line.size() < 4 || line[3] != '-') return line.left(3);
        }
    };
    codes << reply();
    c.sendLine("EHLO client.example.jp");
    codes << reply();
    c.sendLine("MAIL FROM:<taro@example.jp>");
    codes << reply();
    for (const QByteArray& r : rcpts) {
        c.sendLine("RCPT TO:<" + r + '>');
        codes << reply();
    }
    c.sendLine("DATA");
    codes << reply();
    if (codes.last() == "354") {
        QByteArray stuffed;
        for (const QByteArray& line : data.split('\n'))
            if (!line.isEmpty()) stuffed += (line.startsWith('.') ? "." : "") + line + '\n';
        c.send(stuffed + ".\r\n");
        codes << reply();
    }
    c.sendLine("QUIT");
    codes << reply();
    return codes;
}

TEST(MailFixtureSmtpSinkTest, KeepsTheExactDataAndTheEnvelope) {
    SmtpSink sink;
    EXPECT_EQ(sink.connections(), 0);  // its own readiness check is not counted
    EXPECT_TRUE(sink.commands().isEmpty());

    EXPECT_EQ(smtpSession(sink.port(), {"hanako@example.jp", "jiro@example.jp"}, kTricky),
              (QList<QByteArray>{"220", "250", "250", "250", "250", "354", "250", "221"}));
    ASSERT_TRUE(sink.waitForMessages(1));
    const QList<SmtpSink::Message> messages = sink.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].mailFrom, "taro@example.jp");
    EXPECT_EQ(messages[0].rcptTos, (QList<QByteArray>{"hanako@example.jp", "jiro@example.jp"}));
    EXPECT_EQ(messages[0].data, kTricky);
    EXPECT_EQ(sink.connections(), 1);
    EXPECT_EQ(sink.commands(),
              (QList<QByteArray>{"EHLO client.example.jp", "MAIL FROM:<taro@example.jp>",
                                 "RCPT TO:<hanako@example.jp>", "RCPT TO:<jiro@example.jp>", "DATA",
                                 "QUIT"}));
}

TEST(MailFixtureSmtpSinkTest, RefusesRecipientsAndMessagesOnDemand) {
    SmtpSink sink;
    sink.rejectRecipient("nobody@example.jp");
    EXPECT_EQ(smtpSession(sink.port(), {"nobody@example.jp", "hanako@example.jp"}, kPlain),
              (QList<QByteArray>{"220", "250", "250", "550", "250", "354", "250", "221"}));
    sink.refuseMessages();
    EXPECT_EQ(smtpSession(sink.port(), {"hanako@example.jp"}, kPlain),
              (QList<QByteArray>{"220", "250", "250", "250", "354", "554", "221"}));
    sink.acceptAll();
    EXPECT_EQ(smtpSession(sink.port(), {"nobody@example.jp"}, kPlain),
              (QList<QByteArray>{"220", "250", "250", "250", "354", "250", "221"}));

    ASSERT_TRUE(sink.waitForMessages(2));
    const QList<SmtpSink::Message> messages = sink.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].rcptTos, QList<QByteArray>{"hanako@example.jp"});
    EXPECT_EQ(messages[1].rcptTos, QList<QByteArray>{"nobody@example.jp"});
    EXPECT_EQ(sink.connections(), 3);
}

// --- Test CA ----------------------------------------------------------------------------

// openssl's own verdict on a certificate for an address, trusting only the given CA file.
int opensslVerify(const QString& caFile, const QString& certificate, const QString& ip) {
    QTemporaryDir dir;
    testing_support::ChildProcess p(
        {u"/usr/bin/openssl"_s, u"verify"_s, u"-CAfile"_s, caFile, u"-verify_ip"_s, ip,
         u"-purpose"_s, u"sslserver"_s, certificate},
        dir.filePath(u"out"_s));
    while (p.running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return p.exitCode();
}

TEST(MailFixtureTestCaTest, ItsServerCertificateHoldsFor127001Only) {
    const TestCa ca;
    EXPECT_EQ(opensslVerify(ca.caFile(), ca.certificateFile(), u"127.0.0.1"_s), 0);
    EXPECT_NE(opensslVerify(ca.caFile(), ca.certificateFile(), u"127.0.0.2"_s), 0);
    EXPECT_NE(opensslVerify(ca.caFile(), ca.selfSignedFile(), u"127.0.0.1"_s), 0);
    EXPECT_TRUE(readBytes(ca.keyFile()).startsWith("-----BEGIN PRIVATE KEY-----"));
}

// --- Scripted POP3 server ----------------------------------------------------------------

TEST(MailFixtureScriptedPop3Test, CurlFetchesWithEachLoginMethod) {
    QTemporaryDir dir;
    const struct {
        bool apop, sasl;
        QStringList options;
        QByteArray loginCommand;
    } cases[] = {
        {true, true, {}, "AUTH PLAIN"},
        {true, true, {u"--login-options"_s, u"AUTH=+APOP"_s}, "APOP alice "},
        {false, false, {}, "USER alice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loginCommand.constData());
        ScriptedPop3Server server({kPlain, kTricky});
        server.setApop(c.apop);
        server.setSaslPlain(c.sasl);
        const QString out = dir.filePath(u"fetched"_s);
        ASSERT_EQ(curl(c.options + QStringList{u"-u"_s, u"alice:secret"_s,
                                               u"pop3://%1/2"_s.arg(server.server())},
                       out),
                  0)
            << readBytes(out + u".err"_s).constData();
        EXPECT_EQ(readBytes(out), kTricky);
        const QList<QByteArray> commands = server.commands();
        EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](const QByteArray& l) {
            return l.startsWith(c.loginCommand);
        })) << commands.join(" | ").constData();
        EXPECT_EQ(commands.last(), "QUIT");
    }
}

TEST(MailFixtureScriptedPop3Test, CommitsDeletionsAtQuitOnly) {
    ScriptedPop3Server server({kPlain, kTricky, kPlain});
    {
        LineClient pop(server.port());
        ASSERT_EQ(logIn(pop, Login::UserPass, "alice", "secret"), "+OK Logged in.");
        EXPECT_TRUE(pop.command("DELE 1").value_or("").startsWith("+OK"));
    }
    LineClient pop(server.port());
    ASSERT_EQ(logIn(pop, Login::Apop, "alice", "wrong"), "-ERR [AUTH] Authentication failed.");
    ASSERT_EQ(pop.command("APOP alice " + apopDigest("<not-it@x>", "secret")),
              "-ERR [AUTH] Authentication failed.");
    pop.close();
    LineClient again(server.port());
    ASSERT_EQ(logIn(again, Login::AuthPlain, "alice", "secret"), "+OK Logged in.");
    EXPECT_EQ(again.command("STAT"),
              "+OK 3 " + QByteArray::number(2 * kPlain.size() + kTricky.size()));
    EXPECT_EQ(again.command("DELE 3"), "+OK Marked to be deleted.");
    EXPECT_TRUE(again.command("DELE 3").value_or("").startsWith("-ERR"));
    EXPECT_TRUE(again.command("RETR 3").value_or("").startsWith("-ERR"));
    EXPECT_TRUE(again.command("LIST 9").value_or("").startsWith("-ERR"));
    EXPECT_EQ(again.command("DELE 1"), "+OK Marked to be deleted.");
    EXPECT_TRUE(server.committedDeletions().isEmpty());
    again.sendLine("TOP 2 1");
    EXPECT_TRUE(again.readLine().value_or("").startsWith("+OK"));
    EXPECT_EQ(again.readDotTerminated(),
              "From: taro@example.jp\r\nSubject: tricky\r\n\r\nfirst\r\n");
    EXPECT_TRUE(again.command("QUIT").value_or("").startsWith("+OK"));
    EXPECT_EQ(server.committedDeletions(), (QList<int>{1, 3}));
    EXPECT_EQ(server.remainingMessages(), QList<QByteArray>{kTricky});
    EXPECT_EQ(server.connections(), 3);
}

TEST(MailFixtureScriptedPop3Test, DropsAfterACommand) {
    ScriptedPop3Server server({kPlain, kTricky});
    server.dropAfter("RETR 2");
    LineClient pop(server.port());
    ASSERT_EQ(logIn(pop, Login::UserPass, "alice", "secret"), "+OK Logged in.");
    EXPECT_EQ(pop.command("DELE 1"), "+OK Marked to be deleted.");
    EXPECT_EQ(pop.command("RETR 2"), std::nullopt);
    EXPECT_TRUE(pop.closedByPeer());
    EXPECT_TRUE(server.committedDeletions().isEmpty());
    EXPECT_EQ(server.commands().last(), "RETR 2");
}

TEST(MailFixtureScriptedPop3Test, StallsOnACommandAndStillStops) {
    ScriptedPop3Server server({kPlain});
    server.stallOn("LIST", 1);
    LineClient pop(server.port());
    ASSERT_EQ(logIn(pop, Login::UserPass, "alice", "secret"), "+OK Logged in.");
    EXPECT_EQ(pop.command("LIST", 300), std::nullopt);
    EXPECT_FALSE(pop.closedByPeer());
    EXPECT_EQ(pop.command("NOOP", 100), std::nullopt);  // nothing more on that connection
    // Another connection is served meanwhile; the stalled one is still open when the
    // server goes away at the end of the test.
    LineClient other(server.port());
    ASSERT_EQ(logIn(other, Login::UserPass, "alice", "secret"), "+OK Logged in.");
    EXPECT_EQ(other.command("LIST 1"), "+OK 1 " + QByteArray::number(kPlain.size()));
}

TEST(MailFixtureScriptedPop3Test, RepliesWithGarbageAsOftenAsAsked) {
    ScriptedPop3Server server({kPlain});
    server.replyWith("STAT", "HELLO\r\n", 1);
    server.replyWith("LIST", "+OK\r\n1 120\r\ngarbage\r\n.\r\n");
    LineClient pop(server.port());
    ASSERT_EQ(logIn(pop, Login::UserPass, "alice", "secret"), "+OK Logged in.");
    EXPECT_EQ(pop.command("STAT"), "HELLO");
    EXPECT_TRUE(pop.command("STAT").value_or("").startsWith("+OK 1 "));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pop.command("LIST"), "+OK");
        EXPECT_EQ(pop.readDotTerminated(), "1 120\r\ngarbage\r\n");
    }
}

}  // namespace
