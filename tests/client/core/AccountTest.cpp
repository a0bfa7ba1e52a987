/*
 * Checks the account settings file in both directions: what a set of values becomes on disk, byte
 * for byte, and which fields come back from raw files with odd order, case, spacing or length. The
 * file tests place bytes in the fixture's folder and then call the reader or writer on the path
 * the account code picks, so both must name the same file. Turning text into the APOP number is
 * tested apart, on plain strings.
 */
#include <gtest/gtest.h>

#include "Account.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using account::AccountFileValues;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class AccountFile : public testing_support::ProgramFolderTest {};

TEST_F(AccountFile, WrittenWithItsExactBytesAndReadBack) {
    const QString path = account::accountFilePath();
    EXPECT_EQ(path, at(QStringLiteral("korvel.ini")));
    const AccountFileValues written{QStringLiteral("smtp.example.jp:587"),
                                    QStringLiteral("pop3s://pop.example.jp"),
                                    QStringLiteral("taro@example.jp"), 1, true};
    ASSERT_TRUE(account::writeAccountFile(path, written));
    // Spacing and line ends count here: CRLF after each line, and one space before the numbers but
    // none before the text values.
    const QByteArray bytes(
        "SMTP=smtp.example.jp:587\r\nPOP3=pop3s://pop.example.jp\r\n"
        "MAIL=taro@example.jp\r\nAPOP= 1\r\nSMTPAUTH= 1\r\n");
    EXPECT_EQ(readBytes(path), bytes);
    AccountFileValues read;
    ASSERT_TRUE(account::readAccountFile(path, read));
    EXPECT_EQ(read.smtp, written.smtp);
    EXPECT_EQ(read.pop3, written.pop3);
    EXPECT_EQ(read.mail, written.mail);
    EXPECT_EQ(read.apop, 1);
    EXPECT_TRUE(read.smtpAuth);
    // Read and written back, the file is the same to the byte.
    ASSERT_TRUE(account::writeAccountFile(path, read));
    EXPECT_EQ(readBytes(path), bytes);

    // The shorter content must replace the old file whole, with no tail left, and empty values
    // still get their line.
    ASSERT_TRUE(account::writeAccountFile(path, {{}, {}, {}, 0, false}));
    EXPECT_EQ(readBytes(path), QByteArray("SMTP=\r\nPOP3=\r\nMAIL=\r\nAPOP= 0\r\nSMTPAUTH= 0\r\n"));
}

TEST_F(AccountFile, TheSmtpLoginLineIsReadBesideTheFourAndItsAbsenceMeansOff) {
    const QByteArray four =
        "SMTP=smtp.example.jp\r\nPOP3=pop.example.jp\r\n"
        "MAIL=\x8E\x52\x93\x63@example.jp\r\nAPOP= 1\r\n";
    struct Case {
        QByteArray bytes;
        bool smtpAuth;
    };
    // The match is on the exact text SMTPAUTH=, so lower case or a space before the equals sign
    // leaves the setting off.
    const Case cases[] = {
        {four, false},  // a file from before the login line
        {four + "SMTPAUTH= 1\r\n", true},
        {four + "SMTPAUTH= 0\r\n", false},
        {"SMTPAUTH= 1\r\n" + four, true},                  // wherever it stands
        {four + "SMTPAUTH= 1\r\nSMTPAUTH= 0\r\n", false},  // a later line wins
        {four + "SMTPAUTH=99999\r\n", true},
        {four + "SMTPAUTH=\r\n", false},
        {four + "smtpauth= 1\r\n", false},
        {four + "SMTPAUTH = 1\r\n", false},
    };
    for (const Case& c : cases) {
        writeBytes(at(QStringLiteral("korvel.ini")), c.bytes);
        AccountFileValues v;
        ASSERT_TRUE(account::readAccountFile(account::accountFilePath(), v));
        EXPECT_EQ(v.smtpAuth, c.smtpAuth) << c.bytes.constData();
        // The four read as they always did.
        EXPECT_EQ(v.smtp, QStringLiteral("smtp.example.jp")) << c.bytes.constData();
        EXPECT_EQ(v.pop3, QStringLiteral("pop.example.jp")) << c.bytes.constData();
        EXPECT_EQ(v.mail, QStringLiteral("山田@example.jp")) << c.bytes.constData();
        EXPECT_EQ(v.apop, 1) << c.bytes.constData();
    }
}

