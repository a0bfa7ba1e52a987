// POP3 against a real Dovecot server and against our scripted one for the
// faults a real server will not show on demand.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "mail/MailServer.h"
#include "mail/NMail.h"
#include "support/QtPrinters.h"
#include "support/mail/DovecotServer.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/TestCa.h"
#include "support/mail/TrustedCa.h"

namespace {

using testing_support::DovecotServer;
using testing_support::ScriptedPop3Server;
using testing_support::TestCa;
using testing_support::TrustedCa;

// Expects text with bare \n; a line that already ended in \r\n would come out as \r\r\n. The
// argument is a copy, so the caller's bytes stay as they were.
QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

// Subject and body go in unencoded, so tests that need Japanese text or MIME parts write out their
// own mail. The empty line that ends the header is added here, after the fixed date.
QByteArray simpleMail(const QByteArray& subject, const QByteArray& body = "body\n") {
    return crlf("From: sender@example.jp\nTo: alice@example.jp\nSubject: " + subject +
                "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\n\n" + body);
}

// Reads the text the mail layer keeps about a failure. Used in a streamed message it is evaluated
// only when the check fails, after the checked call has run.
QString lastError() {
    QString text;
    NMailGetMessage(0, text);
    return text;
}

// What one call returned about one mail. A new one starts empty, so text found in it came from
// that call.
struct Fields {
    QString subject, date, from, header, body;
};

// The call's own result goes out through the pointer, because the return value carries the fields.
// There is no body in this call, so body stays empty. Callers must look at the result before they
// rely on the fields.
Fields status(int h, int k, int* result) {
    Fields f;
    *result = NMailPop3GetMailStatus(h, k, f.subject, f.date, f.from, f.header, 0);
    return f;
}

// As status(), but for the whole mail: body is filled too.
Fields fetch(int h, int k, int* result) {
    Fields f;
    *result = NMailPop3GetMail(h, k, f.subject, f.date, f.from, f.header, f.body, 0, 0);
    return f;
}

// The same mailbox is opened once with APOP (-1) and once without it (0). A successful login
// returns the number of messages, here 2. Neither session deletes, so the second one finds the
// same count and both mails are still stored at the end.
TEST(Pop3DovecotTest, ApopAndPlainLoginSeeTheMailbox) {
    DovecotServer server;
    server.deliver(simpleMail("one"));
    server.deliver(simpleMail("two"));
    for (int apop : {-1, 0}) {
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0) << qPrintable(lastError());
        EXPECT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), apop),
                  2)
            << "apop " << apop << ": " << qPrintable(lastError());
        EXPECT_EQ(NMailPop3Close(h), kNMailOk);
    }
    EXPECT_EQ(server.storedMessages().size(), 2);
}

// Both ways of logging in must report a wrong password alike: a negative result and a text that
// quotes the server's refusal but not the password that was tried.
TEST(Pop3DovecotTest, AWrongPasswordFailsWithAText) {
    DovecotServer server;
    for (int apop : {-1, 0}) {
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        EXPECT_LT(
            NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("wrong-secret"), apop),
            0);
        // Taken once before the close, so all the checks look at the text of the failed login.
        const QString text = lastError();
        EXPECT_TRUE(text.contains(QStringLiteral("ログイン"))) << qPrintable(text);
        // The server's own words come with ours.
        EXPECT_TRUE(text.contains(QStringLiteral("-ERR"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("wrong-secret")));
        NMailPop3Close(h);
    }
}

// One mail goes through header, size and full fetch, so the three views of it can be held against
// each other.
TEST(Pop3DovecotTest, AJapaneseMailDecodesThroughStatusSizeAndFetch) {
    DovecotServer server;
    // The body lines that begin with dots test the dot-stuffing of POP3. On the wire "." travels
    // as ".." and "..two dots" as "...two dots"; the client has to take off exactly one dot per
    // line and must not end the mail at the lone one. The last line holds characters outside plain
    // JIS X 0208, which a strict ISO-2022-JP decoder would not map.
    const QByteArray raw = crlf(
        "From: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?= <taro@example.jp>\n"
        "To: alice@example.jp\n"
        "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROJCpDTiRpJDsbKEI=?=\n"
        "Date: Thu, 17 Dec 2026 15:20:46 +0900\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=ISO-2022-JP\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n"
        "\x1b$BK\\J8\x1b(B\n"
        ".\n"
        "..two dots\n"
        ".one dot\n"
        "\x1b$B-!-j\x1b(B\n");
    server.deliver(raw);
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1), 1);

    int result = 0;
    const Fields head = status(h, 1, &result);
    ASSERT_EQ(result, kNMailOk) << qPrintable(lastError());
    EXPECT_EQ(head.subject, QStringLiteral("会議のお知らせ"));
    EXPECT_EQ(head.from, QStringLiteral("日本語 <taro@example.jp>"));
    EXPECT_TRUE(head.header.contains(QStringLiteral("Content-Transfer-Encoding: 7bit")));

    // The size is in bytes as stored: each line end counts as two, and dots doubled for the
    // transfer do not count.
    EXPECT_EQ(NMailPop3GetMailSize(h, 1), raw.size());

    const Fields mail = fetch(h, 1, &result);
    ASSERT_EQ(result, kNMailOk) << qPrintable(lastError());
    // The header call and the full fetch must decode alike. The date is compared between the two
    // calls, so the test does not depend on the format it is shown in.
    EXPECT_EQ(mail.subject, head.subject);
    EXPECT_EQ(mail.date, head.date);
    // Line ends arrive as \r\n and are handed over as \n, while each dot line is back to what was
    // delivered.
    EXPECT_EQ(mail.body, QStringLiteral("本文\n.\n..two dots\n.one dot\n①㈱\n"));
    EXPECT_EQ(NMailPop3Close(h), kNMailOk);
}

