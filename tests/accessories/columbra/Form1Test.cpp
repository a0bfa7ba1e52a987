// The viewer's window, headless, through its real widgets.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Form1.h"
#include "PickColor.h"
#include "ViewerSettings.h"
#include "forms/Twips.h"
#include "support/CaptionFit.h"
#include "support/ScriptedServices.h"

using columbra::Form1;

namespace {

// Gives each test its own temporary hand-over folder and a window opened on it. A test writes
// test.txt or ini.ini before open() when the start is to find them, then drives the real widgets
// and judges the result by the pixels of a grabbed picture, the widgets' positions and the saved
// file.
class ColumbraWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A subfolder, so that a test can delete it whole while dir itself stays.
        folder = dir.filePath(QStringLiteral("Edata"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override {
        // The picker is set outside the window, so one left in place would answer the next test's
        // colour buttons.
        columbra::setColourPicker(nullptr);
        window.reset();
    }

    QString at(const char* name) const { return folder + u'/' + QString::fromLatin1(name); }
    void write(const char* name, const QByteArray& bytes) {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // f closes on leaving, which flushes the bytes before the window next looks for the file.
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A missing file reads as empty, so a test that needs the difference asks QFile::exists.
    QByteArray read(const char* name) const {
        QFile f(at(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Form1* open() {
        // The new window is built before the assignment destroys the old one, so a test of a
        // second start resets window first to keep the two from overlapping.
        window = std::make_unique<Form1>(folder);
        window->load();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }

    // The page above the two strips, as the user sees it now.
    QImage page() const {
        const QImage all = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Picture3 is the upper of the two strips (465 against 480 in the height test), so cutting
        // at its top drops both.
        return all.copy(0, 0, all.width(), window->Picture3->y());
    }
    QColor paper() const { return columbra::colourFromStored(window->backgroundColour()); }
    QRect inkOnPage() const {
        const QImage p = page();
        const QColor bg = paper();
        // Starts null and grows to the bounding box of the differing pixels, so a page without ink
        // leaves it empty.
        QRect ink;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.pixelColor(x, y) != bg) ink |= QRect(x, y, 1, 1);
        return ink;
    }
    // Whether any pixel of the page, or of `area` of it, is in colour c.
    bool pageHolds(const QColor& c, const QRect& area = QRect()) const {
        const QImage p = area.isNull() ? page() : page().copy(area);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.pixelColor(x, y) == c) return true;
        return false;
    }

    QTemporaryDir dir;
    QString folder;
    testing_support::ScopedScriptedServices services;
    std::unique_ptr<Form1> window;
};

}  // namespace

TEST_F(ColumbraWindow, OpensWithItsCaptionStripsAndButtonsShownWhole) {
    Form1* w = open();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("縦書き文字。フォームのストレッチ、最大化が可能です。"));
    EXPECT_EQ(w->size(), QSize(555, 505));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("文字、背景色の変更は自動保存され、次回より有効。"
                                                "次回より、記号等の表示不具合を自動修正。"));
    EXPECT_EQ(w->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {w->Command3, "L Quick"}, {w->Command2, "←"},      {w->Command1, "→"},
        {w->Command4, "R Quick"}, {w->Command5, "文字色"}, {w->Command6, "背景色"}};
    // Below zero, so that a first button at x 0 would pass.
    int left = -1;
    for (const auto& [b, caption] : buttons) {
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(b->isVisible());
        EXPECT_GT(b->x(), left);  // left to right in this order
        left = b->x();
    }
    EXPECT_EQ(w->Command3->palette().color(QPalette::Button), QColor(0, 128, 0));
    EXPECT_EQ(w->Command6->palette().color(QPalette::Button), QColor(192, 64, 0));
    EXPECT_EQ(testing_support::clippedCaptions(w), QStringList());
    // 374 is 17 cells of 22 pixels.
    EXPECT_EQ(w->glyphStrip().size(), QSize(374, 22));
}

TEST_F(ColumbraWindow, ShowsTheHandedOverMailInVerticalWriting) {
    write("test.txt", "\x8f\x63\x8f\x91\x82\xab\r\n");  // 縦書き CR LF
    open();
    // Three characters down the column at x 500; the LF's cell beside it shows nothing.
    const QRect ink = inkOnPage();
    // 66 is three cells of 22. contains() is false for a null rectangle, so a page without ink
    // fails here too.
    EXPECT_TRUE(QRect(500, 10, 22, 66).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // Ink starts at y 10 or lower, so more than 44 rows of it must reach the third cell, which
    // begins at y 54.
    EXPECT_GT(ink.height(), 44);
    EXPECT_TRUE(pageHolds(columbra::colourFromStored(window->textColour())));
}

TEST_F(ColumbraWindow, MissingHandOverDrawsTheBackgroundOnlyAndNoMessage) {
    Form1* w = open();
    for (int tick = 0; tick < 3; ++tick) {
        // Called directly, so the test need not wait out the 500 ms interval.
        w->Timer1_Timer();
        EXPECT_TRUE(inkOnPage().isEmpty());
    }
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 500);

    // The timer's next look finds a file the client wrote meanwhile, and later another.
    write("test.txt", "\x82\xa0\r\n");  // あ
    w->Timer1_Timer();
    const QRect first = inkOnPage();
    EXPECT_TRUE(QRect(500, 10, 22, 22).contains(first));
    write("test.txt", "\r\n\x82\xa0\r\n");  // a blank line, then あ below its LF
    w->Timer1_Timer();
    // One column to the left, 500 - 22 = 478, and one cell down, 10 + 22 = 32.
    EXPECT_TRUE(QRect(478, 32, 22, 22).contains(inkOnPage()));
    // A repaint draws the same picture again, not over itself.
    const QImage before = page();
    w->Timer1_Timer();
    // Soft glyph edges blended a second time onto the old picture would come out different, which
    // an exact comparison catches.
    EXPECT_EQ(page(), before);
}

TEST_F(ColumbraWindow, ScrollButtonsMoveTheColumns) {
    // Forty one-character lines: columns from x 500 leftwards, far past the window.
    QByteArray lines;
    for (int i = 0; i < 40; ++i) lines += "\x82\xa0\r\n";
    write("test.txt", lines);
    Form1* w = open();
    for (int i = 0; i < 3; ++i) QTest::mouseClick(w->Command1, Qt::LeftButton);
    // Command1 adds 200 a click, 500 + 3 x 200 = 1100, and Command2 takes 200 off again.
    EXPECT_EQ(w->startPosition(), 1100);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(w->startPosition(), 900);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    // Command3 takes off 500 a click: 900 - 2 x 500 = -100. Command4 below adds the same 500.
    EXPECT_EQ(w->startPosition(), -100);
    // Column k is at -100 - 44k (two columns per line): none is in sight.
    EXPECT_TRUE(inkOnPage().isEmpty());
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(w->startPosition(), 400);
    // The first column is now at x 400.
    const QRect ink = inkOnPage();
    // Later columns lie further left, so the right edge of the ink belongs to the first column,
    // which covers x 400 to 421.
    EXPECT_GE(ink.right(), 400);
    EXPECT_LT(ink.right(), 422);
}

TEST_F(ColumbraWindow, WithoutSettingsTheTextIsReadableAndPickedColoursAreKept) {
    write("test.txt", "-\x81\x5b\x82\xa0\r\n");  // - ー あ
    Form1* w = open();
    EXPECT_EQ(w->textColour(), columbra::kReadableText);
    EXPECT_EQ(w->backgroundColour(), columbra::kReadableBackground);
    // Falling back to the readable colours does not write them; the file appears once a colour
    // button has been used.
    EXPECT_FALSE(QFile::exists(at("ini.ini")));

    columbra::setColourPicker([](QWidget*) { return std::optional<QColor>(Qt::white); });
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    // Three bytes of 255: 255 + 255 x 256 + 255 x 65536 = 16777215.
    EXPECT_EQ(w->textColour(), 16777215);
    EXPECT_EQ(read("ini.ini"), QByteArray("[EXEINI]\r\nNUMBER=16777215\r\n"));
    EXPECT_TRUE(pageHolds(Qt::white));
    // A symbol from the glyph strip keeps the colours of the start until the next start;
    // the font's vertical form of ー is drawn as every other character is.
    const auto cell = [](int row) { return QRect(500, 10 + 22 * row, 22, 22); };
    const QColor startText = columbra::colourFromStored(columbra::kReadableText);
    EXPECT_TRUE(pageHolds(startText, cell(0)));
    EXPECT_FALSE(pageHolds(Qt::white, cell(0)));
    EXPECT_TRUE(pageHolds(Qt::white, cell(1)));
    EXPECT_FALSE(pageHolds(startText, cell(1)));

    // A cancelled background colour stores the one in use.
    columbra::setColourPicker([](QWidget*) { return std::optional<QColor>(); });
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_EQ(w->backgroundColour(), columbra::kReadableBackground);
    // The cancelled choice still adds NUMBER2. 15136255 is red 255, green 245 and blue 230, with
    // red in the lowest byte.
    EXPECT_EQ(read("ini.ini"), QByteArray("[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=15136255\r\n"));
    EXPECT_TRUE(services->messages.empty());

    columbra::setColourPicker([](QWidget*) { return std::optional<QColor>(QColor(0, 0, 128)); });
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    // Pixel (5, 5) lies above the first row of cells at y 10, so no character covers it.
    EXPECT_EQ(page().pixelColor(5, 5), QColor(0, 0, 128));
    // Blue is the highest byte, 128 x 65536 = 8388608. The NUMBER2 line is replaced, not added
    // again, and NUMBER stays as it was.
    EXPECT_EQ(read("ini.ini"), QByteArray("[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=8388608\r\n"));

    // The next start uses them.
    window.reset();
    Form1* again = open();
    EXPECT_EQ(again->textColour(), 16777215);
    EXPECT_EQ(again->backgroundColour(), 8388608);
    EXPECT_EQ(page().pixelColor(5, 5), QColor(0, 0, 128));
}

TEST_F(ColumbraWindow, EqualStoredColoursGiveTheReadablePair) {
    // Zero for both is black on black, which would hide the text although each value is a valid
    // colour by itself.
    write("ini.ini", "[EXEINI]\r\nNUMBER=0\r\nNUMBER2=0\r\n");
    Form1* w = open();
    EXPECT_EQ(w->textColour(), columbra::kReadableText);
    EXPECT_EQ(w->backgroundColour(), columbra::kReadableBackground);
    EXPECT_EQ(page().pixelColor(5, 5), columbra::colourFromStored(columbra::kReadableBackground));
}

TEST_F(ColumbraWindow, AColourThatCannotBeSavedIsReported) {
    Form1* w = open();
    // The folder goes after the start, so the window opens normally and it is the save that fails.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    columbra::setColourPicker([](QWidget*) { return std::optional<QColor>(Qt::red); });
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(w->textColour(), 255);  // in use for this run all the same
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(
        services->messages[0].text.startsWith(QStringLiteral("色の設定を保存できませんでした。")));
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Exclamation);
}

