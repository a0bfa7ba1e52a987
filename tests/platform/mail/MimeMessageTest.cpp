// Received messages: header fields, the body a fetch gives, and unpacking.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mail/MimeMessage.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"

namespace {

QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

// A multipart message around the given parts (each with its own headers).
QByteArray multipart(const QByteArray& subtype, const QList<QByteArray>& parts) {
    QByteArray m = "From: a@example.jp\nSubject: parts\nMIME-Version: 1.0\n"
                   "Content-Type: multipart/" + subtype + "; boundary=\"BOUNDARY\"\n\npreamble\n";
    for (const QByteArray& p : parts) m += "--BOUNDARY\n" + p + "\n";
    m += "--BOUNDARY--\n";
    return crlf(m);
}

QByteArray textPart(const QByteArray& body) {
    return "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n" + body;
}

QByteArray filePart(const QByteArray& nameHeaders, const QByteArray& base64) {
    return "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n" + nameHeaders +
           "\n\n" + base64;
}

TEST(MimeMessageTest, HeaderFieldsDecode) {
    const QByteArray raw = crlf(
        "Return-Path: <taro@example.jp>\n"
        "From: \"=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\" <taro@example.jp>\n"
        "Subject: =?ISO-2022-JP?B?GyRCRnxLXA==?=\n =?ISO-2022-JP?B?OGwbKEI=?=\n"
        "Date: Thu, 17 Dec 2026 15:20:46 +0900\n"
        "\n"
        "body Subject: not a header\n");
    const mail::HeaderFields f = mail::headerFields(raw);
    EXPECT_EQ(f.subject, QStringLiteral("日本語"));
    EXPECT_EQ(f.from, QStringLiteral("日本語 <taro@example.jp>"));
    const QDateTime sent = QDateTime::fromString(QStringLiteral("2026-12-17T15:20:46+09:00"), Qt::ISODate);
    EXPECT_EQ(f.date, sent.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    EXPECT_TRUE(f.header.startsWith(QStringLiteral("Return-Path: <taro@example.jp>\nFrom: ")));
    EXPECT_TRUE(f.header.endsWith(QStringLiteral("+0900"))) << qPrintable(f.header);

    // A header block alone, as TOP n 0 gives it; a date that cannot be read stays as written.
    const mail::HeaderFields top = mail::headerFields("Subject: plain\r\nDate: someday\r\n");
    EXPECT_EQ(top.subject, QStringLiteral("plain"));
    EXPECT_EQ(top.date, QStringLiteral("someday"));
    EXPECT_EQ(top.from, QString());
}

struct BodyCase {
    const char* label;
    QByteArray headers;
    QByteArray body;
    QString expected;
};

TEST(MimeMessageTest, SinglePartBodiesDecodeInEveryEncoding) {
    const BodyCase cases[] = {
        {"iso-2022-jp 7bit", "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n",
         "\x1b$BF|K\\8l\x1b(B\n.dot\n\x1b$B-!\x1b(B\n", QStringLiteral("日本語\n.dot\n①\n")},
        {"shift_jis base64", "Content-Type: text/plain; charset=Shift_JIS\nContent-Transfer-Encoding: base64\n",
         "k/qWe4zq\n", QStringLiteral("日本語")},
        {"utf-8 quoted-printable",
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
         "=E6=97=A5=E6=9C=AC=E8=AA=9E soft=\nbreak\n", QStringLiteral("日本語 softbreak\n")},
        {"euc-jp 8bit", "Content-Type: text/plain; charset=EUC-JP\nContent-Transfer-Encoding: 8bit\n",
         "\xC6\xFC\xCB\xDC\xB8\xEC\n", QStringLiteral("日本語\n")},
        {"unlabelled 8-bit Shift_JIS", "", "\x93\xFA\x96\x7B\x8C\xEA\n", QStringLiteral("日本語\n")},
    };
    for (const BodyCase& c : cases) {
        const QByteArray raw = crlf("Subject: s\n" + c.headers + "\n" + c.body);
        EXPECT_EQ(mail::fetchedBody(raw), c.expected) << c.label;
    }
}

class UnpackTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path() + QStringLiteral("/添付フォルダ"); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }
    QStringList filesInFolder() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QTemporaryDir dir_;
};

TEST_F(UnpackTest, JapaneseNamesAreKeptAndTheBodyBecomesTheText) {
    const QByteArray raw = multipart(
        "mixed", {textPart("\x1b$BK\\J8\x1b(B"),
                  filePart("Content-Disposition: attachment;\n filename*=ISO-2022-JP''%1B%24B%3BqNA%1B%28B.txt",
                           "aGVsbG8="),
                  filePart("Content-Disposition: attachment; filename=\"=?ISO-2022-JP?B?GyRCLSEbKEI=?=.bin\"",
                           "AAEC")});
    const QString fetched = mail::fetchedBody(raw);
    EXPECT_TRUE(fetched.contains(QStringLiteral("Content-Disposition: attachment"))) << qPrintable(fetched);

    // A path without the separator at its end, or with '\' as the old paths had it.
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder() + u'\\');
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_TRUE(r.bodyChanged);
    EXPECT_EQ(r.body, QStringLiteral("本文"));
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("①.bin"), QStringLiteral("資料.txt")}));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/資料.txt")), QByteArray("hello"));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/①.bin")), QByteArray("\x00\x01\x02", 3));
}

