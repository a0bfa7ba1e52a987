// The settings the client hands over in Sivraker.ini, as the cleaner reads them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CleanerSettings.h"

using sivrak::CleanerSettings;

namespace {

// Opening with WriteOnly empties an existing file, so a second call replaces the first contents.
// Without text mode the line ends reach the disk as given. A failed ASSERT here leaves only this
// helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(SivrakCleanerSettings, ReadAndBroughtIntoRange) {
    // Expected values are step, share, dialog shown, front mode. A missing key keeps its default,
    // 1, 50, true or 0, but a key with an empty value counts as 0: the share becomes 0 and the
    // dialog is hidden, while the step is raised back to 1.
    struct Case {
        const char* what;
        const char* file;  // nullptr: no file
        CleanerSettings expected;
    } const cases[] = {
        {"no file", nullptr, {1, 50, true, 0}},
        {"empty section", "[Setting]\r\n", {1, 50, true, 0}},
        {"as the client writes it",
         "[Setting]\r\nDlgVisble=0\r\nClearMemory=30\r\n",
         {1, 30, false, 0}},
        {"every key",
         "[Setting]\r\nSum=3\r\nClearMemory=100\r\nDlgVisble=1\r\nDlgSetFrontMode=2\r\n",
         {3, 100, true, 2}},
        {"letter case of section and keys",
         "[setting]\r\nclearmemory=7\r\nDLGVISBLE=0\r\n",
         {1, 7, false, 0}},
        {"step 0 would never advance", "[Setting]\r\nSum=0\r\n", {1, 50, true, 0}},
        {"negative step", "[Setting]\r\nSum=-3\r\n", {1, 50, true, 0}},
        {"share above 100", "[Setting]\r\nClearMemory=250\r\n", {1, 100, true, 0}},
        {"huge share", "[Setting]\r\nClearMemory=99999999999\r\n", {1, 100, true, 0}},
        {"empty values", "[Setting]\r\nSum=\r\nClearMemory=\r\nDlgVisble=\r\n", {1, 0, false, 0}},
        {"other section", "[EXEINI]\r\nClearMemory=10\r\n", {1, 50, true, 0}},
        {"Unix line ends", "[Setting]\nClearMemory=12\nSum=2\n", {2, 12, true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each row keeps an earlier row's file from being found by a later
        // one.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (c.file) writeFile(dir.filePath(QStringLiteral("Sivraker.ini")), c.file);
        const CleanerSettings s = sivrak::readCleanerSettings(sivrak::settingsPath(dir.path()));
        EXPECT_EQ(s.sum, c.expected.sum);
        EXPECT_EQ(s.clearMemory, c.expected.clearMemory);
        EXPECT_EQ(s.dialogVisible, c.expected.dialogVisible);
        EXPECT_EQ(s.frontMode, c.expected.frontMode);
    }
}

TEST(SivrakCleanerSettings, FileOfAMegabyteReadsAsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Sivraker.ini"));
    const QByteArray settings = "[Setting]\r\nSum=2\r\nClearMemory=7\r\nDlgVisble=0\r\n";
    writeFile(path, settings + QByteArray(1000, '\n'));
    EXPECT_EQ(sivrak::readCleanerSettings(path).clearMemory, 7);
    // The settings take 46 bytes, so the first file has 1046 bytes and this one 1048622, just over
    // a megabyte. Its valid lines at the top are ignored too: the step comes back as 1, not 2.
    writeFile(path, settings + QByteArray(1 << 20, '\n'));
    const CleanerSettings s = sivrak::readCleanerSettings(path);
    EXPECT_EQ(s.sum, 1);
    EXPECT_EQ(s.clearMemory, 50);
    EXPECT_TRUE(s.dialogVisible);
}

TEST(SivrakCleanerSettings, FileIsFoundWhateverItsLetterCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("SIVRAKER.INI")), "[Setting]\r\nClearMemory=9\r\n");
    // The path returned carries the name as it is on disk, which a file system that tells letter
    // case apart needs for opening it.
    EXPECT_EQ(sivrak::settingsPath(dir.path()), dir.filePath(QStringLiteral("SIVRAKER.INI")));
    EXPECT_EQ(sivrak::readCleanerSettings(sivrak::settingsPath(dir.path())).clearMemory, 9);
}
