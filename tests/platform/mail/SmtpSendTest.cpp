// Sending through a real SMTP server on 127.0.0.1 that keeps the exact bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "mail/MailServer.h"
#include "mail/MimeMessage.h"
#include "mail/NMail.h"
#include "mail/SmtpSend.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"
#include "support/mail/LineClient.h"
#include "support/mail/PythonMail.h"
#include "support/mail/SmtpSink.h"

using namespace Qt::StringLiterals;

namespace {

using testing_support::PythonMail;
using testing_support::readByPython;
using testing_support::SmtpSink;

// Every line of the header block that passes 78 bytes, and every encoded word that
// passes 75 characters.
QList<QByteArray> overlongHeaderParts(const QByteArray& message) {
    QList<QByteArray> out;
    const QByteArray header = message.left(message.indexOf("\r\n\r\n"));
    static const QRegularExpression word(QStringLiteral(R"(=\?[^?\s]+\?[BbQq]\?[^?\s]*\?=)"));
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        if (bare.size() > 78) out << bare;
        for (const auto& m : word.globalMatch(QString::fromLatin1(bare)))
            if (m.capturedLength() > 75) out << m.captured().toLatin1();
    }
    return out;
}

class SmtpSendTest : public ::testing::Test {
  protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.path() + u'/' + name;
        testing_support::writeBytes(path, bytes);
        return path;
    }
    QString lastError() {
        QString text;
        NMailGetMessage(0, text);
        return text;
    }
    // A mail of the session tests: subject "s", body "b".
    static mail::OutgoingMail mailTo(const QString& to,
                                     const QString& from = QStringLiteral("taro@example.jp")) {
        mail::OutgoingMail m;
        m.from = from;
        m.to = to;
        m.subject = QStringLiteral("s");
        m.body = QStringLiteral("b");
        return m;
    }
    int send(const QString& to, const QString& from, const QString& subject, const QString& body,
             const QString& attachments = {}) {
        return NMailSmtpSendMail(sink_.server(), to, QString(), QString(), from, subject, body,
                                 QString(), attachments, 0);
    }

    QTemporaryDir dir_;
    SmtpSink sink_;
};

TEST_F(SmtpSendTest, AJapaneseMailWithTwoAttachmentsArrivesAsSent) {
    QByteArray binary;
    for (int i = 0; i < 3000; ++i) binary.append(char(i * 7));
    const QString pdf = file(QStringLiteral("資料①.pdf"), binary);
    const QString memo = file(QStringLiteral("メモ.txt"), "line 1\r\n.line 2\r\n");
    const QString subject = QStringLiteral("見積書の送付（①号案件）10～12日");
    const QString body = QStringLiteral("山田様\n\nお世話になります。\n.先頭が点の行\n①②③\n");

    ASSERT_EQ(send(QStringLiteral("花子 <hanako@example.jp>"),
                   QStringLiteral("山田太郎<taro@example.jp>"), subject, body, pdf + u',' + memo),
              kNMailOk)
        << qPrintable(lastError());
    ASSERT_TRUE(sink_.waitForMessages(1));
    const SmtpSink::Message m = sink_.messages().at(0);
    EXPECT_EQ(m.mailFrom, QByteArray("taro@example.jp"));
    EXPECT_EQ(m.rcptTos, QList<QByteArray>{"hanako@example.jp"});
    // Every line ends in CR LF on the wire.
    EXPECT_FALSE(QByteArray(m.data).replace("\r\n", "").contains('\n'));

    const mail::HeaderFields f = mail::headerFields(m.data);
    EXPECT_EQ(f.subject, subject);
    EXPECT_EQ(f.from, QStringLiteral("山田太郎 <taro@example.jp>"));
    EXPECT_TRUE(f.header.contains(QStringLiteral("Message-Id: <"), Qt::CaseInsensitive));
    EXPECT_TRUE(f.header.startsWith(QStringLiteral("Date: ")) ||
                f.header.contains(QStringLiteral("\nDate: ")));

    // A reader that is not ours sees the same texts and names.
    const PythonMail seen = readByPython(m.data);
    EXPECT_EQ(seen.subject, subject);
    EXPECT_EQ(seen.from, QStringLiteral("山田太郎 <taro@example.jp>"));
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.fileNames,
              (QStringList{QStringLiteral("資料①.pdf"), QStringLiteral("メモ.txt")}));

    const QString unpacked = dir_.path() + QStringLiteral("/unpacked");
    ASSERT_TRUE(QDir().mkpath(unpacked));
    const mail::UnpackResult r = mail::unpackAttachments(m.data, unpacked);
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(testing_support::readBytes(unpacked + QStringLiteral("/資料①.pdf")), binary);
    EXPECT_EQ(testing_support::readBytes(unpacked + QStringLiteral("/メモ.txt")),
              QByteArray("line 1\r\n.line 2\r\n"));
}

