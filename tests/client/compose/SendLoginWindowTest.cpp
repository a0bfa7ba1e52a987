// The compose and reply windows' sends with the account's SMTP login, through their real
// widgets: the login the program keeps (encrypted) goes to the server only over TLS, and
// what keeps a mail from going is told in the send's message box. The SMTP sink serves a
// certificate of the test's own CA, which the mail module is told to trust.

#include <QPlainTextEdit>

#include "BackForm.h"
#include "SetForm.h"
#include "Settings.h"
#include "WriteForm.h"
#include "client/stores/ListWindowTesting.h"
#include "mail/MailServer.h"
#include "secrets/SecretsEngine.h"
#include "support/mail/PythonMail.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestCa.h"
#include "support/mail/TrustedCa.h"

namespace {

using namespace list_window_testing;
using testing_support::SmtpSink;
using Tls = SmtpSink::Options::Tls;

const QByteArray kUser = "alice";
const QByteArray kPassword = "s3cret-Pa55";

class SendLoginWindows : public ListWindow {
  protected:
    void SetUp() override {
        ListWindow::SetUp();
        account::current().OwnAddress = u"me@example.jp"_s;
        client::state().setOwnAddress(u"me@example.jp"_s);
    }

    // The login as the settings window keeps it: the ID, and the password encrypted.
    static void keepLogin(const QByteArray& password) {
        const secrets::SecretsEngine* engine = secrets::secretsEngine();
        ASSERT_NE(engine, nullptr);
        const platform::Result<QString> stored =
            engine->protectPopPassword(QString::fromUtf8(password));
        ASSERT_TRUE(stored.ok());
        ASSERT_NE(stored.value(), QString::fromUtf8(password));
        ASSERT_TRUE(settings::write(settings::keys::popUserId, QString::fromUtf8(kUser)));
        ASSERT_TRUE(settings::write(settings::keys::popPassword, stored.value()));
    }
    SmtpSink::Options loginServer(Tls tls) const {
        SmtpSink::Options o;
        o.tls = tls;
        o.certificateFile = ca_.certificateFile();
        o.keyFile = ca_.keyFile();
        o.requireStartTls = tls == Tls::StartTls;
        o.user = kUser;
        o.password = kPassword;
        return o;
    }

    // One mail through the compose window's "送信".
    WriteForm* compose(const QString& to) {
        WriteForm* f = forms::writeForm();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        f->ToText->setPlainText(to);
        f->SubjectText->setText(u"週末の予定"_s);
        f->rtfEd->setPlainText(u"土曜日はいかがですか。"_s);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        return f;
    }
    // A reply through the list window's reply button and the reply window's "送信".
    BackForm* reply() {
        writeStore(Store::Received,
                   rawRecord("Hello", "2026/01/02 10:00", "friend@example.jp", "Hi"));
        TyakuForm* list = open(Store::Received);
        clickRow(list, 0);
        QTest::mouseClick(list->Command5, Qt::LeftButton);
        EXPECT_TRUE(forms::backFormExists());
        BackForm* b = forms::backForm();
        b->rtfEd->setPlainText(u"返事です。"_s);
        QTest::mouseClick(b->Command2, Qt::LeftButton);
        return b;
    }
    // The message box of the last send, which failed.
    QString sendError() {
        if (services->messages.empty()) return {};
        EXPECT_EQ(services->messages.back().title, u"送信エラー"_s);
        return services->messages.back().text;
    }