TEST_F(AccountFile, AValueWithALineBreakOrNulIsRefusedAndTheFileKept) {
    const QString path = account::accountFilePath();
    const QByteArray before =
        "SMTP=smtp.example.jp\r\nPOP3=pop.example.jp\r\nMAIL=a@example.jp\r\n"
        "APOP= 0\r\n";
    // Written as it stands, the first value would add an APOP=1 line of its own. The last needs
    // its length of 3, since fromUtf16 would otherwise stop at the NUL and yield a plain x.
    const QString breaks[] = {QStringLiteral("x\r\nAPOP=1"), QStringLiteral("x\nAPOP=1"),
                              QStringLiteral("x\r"), QString::fromUtf16(u"x\0y", 3)};
    for (const QString& bad : breaks) {
        const AccountFileValues values[] = {
            {bad, QStringLiteral("pop"), QStringLiteral("mail"), 0},
            {QStringLiteral("smtp"), bad, QStringLiteral("mail"), 0},
            {QStringLiteral("smtp"), QStringLiteral("pop"), bad, 0},
        };
        for (const AccountFileValues& v : values) {
            // Put back before each of the 12 attempts. It has no SMTPAUTH line, which a successful
            // write adds, so a rewrite would show.
            writeBytes(path, before);
            EXPECT_FALSE(account::writeAccountFile(path, v)) << qPrintable(bad.toHtmlEscaped());
            EXPECT_EQ(readBytes(path), before);
        }
    }
}

TEST_F(AccountFile, ReadingTakesExactPrefixesAndAtMost100Characters) {
    const QByteArray longAddress = QByteArray(120, 'a') + "@example.jp";
    // The second byte of the POP3 value, 0x5C, is also the ASCII backslash; it must be read as
    // half of a Shift_JIS character, not as an escape.
    const QByteArray bytes =
        "smtp=lower.case.ignored\r\n"
        "SMTP=first\r\n"
        " POP3=indented.ignored\n"
        "SMTP=second\r\n"
        "MAIL=" +
        longAddress +
        "\r\n"
        "# other lines are skipped\r\n"
        "POP3=\x95\x5c.example.jp";  // no final line break
    writeBytes(at(QStringLiteral("korvel.ini")), bytes);
    AccountFileValues v;
    ASSERT_TRUE(account::readAccountFile(account::accountFilePath(), v));
    EXPECT_EQ(v.smtp, QStringLiteral("second"));
    EXPECT_EQ(v.mail, QString::fromLatin1(longAddress.left(100)));
    EXPECT_EQ(v.pop3, QStringLiteral("表.example.jp"));
    EXPECT_EQ(v.apop, 0);
}

TEST_F(AccountFile, AMissingFileLeavesTheValuesAlone) {
    // None of these is empty or 0, so a reader that cleared the values before failing would be
    // caught.
    AccountFileValues v{QStringLiteral("s"), QStringLiteral("p"), QStringLiteral("m"), 1};
    EXPECT_FALSE(account::readAccountFile(account::accountFilePath(), v));
    EXPECT_EQ(v.smtp, QStringLiteral("s"));
    EXPECT_EQ(v.apop, 1);
}

TEST(ApopValue, IsTheLeadingNumberRounded) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text with no leading number
    // gives 0, while numbers far out of range give 1, even the negative -70000.
    const std::pair<const char*, int> cases[] = {
        {" 1", 1},
        {"1", 1},
        {" 0", 0},
        {"   2.5", 2},
        {"3.5", 4},
        {"-1", -1},
        {"0.4", 0},
        {"abc", 0},
        {"", 0},
        {"1x", 1},
        {"99999", 1},
        {"-70000", 1},
        {"12345678901234567890", 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(account::apopValue(QString::fromLatin1(text)), value) << text;
}

}  // namespace