// In POP3, DELE only marks a message; the server removes it when the session ends with QUIT. The
// message numbers are fixed for the whole session.
TEST(Pop3DovecotTest, DeletionsTakeEffectAtCloseAndNumbersStayUntilThen) {
    DovecotServer server;
    server.deliver(simpleMail("one"));
    server.deliver(simpleMail("two"));
    server.deliver(simpleMail("three"));
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 3);
    ASSERT_EQ(NMailPop3DeleteMail(h, 1), kNMailOk) << qPrintable(lastError());
    ASSERT_EQ(NMailPop3DeleteMail(h, 2), kNMailOk) << qPrintable(lastError());
    int result = 0;
    // With 1 and 2 marked, "three" must still answer to number 3. Had the numbers moved up, it
    // would be number 1 and this fetch would fail.
    EXPECT_EQ(fetch(h, 3, &result).subject, QStringLiteral("three"));
    EXPECT_EQ(result, kNMailOk);
    // The deletions are accepted but not yet carried out, so the store still holds all three
    // mails.
    EXPECT_EQ(server.storedMessages().size(), 3);

    // The close is what commits the deletions, so its result matters here: a failed close would
    // leave the mails on the server.
    ASSERT_EQ(NMailPop3Close(h), kNMailOk) << qPrintable(lastError());
    const QList<QByteArray> left = server.storedMessages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].contains("Subject: three"));
}

// Takes two mails from the server through to the attachment call: one with a text part and a file,
// and one that is only piece 2 of 2 of a split mail. The delivery order gives them numbers 1 and
// 2, which the loop relies on.
TEST(Pop3DovecotTest, AFetchedMailUnpacksIntoTheAttachmentFolder) {
    DovecotServer server;
    server.deliver(crlf(
        "From: a@example.jp\nSubject: files\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"B\"\n\n"
        "--B\nContent-Type: text/plain; charset=ISO-2022-JP\n\n\x1b$BK\\J8\x1b(B\n"
        "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"=?ISO-2022-JP?B?GyRCO3FOQRsoQg==?=.txt\"\n\n"
        "aGVsbG8=\n--B--\n"));
    server.deliver(
        crlf("Subject: piece\nMIME-Version: 1.0\n"
             "Content-Type: message/partial; id=\"x@example.jp\"; number=2; total=2\n\nrest\n"));
    QTemporaryDir dir;
    // The folder name is Japanese on purpose, so the path as well as the file name has to survive
    // the conversion.
    const QString folder = dir.path() + QStringLiteral("/添付フォルダ");
    ASSERT_TRUE(QDir().mkpath(folder));

    const int h = NMailPop3Connect(server.server());
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1), 2);
    // Indexed by message number minus one: message 1 unpacks, message 2 is reported as a part of a
    // larger mail.
    const int expected[] = {kNMailOk, kNMailPartialMail};
    for (int k = 1; k <= 2; ++k) {
        int result = 0;
        // Not const, because the attachment call below rewrites the body: before it the body still
        // holds the raw MIME parts, after it only the text part.
        Fields f = fetch(h, k, &result);
        ASSERT_EQ(result, kNMailOk) << qPrintable(lastError());
        // The receive session marks a mail with files by this word in the fetched body.
        if (k == 1) {
            EXPECT_TRUE(f.body.contains(QStringLiteral("attachment"))) << qPrintable(f.body);
        }
        // Put together before the call, while header and body are still as fetched.
        const QString text = f.header + QStringLiteral("\r\n") + f.body + QStringLiteral("\r\n");
        // The folder is given with a trailing backslash, and the file must still land inside it
        // under its decoded name.
        EXPECT_EQ(
            NMailAttachmentFileFirst(0, f.subject, f.date, f.from, f.header, f.body, folder + u'\\',
                                     folder + QStringLiteral("/0.txt"), text, 0),
            expected[k - 1]);
        // Closed after each mail, also after the partial one, before the next mail is opened.
        NMailAttachmentFileClose(0);
        if (k == 1) {
            EXPECT_EQ(f.body, QStringLiteral("本文"));
            // The exact list also shows that nothing else, such as 0.txt, was left in the folder
            // for this mail.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("資料.txt")});
        } else {
            EXPECT_FALSE(lastError().isEmpty());
        }
    }
    NMailPop3Close(h);
}

