// Charsets, encoded header words and parameters: raw bytes in, text out.

#include <gtest/gtest.h>

#include <QList>

#include "mail/MailText.h"
#include "support/QtPrinters.h"

namespace {

using mail::decodeCharset;
using mail::decodeHeaderValue;
using mail::headerParameter;

// The label only names the row in a failure message; charset is what the decoder is told, and it
// may be empty, wrong or unknown.
struct CharsetCase {
    const char* label;
    QByteArray bytes;
    const char* charset;
    QString expected;
};

TEST(MailTextTest, BodyCharsetsDecodeToTheSameText) {
    const QString nihongo = QStringLiteral("日本語");
    // In ISO-2022-JP, ESC $ B starts two-byte characters and ESC ( B goes back to ASCII. A line
    // end must also go back: in the row without the closing escape, "abc" would otherwise be read
    // as double bytes. The Shift_JIS bytes under an empty or us-ascii label start with 0x93, which
    // cannot begin a UTF-8 character, so they have to be recognised as Shift_JIS.
    const CharsetCase cases[] = {
        {"iso-2022-jp", QByteArray("\x1b$BF|K\\8l\x1b(B"), "ISO-2022-JP", nihongo},
        {"iso-2022-jp, CP932-only characters", QByteArray("\x1b$B-!-j\x1b(B"), "iso-2022-jp",
         QStringLiteral("①㈱")},
        {"iso-2022-jp, half-width kana", QByteArray("\x1b(I1\x1b(B"), "iso-2022-jp",
         QStringLiteral("ｱ")},
        {"iso-2022-jp, line ends kept", QByteArray("a\r\n\x1b$BF|\x1b(B\r\nb"), "iso-2022-jp",
         QStringLiteral("a\r\n日\r\nb")},
        {"iso-2022-jp, no escape back before the line end", QByteArray("\x1b$BF|\r\nabc"),
         "iso-2022-jp", QStringLiteral("日\r\nabc")},
        {"shift_jis", QByteArray("\x93\xFA\x96\x7B\x8C\xEA"), "Shift_JIS", nihongo},
        {"windows-31j, NEC row", QByteArray("\x87\x40\x87\x8A"), "windows-31j",
         QStringLiteral("①㈱")},
        {"euc-jp", QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC"), "EUC-JP", nihongo},
        {"euc-jp, half-width kana", QByteArray("\x8E\xB1"), "euc-jp", QStringLiteral("ｱ")},
        {"euc-jp, a cut-off kana prefix keeps the line end", QByteArray("\x8E\nabc"), "euc-jp",
         QStringLiteral("\uFFFD\nabc")},
        {"utf-8", QStringLiteral("日本語①").toUtf8(), "utf-8", QStringLiteral("日本語①")},
        {"unlabelled utf-8", nihongo.toUtf8(), "", nihongo},
        {"unlabelled shift_jis", QByteArray("\x93\xFA\x96\x7B\x8C\xEA"), "", nihongo},
        {"mislabelled us-ascii", QByteArray("\x93\xFA\x96\x7B\x8C\xEA"), "us-ascii", nihongo},
        {"latin-1 through iconv", QByteArray("caf\xE9"), "iso-8859-1", QStringLiteral("café")},
        {"unknown label", QByteArray("plain"), "x-no-such-charset", QStringLiteral("plain")},
    };
    for (const CharsetCase& c : cases)
        EXPECT_EQ(decodeCharset(c.bytes, c.charset), c.expected) << c.label;
}

TEST(MailTextTest, BrokenJapaneseBytesDecodeWithoutStopping) {
    // A character outside CP932 shows as the geta mark; the text goes on.
    EXPECT_EQ(mail::decodeIso2022Jp(QByteArray("\x1b$(DFF\x1b(Bok")), QStringLiteral("〓ok"));
    // 0x8F opens a three-byte character in EUC-JP, so the three bytes give one mark and "ok" is
    // untouched. Skipping fewer bytes would leave stray ones in the text.
    EXPECT_EQ(mail::decodeEucJp(QByteArray("\x8F\xB0\xA1ok")), QStringLiteral("〓ok"));
    // A cut-off double byte at the end.
    EXPECT_EQ(mail::decodeIso2022Jp(QByteArray("\x1b$BF")), QStringLiteral("〓"));
}

// The raw value is what follows the field name, folds included.
struct HeaderCase {
    const char* label;
    QByteArray raw;
    QString expected;
};

TEST(MailTextTest, HeaderValuesDecode) {
    // When a character is split across two words, neither word can be decoded alone: their bytes
    // have to be joined before the charset is applied. In a Q word an underscore is a blank, so
    // "a_b" gives "a b". A fold in plain text leaves one blank.
    const HeaderCase cases[] = {
        {"one B word", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", QStringLiteral("日本語")},
        {"lower-case b", "=?iso-2022-jp?b?GyRCRnxLXDhsGyhC?=", QStringLiteral("日本語")},
        {"a character split across two words",
         "=?ISO-2022-JP?B?GyRCRnxLXA==?=\r\n =?ISO-2022-JP?B?OGwbKEI=?=", QStringLiteral("日本語")},
        {"blanks between words vanish, text around stays",
         "Re: =?UTF-8?B?5pel?= =?UTF-8?B?5pys?= end", QStringLiteral("Re: 日本 end")},
        {"Q word with underscores", "=?UTF-8?Q?a_b=E6=97=A5?=", QStringLiteral("a b日")},
        {"raw UTF-8", QStringLiteral("件名テスト").toUtf8(), QStringLiteral("件名テスト")},
        {"raw Shift_JIS", QByteArray("\x93\xFA\x96\x7B"), QStringLiteral("日本")},
        {"folded plain text", "long\r\n subject", QStringLiteral("long subject")},
        {"not a word", "=?broken", QStringLiteral("=?broken")},
        {"CP932-only characters in a word",
         "=?ISO-2022-JP?B?GyRCLSEtahsoQg==?=", QStringLiteral("①㈱")},
    };
    for (const HeaderCase& c : cases) EXPECT_EQ(decodeHeaderValue(c.raw), c.expected) << c.label;
}

// An empty optional means that the parameter is absent, which is not the same as an empty name.
struct ParamCase {
    const char* label;
    QByteArray raw;
    std::optional<QString> expected;
};

TEST(MailTextTest, FileNameParametersInEveryForm) {
    // A continued name is put together from its numbered pieces. Those with a star after the
    // number are percent-decoded, the last one is taken literally, and the charset given in piece
    // 0 holds for the later encoded piece too: 資, 料 and .pdf make 資料.pdf. A semicolon inside
    // quotes does not end the value, and FILENAME is found when "filename" is asked for.
    const ParamCase cases[] = {
        {"quoted", "attachment; filename=\"report.pdf\"", QStringLiteral("report.pdf")},
        {"bare token", "attachment; filename=report.pdf", QStringLiteral("report.pdf")},
        {"extended UTF-8", "attachment; filename*=UTF-8''%E8%B3%87%E6%96%99%E2%91%A0.pdf",
         QStringLiteral("資料①.pdf")},
        {"extended ISO-2022-JP with a language",
         "attachment; filename*=iso-2022-jp'ja'%1B%24B-%21%1B%28B.txt", QStringLiteral("①.txt")},
        {"continued, folded",
         "attachment;\r\n\tfilename*0*=UTF-8''%E8%B3%87;\r\n\tfilename*1*=%E6%96%99;"
         " filename*2=.pdf",
         QStringLiteral("資料.pdf")},
        {"encoded word in quotes", "attachment; filename=\"=?Shift_JIS?B?k1mVdC50eHQ=?=\"",
         QStringLiteral("添付.txt")},
        {"other parameters first", "attachment; size=3; FILENAME=\"a;b.txt\"",
         QStringLiteral("a;b.txt")},
        {"absent", "inline", std::nullopt},
    };
    for (const ParamCase& c : cases)
        EXPECT_EQ(headerParameter(c.raw, "filename"), c.expected) << c.label;
}

// The encoder gives either bytes that keep every character or no value at all, so a caller can
// tell when another charset is needed.
TEST(MailTextTest, Iso2022JpEncodingOnlyWhenExact) {
    // The escape back to ASCII comes before the line end, so the next line starts in ASCII.
    EXPECT_EQ(mail::encodeIso2022JpExact(QStringLiteral("a日本語\nb")),
              QByteArray("a\x1b$BF|K\\8l\x1b(B\nb"));
    // Pure ASCII gets no escapes and comes back byte for byte.
    EXPECT_EQ(mail::encodeIso2022JpExact(QStringLiteral("plain")), QByteArray("plain"));
    // Decoding accepts this character from CP932, but it is outside JIS X 0208, so encoding
    // refuses it.
    EXPECT_FALSE(mail::encodeIso2022JpExact(QStringLiteral("①")));
    EXPECT_FALSE(mail::encodeIso2022JpExact(QStringLiteral("ｱ")));
    EXPECT_FALSE(mail::encodeIso2022JpExact(QStringLiteral("한")));
    // CP932 has a code for it, but JIS readers take that code for 〜.
    EXPECT_FALSE(mail::encodeIso2022JpExact(QStringLiteral("10～12時")));
}

}  // namespace