TEST_F(SmtpSendTest, JapaneseTextGoesOutAsIso2022JpWhenItCan) {
    ASSERT_EQ(send(QStringLiteral("hanako@example.jp"), QStringLiteral("taro@example.jp"),
                   QStringLiteral("打ち合わせ"), QStringLiteral("明日の件です。")),
              kNMailOk)
        << qPrintable(lastError());
    ASSERT_TRUE(sink_.waitForMessages(1));
    const QByteArray data = sink_.messages().at(0).data;
    EXPECT_TRUE(data.contains("Subject: =?ISO-2022-JP?B?")) << data.constData();
    EXPECT_TRUE(data.contains("charset=ISO-2022-JP")) << data.constData();
    EXPECT_TRUE(data.contains("\x1b$BL@F|$N7o$G$9!#\x1b(B\r\n")) << data.constData();
    EXPECT_EQ(mail::headerFields(data).subject, QStringLiteral("打ち合わせ"));
}

TEST_F(SmtpSendTest, SenderAndRecipientForms) {
    struct Case {
        QString to;
        QString from;
        QByteArray mailFrom;
        QList<QByteArray> rcptTos;
    };
    const Case cases[] = {
        {QStringLiteral("b@example.jp"),
         QStringLiteral("名前<a@example.jp>"),
         "a@example.jp",
         {"b@example.jp"}},
        {QStringLiteral(" 花子 <b@example.jp> "),
         QStringLiteral("名前 <a@example.jp>"),
         "a@example.jp",
         {"b@example.jp"}},
        {QStringLiteral("b@example.jp, c@example.jp"),
         QStringLiteral("a@example.jp"),
         "a@example.jp",
         {"b@example.jp", "c@example.jp"}},
    };
    int sent = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(send(c.to, c.from, QStringLiteral("s"), QStringLiteral("b")), kNMailOk)
            << qPrintable(c.to);
        ASSERT_TRUE(sink_.waitForMessages(++sent));
        const SmtpSink::Message m = sink_.messages().at(sent - 1);
        EXPECT_EQ(m.mailFrom, c.mailFrom) << qPrintable(c.from);
        EXPECT_EQ(m.rcptTos, c.rcptTos) << qPrintable(c.to);
    }
}

TEST_F(SmtpSendTest, LineBreaksInAddressesSendNothing) {
    const QString evilTo = QStringLiteral("b@example.jp\r\nRCPT TO:<c@example.jp>");
    EXPECT_LT(
        send(evilTo, QStringLiteral("a@example.jp"), QStringLiteral("s"), QStringLiteral("b")), 0);
    EXPECT_FALSE(lastError().isEmpty());
    EXPECT_LT(send(QStringLiteral("b@example.jp"), QStringLiteral("a@example.jp\n"),
                   QStringLiteral("s"), QStringLiteral("b")),
              0);
    EXPECT_LT(
        NMailSmtpSendMail(sink_.server() + QStringLiteral("\r\n"), QStringLiteral("b@example.jp"),
                          {}, {}, QStringLiteral("a@example.jp"), QStringLiteral("s"),
                          QStringLiteral("b"), {}, {}, 0),
        0);
    EXPECT_EQ(sink_.connections(), 0);
    EXPECT_TRUE(sink_.messages().isEmpty());
}