// Connect must turn down names it cannot use with -1. The one with a line break would smuggle in a
// USER command if it were passed on, and 99999 is above the highest port, 65535.
TEST(Pop3DovecotTest, UnusableServersAndCredentialsSendNothing) {
    DovecotServer server;
    // Nothing listens on port 1; names that are no names.
    for (const QString& name :
         {QStringLiteral("127.0.0.1:1"), QString(), QStringLiteral("host\r\nUSER x"),
          QStringLiteral("127.0.0.1:99999"), QStringLiteral("a/b")})
        EXPECT_EQ(NMailPop3Connect(name), -1) << qPrintable(name);

    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    NMailPop3Close(h);
    // After the close the number no longer stands for a session, so using it must give an error
    // and not reach the server.
    EXPECT_LT(NMailPop3GetMailSize(h, 1), 0);  // a closed handle
}

// With STARTTLS the connect itself succeeds, since the connection begins in the clear. The
// certificate is judged when the login asks for encryption, so the failure shows up in
// Authenticate.
TEST(Pop3DovecotTest, AnOfferedStartTlsIsUsedAndItsCertificateChecked) {
    DovecotServer server{DovecotServer::WithTls{}};
    server.deliver(simpleMail("one"));
    // The self-signed certificate is not trusted: the login stops before any
    // credentials are sent, with a text that says why.
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0) << qPrintable(lastError());
    EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 0);
    EXPECT_TRUE(lastError().contains(QStringLiteral("暗号化"))) << qPrintable(lastError());
    NMailPop3Close(h);
    // The server's own log is the witness that no login for this user was tried.
    EXPECT_FALSE(server.logText().contains(QStringLiteral("user=<alice>")));
    EXPECT_EQ(server.storedMessages().size(), 1);
}

// Two complete sessions in which the TLS handshake comes before the POP3 greeting. Here the
// certificate is signed by a CA that the test makes known to the mail layer.
TEST(Pop3DovecotTest, TlsFromTheFirstByteCarriesTheWholeSession) {
    const TestCa ca;
    DovecotServer server{DovecotServer::Certificate{ca.certificateFile(), ca.keyFile()}};
    server.deliver(simpleMail("one"));
    server.deliver(simpleMail("two"));
    const TrustedCa trusted(ca.caFile());
    // The order matters: the APOP session deletes both mails, so it has to come second. The other
    // way round the second login would find 0 messages, not 2.
    for (const int apop : {0, -1}) {
        SCOPED_TRACE(apop ? "APOP" : "any login");
        const int h = NMailPop3Connect(server.tlsServer());
        ASSERT_GT(h, 0) << qPrintable(lastError());
        QString reached;
        // The address is available between connect and login, and is reported as IP and port
        // without a scheme.
        NMailPop3ReachedAddress(h, reached);
        EXPECT_EQ(reached, QStringLiteral("127.0.0.1:%1").arg(server.tlsPort()));
        ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), apop),
                  2)
            << qPrintable(lastError());
        // Counted as TLS, so the server is remembered as one that speaks it.
        EXPECT_EQ(NMailPop3UsedTls(h), 1);
        for (int k = 1; k <= 2; ++k) {
            int result = 0;
            EXPECT_EQ(fetch(h, k, &result).subject,
                      k == 1 ? QStringLiteral("one") : QStringLiteral("two"));
            EXPECT_EQ(result, kNMailOk) << qPrintable(lastError());
            // Deleted only in the second session.
            if (apop) {
                EXPECT_EQ(NMailPop3DeleteMail(h, k), kNMailOk) << qPrintable(lastError());
            }
        }
        EXPECT_EQ(NMailPop3Close(h), kNMailOk) << qPrintable(lastError());
    }
    // Both deletions of the second session were committed by its close.
    EXPECT_TRUE(server.storedMessages().isEmpty());
    // Dovecot marks a login over TLS so; none went without it.
    EXPECT_TRUE(server.waitForLog(QStringLiteral("method=APOP"))) << qPrintable(server.logText());
    const QStringList logins = server.logText().split(u'\n').filter(QStringLiteral("Login: "));
    EXPECT_EQ(logins.size(), 2) << qPrintable(server.logText());
    for (const QString& line : logins)
        EXPECT_TRUE(line.contains(QStringLiteral(", TLS"))) << qPrintable(line);
}

