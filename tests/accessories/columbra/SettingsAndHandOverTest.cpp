// The viewer's settings file and the hand-over file, on real files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "HandOverText.h"
#include "ViewerSettings.h"

using namespace columbra;

namespace {

// A file that cannot be opened reads as empty, so the result proves something only when compared
// with content that is not empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed as f leaves scope, so the bytes are written out before the caller opens the
// path again.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets a fresh folder that is removed with the fixture; at() only forms a path and
// creates nothing.
class ColumbraFiles : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST(ColumbraColours, StoredNumbersAreRedLowGreenMiddleBlueHigh) {
    // 0x123456 has three different bytes and splits into blue 0x12, green 0x34 and red 0x56, so it
    // catches a swapped order that black, white or pure green would let through.
    struct Case {
        qint64 stored;
        QColor colour;
    } const cases[] = {
        {0, QColor(0, 0, 0)},
        {255, QColor(255, 0, 0)},
        {65280, QColor(0, 255, 0)},
        {16711680, QColor(0, 0, 255)},
        {16777215, QColor(255, 255, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
        {0xE6F5FF, QColor(255, 245, 230)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(colourFromStored(c.stored), c.colour);
        EXPECT_EQ(storedFromColour(c.colour), c.stored);
    }
    // Bits above the third byte carry no colour.
    EXPECT_EQ(colourFromStored(0x7F00FF00), QColor(0, 255, 0));
    // Colours given in other models convert through RGB.
    EXPECT_EQ(storedFromColour(QColor::fromHsv(0, 255, 255)), 255);
}

TEST_F(ColumbraFiles, ColoursReadFromTheFileOrTheReadablePair) {
    // A missing key counts as 0, which is why the text colour alone gives 255 on 0 and is kept,
    // while no keys at all give 0 on 0. Equal colours are replaced by the readable pair, both of
    // them together. The comparison looks at the low three bytes: 33554687 is 0x020000FF, the same
    // red as 255.
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file
        qint64 text, background;
    } const cases[] = {
        {"no file: black on black would hide the text", {}, kReadableText, kReadableBackground},
        {"file without the keys", "[EXEINI]\r\n", kReadableText, kReadableBackground},
        {"white on blue", "[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=8388608\r\n", 16777215, 8388608},
        {"keys in another case", "[exeini]\r\nnumber=255\r\nnumber2=0\r\n", 255, 0},
        {"equal colours", "[EXEINI]\r\nNUMBER=4210752\r\nNUMBER2=4210752\r\n", kReadableText,
         kReadableBackground},
        {"equal once the unused high byte is dropped",
         "[EXEINI]\r\nNUMBER=33554687\r\nNUMBER2=255\r\n", kReadableText, kReadableBackground},
        {"text colour only", "[EXEINI]\r\nNUMBER=255\r\n", 255, 0},
        {"no settings file is a megabyte long",
         "[EXEINI]\r\nNUMBER=255\r\nNUMBER2=0\r\n" + QByteArray(1 << 20, '\n'), kReadableText,
         kReadableBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ini = at("ini.ini");
        // A case without bytes skips writeAll, so a file left by an earlier case has to go first,
        // wherever in the table that case stands.
        QFile::remove(ini);
        if (!c.file.isEmpty()) writeAll(ini, c.file);
        const Colours got = readColours(ini);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.background, c.background);
    }
}

TEST_F(ColumbraFiles, ColourWritesKeepTheOtherLinesAndFailInAMissingFolder) {
    const QString ini = at("ini.ini");
    // Each write must change the digits of its own key and nothing else: the key order, the CR LF
    // endings and the unknown OTHER line come back byte for byte.
    writeAll(ini, "[EXEINI]\r\nNUMBER=0\r\nNUMBER2=255\r\nOTHER=x\r\n");
    ASSERT_TRUE(writeTextColour(ini, 16777215));
    ASSERT_TRUE(writeBackgroundColour(ini, 8388608));
    EXPECT_EQ(readAll(ini),
              QByteArray("[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=8388608\r\nOTHER=x\r\n"));

    const QString nowhere = at("gone/ini.ini");
    EXPECT_FALSE(writeTextColour(nowhere, 255));
    EXPECT_FALSE(QFile::exists(nowhere));

    // A file far past any settings file is neither read whole nor rewritten.
    const QByteArray oversized = "[EXEINI]\r\nNUMBER=0\r\n" + QByteArray(1 << 20, '\n');
    writeAll(ini, oversized);
    // The refusal has to come before the file is opened for truncation, or the old content would
    // be lost although the call reports failure.
    EXPECT_FALSE(writeBackgroundColour(ini, 255));
    EXPECT_EQ(readAll(ini), oversized);
}

TEST_F(ColumbraFiles, SettingsAndHandOverAreFoundBesideTheProgramInAnyLetterCase) {
    writeAll(at("INI.INI"), "[EXEINI]\r\n");
    writeAll(at("Test.TXT"), "a");
    // The path returned carries the name as it stands on disk, which matters where file names are
    // case-sensitive. With no such file the lower-case name is returned, so a first write has a
    // path to go to.
    EXPECT_EQ(iniPathIn(dir.path()), at("INI.INI"));
    EXPECT_EQ(handOverPathIn(dir.path()), at("Test.TXT"));
    QTemporaryDir empty;
    EXPECT_EQ(iniPathIn(empty.path()), empty.filePath(QStringLiteral("ini.ini")));
}

TEST_F(ColumbraFiles, HandOverIsDecodedFromCp932) {
    // The bytes a, 0x80, b are written as two literals because a hex escape runs on through every
    // hex digit and would swallow the b. The bad byte becomes one U+FFFD and the b after it
    // survives.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } const cases[] = {
        {"a line of kanji and kana", "\x8f\x63\x8f\x91\x82\xab\r\n", QStringLiteral("縦書き\r\n")},
        {"half-width letters and katakana", "ab\xb1", QStringLiteral("abｱ")},
        {"a byte that is no character",
         "a\x80"
         "b",
         QStringLiteral("a\uFFFDb")},
        {"a lead byte without its trail at the end", "a\x8f", QStringLiteral("a\uFFFD")},
        {"empty file", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(at("test.txt"), c.bytes);
        // An empty file still gives a value, an empty text; having no value is kept for a file
        // that cannot be read.
        const std::optional<QString> got = readHandOver(at("test.txt"));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.text);
    }
}

TEST_F(ColumbraFiles, HandOverThatIsNoReadableFileGivesNothing) {
    EXPECT_FALSE(readHandOver(at("test.txt")).has_value());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("test.txt")));
    EXPECT_FALSE(readHandOver(at("test.txt")).has_value());
    // A pipe under the name would block a plain read until some writer came.
    QTemporaryDir other;
    // The pipe needs a folder of its own because the name is already taken by the directory made
    // above. Were mkfifo to fail unnoticed, the last check would pass merely for want of a file.
    const QString fifo = other.filePath(QStringLiteral("test.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readHandOver(fifo).has_value());
}

TEST_F(ColumbraFiles, HandOverIsCutAtOneMegabyteOnACharacterBoundary) {
    // "あ" is two bytes; one byte of ASCII first puts a lead byte on the last byte read.
    QByteArray bytes = "x";
    while (bytes.size() < kMaxHandOverBytes + 100) bytes += "\x82\xa0";
    writeAll(at("test.txt"), bytes);
    const std::optional<QString> got = readHandOver(at("test.txt"));
    ASSERT_TRUE(got.has_value());
    // The x takes one byte and the pairs share the rest, with the cut pair dropped. With a limit
    // of 10 that would be x, four pairs and a lone lead byte: 1 + 9 / 2 = 5 characters.
    EXPECT_EQ(got->size(), 1 + (kMaxHandOverBytes - 1) / 2);
    EXPECT_FALSE(got->contains(QChar(0xFFFD)));
    EXPECT_EQ(got->back(), QChar(u'あ'));
}

TEST_F(ColumbraFiles, ReaderFollowsTheFileAsTheClientReplacesIt) {
    HandOverReader reader(dir.path());
    EXPECT_FALSE(reader.read().has_value());
    writeAll(at("test.txt"), "\x82\xa0\r\n");
    EXPECT_EQ(reader.read(), QStringLiteral("あ\r\n"));
    EXPECT_EQ(reader.read(), QStringLiteral("あ\r\n"));
    // The new content is as long as the old and follows at once, so neither the size nor a coarse
    // modification time is sure to reveal the change.
    writeAll(at("test.txt"), "\x82\xa2\r\n");
    EXPECT_EQ(reader.read(), QStringLiteral("い\r\n"));
    QFile::remove(at("test.txt"));
    EXPECT_FALSE(reader.read().has_value());
}

TEST_F(ColumbraFiles, ShippedSettingsAreReadableAndNeverReplaceAUsersColours) {
    const auto generate = [](const QString& path, QStringList extra) {
        QProcess p;
        p.start(QStringLiteral(COLUMBRA_INI_TOOL), QStringList{path} + extra);
        // The wait has no time limit, and the exit code means something only after a normal exit,
        // so a crash is ruled out first.
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Made afresh into a folder that does not exist yet, as on a first staging.
    const QString shipped = at("stage/Edata/ini.ini");
    ASSERT_TRUE(generate(shipped, {QStringLiteral("--if-missing")}));
    // 15136255 is 0xE6F5FF, that is red 255, green 245, blue 230: black text on a pale ground, two
    // different colours that readColours hands back unchanged.
    EXPECT_EQ(readAll(shipped), QByteArray("[EXEINI]\r\nNUMBER=0\r\nNUMBER2=15136255\r\n"));
    const Colours c = readColours(shipped);
    EXPECT_EQ(c.text, 0);
    EXPECT_EQ(c.background, 15136255);

    // A user's colours stay as they are on the next staging.
    const QByteArray users = "[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=8388608\r\n";
    writeAll(shipped, users);
    // Finding the file already there must count as success for the tool, not just leave the file
    // untouched.
    ASSERT_TRUE(generate(shipped, {QStringLiteral("--if-missing")}));
    EXPECT_EQ(readAll(shipped), users);
}