    testing_support::TestCa ca_;
    const testing_support::TrustedCa trusted_{ca_.caFile()};
};

// With "SMTP 認証を使用する" on, a compose send and a reply each log in with the kept ID
// and password after the handshake, on the submission port's STARTTLS and from the first
// byte ("smtps://"), and arrive.
TEST_F(SendLoginWindows, ComposeAndReplyLogInWithTheKeptLoginOverTls) {
    keepLogin(kPassword);
    account::current().SmtpAuth = true;
    for (const Tls tls : {Tls::StartTls, Tls::Implicit}) {
        SCOPED_TRACE(tls == Tls::StartTls ? "STARTTLS" : "smtps://");
        services->messages.clear();
        const SmtpSink sink(loginServer(tls));
        account::current().SmtpServer =
            tls == Tls::Implicit ? u"smtps://"_s + sink.server() : sink.server();
        compose(u"friend@example.jp"_s);
        EXPECT_FALSE(forms::writeFormExists()) << sendError().toStdString();
        reply();
        EXPECT_FALSE(forms::backFormExists()) << sendError().toStdString();
        ASSERT_EQ(sink.messages().size(), 2) << sink.log().toStdString();
        EXPECT_EQ(sink.messages()[0].rcptTos, QList<QByteArray>{"friend@example.jp"});
        EXPECT_EQ(testing_support::readByPython(sink.messages()[1].data).subject, u"Re:  Hello"_s);
        const QList<QByteArray> once =
            tls == Tls::StartTls ? QList<QByteArray>{"STARTTLS", "AUTH PLAIN alice ok tls", "MAIL"}
                                 : QList<QByteArray>{"AUTH PLAIN alice ok tls", "MAIL"};
        EXPECT_EQ(sink.tlsAndLogins(), once + once);
        if (forms::tyakuFormExists()) closeWindow(forms::tyakuForm());
    }
}

// A server that offers a login but no TLS gets neither: no AUTH, the password in no form,
// no mail; the user reads why, and the windows keep their mails.
TEST_F(SendLoginWindows, AServerWithoutTlsGetsNoPasswordAndTheUserIsTold) {
    keepLogin(kPassword);
    account::current().SmtpAuth = true;
    SmtpSink::Options options = loginServer(Tls::None);
    options.loginWithoutTls = true;
    const SmtpSink sink(options);
    account::current().SmtpServer = sink.server();
    const QString told =
        u"SMTP サーバーが暗号化通信 (STARTTLS) を受け付けなかったため、パスワードを送らずに送信を中止しました。"_s;

    WriteForm* f = compose(u"friend@example.jp"_s);
    EXPECT_TRUE(sendError().startsWith(told)) << sendError().toStdString();
    ASSERT_TRUE(forms::writeFormExists());
    EXPECT_EQ(f->ToText->toPlainText(), u"friend@example.jp"_s);
    EXPECT_EQ(f->Label7->text(), u"メールを送信できませんでした。"_s);
    f->Command3_Click();

    services->messages.clear();
    BackForm* b = reply();
    EXPECT_TRUE(sendError().startsWith(told)) << sendError().toStdString();
    ASSERT_TRUE(forms::backFormExists());
    EXPECT_EQ(b->rtfEd->toPlainText(), u"返事です。"_s);

    const QByteArray wire = sink.received();
    EXPECT_EQ(wire.count("EHLO"), 2) << "both sends did talk to the server";
    EXPECT_FALSE(wire.toUpper().contains("AUTH")) << wire.constData();
    for (const QByteArray& form : SmtpSink::loginForms(kUser, kPassword))
        EXPECT_FALSE(wire.contains(form)) << form.constData();
    EXPECT_FALSE(wire.contains("MAIL FROM"));
    EXPECT_TRUE(sink.messages().isEmpty());
}

// A wrong password (535) and a server that wants a login while it is off (530) read apart,
// each naming what to check in the settings window.
TEST_F(SendLoginWindows, AWrongPasswordAndALoginAskedForReadApart) {
    const SmtpSink sink(loginServer(Tls::StartTls));
    account::current().SmtpServer = sink.server();
    const struct {
        const char* name;
        bool login;
        QString told;
    } cases[] = {
        {"535", true,
         u"SMTP サーバーにログインできませんでした。設定画面で、ユーザーIDとパスワード（受信と同じもの）を確かめてください。\nサーバーの応答：535 5.7.8"_s},
        {"530", false,
         u"SMTP サーバーが送信の前にログイン (SMTP 認証) を求めています。設定画面の「サーバー設定」で「SMTP 認証を使用する」をオンにしてください。\nサーバーの応答：530 5.7.0"_s},
    };
    keepLogin("wrong");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services->messages.clear();
        account::current().SmtpAuth = c.login;
        WriteForm* f = compose(u"friend@example.jp"_s);
        EXPECT_TRUE(sendError().startsWith(c.told)) << sendError().toStdString();
        EXPECT_TRUE(forms::writeFormExists());
        f->Command3_Click();
    }
    EXPECT_TRUE(sink.messages().isEmpty());
}

}  // namespace