TEST_F(SmtpSendTest, FailuresAreReportedAndSendNothing) {
    // An attachment that is not there.
    EXPECT_LT(
        send(QStringLiteral("b@example.jp"), QStringLiteral("a@example.jp"), QStringLiteral("s"),
             QStringLiteral("b"), dir_.path() + QStringLiteral("/missing.pdf")),
        0);
    EXPECT_TRUE(lastError().contains(QStringLiteral("missing.pdf")));
    // An empty recipient, as an empty To box gives it; a name with a comma
    // that would leave a bare word as a second address.
    EXPECT_LT(
        send(QString(), QStringLiteral("a@example.jp"), QStringLiteral("s"), QStringLiteral("b")),
        0);
    EXPECT_LT(send(QStringLiteral("山田, 太郎 <b@example.jp>"), QStringLiteral("a@example.jp"),
                   QStringLiteral("s"), QStringLiteral("b")),
              0);
    EXPECT_EQ(sink_.connections(), 0);

    // A recipient the server refuses.
    sink_.rejectRecipient("nobody@example.jp");
    EXPECT_LT(send(QStringLiteral("nobody@example.jp"), QStringLiteral("a@example.jp"),
                   QStringLiteral("s"), QStringLiteral("b")),
              0);
    EXPECT_TRUE(lastError().contains(QStringLiteral("SMTP"))) << qPrintable(lastError());
    EXPECT_TRUE(sink_.messages().isEmpty());

    // No server at the port.
    EXPECT_LT(NMailSmtpSendMail(QStringLiteral("127.0.0.1:1"), QStringLiteral("b@example.jp"), {},
                                {}, QStringLiteral("a@example.jp"), QStringLiteral("s"),
                                QStringLiteral("b"), {}, {}, 0),
              0);
    EXPECT_FALSE(lastError().isEmpty());
}

TEST_F(SmtpSendTest, HeadersKeepTheirLimitsAndDecodeToWhatWasTyped) {
    struct Case {
        const char* name;
        QString subject;
        QString from;
        QString to;
        QString fromSeen;  // as a reader shows it
        QString toSeen;
    };
    const QString circled = QString(16, QChar(0x2460));  // ① has no ISO-2022-JP form
    const QString longUtf8 = QStringLiteral(
        "髙橋さんへ：来週の定例会議（第①回）の議事録と資料の送付について、"
        "ご確認のほどよろしくお願いいたします。添付の資料は会議の前にお読みください。");
    const QString longJis = QStringLiteral(
        "会議のお知らせ：来週月曜日の定例会議は十時から第三会議室で行います（資料持参）。"
        "欠席の方は前日までにご連絡ください。");
    const QString longAscii = QStringLiteral(
        "Minutes of the weekly meeting, with the figures for the third quarter and the "
        "plans for next year, as discussed");
    const Case cases[] = {
        {"sixteen circled digits", circled, u"taro@example.jp"_s, u"hanako@example.jp"_s,
         u"taro@example.jp"_s, u"hanako@example.jp"_s},
        {"long UTF-8", longUtf8, u"髙橋①郎<taro@example.jp>"_s, u"hanako@example.jp"_s,
         u"髙橋①郎 <taro@example.jp>"_s, u"hanako@example.jp"_s},
        {"long ISO-2022-JP", longJis, u"taro@example.jp"_s,
         u"長い名前の受取人さま（営業部第二課） <hanako@example.jp>"_s, u"taro@example.jp"_s,
         u"長い名前の受取人さま（営業部第二課） <hanako@example.jp>"_s},
        {"blanks around", u"  blanks around subject  "_s, u"taro@example.jp"_s,
         u"hanako@example.jp"_s, u"taro@example.jp"_s, u"hanako@example.jp"_s},
        {"Japanese with blanks", u"　 件名の前後に空白 "_s, u"taro@example.jp"_s,
         u"hanako@example.jp"_s, u"taro@example.jp"_s, u"hanako@example.jp"_s},
        {"long ASCII with double blanks", longAscii + u"  and  more"_s,
         u"\"Yamada, Taro\" <taro@example.jp>"_s, u"Hanako Suzuki <hanako@example.jp>"_s,
         u"\"Yamada, Taro\" <taro@example.jp>"_s, u"Hanako Suzuki <hanako@example.jp>"_s},
        {"a word longer than a line",
         u"see https://example.jp/"_s + QString(90, u'a') + u" today"_s, u"taro@example.jp"_s,
         u"hanako@example.jp"_s, u"taro@example.jp"_s, u"hanako@example.jp"_s},
        {"looks like an encoded word", u"=?UTF-8?B?5ZCN?= is not encoded"_s, u"taro@example.jp"_s,
         u"hanako@example.jp"_s, u"taro@example.jp"_s, u"hanako@example.jp"_s},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(send(c.to, c.from, c.subject, QStringLiteral("本文")), kNMailOk)
            << qPrintable(lastError());
        ASSERT_TRUE(sink_.waitForMessages(++sent));
        const QByteArray data = sink_.messages().at(sent - 1).data;
        EXPECT_EQ(overlongHeaderParts(data), QList<QByteArray>()) << data.constData();
        const PythonMail seen = readByPython(data);
        EXPECT_EQ(seen.subject, c.subject);
        EXPECT_EQ(seen.from, c.fromSeen);
        EXPECT_EQ(seen.to, c.toSeen);
        // Our own reader agrees.
        EXPECT_EQ(mail::headerFields(data).subject, c.subject);
    }
}