// A certificate the mail layer does not trust, or no TLS where the name asks for it: the
// connection fails as such, with a text that says so, before anything but the handshake.
TEST(Pop3DovecotTest, TlsFromTheFirstByteThatCannotBeginIsToldAndSendsNothing) {
    const TestCa ca;
    DovecotServer signedByCa{DovecotServer::Certificate{ca.certificateFile(), ca.keyFile()}};
    DovecotServer selfSigned{
        DovecotServer::Certificate{ca.selfSignedFile(), ca.selfSignedKeyFile()}};
    // One mail each, so that the count at the end can show that the failed attempts took nothing.
    for (DovecotServer* server : {&signedByCa, &selfSigned}) server->deliver(simpleMail("one"));
    // One way in which TLS cannot begin, and the words the error text must hold. The text is
    // UTF-16 and is converted where it is compared.
    struct Case {
        const char* what;
        QString server;
        QString trusted;  // the CA file, none for the system's store alone
        const char16_t* says;
    };
    // The first two cases fail on trust: the first has no CA file, and in the second the known CA
    // did not sign the certificate. The third does have the right CA, but asks for TLS at the
    // plain port, so no certificate is ever shown and the text speaks of encryption instead.
    const Case cases[] = {
        {"the system's store alone", signedByCa.tlsServer(), {}, u"証明書"},
        {"a self-signed certificate", selfSigned.tlsServer(), ca.caFile(), u"証明書"},
        {"a server without TLS at that port", QStringLiteral("pop3s://") + signedByCa.server(),
         ca.caFile(), u"暗号化通信"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be in place before the connect, because the handshake and the certificate check
        // take place inside it.
        const TrustedCa trusted(c.trusted);
        EXPECT_EQ(NMailPop3Connect(c.server), kNMailTlsFailed);
        EXPECT_TRUE(lastError().contains(QString::fromUtf16(c.says))) << qPrintable(lastError());
        // The text names the protocol at its start.
        EXPECT_TRUE(lastError().startsWith(QStringLiteral("POP3 "))) << qPrintable(lastError());
    }
    for (DovecotServer* server : {&signedByCa, &selfSigned}) {
        EXPECT_FALSE(server->logText().contains(QStringLiteral("user=<alice>")))
            << qPrintable(server->logText());
        EXPECT_EQ(server->storedMessages().size(), 1);
    }
}

// For faults that have to be produced at a chosen command. Each test builds its own scripted
// server, tells it which command to spoil, and afterwards reads back the commands it received and
// the deletions it committed.
class ScriptedPop3Test : public ::testing::Test {
  protected:
    // Short limits keep a test with a silent server from waiting long. They are set through a free
    // function and not on a handle, so TearDown has to undo them for the tests that follow.
    void SetUp() override { mail::setTimeouts({5, 2, 20}); }
    void TearDown() override { mail::setTimeouts({}); }

    // The list order gives the message numbers: "one" is 1, "two" is 2 and "three" is 3.
    static QList<QByteArray> threeMails() {
        return {simpleMail("one"), simpleMail("two"), simpleMail("three")};
    }
};

// The receive loop as the client runs it: header, fetch, delete; stop at the first failure.
int receiveAll(int h, int n) {
    for (int k = 1; k <= n; ++k) {
        int result = 0;
        status(h, k, &result);
        if (result < 0) return k;
        fetch(h, k, &result);
        if (result < 0) return k;
        if (NMailPop3DeleteMail(h, k) < 0) return k;
    }
    return 0;
}

TEST_F(ScriptedPop3Test, AConnectionDroppedAfterAFetchCommitsNoDeletion) {
    ScriptedPop3Server server(threeMails());
    // Message 1 has gone through header, fetch and DELE by then. Since the line is cut before a
    // QUIT, the server must not carry out that deletion.
    server.dropAfter("RETR 2");
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 3);
    EXPECT_EQ(receiveAll(h, 3), 2);
    EXPECT_FALSE(lastError().isEmpty());
    // The session is over: nothing more is sent, not even on a new connection.
    const int connections = server.connections();
    EXPECT_LT(NMailPop3DeleteMail(h, 2), 0);
    NMailPop3Close(h);
    EXPECT_EQ(server.connections(), connections);
    EXPECT_TRUE(server.committedDeletions().isEmpty());
    const QList<QByteArray> commands = server.commands();
    // Only commands after this point are looked at, because the DELE for message 1 before it is
    // legitimate. The check for 0 or more matters: with -1 the loop would start at the first
    // command and trip over that DELE.
    const qsizetype retr2 = commands.indexOf("RETR 2");
    ASSERT_GE(retr2, 0);
    for (qsizetype i = retr2 + 1; i < commands.size(); ++i)
        EXPECT_FALSE(commands[i].startsWith("DELE")) << commands[i].constData();
}

TEST_F(ScriptedPop3Test, AStalledReplyEndsInAnError) {
    ScriptedPop3Server server(threeMails());
    // The server takes the command and stays silent, so only the client's time limit can end the
    // wait.
    server.stallOn("RETR 1");
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 3);
    EXPECT_EQ(receiveAll(h, 3), 1);
    EXPECT_TRUE(lastError().contains(QStringLiteral("応答しません"))) << qPrintable(lastError());
    NMailPop3Close(h);
    // The very first fetch failed, so no DELE was due.
    EXPECT_TRUE(server.committedDeletions().isEmpty());
}

