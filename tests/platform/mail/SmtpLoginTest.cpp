// SMTP login and TLS against a real server on 127.0.0.1 with a certificate of the test's
// own CA, trusted through the mail layer's CA file: the login goes only over TLS, and a
// server that cannot have it gets neither the password nor the mail.

#include <gtest/gtest.h>

#include "mail/MailServer.h"
#include "mail/SmtpSend.h"
#include "support/QtPrinters.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestCa.h"
#include "support/mail/TrustedCa.h"

using namespace Qt::StringLiterals;

namespace {

using testing_support::SmtpSink;
using testing_support::TestCa;
using Tls = SmtpSink::Options::Tls;

const QByteArray kUser = "alice";
const QByteArray kPassword = "s3cret-Pa55";

mail::OutgoingMail mailTo(const QString& to) {
    mail::OutgoingMail m;
    m.from = u"taro@example.jp"_s;
    m.to = to;
    m.subject = u"s"_s;
    m.body = u"b"_s;
    return m;
}

mail::SmtpAccess loginAs(const QByteArray& password = kPassword) {
    return {true, QString::fromUtf8(kUser), QString::fromUtf8(password), false};
}

class SmtpLoginTest : public ::testing::Test {
  protected:
    SmtpSink::Options serving(Tls tls) const {
        SmtpSink::Options o;
        o.tls = tls;
        o.certificateFile = ca_.certificateFile();
        o.keyFile = ca_.keyFile();
        return o;
    }
    SmtpSink::Options loginServer(Tls tls) const {
        SmtpSink::Options o = serving(tls);
        o.requireStartTls = tls == Tls::StartTls;
        o.user = kUser;
        o.password = kPassword;
        return o;
    }

