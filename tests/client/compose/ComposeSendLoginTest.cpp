// The sends with the account's SMTP login and the TLS pins, without windows, against the
// SMTP sink with a certificate of the test's own CA, which the mail module is told to
// trust through the program's CA file.

#include <gtest/gtest.h>

#include "AddressRecord.h"
#include "ComposeSend.h"
#include "MailStore.h"
#include "Settings.h"
#include "mail/MailServer.h"
#include "mail/TlsServers.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestCa.h"
#include "support/mail/TrustedCa.h"

using namespace Qt::StringLiterals;

namespace {

using compose::ComposeSend;
using compose::SendMode;
using compose::SendOutcome;
using compose::SendSnapshot;
using testing_support::SmtpSink;
using Tls = SmtpSink::Options::Tls;

const compose::SendLogin kLogin{true, u"alice"_s, u"s3cret-Pa55"_s, {}};

class ComposeSendLogin : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(settings::write(settings::keys::keepNoSentHistory, u"0"_s));
        for (const QString& a : {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s})
            ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    }

    SmtpSink::Options server(Tls tls, bool login = true) const {
        SmtpSink::Options o;
        o.tls = tls;
        o.certificateFile = ca_.certificateFile();
        o.keyFile = ca_.keyFile();
        if (login) {
            o.user = "alice";
            o.password = "s3cret-Pa55";
        }
        return o;
    }
    static SendSnapshot bulk(const QString& server, const compose::SendLogin& login = kLogin) {
        SendSnapshot s;
        s.server = server;
        s.login = login;
        s.ownAddress = u"taro@example.jp"_s;
        s.mode = SendMode::Bulk;
        s.subject = u"お知らせ"_s;
        s.body = u"皆様へ"_s;
        s.dateText = u"2026/12/17  12:34:56"_s;
        return s;
    }
    SendOutcome send(const SendSnapshot& s) { return ComposeSend(s, host_).run(); }
    static compose::ReplySnapshot reply(const QString& server, const compose::SendLogin& login) {
        compose::ReplySnapshot r;
        r.server = server;
        r.login = login;
        r.sender = u"taro@example.jp"_s;
        r.to = u"hanako@example.jp"_s;
        r.subject = u"Re: お知らせ"_s;
        r.body = u"はい"_s;
        return r;
    }
    static bool pinned(const QString& server) {
        return mail::TlsServers(mail::TlsServers::defaultPath(), mail::MailProtocol::Smtp)
            .spokeTls(server);
    }
    static int logins(const SmtpSink& sink) {
        int n = 0;
        for (const QByteArray& e : sink.events()) n += e.startsWith("AUTH ") ? 1 : 0;
        return n;
    }
    QByteArray sentStore() const {
        return testing_support::readBytes(stores::storePath(stores::Store::Sent));
    }

    testing_support::TestCa ca_;
    const testing_support::TrustedCa trusted_{ca_.caFile()};
    compose::SendHost host_;
};

// A bulk send logs in once on its one connection and every mail arrives; the server, once
// it has answered over TLS, is pinned under the name the account gives.
TEST_F(ComposeSendLogin, ABulkSendLogsInOnceAndPinsTheServer) {
    for (const Tls tls : {Tls::StartTls, Tls::Implicit}) {
        SCOPED_TRACE(tls == Tls::StartTls ? "STARTTLS" : "from the first byte");
        const SmtpSink sink(server(tls));
        const QString name = tls == Tls::Implicit ? u"smtps://"_s + sink.server() : sink.server();
        EXPECT_FALSE(pinned(name));
        const SendOutcome out = send(bulk(name));
        EXPECT_TRUE(out.complete()) << qPrintable(out.errorMessage()) << qPrintable(sink.log());
        EXPECT_EQ(sink.messages().size(), 3);
        EXPECT_EQ(logins(sink), 1);
        EXPECT_TRUE(sink.events().contains("AUTH PLAIN alice ok tls"));
        EXPECT_TRUE(pinned(name));
    }
}

// A reply that went over TLS pins its server too, so that the next send is held to it.
TEST_F(ComposeSendLogin, AReplyOverTlsPinsTheServer) {
    const SmtpSink sink(server(Tls::StartTls));
    EXPECT_FALSE(pinned(sink.server()));
    const SendOutcome out = compose::sendReply(reply(sink.server(), kLogin), host_);
    EXPECT_TRUE(out.complete()) << qPrintable(out.errorMessage()) << qPrintable(sink.log());
    EXPECT_EQ(logins(sink), 1);
    EXPECT_TRUE(pinned(sink.server()));
}