// A reply that breaks the protocol has to end the session, whether it comes during the login or
// between two mails.
TEST_F(ScriptedPop3Test, MalformedRepliesFailTheSession) {
    {
        ScriptedPop3Server server(threeMails());
        // The listing is read as part of the login. Its second line is not a pair of number and
        // size, so the login as a whole fails and no message count is returned.
        server.replyWith("LIST", "+OK\r\n1 120\r\ngarbage\r\n.\r\n");
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0),
                  0);
        NMailPop3Close(h);
        EXPECT_TRUE(server.committedDeletions().isEmpty());
    }
    {
        ScriptedPop3Server server(threeMails());
        // The reply begins with neither +OK nor -ERR, so it cannot be taken as success or as a
        // refusal.
        server.replyWith("RETR 2", "HELLO\r\n");
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0),
                  3);
        EXPECT_EQ(receiveAll(h, 3), 2);
        const int connections = server.connections();
        NMailPop3Close(h);
        EXPECT_EQ(server.connections(), connections);
        // libcurl ends the connection it gives up with QUIT: message 1, fetched
        // and deleted before the fault, is gone; nothing after it is.
        EXPECT_EQ(server.committedDeletions(), QList<int>{1});
    }
}

// APOP sends a digest made from the greeting's time stamp and the password, so the password itself
// must not show up in any command, from the first connection to the close.
TEST_F(ScriptedPop3Test, AnApopLoginNeverSendsThePassword) {
    ScriptedPop3Server server(threeMails());
    const int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1), 3)
        << qPrintable(lastError());
    ASSERT_EQ(NMailPop3DeleteMail(h, 2), kNMailOk);
    ASSERT_EQ(NMailPop3Close(h), kNMailOk);
    for (const QByteArray& c : server.commands())
        EXPECT_FALSE(c.contains("secret")) << c.constData();
    EXPECT_EQ(server.committedDeletions(), QList<int>{2});
}

// Calls the mail functions directly, not through status() and fetch(), because those start with
// empty fields and would hide text left over from an earlier call.
TEST_F(ScriptedPop3Test, AFailedCallLeavesNoTextOfAnEarlierMessage) {
    ScriptedPop3Server server(threeMails());
    server.replyWith("TOP 2", "-ERR no such message\r\n");
    const int h = NMailPop3Connect(server.server());
    ASSERT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 3);
    // Shared by the calls below: the first fills them, and the failing ones must empty them.
    QString subject, date, from, header, body;
    ASSERT_EQ(NMailPop3GetMail(h, 1, subject, date, from, header, body, 0, 0), kNMailOk);
    ASSERT_EQ(subject, QStringLiteral("one"));
    // TOP is the command behind the header call. Its refusal must clear the fields that still hold
    // message 1.
    EXPECT_LT(NMailPop3GetMailStatus(h, 2, subject, date, from, header, 0), 0);
    EXPECT_EQ(subject, QString());
    EXPECT_EQ(from, QString());
    EXPECT_EQ(date, QString());
    // Nothing is scripted against message 3; this fails because the refusal above already ended
    // the session. The header call has no body argument, so the body still holds message 1 until
    // here.
    EXPECT_LT(NMailPop3GetMail(h, 3, subject, date, from, header, body, 0, 0), 0);
    EXPECT_EQ(body, QString());
    NMailPop3Close(h);
}

// Shows which command carries the credentials for what the server offers and what the caller asks.
// APOP is used only when asked for, and then without falling back to a password. Otherwise SASL
// comes first, and USER with PASS is used when there is no SASL.
TEST_F(ScriptedPop3Test, LoginMethods) {
    struct Case {
        const char* label;
        bool apopOffered;
        bool saslOffered;
        int apop;
        bool loggedIn;
        QByteArray verb;  // the command that carried the credentials
    };
    // The second row has SASL on offer and must still send nothing, as the caller asked for APOP.
    // The last row has a greeting that invites APOP, which must not be taken up when APOP is off.
    const Case cases[] = {
        {"APOP asked and offered", true, true, -1, true, "APOP"},
        {"APOP asked, not offered: nothing is sent", false, true, -1, false, {}},
        {"plain, SASL offered", true, true, 0, true, "AUTH"},
        {"plain, only USER and PASS", false, false, 0, true, "PASS"},
        {"plain, the greeting offers APOP and CAPA no SASL", true, false, 0, true, "PASS"},
    };
    for (const Case& c : cases) {
        ScriptedPop3Server server(threeMails());
        // Set before the connect, because the offer of APOP stands in the greeting.
        server.setApop(c.apopOffered);
        server.setSaslPlain(c.saslOffered);
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0) << c.label;
        const int n =
            NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), c.apop);
        // The count of the three mails on success, exactly -1 otherwise.
        EXPECT_EQ(n, c.loggedIn ? 3 : -1) << c.label << ": " << qPrintable(lastError());
        NMailPop3Close(h);
        // Only the first word of each command, in capitals, so that "USER alice" counts as USER.
        QList<QByteArray> verbs;
        for (const QByteArray& command : server.commands())
            verbs.append(command.split(' ').first().toUpper());
        if (c.loggedIn) {
            EXPECT_TRUE(verbs.contains(c.verb)) << c.label;
            if (c.apop == 0) {
                EXPECT_FALSE(verbs.contains("APOP")) << c.label;
            }
        } else {
            for (const char* v : {"USER", "PASS", "AUTH", "APOP"})
                EXPECT_FALSE(verbs.contains(v)) << c.label;
        }
    }
}

