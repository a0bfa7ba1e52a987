// Sending through a real SMTP server on 127.0.0.1 that keeps the exact bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "mail/MimeMessage.h"
#include "mail/NMail.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"
#include "support/mail/SmtpSink.h"

namespace {

using testing_support::SmtpSink;

// Subject, sender, body text and file names of a message as Python's own
// mail package decodes them, one per line ("\n" inside texts written as \n).
QStringList decodedByPython(const QByteArray& message) {
    static const char* script = R"(
import sys, email, email.policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = [str(m['subject']), str(m['from'])]
body = m.get_body(preferencelist=('plain',))
out.append(body.get_content().replace('\r\n', '\n'))
out += [p.get_filename() for p in m.iter_attachments()]
sys.stdout.buffer.write('\x1e'.join(out).encode('utf-8'))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(message);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000)) return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QChar(0x1e));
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
    const QStringList seen = decodedByPython(m.data);
    ASSERT_EQ(seen.size(), 5) << qPrintable(seen.join(u'|'));
    EXPECT_EQ(seen[0], subject);
    EXPECT_EQ(seen[1], QStringLiteral("山田太郎 <taro@example.jp>"));
    EXPECT_EQ(seen[2], body);
    EXPECT_EQ(seen[3], QStringLiteral("資料①.pdf"));
    EXPECT_EQ(seen[4], QStringLiteral("メモ.txt"));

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

}  // namespace