// A bulk of mails on one connection; a connection that drops before a mail's text went
// is replaced once and the mail goes on the new one.
TEST_F(SmtpSendTest, MailsShareOneConnectionAndADropIsMadeGood) {
    sink_.dropConnectionAtMail(3);
    mail::SmtpSession session(sink_.server());
    for (int i = 1; i <= 5; ++i) {
        mail::OutgoingMail m;
        m.from = QStringLiteral("taro@example.jp");
        m.to = QStringLiteral("user%1@example.jp").arg(i);
        m.subject = QStringLiteral("お知らせ");
        m.body = QStringLiteral("本文");
        const mail::SmtpResult r = session.send(m);
        EXPECT_TRUE(r.ok()) << i << qPrintable(r.status.message());
    }
    ASSERT_TRUE(sink_.waitForMessages(5));
    QList<QByteArray> arrived;
    for (const SmtpSink::Message& m : sink_.messages()) arrived += m.rcptTos;
    EXPECT_EQ(arrived,
              (QList<QByteArray>{"user1@example.jp", "user2@example.jp", "user3@example.jp",
                                 "user4@example.jp", "user5@example.jp"}));
    EXPECT_EQ(session.connections(), 2);
    EXPECT_EQ(sink_.connections(), 2);
}

// Each way a mail fails has its own words: a refusal names the recipient and gives the
// server's reply, unlike a connection that breaks or a server that is not there.
TEST_F(SmtpSendTest, EachFailureSaysWhatHappened) {
    mail::setTimeouts({5, 1, 10});
    sink_.rejectRecipient("nobody@example.jp");
    mail::SmtpSession session(sink_.server());
    const mail::SmtpResult rcpt = session.send(mailTo(QStringLiteral("nobody@example.jp")));
    EXPECT_EQ(rcpt.failure, mail::SmtpFailure::Refused);
    EXPECT_EQ(rcpt.status.message(),
              QStringLiteral("SMTP サーバーが宛先 nobody@example.jp を受け付けませんでした。\n"
                             "サーバーの応答：550 5.1.1 <nobody@example.jp>: Recipient address "
                             "rejected"));

    sink_.acceptAll();
    sink_.refuseMessages("554 5.7.1 Message refused as spam");
    const mail::SmtpResult data = session.send(mailTo(QStringLiteral("hanako@example.jp")));
    EXPECT_EQ(data.failure, mail::SmtpFailure::Refused);
    // The server had the whole text before it refused it.
    EXPECT_EQ(sink_.commands().count("DATA"), 1);
    EXPECT_EQ(data.status.message(),
              QStringLiteral("SMTP サーバーが hanako@example.jp 宛てのメールを受け付けません"
                             "でした。\nサーバーの応答：554 5.7.1 Message refused as spam"));
    EXPECT_TRUE(sink_.messages().isEmpty());

    // A server that hangs mid-mail, and one that is not there.
    sink_.acceptAll();
    sink_.holdAfter(0);
    const mail::SmtpResult hung = session.send(mailTo(QStringLiteral("hanako@example.jp")));
    EXPECT_EQ(hung.failure, mail::SmtpFailure::Dropped);
    EXPECT_EQ(sink_.commands().count("DATA"), 1) << "no text went to the hung server";
    EXPECT_FALSE(hung.unconfirmed);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(hung.status.message().contains(QStringLiteral("受け付けません")));
    mail::SmtpSession nowhere(QStringLiteral("127.0.0.1:1"));
    const mail::SmtpResult none = nowhere.send(mailTo(QStringLiteral("hanako@example.jp")));
    EXPECT_EQ(none.failure, mail::SmtpFailure::Unreachable);
    EXPECT_TRUE(none.status.message().startsWith(QStringLiteral("SMTP サーバーに接続できません。")))
        << qPrintable(none.status.message());
    for (const mail::SmtpResult* r : {&rcpt, &data, &hung, &none})
        EXPECT_FALSE(r->status.message().contains(u'\r'));
    for (const mail::SmtpResult* r : {&rcpt, &data, &none}) EXPECT_FALSE(r->unconfirmed);
    // The summaries name no recipient, so that mails that failed alike read as one; a
    // refusal keeps the server's reply code.
    EXPECT_EQ(rcpt.summary,
              u"SMTP サーバーが宛先を受け付けませんでした。\nサーバーの応答コード：550 5.1.1"_s);
    EXPECT_EQ(data.summary,
              u"SMTP サーバーがメールを受け付けませんでした。\nサーバーの応答コード：554 5.7.1"_s);
    EXPECT_EQ(hung.summary, u"SMTP サーバーが応答しません。時間をおいてやり直してください。"_s);
    EXPECT_EQ(none.summary, u"SMTP サーバーに接続できません。"_s);
    for (const mail::SmtpResult* r : {&rcpt, &data, &hung, &none})
        EXPECT_FALSE(r->summary.contains(u"@example.jp"_s)) << qPrintable(r->summary);
    mail::setTimeouts({});
}

