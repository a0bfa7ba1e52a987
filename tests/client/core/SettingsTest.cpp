/*
 * Runs settings reads and writes against real INI files in the fixture's folder. A key alone
 * decides which file, section and entry are used and which default applies, so callers pass
 * nothing else. Reading reports no error: a missing file, a missing entry or an unusable value
 * ends in the key's default. Writing does report failure, and the tests check both the stored
 * bytes and what a later read returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Settings.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using testing_support::readBytes;
using testing_support::writeBytes;
namespace keys = settings::keys;

namespace {

class Settings : public testing_support::ProgramFolderTest {};

TEST_F(Settings, KeysReadWithTheirDefaults) {
    writeBytes(
        data(QStringLiteral("ini.ini")),
        "[EXEINI]\r\nNUMBER16=5\r\nNUMBER32=\r\nNAME8=\r\nNAME10=\r\nNAME12=vip@example.jp\r\n");
    EXPECT_EQ(settings::readInt(keys::checkIntervalMinutes), 5);
    EXPECT_EQ(settings::readInt(keys::cleanMemoryAtStart), 0);
    EXPECT_EQ(settings::readInt(keys::showHoverHelp), 0);
    EXPECT_EQ(settings::readText(keys::keptText), QStringLiteral("GetPPSErr"))
        << "empty reads as the marker";
    EXPECT_EQ(settings::readText(keys::startupPassword), QString()) << "empty means no password";
    EXPECT_EQ(settings::readText(keys::startupPasswordConfirmation), QString())
        << "missing gives the empty default";
    EXPECT_EQ(settings::readText(keys::vipSenderAddress), QStringLiteral("vip@example.jp"));
    EXPECT_EQ(settings::readText(keys::newMailPage), QStringLiteral("GetPPSErr")) << "missing file";
}

// A number is plain digits with optional blanks around them, up to 2147483647. Signs, fractions
// and trailing text are refused, and 2147483648 gives 0 instead of being clamped to the limit.
TEST_F(Settings, AValueThatIsNoWholeNumberReadsAsTheDefault) {
    // The cleaner before receiving must not start from a number nobody wrote.
    const struct {
        const char* stored;
        int read;
    } cases[] = {
        {"1", 1},
        {" 1 ", 1},
        {"2147483647", 2147483647},
        {"1e308", 0},
        {"1.5", 0},
        {"0x1", 0},
        {"-1", 0},
        {"+1", 0},
        {"5分", 0},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"\x82\x50", 0},  // a full-width digit one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeBytes(data(QStringLiteral("ini.ini")),
                   QByteArray("[EXEINI]\r\nNUMBER33=") + c.stored + "\r\n");
        EXPECT_EQ(settings::readInt(keys::cleanMemoryBeforeReceiving), c.read);
    }
}

// Writing creates a missing file, with its section header and CRLF line ends, inside a folder that
// is already there.
TEST_F(Settings, EachFileLiesWhereTheLayoutSays) {
    ASSERT_TRUE(settings::write(keys::memoryShareToClean, QStringLiteral("40")));
    EXPECT_EQ(readBytes(data(QStringLiteral("DATA/Fdata/Sivraker.ini"))),
              QByteArray("[Setting]\r\nClearMemory=40\r\n"));
    EXPECT_EQ(settings::readInt(keys::memoryShareToClean), 40);
    ASSERT_TRUE(settings::write(keys::vipPage, QStringLiteral("3")));
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("DATA/VIP/Vip.ini"))));
    ASSERT_TRUE(settings::write(keys::popUserId, QStringLiteral("alice")));
    EXPECT_TRUE(QFile::exists(data(QStringLiteral("iniIdPass.ini"))));
}

// Folders are not created on writing, so the failure has to reach the caller; a later read falls
// back to the text marker.
TEST_F(Settings, AWriteIntoAMissingFolderFails) {
    ASSERT_TRUE(QDir(data(QStringLiteral("DATA/VIP"))).removeRecursively());
    EXPECT_FALSE(settings::write(keys::vipPage, QStringLiteral("3")).ok());
    EXPECT_EQ(settings::readText(keys::vipPage), QStringLiteral("GetPPSErr"));
}

}  // namespace