TEST_F(UnpackTest, HostileNamesLandInsideTheFolderAndNothingIsOverwritten) {
    const QString outside = dir_.path() + QStringLiteral("/x");
    testing_support::writeBytes(folder() + QStringLiteral("/kept.txt"), "old");
    const QByteArray raw = multipart(
        "mixed", {textPart("t"),
                  filePart("Content-Disposition: attachment; filename=\"../x\"", "MQ=="),
                  filePart("Content-Disposition: attachment; filename=\"/etc/x\"", "Mg=="),
                  filePart("Content-Disposition: attachment; filename=\"..\\\\x\"", "Mw=="),
                  filePart("Content-Disposition: attachment; filename*=UTF-8''a%01%0Ab%0D.txt", "NA=="),
                  filePart("Content-Disposition: attachment; filename=\"..\"", "NQ=="),
                  filePart("Content-Disposition: attachment; filename=\"kept.txt\"", "Ng==")});
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/kept.txt")), QByteArray("old"));
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("ab.txt"), QStringLiteral("kept (2).txt"),
                                            QStringLiteral("kept.txt"), QStringLiteral("x"),
                                            QStringLiteral("x (2)"), QStringLiteral("x (3)"),
                                            QStringLiteral("添付ファイル")}));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/x (3)")), QByteArray("3"));
}

TEST(MimeMessageTest, SafeNames) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("../../x"), QStringLiteral("x")},
        {QStringLiteral("C:\\Windows\\x.exe"), QStringLiteral("x.exe")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(" name. "), QStringLiteral("name")},
        {QStringLiteral("a\u202Etxt.exe"), QStringLiteral("atxt.exe")},
        {QStringLiteral("..."), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(mail::safeAttachmentName(in), out) << qPrintable(in);
    const QString longName = QString(300, QChar(u'資')) + QStringLiteral(".pdf");
    const QString cut = mail::safeAttachmentName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("資.pdf")));
}

TEST_F(UnpackTest, APieceOfASplitMailIsIncomplete) {
    const QByteArray raw = crlf(
        "Subject: big\nMIME-Version: 1.0\n"
        "Content-Type: message/partial; id=\"abc@example.jp\"; number=1; total=3\n\n"
        "Content-Type: text/plain\n\nfirst third\n");
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    EXPECT_EQ(r.code, mail::kUnpackIncomplete);
    EXPECT_FALSE(r.bodyChanged);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(UnpackTest, AFolderThatCannotBeWrittenFailsButTheTextIsRead) {
    const QByteArray raw = multipart(
        "mixed", {filePart("Content-Disposition: attachment; filename=a.bin", "AAEC"), textPart("t")});
    const mail::UnpackResult r = mail::unpackAttachments(raw, dir_.path() + QStringLiteral("/missing"));
    EXPECT_EQ(r.code, mail::kUnpackCannotWrite);
    EXPECT_TRUE(r.bodyChanged);
    EXPECT_EQ(r.body, QStringLiteral("t"));
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(UnpackTest, AFilePlantedUnderTheNameIsNotFollowed) {
    const QString target = dir_.path() + QStringLiteral("/target");
    testing_support::writeBytes(target, "keep");
    ASSERT_TRUE(QFile::link(target, folder() + QStringLiteral("/x")));
    const QByteArray raw = multipart(
        "mixed", {textPart("t"), filePart("Content-Disposition: attachment; filename=x", "bmV3")});
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(testing_support::readBytes(target), QByteArray("keep"));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/x (2)")), QByteArray("new"));
}

TEST(MimeMessageTest, MessagesWithoutAHeaderOrABody) {
    const mail::HeaderFields noHeader = mail::headerFields("\r\nSubject: in the body\r\n");
    EXPECT_EQ(noHeader.subject, QString());
    EXPECT_EQ(noHeader.header, QString());
    EXPECT_EQ(mail::fetchedBody("\r\nSubject: in the body\r\n"), QStringLiteral("Subject: in the body\n"));
    EXPECT_EQ(mail::fetchedBody("Subject: only a header\r\n"), QString());
    EXPECT_EQ(mail::fetchedBody(""), QString());
    // Blanks of the subject's own text stay; only the one after the colon goes.
    EXPECT_EQ(mail::headerFields(QStringLiteral("Subject: \u3000件 \r\n\r\n").toUtf8()).subject,
              QStringLiteral("\u3000件"));
}

TEST_F(UnpackTest, TheReadableTextIsChosenAmongAlternatives) {
    const QByteArray html = "Content-Type: text/html; charset=utf-8\n\n<p>html</p>";
    const QByteArray both = multipart("alternative", {textPart("plain"), html});
    mail::UnpackResult r = mail::unpackAttachments(both, folder());
    EXPECT_EQ(r.body, QStringLiteral("plain"));
    r = mail::unpackAttachments(multipart("alternative", {html}), folder());
    EXPECT_EQ(r.body, QStringLiteral("<p>html</p>"));
    EXPECT_TRUE(filesInFolder().isEmpty());

    // A forwarded mail is kept whole, named after its subject.
    const QByteArray forwarded = multipart(
        "mixed", {textPart("see below"),
                  "Content-Type: message/rfc822\n\nSubject: =?UTF-8?B?5pel?=\nFrom: b@example.jp\n\ninner\n"});
    r = mail::unpackAttachments(forwarded, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("日.eml")});
    EXPECT_TRUE(testing_support::readBytes(folder() + QStringLiteral("/日.eml")).contains("inner"));
}

}  // namespace
