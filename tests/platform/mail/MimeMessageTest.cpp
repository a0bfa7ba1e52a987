// Received messages: header fields, the body a fetch gives, and unpacking.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>

#include "mail/MimeMessage.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"
#include "support/mail/PythonMail.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

// A multipart message around the given parts (each with its own headers).
QByteArray multipart(const QByteArray& subtype, const QList<QByteArray>& parts) {
    QByteArray m =
        "From: a@example.jp\nSubject: parts\nMIME-Version: 1.0\n"
        "Content-Type: multipart/" +
        subtype + "; boundary=\"BOUNDARY\"\n\npreamble\n";
    for (const QByteArray& p : parts) m += "--BOUNDARY\n" + p + "\n";
    m += "--BOUNDARY--\n";
    return crlf(m);
}

QByteArray textPart(const QByteArray& body) {
    return "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n" +
           body;
}

QByteArray filePart(const QByteArray& nameHeaders, const QByteArray& base64) {
    return "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n" +
           nameHeaders + "\n\n" + base64;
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
    const QDateTime sent =
        QDateTime::fromString(QStringLiteral("2026-12-17T15:20:46+09:00"), Qt::ISODate);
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
        {"iso-2022-jp 7bit",
         "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n",
         "\x1b$BF|K\\8l\x1b(B\n.dot\n\x1b$B-!\x1b(B\n", QStringLiteral("日本語\n.dot\n①\n")},
        {"shift_jis base64",
         "Content-Type: text/plain; charset=Shift_JIS\nContent-Transfer-Encoding: base64\n",
         "k/qWe4zq\n", QStringLiteral("日本語")},
        {"utf-8 quoted-printable",
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
         "=E6=97=A5=E6=9C=AC=E8=AA=9E soft=\nbreak\n", QStringLiteral("日本語 softbreak\n")},
        {"euc-jp 8bit",
         "Content-Type: text/plain; charset=EUC-JP\nContent-Transfer-Encoding: 8bit\n",
         "\xC6\xFC\xCB\xDC\xB8\xEC\n", QStringLiteral("日本語\n")},
        {"unlabelled 8-bit Shift_JIS", "", "\x93\xFA\x96\x7B\x8C\xEA\n",
         QStringLiteral("日本語\n")},
    };
    for (const BodyCase& c : cases) {
        const QByteArray raw = crlf("Subject: s\n" + c.headers + "\n" + c.body);
        EXPECT_EQ(mail::readReceivedMail(raw).body, c.expected) << c.label;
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
        "mixed",
        {textPart("\x1b$BK\\J8\x1b(B"),
         filePart(
             "Content-Disposition: attachment;\n filename*=ISO-2022-JP''%1B%24B%3BqNA%1B%28B.txt",
             "aGVsbG8="),
         filePart(
             "Content-Disposition: attachment; filename=\"=?ISO-2022-JP?B?GyRCLSEbKEI=?=.bin\"",
             "AAEC")});
    EXPECT_TRUE(mail::readReceivedMail(raw).mentionsAttachment);

    // A path without the separator at its end, or with '\' as the old paths had it.
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder() + u'\\');
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_TRUE(r.bodyChanged);
    EXPECT_EQ(r.body, QStringLiteral("本文"));
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("①.bin"), QStringLiteral("資料.txt")}));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/資料.txt")),
              QByteArray("hello"));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/①.bin")),
              QByteArray("\x00\x01\x02", 3));
}