// POP3 commands end at a line break, so the first user name would reach the server as a name
// followed by a DELE command. A NUL could cut the value short where it is handled as a C string.
// Such values are refused outright and not cleaned up.
TEST_F(ScriptedPop3Test, CredentialsThatWouldEndACommandAreRefusedBeforeSending) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("alice\r\nDELE 1"), QStringLiteral("secret")},
        {QStringLiteral("alice"), QStringLiteral("se\ncret")},
        {QStringLiteral("alice"), QStringLiteral("se") + QChar(0) + QStringLiteral("cret")},
        {QStringLiteral("ali") + QChar(0) + QStringLiteral("ce"), QStringLiteral("secret")},
    };
    for (const auto& [user, password] : cases) {
        ScriptedPop3Server server(threeMails());
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        EXPECT_LT(NMailPop3Authenticate(h, user, password, 0), 0);
        NMailPop3Close(h);
        // DELE is looked for as well, since it is the command hidden in the first user name.
        for (const QByteArray& command : server.commands()) {
            EXPECT_FALSE(command.startsWith("USER") || command.startsWith("AUTH") ||
                         command.startsWith("APOP") || command.startsWith("DELE"))
                << command.constData();
        }
    }
}

}  // namespace

namespace {

// Logs in with USER/PASS (or APOP) to a scripted server; the handle, or 0 on failure.
int loggedIn(const ScriptedPop3Server& server, int apop = 0, int expected = 3) {
    const int h = NMailPop3Connect(server.server());
    if (h <= 0) return 0;
    if (NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), apop) !=
        expected) {
        NMailPop3Close(h);
        return 0;
    }
    return h;
}

// Tells whether a login was begun at all. CAPA and STLS do not count, as they carry no
// credentials.
bool anyLoginCommand(const QList<QByteArray>& commands) {
    for (const QByteArray& c : commands)
        if (c.startsWith("USER") || c.startsWith("PASS") || c.startsWith("AUTH") ||
            c.startsWith("APOP"))
            return true;
    return false;
}

// A mail cut off on the way must be an error with an empty body, because a receive loop would
// otherwise delete it from the server after storing half of it.
TEST_F(ScriptedPop3Test, OnlyAWholeTransferIsAFetch) {
    // The header with its empty line takes 102 bytes and the body 292. The cut at 160 below
    // therefore falls inside the body, after 58 of its 290 letters, where the header is already
    // complete and the mail could pass for a whole one.
    const QByteArray second = simpleMail("two", QByteArray(290, 'b') + "\n");
    struct Case {
        const char* label;
        QByteArray reply;
        bool dropAfter;
        const char* saying;
    } cases[] = {
        {"cut in mid-RETR", "+OK\r\n" + second.left(160), true, "切れました"},
        {"+OK and garbage, cut", "+OK\r\n\x01\x02garbage", true, "切れました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedPop3Server server({simpleMail("one"), second, simpleMail("three")});
        if (c.dropAfter)
            server.replyAndDrop("RETR 2", c.reply);
        else
            server.replyWith("RETR 2", c.reply);
        const int h = loggedIn(server);
        ASSERT_GT(h, 0) << qPrintable(lastError());
        Fields f;
        int result = 0;
        // Message 1 is fetched first to show that the session works until the scripted fault.
        f = fetch(h, 1, &result);
        ASSERT_EQ(result, kNMailOk) << qPrintable(lastError());
        f = fetch(h, 2, &result);
        EXPECT_LT(result, 0);
        EXPECT_TRUE(lastError().contains(QString::fromUtf8(c.saying))) << qPrintable(lastError());
        EXPECT_TRUE(f.body.isEmpty());
        NMailPop3Close(h);
        // Nothing was asked to be deleted, so all three mails must remain.
        EXPECT_EQ(server.remainingMessages().size(), 3);
    }
    // Whole, what came is handed over as it came, however little it reads as a mail.
    ScriptedPop3Server server({simpleMail("one")});
    // The closing dot line makes this a complete reply. With no header in it, all of it is body
    // and the subject stays empty. The escape \x02 ends before the g only because g is not a hex
    // digit; a word starting with a to f would be drawn into it.
    server.replyWith("RETR 1", "+OK\r\n\x01\x02garbage\r\nmore\r\n.\r\n");
    const int h = loggedIn(server, 0, 1);
    ASSERT_GT(h, 0) << qPrintable(lastError());
    int result = 0;
    const Fields f = fetch(h, 1, &result);
    EXPECT_EQ(result, kNMailOk) << qPrintable(lastError());
    EXPECT_EQ(f.body, QStringLiteral("\x01\x02garbage\nmore\n"));
    EXPECT_TRUE(f.subject.isEmpty());
    NMailPop3Close(h);
}

// A server that keeps sending never trips a limit on silence, so the amount received has to be
// limited too. The expected text speaks of the size, not of a missing answer.
TEST_F(ScriptedPop3Test, EndlessRepliesAreCutOff) {
    {
        ScriptedPop3Server server(threeMails());
        server.replyEndlessly("RETR 1", "+OK\r\n");
        const int h = loggedIn(server);
        ASSERT_GT(h, 0) << qPrintable(lastError());
        int result = 0;
        fetch(h, 1, &result);
        EXPECT_LT(result, 0);
        EXPECT_TRUE(lastError().contains(QStringLiteral("大きすぎます")))
            << qPrintable(lastError());
        NMailPop3Close(h);
    }
    {
        ScriptedPop3Server server(threeMails());
        // The same limit has to hold for the listing, which is read inside the login.
        server.replyEndlessly("LIST", "+OK\r\n");
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0),
                  0);
        EXPECT_TRUE(lastError().contains(QStringLiteral("大きすぎます")))
            << qPrintable(lastError());
        NMailPop3Close(h);
    }
}

