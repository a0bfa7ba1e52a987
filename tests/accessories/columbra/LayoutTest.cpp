// The vertical layout, the resize rule and the scroll arithmetic, as plain numbers.

#include <gtest/gtest.h>

#include <climits>

#include "ResizeRule.h"
#include "VerticalLayout.h"

using namespace columbra;

namespace {

// Full-width characters 16 px wide, half-width ones 8, control characters nothing.
double fixedAdvance(char32_t c) {
    if (c < 0x20) return 0;
    return c < 0x100 ? 8 : 16;
}

// A symbol of 0 means the glyph is drawn upright as text. Any other number names a picture in the
// strip, and the text position is then just the cell's left edge.
struct Place {
    char32_t ch;
    int cellX, cellY;
    int textX;  // text position for upright characters, cell left for the others
    int symbol;
    bool drawn;
};

void expectPlaces(const std::vector<Placement>& got, const std::vector<Place>& want) {
    // The sizes must agree before the loop indexes got by want's length. A failed ASSERT leaves
    // only this helper, so the caller goes on to its next case.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "character " << i);
        EXPECT_EQ(got[i].ch, want[i].ch);
        EXPECT_EQ(got[i].cell, QRect(want[i].cellX, want[i].cellY, kCell, kCell));
        EXPECT_EQ(got[i].textAt, QPoint(want[i].textX, want[i].cellY));
        EXPECT_EQ(got[i].symbol, want[i].symbol);
        EXPECT_EQ(got[i].drawn, want[i].drawn);
    }
}

}  // namespace

TEST(ColumbraLayout, PlacesCharactersDownColumnsFromRightToLeft) {
    struct Case {
        const char* name;
        std::u16string text;
        int start, height;
        std::vector<Place> want;
    };
    // Columns step 22 px to the left, cells 22 px down from y = 10. In the first case the
    // characters stand at y 10, 32 and 54 in column 500; the CR yields no placement but moves to
    // column 478, where the LF takes an undrawn cell. A lone CR leaves no such cell, so the
    // character after it starts at the top.
    const Case cases[] = {
        {"line with CR LF: the CR opens a column, the LF takes its first cell",
         u"縦書き\r\n",
         500,
         424,
         {{U'縦', 500, 10, 503, 0, true},
          {U'書', 500, 32, 503, 0, true},
          {U'き', 500, 54, 503, 0, true},
          {U'\n', 478, 10, 478, 0, false}}},
        {"after a line break the next line starts one cell down",
         u"あ\r\nい",
         500,
         424,
         {{U'あ', 500, 10, 503, 0, true},
          {U'\n', 478, 10, 478, 0, false},
          {U'い', 478, 32, 481, 0, true}}},
        {"an empty line is a column holding the empty cell",
         u"あ\r\n\r\nい",
         500,
         424,
         {{U'あ', 500, 10, 503, 0, true},
          {U'\n', 478, 10, 478, 0, false},
          {U'\n', 456, 10, 456, 0, false},
          {U'い', 456, 32, 459, 0, true}}},
        {"half-width letters are centred 7 px in",
         u"ab",
         100,
         424,
         {{U'a', 100, 10, 107, 0, true}, {U'b', 100, 32, 107, 0, true}}},
        {"turned symbols and the upright commas come from the strip",
         u"ー「-、，",
         500,
         424,
         {{U'ー', 500, 10, 500, 11, true},
          {U'「', 500, 32, 500, 9, true},
          {U'-', 500, 54, 500, 15, true},
          {U'、', 500, 76, 500, 16, true},
          {U'，', 500, 98, 500, 1, true}}},
        {"a column height under one cell holds one character per column",
         u"あい",
         500,
         0,
         {{U'あ', 500, 10, 503, 0, true}, {U'い', 478, 10, 481, 0, true}}},
        {"negative start positions lay out the same way",
         u"あ\rい",
         -40,
         424,
         {{U'あ', -40, 10, -37, 0, true}, {U'い', -62, 10, -59, 0, true}}},
        {"an empty text places nothing", u"", 500, 424, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdU16String(c.text);
        expectPlaces(layOut(text, c.start, c.height, fixedAdvance), c.want);
    }
}

TEST(ColumbraLayout, TheCharacterPastTheColumnHeightOpensTheNextColumn) {
    // Height 424: cells at 0, 22, … 418 from the top, that is 20; the 21st moves on.
    const QString text(21, QChar(u'あ'));
    const std::vector<Placement> got = layOut(text, 500, 424, fixedAdvance);
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[19].cell.topLeft(), QPoint(500, 10 + 19 * 22));
    EXPECT_EQ(got[20].cell.topLeft(), QPoint(478, 10));
    // A height of exactly 418 still takes the 20th cell.
    EXPECT_EQ(layOut(text, 500, 418, fixedAdvance)[19].cell.left(), 500);
    // A cell fits while its offset from the first one is no more than the height. The 20th has
    // offset 19 * 22 = 418, so a height of 417 sends it to column 478.
    EXPECT_EQ(layOut(text, 500, 417, fixedAdvance)[19].cell.left(), 478);
}