TEST_F(UnpackTest, HostileNamesLandInsideTheFolderAndNothingIsOverwritten) {
    const QString outside = dir_.path() + QStringLiteral("/x");
    testing_support::writeBytes(folder() + QStringLiteral("/kept.txt"), "old");
    const QByteArray raw = multipart(
        "mixed",
        {textPart("t"), filePart("Content-Disposition: attachment; filename=\"../x\"", "MQ=="),
         filePart("Content-Disposition: attachment; filename=\"/etc/x\"", "Mg=="),
         filePart("Content-Disposition: attachment; filename=\"..\\\\x\"", "Mw=="),
         filePart("Content-Disposition: attachment; filename*=UTF-8''a%01%0Ab%0D.txt", "NA=="),
         filePart("Content-Disposition: attachment; filename=\"..\"", "NQ=="),
         filePart("Content-Disposition: attachment; filename=\"kept.txt\"", "Ng==")});
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/kept.txt")),
              QByteArray("old"));
    EXPECT_EQ(filesInFolder(),
              (QStringList{QStringLiteral("ab.txt"), QStringLiteral("kept (2).txt"),
                           QStringLiteral("kept.txt"), QStringLiteral("x"), QStringLiteral("x (2)"),
                           QStringLiteral("x (3)"), QStringLiteral("添付ファイル")}));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/x (3)")), QByteArray("3"));
}

// A sender that encodes line by line pads each line: the padding closes a group, and the
// text goes on with the next group. A last group cut short keeps the bytes it holds.
TEST_F(UnpackTest, Base64PaddedInsideThePartIsReadGroupByGroup) {
    const struct {
        const char* name;
        QByteArray base64;
        QByteArray bytes;
    } cases[] = {
        {"each line padded", "QQ==\nQkI=\nQ0ND\n", "ABBCCC"},
        {"padding inside a line", "QQ==QkI=", "ABB"},
        {"a last group cut short", "QUJD\nREU", "ABCDE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QByteArray raw = multipart(
            "mixed", {textPart("t"),
                      filePart("Content-Disposition: attachment; filename=\"a.bin\"", c.base64)});
        const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
        ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
        EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/a.bin")), c.bytes);
    }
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
    for (const auto& [in, out] : cases)
        EXPECT_EQ(mail::safeAttachmentName(in), out) << qPrintable(in);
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
        "mixed",
        {filePart("Content-Disposition: attachment; filename=a.bin", "AAEC"), textPart("t")});
    const mail::UnpackResult r =
        mail::unpackAttachments(raw, dir_.path() + QStringLiteral("/missing"));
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
    // No header at all: not a mail, kept as it came.
    const mail::ReceivedMail bare = mail::readReceivedMail("\r\nSubject: in the body\r\n");
    EXPECT_TRUE(bare.unreadable);
    EXPECT_EQ(bare.body, QStringLiteral("\nSubject: in the body\n"));
    EXPECT_FALSE(mail::readReceivedMail("Subject: only a header\r\n").unreadable);
    EXPECT_EQ(mail::readReceivedMail("Subject: only a header\r\n").body, QString());
    EXPECT_TRUE(mail::readReceivedMail("").unreadable);
    EXPECT_EQ(mail::readReceivedMail("").body, QString());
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
    EXPECT_EQ(r.body, QStringLiteral("html"));
    EXPECT_TRUE(filesInFolder().isEmpty());

    // A forwarded mail is kept whole, named after its subject.
    const QByteArray forwarded =
        multipart("mixed", {textPart("see below"),
                            "Content-Type: message/rfc822\n\nSubject: =?UTF-8?B?5pel?=\nFrom: "
                            "b@example.jp\n\ninner\n"});
    r = mail::unpackAttachments(forwarded, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("日.eml")});
    EXPECT_TRUE(testing_support::readBytes(folder() + QStringLiteral("/日.eml")).contains("inner"));
}

}  // namespace