// What a mail waits for, as the limits count it: a new connection until the mail's first
// command, then the answers; a mail on a kept connection waits for answers only. A server
// that takes the connection and never greets ends the mail in the connect stage, under
// the connect limit, although the response limit is far longer.
TEST_F(SmtpSendTest, TheWaitsToldAreTheLimitsInForce) {
    using mail::SmtpWait;
    std::vector<SmtpWait> told;
    const mail::WaitNotice note = [&](SmtpWait w) { told.push_back(w); };
    {
        mail::SmtpSession session(sink_.server());
        ASSERT_TRUE(session.send(mailTo(u"one@example.jp"_s), {}, note).ok());
        EXPECT_EQ(told, (std::vector{SmtpWait::Connect, SmtpWait::Answer}));
        told.clear();
        ASSERT_TRUE(session.send(mailTo(u"two@example.jp"_s), {}, note).ok());
        EXPECT_EQ(told, std::vector{SmtpWait::Answer});
    }

    const testing_support::SilentServer silent;
    // The answer limit far beyond the connect limit: a greeting waited for under the
    // answer limit shows as a wait of a minute, not one second.
    mail::setTimeouts({1, 60, 120});
    told.clear();
    QElapsedTimer waited;
    waited.start();
    mail::SmtpSession session(silent.server());
    const mail::SmtpResult r = session.send(mailTo(u"one@example.jp"_s), {}, note);
    const qint64 ms = waited.elapsed();
    mail::setTimeouts({});
    EXPECT_EQ(r.failure, mail::SmtpFailure::Unreachable);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(told, std::vector{SmtpWait::Connect});
    EXPECT_LT(ms, 30000) << "the greeting was waited for under the answer limit";
}