TEST_F(ColumbraWindow, ColumnsAndStripsFollowTheWindowHeight) {
    // No line ends here, so a new column starts just where the column height forces one.
    write("test.txt", QByteArray("\x82\xa0").repeated(40));
    Form1* w = open();
    struct Case {
        int twips;
        double columnHeight;
        int buttonsTop, noticeTop;
        // A column also takes the cell that crosses its height. With 423.5 the 20th cell starts at
        // 19 x 22 = 418, still below the limit; with 329.4 the 15th starts at 308, and a 16th
        // would start at 330, just past it.
        int perColumn;  // characters in the first column
    } const cases[] = {{8000, 423.5294, 480, 465, 20}, {7000, 329.4118, 412, 392, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        w->setOuterSizeTwips(8325, c.twips);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->outerHeightTwips(), c.twips);
        EXPECT_NEAR(w->columnHeight(), c.columnHeight, 1e-3);
        EXPECT_EQ(w->Picture2->y(), c.buttonsTop);
        EXPECT_EQ(w->Picture3->y(), c.noticeTop);
        EXPECT_EQ(w->Picture2->x(), 8);  // only the tops move
        // Scans x 500 to 521 alone, because the wrapped columns to the left would hide where the
        // first one ends.
        const QRect firstColumn = [&] {
            const QImage p = page();
            QRect ink;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 500; x < 522; ++x)
                    if (p.pixelColor(x, y) != paper()) ink |= QRect(x, y, 1, 1);
            return ink;
        }();
        // For 20 characters the lowest ink must lie past 10 + 22 x 19 = 428, inside the last cell,
        // and before 450, where a 21st would start.
        EXPECT_GT(firstColumn.bottom(), 10 + 22 * (c.perColumn - 1));
        EXPECT_LT(firstColumn.bottom(), 10 + 22 * c.perColumn);
    }
    w->showMaximized();
    QCoreApplication::processEvents();
    // A second pass picks up events that handling the first batch may have posted.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->isMaximized());
    const int h = w->outerHeightTwips();
    // The tops below hold for a maximized window of at least this height. A window merely sized to
    // 8000 follows other numbers: 480 in the table, against 8000 / 20 + 120 = 520 by this formula.
    ASSERT_GE(h, 7650);
    EXPECT_EQ(w->Picture2->y(), qRound(h / 20.0 + 120));
    EXPECT_EQ(w->Picture3->y(), qRound(h / 20.0 + 100));
}