// The server offers STLS but does not let it begin. Going on in the clear would let anyone on the
// line switch the encryption off, so both kinds of login stop, even APOP, which sends no password.
TEST_F(ScriptedPop3Test, ARefusedStartTlsSendsNoLogin) {
    for (int apop : {0, -1}) {
        SCOPED_TRACE(apop);
        ScriptedPop3Server server(threeMails());
        server.setStlsOffered(true);
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), apop),
                  0);
        EXPECT_TRUE(lastError().contains(QStringLiteral("STARTTLS"))) << qPrintable(lastError());
        NMailPop3Close(h);
        // Shows that encryption was really tried, and that the login was not held back for some
        // other reason.
        EXPECT_TRUE(server.commands().contains("STLS"));
        EXPECT_FALSE(anyLoginCommand(server.commands())) << server.commands().join(' ').constData();
    }
}

TEST_F(ScriptedPop3Test, TheAddressReachedIsKnownBeforeTheLogin) {
    ScriptedPop3Server server(threeMails());
    // Connects by name to show that the address reported is the one reached and not the text that
    // was given.
    const int h = NMailPop3Connect(QStringLiteral("localhost:%1").arg(server.port()));
    ASSERT_GT(h, 0) << qPrintable(lastError());
    QString address;
    EXPECT_GT(NMailPop3ReachedAddress(h, address), 0);
    EXPECT_EQ(address, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    // The login goes to that same address.
    EXPECT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 3);
    NMailPop3Close(h);
    // The variable still holds the address from above, so finding it empty shows that a call on a
    // closed handle clears it.
    EXPECT_LT(NMailPop3ReachedAddress(h, address), 0);
    EXPECT_TRUE(address.isEmpty());
}

TEST_F(ScriptedPop3Test, AServerThatSpokeTlsBeforeGetsOnlyALoginWithoutPassword) {
    ScriptedPop3Server server(threeMails());
    // Plain login: refused before anything is sent.
    int h = NMailPop3Connect(server.server());
    ASSERT_GT(h, 0);
    // Has to come between connect and login. It marks this handle alone: the sessions further down
    // get a new handle and need their own call, or go without.
    ASSERT_EQ(NMailPop3RequireTls(h), kNMailOk);
    EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0), 0);
    EXPECT_TRUE(lastError().contains(QStringLiteral("以前は暗号化通信")))
        << qPrintable(lastError());
    NMailPop3Close(h);
    // Checked before the next session, because the server collects the commands of all its
    // connections and the APOP login below would be among them.
    EXPECT_FALSE(anyLoginCommand(server.commands()));
    // APOP sends no password: it goes ahead.
    h = NMailPop3Connect(server.server());
    ASSERT_EQ(NMailPop3RequireTls(h), kNMailOk);
    EXPECT_EQ(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1), 3)
        << qPrintable(lastError());
    // The login was allowed without encryption, and must not be reported as encrypted.
    EXPECT_EQ(NMailPop3UsedTls(h), 0);
    NMailPop3Close(h);
    // A first contact without TLS logs in as the server allows.
    h = loggedIn(server);
    ASSERT_GT(h, 0) << qPrintable(lastError());
    EXPECT_EQ(NMailPop3UsedTls(h), 0);
    NMailPop3Close(h);
}