namespace {

TEST(MimeMessageTest, HtmlBecomesTheTextAReaderSees) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("<html><body><p>こんにちは</p><p>二行目</p></body></html>"),
         QStringLiteral("こんにちは\n二行目")},
        {QStringLiteral("<p>a<br>b<br/>c</p>"), QStringLiteral("a\nb\nc")},
        {QStringLiteral("<head><title>t</title><style>p{color:red}</style></head>"
                        "<script>alert(1)</script><div>見える</div>"),
         QStringLiteral("見える")},
        {QStringLiteral("<p>&lt;tag&gt; &amp; &quot;x&quot; &#x3042;&nbsp;&copy;</p>"),
         QStringLiteral("<tag> & \"x\" あ ©")},
        {QStringLiteral("<p>  many\n   blanks\tand\nbreaks </p>"),
         QStringLiteral("many blanks and breaks")},
        {QStringLiteral("<ul><li>one</li><li>two</li></ul><pre>  kept\n  as is</pre>"),
         QStringLiteral("one\ntwo\n  kept\n  as is")},
        {QStringLiteral("<p>unclosed <b>bold<p>next"), QStringLiteral("unclosed bold\nnext")},
        {QStringLiteral("<meta charset=\"shift_jis\"><p>日本語</p>"), QStringLiteral("日本語")},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(mail::htmlToText(html), text) << qPrintable(html);
}

TEST(MimeMessageTest, AnHtmlOnlyMailIsStoredAsItsText) {
    const QByteArray raw = crlf(
        "Subject: s\nContent-Type: text/html; charset=ISO-2022-JP\n\n"
        "<html><body><p>\x1b$BK\\J8\x1b(B</p><p>2</p></body></html>\n");
    EXPECT_EQ(mail::readReceivedMail(raw).body, QStringLiteral("本文\n2"));
}

TEST(MimeMessageTest, WhatReadsAsAMessage) {
    EXPECT_TRUE(mail::looksLikeMessage("Subject: x\r\n\r\nbody"));
    EXPECT_TRUE(mail::looksLikeMessage("Return-Path: <a@b>\r\n"));
    EXPECT_TRUE(mail::looksLikeMessage("X-Odd-Name_1 : v\r\n"));
    EXPECT_FALSE(mail::looksLikeMessage(""));
    EXPECT_FALSE(mail::looksLikeMessage("\r\nbody only"));
    EXPECT_FALSE(mail::looksLikeMessage(QByteArray("\x01\x02\xff garbage: x\r\n", 19)));
    EXPECT_FALSE(mail::looksLikeMessage("no colon on this line\r\nSubject: x\r\n"));
}

}  // namespace