    TestCa ca_;
    const testing_support::TrustedCa trusted_{ca_.caFile()};
};

// With STARTTLS (the submission port's way) and from the first byte, by each mechanism:
// the handshake first, then the login with the account's ID and password, then the mails,
// all on one connection that the result says spoke TLS.
TEST_F(SmtpLoginTest, TheLoginGoesAfterTlsWithTheAccountsIdAndPassword) {
    const struct {
        const char* name;
        Tls tls;
        QByteArray mechanism;
        QList<QByteArray> expected;
    } cases[] = {
        {"STARTTLS, PLAIN",
         Tls::StartTls,
         "PLAIN",
         {"STARTTLS", "AUTH PLAIN alice ok tls", "MAIL", "MAIL"}},
        {"STARTTLS, LOGIN",
         Tls::StartTls,
         "LOGIN",
         {"STARTTLS", "AUTH LOGIN alice ok tls", "MAIL", "MAIL"}},
        {"from the first byte, PLAIN",
         Tls::Implicit,
         "PLAIN",
         {"AUTH PLAIN alice ok tls", "MAIL", "MAIL"}},
        {"from the first byte, LOGIN",
         Tls::Implicit,
         "LOGIN",
         {"AUTH LOGIN alice ok tls", "MAIL", "MAIL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink::Options options = loginServer(c.tls);
        options.mechanisms = {c.mechanism};
        const SmtpSink sink(options);
        const QString server =
            c.tls == Tls::Implicit ? u"smtps://"_s + sink.server() : sink.server();
        mail::SmtpSession session(server, loginAs());
        for (const QString& to : {u"hanako@example.jp"_s, u"jiro@example.jp"_s}) {
            const mail::SmtpResult r = session.send(mailTo(to));
            EXPECT_TRUE(r.ok()) << qPrintable(r.status.message()) << qPrintable(sink.log());
            EXPECT_TRUE(r.spokeTls);
        }
        ASSERT_TRUE(sink.waitForMessages(2));
        EXPECT_EQ(sink.tlsAndLogins(), c.expected);
        EXPECT_EQ(sink.connections(), 1);
        EXPECT_EQ(session.connections(), 1);
    }
}

// A server that offers a login but no TLS gets no AUTH and the password in no form, and
// no mail: the send ends before its first command, saying why. The same holds for a server
// that spoke TLS before (a pin) and offers none now, also without a login.
TEST_F(SmtpLoginTest, AServerWithoutTlsGetsNeitherThePasswordNorTheMail) {
    for (const QByteArray& mechanisms : {QByteArray("PLAIN"), QByteArray("LOGIN")}) {
        SCOPED_TRACE(mechanisms.constData());
        SmtpSink::Options options = loginServer(Tls::None);
        options.loginWithoutTls = true;
        options.mechanisms = {mechanisms};
        const SmtpSink sink(options);
        mail::SmtpSession session(sink.server(), loginAs());
        const mail::SmtpResult r = session.send(mailTo(u"hanako@example.jp"_s));
        EXPECT_EQ(r.failure, mail::SmtpFailure::Account);
        EXPECT_TRUE(r.status.message().startsWith(
            u"SMTP サーバーが暗号化通信 (STARTTLS) を受け付けなかったため、パスワードを送らずに送信を中止しました。"_s))
            << qPrintable(r.status.message());
        EXPECT_EQ(r.summary, r.status.message());
        EXPECT_FALSE(r.spokeTls);
        const QByteArray wire = sink.received();
        EXPECT_TRUE(wire.contains("EHLO")) << "the client did talk to the server";
        EXPECT_FALSE(wire.toUpper().contains("AUTH")) << wire.constData();
        EXPECT_FALSE(wire.contains("MAIL FROM")) << wire.constData();
        for (const QByteArray& form : SmtpSink::loginForms(kUser, kPassword))
            EXPECT_FALSE(wire.contains(form)) << form.constData();
        EXPECT_TRUE(sink.messages().isEmpty());
    }

    const SmtpSink plain;
    mail::SmtpSession pinned(plain.server(), {false, {}, {}, true});
    const mail::SmtpResult r = pinned.send(mailTo(u"hanako@example.jp"_s));
    EXPECT_EQ(r.failure, mail::SmtpFailure::Account);
    EXPECT_TRUE(r.status.message().startsWith(
        u"この SMTP サーバーとは以前は暗号化通信 (STARTTLS) で接続していましたが、"_s))
        << qPrintable(r.status.message());
    EXPECT_FALSE(plain.received().contains("MAIL FROM"));
    EXPECT_TRUE(plain.messages().isEmpty());
}

// A wrong password (535), a server that wants a login while it is off (530), one that
// offers none while it is on, and one that offers only mechanisms libcurl lacks: each its
// own text naming what to check, a failure of the account that every mail would meet, a
// summary that names no recipient, and nothing kept.
TEST_F(SmtpLoginTest, TheLoginsRefusalsReadApart) {
    const struct {
        const char* name;
        bool hideLogin;
        QList<QByteArray> mechanisms;
        mail::SmtpAccess access;
        QString text;
        QString codes;
    } cases[] = {
        {"wrong password, PLAIN",
         false,
         {"PLAIN"},
         loginAs("wrong"),
         u"SMTP サーバーにログインできませんでした。設定画面で、ユーザーIDとパスワード（受信と同じもの）を確かめてください。"_s,
         u"535 5.7.8"_s},
        // The lines that answer the challenges are no commands of their own.
        {"wrong password, LOGIN",
         false,
         {"LOGIN"},
         loginAs("wrong"),
         u"SMTP サーバーにログインできませんでした。設定画面で、ユーザーIDとパスワード（受信と同じもの）を確かめてください。"_s,
         u"535 5.7.8"_s},
        {"login off",
         false,
         {},
         {},
         u"SMTP サーバーが送信の前にログイン (SMTP 認証) を求めています。設定画面の「サーバー設定」で「SMTP 認証を使用する」をオンにしてください。"_s,
         u"530 5.7.0"_s},
        {"no login offered",
         true,
         {},
         loginAs(),
         u"「SMTP 認証を使用する」設定ですが、SMTP サーバーがログイン (SMTP 認証) を受け付けていないため、送信しませんでした。"_s,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink::Options options = loginServer(Tls::StartTls);
        options.hideLogin = c.hideLogin;
        options.mechanisms = c.mechanisms;
        const SmtpSink sink(options);
        mail::SmtpSession session(sink.server(), c.access);
        const mail::SmtpResult r = session.send(mailTo(u"hanako@example.jp"_s));
        EXPECT_EQ(r.failure, mail::SmtpFailure::Account);
        EXPECT_TRUE(r.status.message().startsWith(c.text)) << qPrintable(r.status.message());
        EXPECT_FALSE(r.unconfirmed);
        if (c.codes.isEmpty()) {
            EXPECT_EQ(r.summary, r.status.message());
        } else {
            EXPECT_TRUE(r.status.message().contains(u"\nサーバーの応答："_s + c.codes));
            EXPECT_TRUE(r.summary.startsWith(c.text));
            EXPECT_TRUE(r.summary.endsWith(u"\nサーバーの応答コード："_s + c.codes))
                << qPrintable(r.summary);
        }
        EXPECT_FALSE(r.summary.contains(u"hanako"_s));
        EXPECT_FALSE(sink.commands().contains("DATA"));
        EXPECT_TRUE(sink.messages().isEmpty());
        if (c.hideLogin) EXPECT_FALSE(sink.received().contains("MAIL FROM"));
    }
}

// The certificate is checked against the trusted CAs and for the name the account gives:
// a server whose certificate no trusted CA signed, or that was reached by another name,
// gets no login; the user reads that the certificate could not be confirmed.
TEST_F(SmtpLoginTest, ACertificateThatDoesNotHoldStopsTheSendBeforeTheLogin) {
    SmtpSink::Options selfSigned = loginServer(Tls::StartTls);
    selfSigned.certificateFile = ca_.selfSignedFile();
    selfSigned.keyFile = ca_.selfSignedKeyFile();
    const SmtpSink impostor(selfSigned);
    const SmtpSink trusted(loginServer(Tls::StartTls));
    const struct {
        const char* name;
        const SmtpSink& sink;
        QString server;
    } cases[] = {
        {"signed by no trusted CA", impostor, impostor.server()},
        {"another name", trusted, u"localhost:"_s + QString::number(trusted.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mail::SmtpSession session(c.server, loginAs());
        const mail::SmtpResult r = session.send(mailTo(u"hanako@example.jp"_s));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.failure, mail::SmtpFailure::Unreachable);
        EXPECT_TRUE(r.status.message().startsWith(
            u"SMTP サーバーとの暗号化通信を始められません（証明書を確認できませんでした）。"_s))
            << qPrintable(r.status.message());
        for (const QByteArray& e : c.sink.events())
            EXPECT_FALSE(e.startsWith("AUTH ")) << e.constData();
        EXPECT_TRUE(c.sink.messages().isEmpty());
    }
}

}  // namespace