// The result is the length of the id, 0 when the session has no ids, and negative on an error. No
// ids is a normal state in which mail can still be fetched and deleted.
TEST_F(ScriptedPop3Test, UniqueIdsWhenTheServerKeepsThemAndOnlyThen) {
    QString uid;
    {
        ScriptedPop3Server server(threeMails());
        server.setUid(2, "AbC-2.x");
        const int h = loggedIn(server);
        ASSERT_GT(h, 0) << qPrintable(lastError());
        // "AbC-2.x" has 7 characters and must come back with its capitals unchanged. Message 3
        // keeps the scripted server's own id of 5 characters, and number 4 lies beyond the three
        // mails.
        EXPECT_EQ(NMailPop3GetUidl(h, 2, uid), 7);
        EXPECT_EQ(uid, QStringLiteral("AbC-2.x"));
        EXPECT_EQ(NMailPop3GetUidl(h, 3, uid), 5);
        EXPECT_LT(NMailPop3GetUidl(h, 4, uid), 0);
        NMailPop3Close(h);
        EXPECT_EQ(server.connections(), 2);  // the probe and the session
    }
    {
        // Without UIDL the session logs in again and goes on without ids.
        ScriptedPop3Server server(threeMails());
        server.setUidl(false);
        const int h = loggedIn(server);
        ASSERT_GT(h, 0) << qPrintable(lastError());
        EXPECT_EQ(NMailPop3GetUidl(h, 1, uid), 0);
        EXPECT_TRUE(uid.isEmpty());
        // The second session must be fully usable: its deletion is accepted and then committed by
        // the close.
        ASSERT_EQ(NMailPop3DeleteMail(h, 1), kNMailOk);
        ASSERT_EQ(NMailPop3Close(h), kNMailOk);
        EXPECT_EQ(server.committedDeletions(), QList<int>{1});
    }
    {
        // Ids that are not one distinct id per message are not used.
        ScriptedPop3Server server(threeMails());
        // Gives message 3 the id that message 1 already has. The ids are then dropped for the
        // whole session and not just for the two that clash, since one that is not unique could
        // make a new mail look like one already received.
        server.setUid(3, "uid-1");
        const int h = loggedIn(server);
        ASSERT_GT(h, 0) << qPrintable(lastError());
        EXPECT_EQ(NMailPop3GetUidl(h, 1, uid), 0);
        NMailPop3Close(h);
    }
}

// APOP off at servers whose greeting carries APOP's time stamp, whose CAPA offers no
// SASL and which refuse APOP: USER and PASS, never APOP, and the mail comes.
TEST_F(ScriptedPop3Test, WithoutApopAServerThatOffersItGetsUserAndPass) {
    // Password and UIDL support vary; the refusal of APOP is the same for each case, so a login
    // that tried APOP would not get through.
    struct Case {
        const char* label;
        QByteArray password;  // the server's and the one given
        bool uidl = true;
    };
    const Case cases[] = {
        {"a plain password", "secret"},
        {"a password that reads like an escape, with a blank", "se%41 cr%et"},
        {"no UIDL: the second login is USER and PASS again", "secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedPop3Server server(threeMails(), "alice", c.password);
        server.setSaslPlain(false);
        server.setUidl(c.uidl);
        server.replyWith("APOP", "-ERR APOP is not allowed here.\r\n");
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        ASSERT_EQ(
            NMailPop3Authenticate(h, QStringLiteral("alice"), QString::fromUtf8(c.password), 0), 3)
            << qPrintable(lastError());
        int result = 0;
        EXPECT_EQ(fetch(h, 2, &result).subject, QStringLiteral("two"));
        EXPECT_EQ(result, kNMailOk);
        ASSERT_EQ(NMailPop3DeleteMail(h, 2), kNMailOk);
        ASSERT_EQ(NMailPop3Close(h), kNMailOk);
        EXPECT_EQ(server.committedDeletions(), QList<int>{2});
        const QList<QByteArray> commands = server.commands();
        // Without UIDL the session logs in a second time, so each login command is then expected
        // twice: once before the refused UIDL and once after it.
        const int logins = c.uidl ? 1 : 2;
        EXPECT_EQ(commands.count("USER alice"), logins) << commands.join(" | ").constData();
        EXPECT_EQ(commands.count("PASS " + c.password), logins);
        for (const QByteArray& command : commands)
            EXPECT_FALSE(command.toUpper().startsWith("APOP")) << command.constData();
    }
    {
        // A wrong password: the server's refusal, told as a failed login.
        ScriptedPop3Server server(threeMails());
        // Without SASL the password goes out in a PASS command, where the check below can find it.
        server.setSaslPlain(false);
        const int h = NMailPop3Connect(server.server());
        EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("wrong"), 0), 0);
        EXPECT_TRUE(lastError().contains(QStringLiteral("ログインできませんでした")))
            << qPrintable(lastError());
        EXPECT_TRUE(lastError().contains(QStringLiteral("-ERR"))) << qPrintable(lastError());
        NMailPop3Close(h);
        // The password did reach the server, so the failure is its refusal and not a check on our
        // side. No LIST follows, as the login ends there.
        EXPECT_TRUE(server.commands().contains("PASS wrong"));
        EXPECT_FALSE(server.commands().contains("LIST"));
    }
    {
        // No stamp when the server was first reached, one at the login: libcurl would
        // take it for APOP. Nothing of the login goes out.
        ScriptedPop3Server server(threeMails());
        server.setSaslPlain(false);
        server.setApop(false);
        const int h = NMailPop3Connect(server.server());
        ASSERT_GT(h, 0);
        // Switched between the two calls, because the login opens a second connection and so gets
        // a new greeting, which now carries the stamp.
        server.setApop(true);
        EXPECT_LT(NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), 0),
                  0);
        // The text asks the user to receive again; a new connect would see the stamp from the
        // start.
        EXPECT_TRUE(lastError().contains(QStringLiteral("もう一度受信してください")))
            << qPrintable(lastError());
        NMailPop3Close(h);
        EXPECT_FALSE(anyLoginCommand(server.commands())) << server.commands().join(' ').constData();
    }
}

}  // namespace
