// The glyph strip and the painting of a text, on images.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>
#include <QTransform>

#include "GlyphStrip.h"
#include "VerticalLayout.h"
#include "VerticalPainter.h"

using namespace columbra;

namespace {

const QColor kText(20, 30, 200);
const QColor kPaper(250, 240, 220);

QFont textFont() { return gothicFont(16); }

QImage cellOf(const QImage& strip, int k) { return strip.copy(kCell * k, 0, kCell, kCell); }

// The rectangle of the pixels that are not the background; empty when there are none.
QRect inkOf(const QImage& image, const QColor& background) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) ink |= QRect(x, y, 1, 1);
    return ink;
}

// One symbol printed alone at the top left of a cell, as the strip prints it.
QImage printed(QChar symbol) {
    QImage cell(kCell, kCell, QImage::Format_RGB32);
    cell.fill(kPaper);
    QPainter p(&cell);
    p.setFont(textFont());
    p.setPen(kText);
    p.drawText(QPointF(0, baselineInCell(textFont())), QString(symbol));
    return cell;
}

QImage paintedPage(const QString& text, int start = 500, int height = 424) {
    QImage page(560, 520, QImage::Format_RGB32);
    page.fill(kPaper);
    VerticalPage v;
    v.start = start;
    v.height = height;
    v.font = textFont();
    v.text = kText;
    v.strip = buildGlyphStrip(textFont(), kText, kPaper);
    QPainter p(&page);
    paintVertical(p, text, v, page.rect());
    return page;
}

}  // namespace