TEST(ColumbraLayout, UprightOffsetRoundsHalvesToEvenThenHalves) {
    // The advance is rounded to a whole number, then its half is rounded, both to even, and the
    // result is taken from 11, half a cell. So 10.5 becomes 10, its half 5, the offset 6. A glyph
    // wider than the cell starts left of it: 25 gives 12 and so -1.
    struct Case {
        double advance;
        int offset;
    } const cases[] = {{16, 3}, {8, 7},   {9.5, 6}, {10.5, 6}, {11.4, 5},
                       {22, 0}, {25, -1}, {0, 11},  {16.4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        EXPECT_EQ(uprightOffset(c.advance), c.offset);
    }
}

TEST(ColumbraLayout, OnlyCellsInTheAreaAreReturnedAndMeasured) {
    const QString text = QStringLiteral("あいうえお\r\nかきくけこ\r\nさしすせそ");
    int measured = 0;
    const Advance counting = [&](char32_t c) {
        ++measured;
        return fixedAdvance(c);
    };
    // The middle column only (x 478 to 499).
    const std::vector<Placement> got = layOut(text, 500, 424, counting, QRect(478, 0, 22, 600));
    // The columns stand at 500, 478 and 456, so the area touches neither neighbour. The middle one
    // holds an LF and five kana: six placements, but five measurements, as the LF is placed
    // without being measured.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got.front().ch, U'\n');
    EXPECT_EQ(got.back().ch, U'こ');
    EXPECT_EQ(measured, 5);
    for (const Placement& p : got) EXPECT_EQ(p.cell.left(), 478);
}

TEST(ColumbraLayout, ScrollingFarNeitherWrapsNorOverflows) {
    EXPECT_EQ(scrolled(500, 200), 700);
    EXPECT_EQ(scrolled(32700, 500), 33200);  // past the old 16-bit limit
    EXPECT_EQ(scrolled(INT_MAX - 100, 500), INT_MAX);
    EXPECT_EQ(scrolled(INT_MIN + 100, -500), INT_MIN);
    // The layout copes with the extreme start positions.
    const QString text = QStringLiteral("あ\r\nい");
    // Three placements would be usual. From INT_MAX the first cell would end past the largest int
    // and is left out; from INT_MIN there is no room for a second column; from INT_MIN + 22 that
    // column lands exactly on INT_MIN.
    EXPECT_EQ(layOut(text, INT_MAX, 424, fixedAdvance).size(), 2u);
    EXPECT_EQ(layOut(text, INT_MIN, 424, fixedAdvance).size(), 1u);
    EXPECT_EQ(layOut(text, INT_MIN + 22, 424, fixedAdvance).size(), 3u);
}

TEST(ColumbraResize, ColumnHeightAndStripsFollowTheWindowHeight) {
    // The expected values switch scale at 7650 twips: from there up the column height is twips * 9
    // / 170, below it twips * 8 / 170, so 7650 gives 405 and 7649 drops to 359.9529. Maximising
    // moves both strips down but leaves the columns alone.
    struct Case {
        int twips;
        bool maximised;
        double columnHeight;
        int limit;
        double buttonsTop, noticeTop;
    } const cases[] = {
        {8000, false, 423.5294, 424, 480, 465},
        {8000, true, 423.5294, 424, 520, 500},
        {7000, false, 329.4118, 329, 411.7647, 391.7647},
        {7650, false, 405.0, 405, 462.5, 447.5},
        {7649, false, 359.9529, 360, 449.9412, 429.9412},
        {7905, false, 418.5, 418, 475.25, 460.25},  // a half rounds to the even 418
        {7735, false, 409.5, 410, 466.75, 451.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twips << (c.maximised ? " maximised" : ""));
        const Arrangement a = arrangeFor(c.twips, c.maximised);
        EXPECT_NEAR(a.columnHeight, c.columnHeight, 1e-3);
        EXPECT_EQ(columnHeightLimit(a.columnHeight), c.limit);
        EXPECT_NEAR(a.buttonsTop, c.buttonsTop, 1e-3);
        EXPECT_NEAR(a.noticeTop, c.noticeTop, 1e-3);
    }
}