// A temporary answer (4xx) says the server is busy or limits the send for now and to try
// later, with its reply, and never blames the sender or the recipient; a 421 also ends
// what the server serves. A permanent one (5xx) names what was refused.
TEST_F(SmtpSendTest, TemporaryAndPermanentAnswersReadApart) {
    struct Case {
        const char* name;
        QByteArray mailReply;  // empty: accepted
        QByteArray refusedRecipient;
        mail::SmtpFailure failure;
        bool temporary;
        QString names;  // what the text must name
    };
    const Case cases[] = {
        {"421 at MAIL",
         "421 4.3.2 Service shutting down",
         {},
         mail::SmtpFailure::Unreachable,
         true,
         u"421 4.3.2 Service shutting down"_s},
        {"451 at MAIL",
         "451 4.7.1 Rate limited, try later",
         {},
         mail::SmtpFailure::Refused,
         true,
         u"451 4.7.1 Rate limited"_s},
        {"550 at MAIL",
         "550 5.7.1 Sender rejected",
         {},
         mail::SmtpFailure::Refused,
         false,
         u"差出人 taro@example.jp"_s},
        {"550 at RCPT",
         {},
         "nobody@example.jp",
         mail::SmtpFailure::Refused,
         false,
         u"宛先 nobody@example.jp"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink_.acceptAll();
        if (!c.mailReply.isEmpty()) sink_.replyToMail(c.mailReply);
        if (!c.refusedRecipient.isEmpty()) sink_.rejectRecipient(c.refusedRecipient);
        mail::SmtpSession session(sink_.server());
        const mail::SmtpResult r =
            session.send(mailTo(u"nobody@example.jp"_s, u"山田<taro@example.jp>"_s));
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_FALSE(r.unconfirmed);
        const QString text = r.status.message();
        EXPECT_TRUE(text.contains(c.names)) << qPrintable(text);
        EXPECT_EQ(text.contains(u"しばらく時間をおいてから、もう一度送信してください。"_s),
                  c.temporary)
            << qPrintable(text);
        EXPECT_EQ(text.contains(u"混み合っているか、今は送信を制限している"_s), c.temporary);
        if (c.temporary) {
            EXPECT_FALSE(text.contains(u"差出人"_s)) << qPrintable(text);
            EXPECT_FALSE(text.contains(u"taro@example.jp"_s)) << qPrintable(text);
        }
        EXPECT_TRUE(text.contains(u"サーバーの応答："_s));
    }
    EXPECT_TRUE(sink_.messages().isEmpty());
}

// Only the end of a message lets the server take it. A connection that breaks after the
// end, or a server that falls silent after it, leaves the mail unconfirmed (the server
// has it here); a break before the end does not. A silent command ends the mail after
// the declared limit, on the one connection: a silent server is not asked again.
TEST_F(SmtpSendTest, ABreakOrSilenceAfterTheEndLeavesTheMailUnconfirmed) {
    mail::setTimeouts({5, 2, 30});
    sink_.dropAfterData("dropped@example.jp");
    sink_.holdAfterData("silent@example.jp");
    struct Case {
        const char* name;
        QString to;
        bool unconfirmed;
        bool timedOut;
        int kept;  // messages the server holds afterwards
    };
    const Case cases[] = {
        {"drop after the end", u"dropped@example.jp"_s, true, false, 1},
        {"silence after the end", u"silent@example.jp"_s, true, true, 2},
        {"drop at MAIL", u"early@example.jp"_s, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.to == u"early@example.jp"_s) sink_.dropConnectionAtMail(3);
        const int before = sink_.connections();
        mail::SmtpSession session(sink_.server());
        const mail::SmtpResult r = session.send(mailTo(c.to));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.unconfirmed, c.unconfirmed);
        EXPECT_EQ(r.timedOut, c.timedOut);
        EXPECT_EQ(r.failure, mail::SmtpFailure::Dropped);
        EXPECT_EQ(r.status.message().contains(u"届いたかどうかは確かめられません"_s), c.unconfirmed)
            << qPrintable(r.status.message());
        EXPECT_TRUE(sink_.waitForMessages(c.kept));
        EXPECT_EQ(sink_.messages().size(), c.kept);
        if (c.timedOut) {
            EXPECT_EQ(sink_.connections() - before, 1) << "a silent server was asked again";
        }
    }
    mail::setTimeouts({});
}

}  // namespace

// A server silent after a mail's end, which answers late once the client has moved on: the
// silent connection is never written to again, not even to end it, the next mail goes on
// a new connection, and the late answer is never read as the next mail's. The first mail
// stays unconfirmed, whatever the late answer would have said.
TEST_F(SmtpSendTest, ASilentConnectionIsNeverUsedAgain) {
    mail::setTimeouts({5, 2, 30});
    const QByteArray lateAnswers[] = {"554 5.7.1 r01 rejected as spam", "250 2.0.0 r01 queued"};
    for (const QByteArray& late : lateAnswers) {
        SCOPED_TRACE(late.constData());
        SmtpSink sink;
        sink.answerLateAfterData("r01@example.com", late);
        mail::SmtpResult first;
        mail::SmtpResult second;
        {
            mail::SmtpSession session(sink.server());
            first = session.send(mailTo(u"r01@example.com"_s));
            second = session.send(mailTo(u"r02@example.com"_s));
            EXPECT_EQ(session.connections(), 2);
        }
        EXPECT_TRUE(first.unconfirmed);
        EXPECT_TRUE(first.timedOut);
        EXPECT_EQ(first.failure, mail::SmtpFailure::Dropped);
        EXPECT_TRUE(second.ok()) << qPrintable(second.status.message());
        EXPECT_FALSE(second.status.message().contains(u"r01"_s));
        const std::optional<QList<QByteArray>> after = sink.afterHold();
        ASSERT_TRUE(after.has_value()) << "the silent connection was never closed";
        EXPECT_EQ(*after, QList<QByteArray>()) << "the silent connection was used again";
        EXPECT_EQ(sink.connections(), 2);
        QList<QByteArray> arrived;
        for (const SmtpSink::Message& m : sink.messages()) arrived += m.rcptTos;
        EXPECT_EQ(arrived.count("r02@example.com"), 1);
    }
    mail::setTimeouts({});
}