TEST_F(UnpackTest, ATakenNameGetsTheNextNumberWithoutACeiling) {
    // The folder already holds image001.png and image001 (2).png … (9999).png.
    testing_support::writeBytes(folder() + QStringLiteral("/image001.png"), "0");
    for (int n = 2; n <= 9999; ++n)
        testing_support::writeBytes(folder() + QStringLiteral("/image001 (%1).png").arg(n), "0");
    QList<QByteArray> parts{textPart("t")};
    for (int i = 0; i < 3; ++i)
        parts.append(filePart("Content-Disposition: attachment; filename=image001.png", "bmV3"));
    const mail::UnpackResult r = mail::unpackAttachments(multipart("mixed", parts), folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(r.files, (QStringList{folder() + QStringLiteral("/image001 (10000).png"),
                                    folder() + QStringLiteral("/image001 (10001).png"),
                                    folder() + QStringLiteral("/image001 (10002).png")}));
    EXPECT_EQ(testing_support::readBytes(folder() + QStringLiteral("/image001 (10001).png")),
              QByteArray("new"));
}

TEST_F(UnpackTest, ManyPartsOfOneNameAreAllKept) {
    QList<QByteArray> parts{textPart("t")};
    for (int i = 0; i < 3000; ++i)
        parts.append(filePart("Content-Disposition: attachment; filename=p.txt", "eA=="));
    const mail::UnpackResult r = mail::unpackAttachments(multipart("mixed", parts), folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(r.files.size(), 3000);
    EXPECT_EQ(filesInFolder().size(), 3000);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/p (3000).txt")));
}

TEST_F(UnpackTest, AMessageWhoseFilesCannotAllBeWrittenKeepsNone) {
    // The first file fits, the second is over the process's file size limit, as on a
    // disk that fills up in mid-way.
    const QByteArray big = QByteArray(6000, 'z').toBase64();
    const QByteArray raw =
        multipart("mixed", {textPart("t"),
                            filePart("Content-Disposition: attachment; filename=a.bin", "AAEC"),
                            filePart("Content-Disposition: attachment; filename=b.bin", big)});
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.code, mail::kUnpackCannotWrite);
    EXPECT_TRUE(r.files.isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty()) << qPrintable(filesInFolder().join(u' '));
    // The message names the file the user will look for, not the hidden one it was
    // being written under.
    EXPECT_TRUE(r.error.contains(folder() + QStringLiteral("/b.bin"))) << qPrintable(r.error);
    EXPECT_FALSE(r.error.contains(QString::fromUtf16(mail::kUnpackingPrefix)))
        << qPrintable(r.error);
}

namespace {

// Mails as real mailboxes hold them, read as a mail reader reads them: the body, and
// the files by the names they are offered under.
TEST(MimeMessageTest, UnusualMailsAreReadAsAMailReaderReadsThem) {
    struct Case {
        const char* label;
        QByteArray raw;
        QString body;
        QStringList names;
        bool unreadable = false;
    };
    const QByteArray head = "From: a@example.jp\nSubject: s\nMIME-Version: 1.0\n";
    const Case cases[] = {
        {"an envelope line before the header",
         crlf("From MAILER-DAEMON Fri Apr 06 16:46:09 2001\n" + head + "\nbody\n"),
         u"body\n"_s,
         {}},
        {"no header at all",
         crlf("just words\nand more\n"),
         u"just words\nand more\n"_s,
         {u"読み取れなかったメール.eml"_s},
         true},
        {"a header line that is not a field ends the header",
         crlf("From: a@example.jp\nSubject: s\nthis starts the body\nsecond\n"),
         u"this starts the body\nsecond\n"_s,
         {}},
        {"text without a subtype",
         crlf(head + "Content-Type: text; charset=us-ascii\n\nwords\n"),
         u"words\n"_s,
         {}},
        {"a text subtype nobody knows",
         crlf(head + "Content-Type: text/x-unheard-of\n\nwords\n"),
         u"words\n"_s,
         {}},
        {"inline text with a file name",
         multipart("mixed", {"Content-Type: text/plain\nContent-Disposition: inline; "
                             "filename=\"msg.txt\"\n\none",
                             "Content-Type: text/plain\nContent-Disposition: inline; "
                             "filename=\"msg.txt\"\n\ntwo"}),
         u"one\ntwo"_s,
         {}},
        {"HTML beside plain text",
         multipart("mixed", {"Content-Type: text/plain\n\nplain",
                             "Content-Type: text/html\n\n<p>marked up</p>"}),
         u"plain"_s,
         {u"添付ファイル.html"_s}},
        {"HTML alone in a mixed mail, and a second one",
         multipart("mixed", {"Content-Type: text/html\n\n<p>first</p>",
                             "Content-Type: text/html\n\n<p>second</p>"}),
         u"first"_s,
         {u"添付ファイル.html"_s}},
        {"a calendar is a file of its kind",
         multipart("mixed",
                   {"Content-Type: text/plain\n\nsee", "Content-Type: text/calendar\n\nX"}),
         u"see"_s,
         {u"添付ファイル.vcs"_s}},
        {"a delivery report",
         multipart("report", {"Content-Type: text/plain\n\nbounced",
                              "Content-Type: message/delivery-status\n\nReporting-MTA: dns; "
                              "example.jp\n\nAction: failed\n",
                              "Content-Type: message/rfc822\n\nSubject: sent\n\noriginal\n"}),
         u"bounced"_s,
         {u"添付ファイル.txt"_s, u"sent.eml"_s}},
        {"a reference to a document elsewhere",
         multipart("mixed", {"Content-Type: text/plain\n\nsee link",
                             "Content-Type: message/external-body; access-type=URL;\n "
                             "URL=\"http://example.jp/report.pdf\"; name=\"report.pdf\"\n\n"
                             "Content-Type: application/pdf\n\n"}),
         u"see link"_s,
         {u"report.pdf.txt"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const mail::ReceivedMail m = mail::readReceivedMail(c.raw);
        EXPECT_EQ(m.body, c.body);
        QStringList names;
        for (const mail::CarriedFile& f : m.files) names.append(f.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(m.unreadable, c.unreadable);
        EXPECT_EQ(m.fields.subject.isEmpty(), c.unreadable);
    }
    // What the files hold: the unread mail whole, the report as text, the reference
    // with the header that says where the document is.
    EXPECT_EQ(mail::readReceivedMail(cases[1].raw).files[0].bytes, cases[1].raw);
    EXPECT_TRUE(mail::readReceivedMail(cases[9].raw).files[0].bytes.contains("Action: failed"));
    EXPECT_TRUE(mail::readReceivedMail(cases[10].raw)
                    .files[0]
                    .bytes.contains("URL=\"http://example.jp/report.pdf\""));
    EXPECT_EQ(mail::readReceivedMail(cases[6].raw).files[0].bytes, QByteArray("<p>marked up</p>"));
}

}  // namespace

namespace {

// A leaf part of a message as Python's mail package reads it.
struct PythonPart {
    QString type;
    QString fileName;
    QByteArray decoded;     // get_payload(decode=True)
    QByteArray undecoded;   // the payload as it stands
    QString decodedText;    // the decoded bytes in the part's charset, "\n" line ends
    QString undecodedText;  // the same of the payload as it stands
    QStringList defects;    // what the decoding found wrong
};

QList<PythonPart> pythonParts(const QByteArray& message) {
    static const char* script = R"(
import sys, json, base64, email
m = email.message_from_bytes(sys.stdin.buffer.read())
out = []
def text(b, charset):
    return b.decode(charset or 'ascii', 'replace').replace('\r\n', '\n')
for p in m.walk():
    if p.is_multipart():
        continue
    before = len(p.defects)
    decoded = p.get_payload(decode=True)
    raw = p.get_payload(decode=False)
    if isinstance(raw, str):
        # 8-bit text comes back decoded in its charset already.
        try:
            raw = raw.encode('ascii', 'surrogateescape')
        except UnicodeEncodeError:
            raw = raw.encode(p.get_content_charset())
    out.append({'type': p.get_content_type(), 'name': p.get_filename() or '',
                'decoded': base64.b64encode(decoded).decode(),
                'undecoded': base64.b64encode(raw).decode(),
                'decodedText': text(decoded, p.get_content_charset()),
                'undecodedText': text(raw, p.get_content_charset()),
                'defects': [type(d).__name__ for d in p.defects[before:]]})
sys.stdout.write(json.dumps(out))
)";
    QList<PythonPart> parts;
    const QByteArray read = testing_support::runPython(script, message);
    for (const QJsonValue& v : QJsonDocument::fromJson(read).array()) {
        const QJsonObject o = v.toObject();
        PythonPart p;
        p.type = o[u"type"].toString();
        p.fileName = o[u"name"].toString();
        p.decoded = QByteArray::fromBase64(o[u"decoded"].toString().toLatin1());
        p.undecoded = QByteArray::fromBase64(o[u"undecoded"].toString().toLatin1());
        p.decodedText = o[u"decodedText"].toString();
        p.undecodedText = o[u"undecodedText"].toString();
        for (const QJsonValue& d : o[u"defects"].toArray()) p.defects << d.toString();
        parts.append(p);
    }
    return parts;
}

// Shapes of real mails whose parts a mail reader keeps and a careless reading loses,
// each received and unpacked, each part's bytes beside Python's reading of them.
TEST_F(UnpackTest, EveryPartAMailCarriesIsKeptAsAMailReaderReadsIt) {
    struct Shape {
        const char* fixture;
        int bodyPart;          // the leaf part that is the stored text
        bool bodyIsNotBase64;  // labelled base64, but plain text: stored as it stands
        QList<int> fileParts;  // the leaf parts saved as files, in order
        QStringList names;     // their names in the attachment folder
        QString pythonDefect;  // what Python's decoding says of the shape
    };
    const Shape shapes[] = {
        // The pictures of the HTML rendering are saved beside the plain text.
        {"alternative-with-related-picture.eml",
         0,
         false,
         {2, 3},
         {u"rose.png"_s, u"添付ファイル.gif"_s},
         QString()},
        // The last group of each base64 part is cut short: three characters, two.
        {"incomplete-last-base64-group.eml",
         0,
         false,
         {1, 2},
         {u"data.bin"_s, u"tail.bin"_s},
         u"InvalidBase64PaddingDefect"_s},
        // Plain text labelled base64: Python too gives it back as it stands.
        {"text-labelled-base64.eml", 0, true, {}, {}, u"InvalidBase64LengthDefect"_s},
        // The same in ISO-2022-JP, whose '=' stops Python's decoding after two bytes of
        // nonsense; kept as it stands all the same, beside a true base64 file.
        {"jis-text-labelled-base64.eml",
         0,
         true,
         {1},
         {u"minutes.txt"_s},
         u"InvalidBase64CharactersDefect"_s},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.fixture);
        const QByteArray raw = crlf(testing_support::readBytes(
            QStringLiteral(TOVARO_FIXTURES_DIR "/mail/") + QString::fromLatin1(shape.fixture)));
        ASSERT_FALSE(raw.isEmpty());
        const QList<PythonPart> parts = pythonParts(raw);
        ASSERT_GT(parts.size(), shape.bodyPart);
        const PythonPart& text = parts[shape.bodyPart];
        if (!shape.pythonDefect.isEmpty()) {
            EXPECT_TRUE(text.defects.contains(shape.pythonDefect))
                << qPrintable(text.defects.join(u' '));
        }

        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
        EXPECT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
        EXPECT_EQ(r.body, shape.bodyIsNotBase64 ? text.undecodedText : text.decodedText);
        if (shape.bodyIsNotBase64) {
            EXPECT_TRUE(text.undecodedText.contains(u"です。"_s)) << "the fixture is plain text";
        }

        QStringList saved;
        for (const QString& path : r.files) saved.append(QFileInfo(path).fileName());
        EXPECT_EQ(saved, shape.names);
        EXPECT_EQ(r.files.size(), shape.fileParts.size());
        for (qsizetype i = 0; i < std::min(r.files.size(), shape.fileParts.size()); ++i) {
            const PythonPart& file = parts[shape.fileParts[i]];
            SCOPED_TRACE(file.type.toStdString());
            if (!shape.pythonDefect.isEmpty() && !shape.bodyIsNotBase64) {
                EXPECT_TRUE(file.defects.contains(shape.pythonDefect));
            }
            EXPECT_EQ(testing_support::readBytes(r.files[i]), file.decoded);
        }
    }
}

QByteArray fixture(const char* name) {
    return crlf(testing_support::readBytes(QStringLiteral(TOVARO_FIXTURES_DIR "/mail/") +
                                           QString::fromLatin1(name)));
}

// A newsletter hides its MIME structure from HTML viewers in a comment that its closing
// delimiter ends: "--news-4-->", then the epilogue. Python (as the parser) finds no
// closing delimiter and leaves the line and the epilogue in the HTML part, which then
// is no base64; a reader reads the delimiter at the start of the line and the rest as
// the epilogue, as Python reads the mail with the delimiter on a line of its own.
TEST_F(UnpackTest, AnEpilogueOnTheClosingDelimitersLineIsNoPartOfTheLastPart) {
    const QByteArray raw = fixture("epilogue-after-closing-boundary.eml");
    ASSERT_TRUE(raw.contains("\r\n--news-4-->\r\n"));
    const QList<PythonPart> asItStands = pythonParts(raw);
    ASSERT_EQ(asItStands.size(), 2);
    EXPECT_TRUE(asItStands[1].undecoded.contains("Unsubscribe")) << "not the shape meant";

    QByteArray delimited = raw;
    delimited.replace("\r\n--news-4-->\r\n", "\r\n--news-4--\r\n-->\r\n");
    const QList<PythonPart> parts = pythonParts(delimited);
    ASSERT_EQ(parts.size(), 2);
    ASSERT_EQ(parts[1].type, u"text/html"_s);
    ASSERT_TRUE(parts[1].defects.isEmpty()) << qPrintable(parts[1].defects.join(u' '));

    const mail::UnpackResult r = mail::unpackAttachments(raw, folder());
    ASSERT_EQ(r.code, mail::kUnpackDone) << qPrintable(r.error);
    EXPECT_EQ(r.body, parts[0].decodedText);
    ASSERT_EQ(filesInFolder(), QStringList{u"添付ファイル.html"_s});
    const QByteArray html = testing_support::readBytes(r.files[0]);
    EXPECT_EQ(html, parts[1].decoded);
    EXPECT_FALSE(html.contains("Unsubscribe"));
    EXPECT_FALSE(r.body.contains(u"Unsubscribe"_s));

    // A line that only starts like the closing delimiter is content.
    QByteArray lookalike = raw;
    lookalike.replace("\r\n\r\n--news-4\r\nContent-Type: text/html",
                      "\r\n--news-4x--\r\n\r\n--news-4\r\nContent-Type: text/html");
    ASSERT_NE(lookalike, raw);
    const mail::ReceivedMail m = mail::readReceivedMail(lookalike);
    EXPECT_EQ(m.body, pythonParts(lookalike)[0].decodedText);
    EXPECT_TRUE(m.body.contains(u"--news-4x--"_s)) << qPrintable(m.body);
    ASSERT_EQ(m.files.size(), 1);
    EXPECT_EQ(m.files[0].bytes, parts[1].decoded);
}

// The first line of a header block starts with a blank: the end of a field whose start
// was lost on the way. Python drops it as the continuation of no field and reads the
// rest; so does a reader, and the mail is no less a mail for it.
TEST(MimeMessageTest, AHeaderThatOpensWithAContinuationIsReadFromItsFirstField) {
    const QByteArray raw = fixture("first-header-line-indented.eml");
    ASSERT_TRUE(raw.startsWith("\tby mx.example.jp"));
    const testing_support::PythonMail python = testing_support::readByPython(raw);
    ASSERT_FALSE(python.subject.isEmpty());

    EXPECT_TRUE(mail::looksLikeMessage(raw));
    const mail::ReceivedMail m = mail::readReceivedMail(raw);
    EXPECT_FALSE(m.unreadable);
    EXPECT_EQ(m.fields.subject, python.subject);
    EXPECT_EQ(m.fields.from, python.from);
    EXPECT_EQ(m.fields.date, mail::headerFields("Date: Sat, 12 Apr 2025 12:00:00 +0900\r\n").date);
    EXPECT_EQ(m.body, python.body);
    QStringList names;
    QList<QByteArray> bytes;
    for (const mail::CarriedFile& f : m.files) {
        names.append(f.name);
        bytes.append(f.bytes);
    }
    EXPECT_EQ(names, python.fileNames);
    EXPECT_EQ(bytes, python.files);
    // The header block is kept as it came, the lost field's end and all.
    EXPECT_TRUE(m.fields.header.startsWith(u"\tby mx.example.jp"_s)) << qPrintable(m.fields.header);
    // The header alone (as TOP gives it) reads the same.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    EXPECT_EQ(mail::headerFields(raw.first(end + 2)).subject, python.subject);

    // A continuation of no field is never read as the field it looks like.
    const mail::HeaderFields lookalike =
        mail::headerFields(" Subject: lost\r\nSubject: kept\r\n\r\nbody\r\n");
    EXPECT_EQ(lookalike.subject, u"kept"_s);
    EXPECT_EQ(mail::readReceivedMail(" Subject: lost\r\nSubject: kept\r\n\r\nbody\r\n").body,
              u"body\n"_s);
}

}  // namespace
