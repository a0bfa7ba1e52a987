/*
 * Pins down how keyed text settings are read from and written to a CP932 file, byte for byte. The
 * read tests put raw bytes on disk and compare decoded text or numbers; the write tests compare
 * the whole file afterwards, so that a change outside the addressed key shows up. Every helper
 * call goes through a new ProfileFile on the same path, so what a test sees comes from the disk
 * and not from an object kept between calls. Refused writes must leave whatever was under the name
 * as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "profile/ProfileFile.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using profile::ProfileFile;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class Profile : public testing_support::ProgramFolderTest {
  protected:
    QString file() const { return data(QStringLiteral("ini.ini")); }
    ProfileFile profile() const { return ProfileFile(file()); }
    QString text(const char* section, const char* key, const QString& def = QString()) const {
        return profile().readText(QString::fromLatin1(section), QString::fromLatin1(key), def);
    }
    int number(const char* section, const char* key, int def = 0) const {
        return profile().readInt(QString::fromLatin1(section), QString::fromLatin1(key), def);
    }
};

// Reading: one fixture file that holds every awkward shape at once.
TEST_F(Profile, ReadsFollowTheProfileRules) {
    QByteArray bytes;
    bytes += "; comment line kept\r\n";
    bytes += "[ExeIni]\r\n";
    bytes += "NUMBER16=5 minutes\r\n";
    bytes += "NUMBER7=abc\r\n";
    bytes += "NUMBER9=\r\n";
    bytes += "number10 = 42 \n";                     // LF line, blanks around
    bytes += "NAME9=\x83\x5b\x83\x5d\x95\x5c]\r\n";  // trail bytes equal to [ ] and a bracket
    bytes += "NAME8=first\r\n";
    bytes += "NAME8=second\r\n";
    bytes += "[\x83\x5d]\r\n";  // section named by a character with trail ]
    bytes += "KEY=in kana section\r\n";
    bytes += "[EXEINI]\r\n";  // a repeated section is not read
    bytes += "NAME12=from repeated section\r\n";
    bytes += "[Last]\r\n";
    bytes += "LONG=" + QByteArray(300, 'x');  // no final line break
    writeBytes(file(), bytes);

    // A number is taken from the leading digits, so "5 minutes" gives 5, while "abc" has none and
    // gives 0.
    EXPECT_EQ(number("EXEINI", "NUMBER16"), 5);
    EXPECT_EQ(number("EXEINI", "NUMBER7"), 0);
    // The default stands in for a missing key, not for an empty value: NUMBER9 is present, so the
    // result is 0 and not 7. The text read of the same key below gives an empty string for the
    // same reason.
    EXPECT_EQ(number("EXEINI", "NUMBER9", 7), 0);
    EXPECT_EQ(number("exeini", "NUMBER10"), 42);
    EXPECT_EQ(number("EXEINI", "NUMBER99", 3), 3);
    EXPECT_EQ(number("NOSECTION", "NUMBER16", 3), 3);
    // In CP932 the second byte of a character may equal an ASCII bracket or backslash: 83 5B is ゼ,
    // 83 5D is ゾ and 95 5C is 表. A parser that looked at single bytes would see syntax inside
    // these characters; the last 5D stands alone and is a real bracket.
    EXPECT_EQ(text("EXEINI", "name9"), QStringLiteral("ゼゾ表]"));
    EXPECT_EQ(text("EXEINI", "NAME8"), QStringLiteral("first"));
    // NAME12 stands only under the second [EXEINI], and the lookup stops at the first, so the
    // caller's default comes back.
    EXPECT_EQ(text("EXEINI", "NAME12", QStringLiteral("GetPPSErr")), QStringLiteral("GetPPSErr"));
    EXPECT_EQ(text("EXEINI", "NUMBER9", QStringLiteral("GetPPSErr")), QString());
    // The header's bytes are 5B 83 5D 5D. Ending the name at the first 5D would leave half a
    // character and the section would not be found.
    EXPECT_EQ(profile().readText(QStringLiteral("ゾ"), QStringLiteral("key")),
              QStringLiteral("in kana section"));
    EXPECT_EQ(text("Last", "LONG"), QString(255, u'x'));
}

TEST_F(Profile, TextReadsStopAt255BytesOnACharacterBoundary) {
    // 127 double-byte characters are 254 bytes; the 128th would end at byte 256.
    writeBytes(file(), "[EXEINI]\r\nA=" + QByteArray("\x95\x5c").repeated(200) + "\r\nB=x" +
                           QByteArray("\x95\x5c").repeated(200) + "\r\n");
    EXPECT_EQ(text("EXEINI", "A"), QString(127, QChar(u'表')));
    // The single-byte x shifts the boundary: 1 + 127 * 2 is exactly 255, so the limit is filled.
    // In A the same 127 characters leave one byte unused, because half a character must not be
    // returned.
    EXPECT_EQ(text("EXEINI", "B"), u'x' + QString(127, QChar(u'表')));
}

TEST_F(Profile, MissingFileGivesDefaults) {
    EXPECT_EQ(number("EXEINI", "NUMBER7", 0), 0);
    EXPECT_EQ(text("EXEINI", "NAME8", QStringLiteral("GetPPSErr")), QStringLiteral("GetPPSErr"));
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Profile, WritesChangeOneKeyAndKeepEveryOtherByte) {
    struct Case {
        const char* name;
        // A null array means that no file exists before the write, which differs from an existing
        // empty file.
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    // A replaced line takes the caller's spelling of the key, so number7 becomes NUMBER7, and
    // keeps its own line ending. An existing section header keeps its spelling even when asked for
    // as exeini. A new key goes after the last key of its section, before the blank line that
    // separates the next one. Added lines end in CRLF, and a last line without a break is given
    // one first, or the new header would be glued to B=2.
    const Case cases[] = {
        {"missing file is created",
         {},
         "EXEINI",
         "NUMBER7",
         QStringLiteral("1"),
         "[EXEINI]\r\nNUMBER7=1\r\n"},
        {"value replaced, LF lines and unknown lines kept",
         "junk line\n[EXEINI]\nnumber7=0\n; note\n", "EXEINI", "NUMBER7", QStringLiteral("1"),
         "junk line\n[EXEINI]\nNUMBER7=1\n; note\n"},
        {"key added at the end of its own section", "[EXEINI]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n",
         "exeini", "C", QStringLiteral("3"), "[EXEINI]\r\nA=1\r\nC=3\r\n\r\n[Other]\r\nB=2\r\n"},
        {"section added after a last line without a break", "[Other]\r\nB=2", "EXEINI", "A",
         QStringLiteral("x"), "[Other]\r\nB=2\r\n[EXEINI]\r\nA=x\r\n"},
        {"first of repeated keys and sections written",
         "[EXEINI]\r\nA=1\r\nA=2\r\n[EXEINI]\r\nA=3\r\n", "EXEINI", "A", QStringLiteral("9"),
         "[EXEINI]\r\nA=9\r\nA=2\r\n[EXEINI]\r\nA=3\r\n"},
        {"value stored in CP932 with trail bytes", "[EXEINI]\r\n", "EXEINI", "NAME9",
         QStringLiteral("表ゾ"), "[EXEINI]\r\nNAME9=\x95\x5c\x83\x5d\r\n"},
        {"empty value", "[EXEINI]\r\nNAME9=abc\r\n", "EXEINI", "NAME9", QString(),
         "[EXEINI]\r\nNAME9=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the first case's missing file and each later case would start from the
        // previous result.
        QFile::remove(file());
        if (!c.before.isNull()) writeBytes(file(), c.before);
        ASSERT_TRUE(profile().writeText(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                        c.value));
        EXPECT_EQ(readBytes(file()), c.after);
    }
}

TEST_F(Profile, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
    const QString path = data(QStringLiteral("NoSuchFolder/Vip.ini"));
    const platform::Status s = ProfileFile(path).writeText(
        QStringLiteral("EXEINI"), QStringLiteral("NAME"), QStringLiteral("1"));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// A file far larger than any settings file is neither read whole nor rewritten: its keys
// give their defaults and a write fails, leaving every byte.
TEST_F(Profile, AFileLargerThanAnySettingsFileGivesDefaultsAndIsNotRewritten) {
    const QByteArray head = "[EXEINI]\r\nNUMBER7=5\r\n";
    // The padding brings the total to exactly kMaxFileBytes, the largest size still read.
    writeBytes(file(), head + QByteArray(ProfileFile::kMaxFileBytes - head.size(), '\n'));
    EXPECT_EQ(number("EXEINI", "NUMBER7"), 5) << "a file of exactly the limit is read";
    // Here the head comes on top of a full limit, so the file is 21 bytes too long. The key still
    // stands at the very start, which shows that the size alone decides, not where the key lies.
    const QByteArray oversized = head + QByteArray(ProfileFile::kMaxFileBytes, '\n');
    writeBytes(file(), oversized);
    EXPECT_EQ(number("EXEINI", "NUMBER7", 9), 9);
    const platform::Status s = profile().writeText(QStringLiteral("EXEINI"),
                                                   QStringLiteral("NUMBER7"), QStringLiteral("6"));
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(readBytes(file()), oversized);
}

// A pipe or a folder under a settings file's name is no settings file: reading gives the
// defaults at once instead of waiting for a writer, and a write leaves it in place.
TEST_F(Profile, APipeOrAFolderUnderTheNameGivesDefaultsAndIsNotReplaced) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    EXPECT_EQ(number("EXEINI", "NUMBER7", 9), 9);
    EXPECT_FALSE(profile().writeText(QStringLiteral("EXEINI"), QStringLiteral("NUMBER7"),
                                     QStringLiteral("6")));
    // Had the write replaced the pipe with a new file, this would be a regular file.
    EXPECT_FALSE(QFileInfo(file()).isFile());
    // The name must be free before a folder can take it.
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(QDir().mkdir(file()));
    EXPECT_EQ(text("EXEINI", "NAME8", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(profile().writeText(QStringLiteral("EXEINI"), QStringLiteral("NAME8"),
                                     QStringLiteral("y")));
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(Profile, ALineBreakOrNulInASectionKeyOrValueIsRefusedAndTheFileKept) {
    const QByteArray before = "[EXEINI]\r\nNAME9=old\r\nNAME10=hash\r\n";
    const QString ok = QStringLiteral("x");
    // Written as they are, these would do more than set one value: "a\nNUMBER31=1" would add a
    // second key, and "a\r[x]" has a lone carriage return before something shaped like a header.
    // The NUL string needs its length of 3 given, or it would end after the a.
    const QString breaks[] = {QStringLiteral("a\r\nb"), QStringLiteral("a\nNUMBER31=1"),
                              QStringLiteral("a\r[x]"), QStringLiteral("a\n"),
                              QString::fromUtf16(u"a\0b", 3)};
    for (const QString& bad : breaks) {
        const std::tuple<const char*, QString, QString, QString> parts[] = {
            {"value", QStringLiteral("EXEINI"), QStringLiteral("NAME9"), bad},
            {"key", QStringLiteral("EXEINI"), bad, ok},
            {"section", bad, QStringLiteral("NAME9"), ok},
        };
        for (const auto& [part, section, key, value] : parts) {
            SCOPED_TRACE(std::string(part) + " " + qPrintable(bad.toHtmlEscaped()));
            // Restored for every part, so that damage done by one combination cannot hide or cause
            // a failure in the next.
            writeBytes(file(), before);
            const platform::Status s = profile().writeText(section, key, value);
            EXPECT_FALSE(s.ok());
            EXPECT_TRUE(s.message().contains(file())) << qPrintable(s.message());
            EXPECT_EQ(readBytes(file()), before);
        }
        // Nor is a missing file created for it.
        QFile::remove(file());
        EXPECT_FALSE(profile().writeText(QStringLiteral("EXEINI"), QStringLiteral("NAME9"), bad));
        EXPECT_FALSE(QFile::exists(file()));
    }
}

TEST_F(Profile, AWriteLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(
        profile().writeText(QStringLiteral("EXEINI"), QStringLiteral("A"), QStringLiteral("1")));
    QDir dir(data(QString()));
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also be
    // found.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ini.ini")});
}

}  // namespace