// A wrong password fails every mail alike: the send stops at the first and says so for
// the others, nothing is recorded as sent, and a press with the right password reaches
// all of them, as after any refusal.
TEST_F(ComposeSendLogin, AWrongPasswordStopsTheSendAtTheFirstMail) {
    const SmtpSink sink(server(Tls::StartTls));
    compose::SendLogin wrong = kLogin;
    wrong.password = u"wrong"_s;
    const SendOutcome out = send(bulk(sink.server(), wrong));
    EXPECT_EQ(out.sent, 0);
    ASSERT_EQ(out.failures.size(), 3);
    EXPECT_TRUE(out.failures[0].reason.startsWith(u"SMTP サーバーにログインできませんでした。"_s))
        << qPrintable(out.failures[0].reason);
    EXPECT_EQ(out.failures[1].reason, out.failures[2].reason);
    EXPECT_TRUE(out.failures[1].reason.contains(u"どのメールも送信できないため"_s))
        << qPrintable(out.failures[1].reason);
    EXPECT_EQ(logins(sink), 1) << "the password was tried once";
    EXPECT_TRUE(out.unconfirmed.isEmpty());
    EXPECT_EQ(sentStore(), QByteArray());
    EXPECT_TRUE(out.canResend());
    const QString message = out.errorMessage();
    EXPECT_EQ(message.count(u"SMTP サーバーにログインできませんでした。"_s), 1)
        << qPrintable(message);

    compose::SendRetry retry;
    retry.afterSend(out);
    SendSnapshot again = bulk(sink.server());
    again.alreadySent = retry.skip(SendMode::Bulk, false);
    EXPECT_TRUE(send(again).complete());
    EXPECT_EQ(sink.messages().size(), 3);
}

// A server that spoke TLS before and now answers without it gets no mail, also with the
// login off; the user is told why. Without a pin the same server takes the mail.
TEST_F(ComposeSendLogin, APinnedServerWithoutTlsGetsNoMail) {
    const SmtpSink plain;
    compose::SendLogin off;
    EXPECT_TRUE(send(bulk(plain.server(), off)).complete());
    EXPECT_FALSE(pinned(plain.server())) << "a server without TLS is not pinned";

    ASSERT_TRUE(mail::TlsServers(mail::TlsServers::defaultPath(), mail::MailProtocol::Smtp)
                    .remember(plain.server()));
    const SendOutcome out = send(bulk(plain.server(), off));
    EXPECT_EQ(out.sent, 0);
    ASSERT_EQ(out.failures.size(), 3);
    EXPECT_TRUE(out.failures[0].reason.startsWith(
        u"この SMTP サーバーとは以前は暗号化通信 (STARTTLS) で接続していましたが、"_s))
        << qPrintable(out.failures[0].reason);
    EXPECT_EQ(plain.messages().size(), 3) << "only the mails of the first send";
}

// A login that cannot be had is refused before anything connects: a password the program
// cannot recover, and an ID or password that was never given.
TEST_F(ComposeSendLogin, ALoginThatCannotBeHadRefusesTheSend) {
    const SmtpSink sink(server(Tls::StartTls));
    compose::SendLogin lost = kLogin;
    lost.password.clear();
    lost.unreadable = u"保存したパスワードを読み取れません。"_s;
    compose::SendLogin none{true, {}, {}, {}};
    const struct {
        const char* name;
        compose::SendLogin login;
        QString refusal;
    } cases[] = {
        {"unreadable", lost, lost.unreadable},
        {"none given", none,
         u"「SMTP 認証を使用する」設定ですが、ユーザーIDかパスワードが設定されていません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SendOutcome out = send(bulk(sink.server(), c.login));
        EXPECT_TRUE(out.refused);
        EXPECT_TRUE(out.refusal.startsWith(c.refusal)) << qPrintable(out.refusal);
        const SendOutcome replied = compose::sendReply(reply(sink.server(), c.login), host_);
        EXPECT_TRUE(replied.refused);
        EXPECT_TRUE(replied.refusal.startsWith(c.refusal)) << qPrintable(replied.refusal);
    }
    EXPECT_EQ(sink.connections(), 0);
}

}  // namespace
