/*
 * Checks the text rules of the editor's files on plain values, with a disk used only for the write
 * and read test. Bytes on their way in are decoded from CP932 and cut into lines that end in CR
 * LF; text on its way out gets its breaks unified and goes back to CP932, with "?" for what that
 * code page lacks. The count of such characters is tested apart from the conversion. Path cutting,
 * the header labels, the header block above a body and the on/off counter are pinned separately.
 * Most tests run tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "EditorTextFile.h"

using namespace Qt::StringLiterals;
using editing::EditorTextFile;
using editing::EditorWindow;
using editing::SaveCommand;

namespace {

struct OpenCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

// CR LF and a lone CR end a line, a lone LF does not: "a\nb\n" is a single line, keeps both LFs
// and gets CR LF behind them. A last line without a break gains one, a finished one gains nothing,
// and an empty file stays empty.
TEST(EditorTextFileTest, OpenRuleEndsEveryLineWithCrLf) {
    const OpenCase cases[] = {
        {"empty file", QByteArray(), QString()},
        {"no final break", "abc", u"abc\r\n"_s},
        {"final CR LF", "abc\r\n", u"abc\r\n"_s},
        {"LF only stays inside the line", "a\nb\n", u"a\nb\n\r\n"_s},
        {"lone CR ends a line", "a\rb", u"a\r\nb\r\n"_s},
        {"empty lines", "\r\n\r\n", u"\r\n\r\n"_s},
        {"circled one, wave dash, stock mark", "\x87\x40\x81\x60\x87\x8A", u"①～㈱\r\n"_s},
        {"half-width kana", "\xB6\xC5\r\n\xBA\xCB\xDF", u"ｶﾅ\r\nｺﾋﾟ\r\n"_s},
    };
    for (const OpenCase& c : cases)
        EXPECT_EQ(EditorTextFile::openedText(c.bytes), c.text) << c.name;
}

TEST(EditorTextFileTest, SavedBytesAreCp932WithOneFinalCrLf) {
    EXPECT_EQ(EditorTextFile::savedBytes(u"①～㈱ｶﾅ"_s),
              QByteArray("\x87\x40\x81\x60\x87\x8A\xB6\xC5\r\n"));
    // The body box keeps its breaks as LF; the file holds CR LF, never doubled.
    EXPECT_EQ(EditorTextFile::savedBytes(u"a\nb\r\nc"_s), QByteArray("a\r\nb\r\nc\r\n"));
    // A character without a CP932 form becomes "?", its neighbours stay.
    EXPECT_EQ(EditorTextFile::savedBytes(u"a\U0001F600b"_s), QByteArray("a?b\r\n"));
    // An empty text still saves its final line break, while plainBytes adds none.
    EXPECT_EQ(EditorTextFile::savedBytes(QString()), QByteArray("\r\n"));
    EXPECT_EQ(EditorTextFile::plainBytes(QString()), QByteArray());
}

TEST(EditorTextFileTest, CountsTheCharactersASaveWouldTurnIntoQuestionMarks) {
    const std::pair<QString, qsizetype> cases[] = {
        {u"abc"_s, 0},
        {u"表①ｶﾅ?"_s, 0},   // a "?" of the text's own is no loss
        {u"a😀b€c한"_s, 3},  // an emoji of two UTF-16 units counts once
        {u"??😀\n👍?"_s, 2},
    };
    for (const auto& [text, lost] : cases) {
        SCOPED_TRACE(text.toStdString());
        // In "a😀b€c한" the emoji, the euro sign and the Hangul syllable are lost, which makes 3.
        // Letters, line breaks and question marks already in the text do not count.
        EXPECT_EQ(EditorTextFile::charactersWithoutCp932(text), lost);
    }
}

TEST(EditorTextFileTest, PathHelpersCutAtTheLastBackslash) {
    EXPECT_EQ(EditorTextFile::folderOfPath(u"C:\\a\\b.txt"_s), u"C:\\a\\"_s);
    EXPECT_EQ(EditorTextFile::fileNameOfPath(u"C:\\a\\b.txt"_s), u"b.txt"_s);
    // Without a backslash there is nothing to cut, so both helpers give back the whole text. A
    // folder that was cut off keeps its final backslash.
    EXPECT_EQ(EditorTextFile::folderOfPath(u"b.txt"_s), u"b.txt"_s);
    EXPECT_EQ(EditorTextFile::fileNameOfPath(u"b.txt"_s), u"b.txt"_s);
    EXPECT_EQ(EditorTextFile::folderOfPath(QString()), QString());
}

// The second label depends on window and command together: the reply window writes "to:" from the
// menu but "To:" from the key. Compose from the menu is the one pair whose header has no values.
TEST(EditorTextFileTest, HeaderLabelsPerWindowAndCommand) {
    struct Case {
        EditorWindow window;
        SaveCommand command;
        QString second;
        bool values;
    };
    const Case cases[] = {
        {EditorWindow::List, SaveCommand::Menu, u"From:"_s, true},
        {EditorWindow::List, SaveCommand::Key, u"From:"_s, true},
        {EditorWindow::Reply, SaveCommand::Menu, u"to:"_s, true},
        {EditorWindow::Reply, SaveCommand::Key, u"To:"_s, true},
        {EditorWindow::Compose, SaveCommand::Menu, u"From:"_s, false},
        {EditorWindow::Compose, SaveCommand::Key, u"To:"_s, true},
    };
    for (const Case& c : cases) {
        const auto labels = EditorTextFile::headerLabels(c.window, c.command);
        EXPECT_EQ(labels[0], u"Subject:"_s);
        EXPECT_EQ(labels[1], c.second);
        EXPECT_EQ(labels[2], u"Date:"_s);
        EXPECT_EQ(EditorTextFile::headerHasValues(c.window, c.command), c.values);
    }
}

TEST(EditorTextFileTest, HeaderBlockPutsFourLinesAboveTheBody) {
    const QString block =
        EditorTextFile::headerBlock({u"Subject:"_s, u"From:"_s, u"Date:"_s},
                                    {u"会議"_s, u" info"_s, u"2003/01/20"_s}, u"本文"_s);
    // Two spaces part a label from its value, and a value keeps its own: " info" ends up behind
    // three. The fourth label, "Body:", is added by the block itself.
    EXPECT_EQ(block, u"Subject:  会議\r\nFrom:   info\r\nDate:  2003/01/20\r\nBody:  本文"_s);
}

TEST(EditorTextFileTest, WriteReplacesTheFileAndFailsWithoutAPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_s);
    ASSERT_TRUE(EditorTextFile::write(path, "old").ok());
    ASSERT_TRUE(EditorTextFile::write(path, "new").ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second write replaces the first and does not append to it.
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    EXPECT_FALSE(EditorTextFile::write(QString(), "x").ok());
    // A missing folder is not created for the file; the write fails.
    EXPECT_FALSE(EditorTextFile::write(dir.filePath(u"missing/a.txt"_s), "x").ok());
    EXPECT_FALSE(EditorTextFile::read(dir.filePath(u"none.txt"_s)).ok());
}

// The caller owns the counter and the call changes it in place: 0 becomes 1 (on), 1 becomes 2
// (off), and 2 goes back to 1 (on).
TEST(EditorTextFileTest, SharedTogglesAlternateFromOn) {
    qint16 counter = 0;
    EXPECT_TRUE(editing::advanceToggle(counter));
    EXPECT_EQ(counter, 1);
    EXPECT_FALSE(editing::advanceToggle(counter));
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(editing::advanceToggle(counter));
    EXPECT_EQ(counter, 1);
}

}  // namespace
