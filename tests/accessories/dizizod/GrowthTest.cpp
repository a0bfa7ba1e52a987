/*
 * Checks the two steps from a settings file to a fish: readGrowthIndex() turns the file into a
 * whole number, and growthFor() turns that number into the figure shown, the bar and the size in
 * twips. Unreadable input becomes 0 in the first step, while the limits on bar and size belong to
 * the second. The files are written as raw bytes, so damaged and hand-edited ones can be tried as
 * well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "Growth.h"

using dizizod::growthFor;
using dizizod::readGrowthIndex;

namespace {

struct GrowthCase {
    const char* name;
    std::optional<QByteArray> file;  // nothing: no file at all
    int shown;
    int bar;
    double width;
    double height;
};

// Puts the key between others. The last line holds bytes that are not valid UTF-8, which must not
// disturb the reading of the number.
QByteArray settingsWith(const QByteArray& value) {
    return "[EXEINI]\r\nNUMBER7=1\r\nNUMBER28=" + value + "\r\nNAME9=\x83\x65\x83\x58\x83\x67\r\n";
}

// Leading digits count, so "42abc" reads as 42 and gives 4650 * 0.42 = 1953 by 756. A number too
// large for an int ends at 100, not at a wrapped value. The oversized file holds a good 37 and
// still gives 0, so its length alone rules it out.
TEST(DizizodGrowthTest, SettingsCopyGivesNumberBarAndFishSize) {
    const GrowthCase cases[] = {
        {"far past full growth", settingsWith("250"), 100, 100, 4650, 1800},
        {"between", settingsWith("37"), 37, 37, 1720.5, 666},
        {"below the least size", settingsWith("5"), 5, 5, 465, 180},
        {"exactly full", settingsWith("100"), 100, 100, 4650, 1800},
        {"exactly the least size", settingsWith("10"), 10, 10, 465, 180},
        {"missing file", std::nullopt, 0, 0, 465, 180},
        {"missing key", QByteArray("[EXEINI]\r\nNUMBER27=40\r\n"), 0, 0, 465, 180},
        {"not a number", settingsWith("abc"), 0, 0, 465, 180},
        {"digits then text", settingsWith("42abc"), 42, 42, 1953, 756},
        {"negative, edited by hand", settingsWith("-5"), -5, 0, 465, 180},
        {"beyond any integer", settingsWith("99999999999999"), 100, 100, 4650, 1800},
        {"empty value", settingsWith(""), 0, 0, 465, 180},
        {"no copy is a megabyte long", settingsWith("37") + QByteArray(1 << 20, '\n'), 0, 0, 465,
         180},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the case without a file cannot find an earlier one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ini.ini"));
        if (c.file) {
            // Closes at the end of this block, before the file is read.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.file);
        }
        const auto g = growthFor(readGrowthIndex(path));
        EXPECT_EQ(g.shown, c.shown);
        EXPECT_EQ(g.bar, c.bar);
        EXPECT_DOUBLE_EQ(g.fishWidthTwips, c.width);
        EXPECT_DOUBLE_EQ(g.fishHeightTwips, c.height);
    }
}

TEST(DizizodGrowthTest, SectionAndKeyMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ini.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[exeini]\r\nnumber28=61\r\n");
    // The file object lives on to the end of the test, so without this the text might still sit in
    // its buffer when the file is read.
    f.close();
    EXPECT_EQ(readGrowthIndex(path), 61);
}

TEST(DizizodGrowthTest, FolderInPlaceOfTheSettingsCopyReadsZero) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ini.ini")));
    EXPECT_EQ(readGrowthIndex(dir.filePath(QStringLiteral("ini.ini"))), 0);
}

// The lowest int is where negating or subtracting would overflow; it has to land on the lower
// limits like any other negative number.
TEST(DizizodGrowthTest, MostNegativeIndexStaysAtTheLeastSize) {
    const auto g = growthFor(INT_MIN);
    EXPECT_EQ(g.bar, 0);
    EXPECT_EQ(g.sizePercent, 10);
}

}  // namespace