TEST(ColumbraGlyphStrip, BracketsAndDashesAreTurnedAQuarterClockwise) {
    const QImage strip = buildGlyphStrip(textFont(), kText, kPaper);
    ASSERT_EQ(strip.size(), QSize(17 * kCell, kCell));
    const QStringView symbols = turnedSymbols();
    // Cells 3 to 15; 1, 2 and 16 hold the upright commas and full stop.
    for (int k = 3; k <= 15; ++k) {
        SCOPED_TRACE(QString(symbols[k - 1]).toStdString());
        const QImage want = printed(symbols[k - 1]).transformed(QTransform().rotate(90));
        ASSERT_EQ(want.size(), QSize(kCell, kCell));
        EXPECT_FALSE(inkOf(want, kPaper).isEmpty());
        EXPECT_EQ(cellOf(strip, k).convertToFormat(QImage::Format_RGB32),
                  want.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(ColumbraGlyphStrip, CommasAndFullStopKeepTheirShapeInTheUpperRightOfTheirCells) {
    const QImage strip = buildGlyphStrip(textFont(), kText, kPaper);
    const QRect upperRight(kCell / 2, 0, kCell - kCell / 2, kCell / 2);
    for (const QChar mark : {QChar(u'，'), QChar(u'。'), QChar(u'、')}) {
        SCOPED_TRACE(QString(mark).toStdString());
        const int k = symbolCell(mark.unicode());
        ASSERT_GT(k, 0);
        const QRect ink = inkOf(cellOf(strip, k), kPaper);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(upperRight.contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // The mark is whole and upright: its ink is that of the character printed alone,
        // only moved.
        const QImage alone = printed(mark);
        const QRect aloneInk = inkOf(alone, kPaper);
        EXPECT_EQ(cellOf(strip, k).copy(ink), alone.copy(aloneInk));
    }
    // Cell 0 is scratch space and ends empty; the strip holds the text colour.
    EXPECT_TRUE(inkOf(cellOf(strip, 0), kPaper).isEmpty());
    bool hasTextColour = false;
    const QImage dash = cellOf(strip, 11);
    for (int y = 0; y < kCell && !hasTextColour; ++y)
        for (int x = 0; x < kCell; ++x) hasTextColour |= dash.pixelColor(x, y) == kText;
    EXPECT_TRUE(hasTextColour);
}

TEST(ColumbraPainting, EachCharactersInkStaysInsideItsCell) {
    // Kanji, kana, full- and half-width letters with descenders, symbols of the strip,
    // the replacement character for bytes that were no CP932.
    const QString characters =
        QStringLiteral("縦書あアｱＡｇgyjpq_Å、・「」ー-，。（）【】：①㈱￢…〜\uFFFD|");
    const QRect firstCell(500, 10, kCell, kCell);
    for (const QChar c : characters) {
        SCOPED_TRACE(QString(c).toStdString());
        const QRect ink = inkOf(paintedPage(QString(c)), kPaper);
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(firstCell.contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
}

TEST(ColumbraPainting, AMailLeavesNoInkOutsideTheCellsOfItsCharacters) {
    const QString mail = QStringLiteral(
        "山田様\r\n\r\nいつもお世話になっております。明日の会議（第３会議室）は、"
        "午後２時からに変更となりました。\r\n資料「新製品の企画」をご確認ください。\r\n"
        "ｇｙ abc-123\r\n");
    const QImage page = paintedPage(mail);
    const std::vector<Placement> placed = layOut(mail, 500, 424, [](char32_t) { return 16.0; });
    QImage outside = page;
    {
        QPainter p(&outside);
        for (const Placement& pl : placed) {
            SCOPED_TRACE(testing::Message() << "character " << pl.index);
            const QRect ink = inkOf(page.copy(pl.cell), kPaper);
            EXPECT_EQ(ink.isEmpty(), !pl.drawn || pl.ch == U' ');
            p.fillRect(pl.cell, kPaper);
        }
    }
    EXPECT_TRUE(inkOf(outside, kPaper).isEmpty());
}

TEST(ColumbraPainting, NothingIsDrawnForAnEmptyTextOrColumnsOutOfSight) {
    EXPECT_TRUE(inkOf(paintedPage(QString()), kPaper).isEmpty());
    EXPECT_TRUE(inkOf(paintedPage(QStringLiteral("\r\n\r\n\n")), kPaper).isEmpty());
    // Scrolled so far left that the columns lie beyond the picture's left edge.
    EXPECT_TRUE(inkOf(paintedPage(QStringLiteral("あ\r\nい"), -100), kPaper).isEmpty());
}

// Read from the painted page: whatever Japanese font the viewer has, the marks of the
// commas and the full stop lie in the upper right of their cells, where vertical writing
// puts them.
TEST(ColumbraPainting, CommasAndFullStopLieInTheUpperRightQuarterOfTheirCellsInAnyFont) {
    const QStringList families{QStringLiteral("Noto Sans Mono CJK JP"),
                               QStringLiteral("Noto Sans CJK JP"), QStringLiteral("MotoyaLMaru")};
    for (const QString& family : families) {
        for (const int size : {16, 21}) {
            QFont font(family);
            font.setPixelSize(size);
            SCOPED_TRACE(testing::Message() << family.toStdString() << " " << size << " px");
            ASSERT_EQ(QFontInfo(font).family(), family) << "font not installed";
            for (const QChar mark : {QChar(u'、'), QChar(u'。'), QChar(u'，')}) {
                SCOPED_TRACE(QString(mark).toStdString());
                QImage page(560, 520, QImage::Format_RGB32);
                page.fill(kPaper);
                VerticalPage v;
                v.start = 500;
                v.height = 424;
                v.font = font;
                v.text = kText;
                v.strip = buildGlyphStrip(font, kText, kPaper);
                QPainter p(&page);
                // A character above it, so that the mark's cell is not the first.
                paintVertical(p, QStringLiteral("あ") + mark, v, page.rect());
                p.end();
                const QRect cell(500, 10 + kCell, kCell, kCell);
                const QRect upperRight(cell.x() + kCell / 2, cell.y(), kCell - kCell / 2,
                                       kCell / 2);
                QImage rest = page;
                QPainter(&rest).fillRect(QRect(500, 10, kCell, kCell), kPaper);
                const QRect ink = inkOf(rest, kPaper);
                ASSERT_FALSE(ink.isEmpty());
                EXPECT_TRUE(upperRight.contains(ink))
                    << ink.x() - cell.x() << "," << ink.y() - cell.y() << " " << ink.width() << "x"
                    << ink.height();
            }
        }
    }
}
