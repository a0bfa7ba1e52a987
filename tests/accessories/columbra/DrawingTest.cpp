// The glyph strip, the fonts' vertical forms and the painting of a text, on images.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include "GlyphStrip.h"
#include "VerticalForms.h"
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

QImage blankPage(int width, int height) {
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(kPaper);
    return page;
}

// `text` painted on a blank page as the viewer paints it, in `font` with its vertical forms.
QImage painted(QImage page, const QString& text, const QFont& font, VerticalForms* forms, int start,
               int height) {
    VerticalPage v;
    v.start = start;
    v.height = height;
    v.font = font;
    v.text = kText;
    v.strip = buildGlyphStrip(font, kText, kPaper);
    v.forms = forms;
    QPainter p(&page);
    paintVertical(p, text, v, page.rect());
    p.end();
    return page;
}

QImage paintedPage(const QString& text, int start = 500, int height = 424) {
    VerticalForms forms(textFont());
    return painted(blankPage(560, 520), text, textFont(), &forms, start, height);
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
        QStringLiteral("縦書あアｱＡｇgyjpq_Å、・「」ー-，。（）【】：①㈱￢…‥〜～―ゃッ＝\uFFFD|");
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

// --- The fonts' own vertical forms ----------------------------------------------------

namespace {

// One character painted alone into the cell at (11, 10) of a small page, as the viewer
// paints it with the font's vertical forms.
const QRect kOneCell(11, 10, kCell, kCell);

QImage smallPage() { return blankPage(2 * kCell, kCell + 2 * kTopMargin); }

QImage paintedAlone(char32_t ch, const QFont& font, VerticalForms* forms) {
    return painted(smallPage(), QString::fromUcs4(&ch, 1), font, forms, kOneCell.left(), 424);
}

// The same character in its horizontal shape, printed upright into the same cell.
QImage printedUpright(char32_t ch, const QFont& font) {
    QImage page = smallPage();
    const QString s = QString::fromUcs4(&ch, 1);
    QPainter p(&page);
    p.setFont(font);
    p.setPen(kText);
    p.drawText(QPointF(kOneCell.left() + uprightOffset(QFontMetricsF(font).horizontalAdvance(s)),
                       kOneCell.top() + baselineInCell(font)),
               s);
    return page;
}

// Separate stretches of inked rows from top to bottom: the dots of a vertical ellipsis.
int inkedRowRuns(const QImage& page, const QRect& ink) {
    int runs = 0;
    bool before = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        bool inked = false;
        for (int x = ink.left(); x <= ink.right() && !inked; ++x)
            inked = page.pixelColor(x, y) != kPaper;
        runs += inked && !before;
        before = inked;
    }
    return runs;
}

std::string describe(const QRect& ink) {
    const QRect r = ink.translated(-kOneCell.topLeft());
    return testing::PrintToString(std::vector<int>{r.x(), r.y(), r.width(), r.height()});
}

// Every installed font that writes Japanese and carries vertical forms of its own.
QStringList japaneseFontsWithVerticalForms() {
    QStringList out;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        QFont f(family);
        f.setPixelSize(16);
        const QByteArray gsub = QRawFont::fromFont(f).fontTable("GSUB");
        if (gsub.contains("vert") || gsub.contains("vrt2")) out << family;
    }
    return out;
}

}  // namespace

TEST(ColumbraVerticalForms, EveryJapaneseFontSetsItsMarksWhereVerticalWritingPutsThem) {
    enum Kind { SmallKana, UpperRightMark, DotsDown, Turned, Upright };
    struct Case {
        const char16_t* characters;
        Kind kind;
    } const cases[] = {
        {u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ", SmallKana},
        {u"、。，．", UpperRightMark},
        {u"…‥", DotsDown},
        // Dashes, the long vowel mark, the waves, every bracket pair and the equals sign.
        {u"ー―—〜～「」『』【】〈〉《》（）［］｛｝〔〕＝", Turned},
        {u"漢字縦Aag1ＡＺａ０９", Upright},
    };
    const QStringList fonts = japaneseFontsWithVerticalForms();
    for (const char* needed : {"Noto Sans CJK JP", "MotoyaLMaru"})
        EXPECT_TRUE(fonts.contains(QString::fromUtf8(needed))) << needed << " is not installed";
    const QPointF centre = QRectF(kOneCell).center();
    for (const QString& family : fonts) {
        QFont font(family);
        font.setPixelSize(16);
        VerticalForms forms(font);
        const QRawFont own = QRawFont::fromFont(font);
        for (const Case& c : cases) {
            const QString characters = QString::fromUtf16(c.characters);
            for (const char32_t ch : characters.toUcs4()) {
                // What the font lacks is drawn by another font, with that font's shapes.
                if (!own.supportsCharacter(ch)) continue;
                SCOPED_TRACE(testing::Message() << family.toStdString() << " "
                                                << QString::fromUcs4(&ch, 1).toStdString());
                const QImage page = paintedAlone(ch, font, &forms);
                const QRect ink = inkOf(page, kPaper);
                ASSERT_FALSE(ink.isEmpty());
                EXPECT_TRUE(kOneCell.contains(ink)) << describe(ink);
                const QImage horizontal = printedUpright(ch, font);
                const QRect flat = inkOf(horizontal, kPaper);
                const QPointF at = QRectF(ink).center();
                switch (c.kind) {
                    case SmallKana:
                        // Up and to the right of where horizontal text has it (at the
                        // bottom, centred): its middle right of the cell's and not below it.
                        EXPECT_GT(at.x(), centre.x()) << describe(ink);
                        EXPECT_LE(at.y(), centre.y() + 0.5) << describe(ink);
                        EXPECT_GT(at.x(), QRectF(flat).center().x()) << describe(flat);
                        EXPECT_LE(at.y(), QRectF(flat).center().y() - 1) << describe(flat);
                        break;
                    case UpperRightMark:
                        EXPECT_TRUE(QRect(kOneCell.center().x(), kOneCell.top(), kCell / 2 + 1,
                                          kCell / 2 + 1)
                                        .contains(ink))
                            << describe(ink);
                        break;
                    case DotsDown:
                        // A column of two or three dots down the middle of the cell.
                        EXPECT_GT(ink.height(), 2 * ink.width()) << describe(ink);
                        EXPECT_NEAR(at.x(), centre.x(), 2.5) << describe(ink);
                        EXPECT_EQ(inkedRowRuns(page, ink), ch == U'…' ? 3 : 2);
                        break;
                    case Turned:
                        // Tall where the horizontal shape is wide, and wide where it is tall.
                        EXPECT_NE(ink.width() > ink.height(), flat.width() > flat.height())
                            << describe(ink) << " flat " << describe(flat);
                        break;
                    case Upright:
                        EXPECT_EQ(page, horizontal);
                        EXPECT_NEAR(at.x(), centre.x(), 1.5) << describe(ink);
                        break;
                }
            }
        }
    }
}

namespace {

// An installed Japanese font changed in place and loaded under another family name of
// the same length, so that it is told apart from the original: without vertical forms
// (its substitution table hidden under another tag), or with its vertical forms listed
// under `vrt2` only, as some fonts list them.
enum class Change { NoVerticalForms, VerticalFormsAsVrt2 };

QString changedJapaneseFont(Change change) {
    QFile file(QStringLiteral("/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QByteArray font = file.readAll();
    const auto u16 = [&](qsizetype at) { return (uchar(font[at]) << 8) | uchar(font[at + 1]); };
    const auto u32 = [&](qsizetype at) { return (quint32(u16(at)) << 16) | u16(at + 2); };
    const QString was = QStringLiteral("MotoyaLMaru");
    const QString now = change == Change::NoVerticalForms ? QStringLiteral("NoVertLMaru")
                                                          : QStringLiteral("Vrt2OnLMaru");
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * i;
        const QByteArray tag = font.mid(record, 4);
        if (tag == "GSUB" && change == Change::NoVerticalForms) font.replace(record, 4, "GSUX");
        if (tag == "GSUB" && change == Change::VerticalFormsAsVrt2) {
            // The feature list's records: a tag and the offset of its lookups.
            const qsizetype list = u32(record + 8) + u16(u32(record + 8) + 6);
            for (int k = 0; k < u16(list); ++k)
                if (font.mid(list + 2 + 6 * k, 4) == "vert")
                    font.replace(list + 2 + 6 * k, 4, "vrt2");
        }
        if (tag != "name") continue;
        const qsizetype from = u32(record + 8), length = u32(record + 12);
        QByteArray names = font.mid(from, length);
        const auto utf16be = [](const QString& s) {
            QByteArray out;
            for (const QChar c : s) out.append(char(c.unicode() >> 8)).append(char(c.unicode()));
            return out;
        };
        names.replace(utf16be(was), utf16be(now)).replace(was.toLatin1(), now.toLatin1());
        font.replace(from, length, names);
    }
    const int id = QFontDatabase::addApplicationFontFromData(font);
    return QFontDatabase::applicationFontFamilies(id).contains(now) ? now : QString();
}

}  // namespace

TEST(ColumbraVerticalForms, AFontWithoutVerticalFormsKeepsTheTurnedSymbolsOfTheStrip) {
    const QString family = changedJapaneseFont(Change::NoVerticalForms);
    ASSERT_FALSE(family.isEmpty()) << "fonts-motoya-l-maruberi is not installed";
    QFont font(family);
    font.setPixelSize(16);
    ASSERT_EQ(QFontInfo(font).family(), family);
    VerticalForms forms(font);
    const QImage strip = buildGlyphStrip(font, kText, kPaper);
    // Every symbol of the strip is copied from it as the font drew it there: turned, or
    // the commas and the full stop moved to the upper right; none is a missing glyph.
    const QStringView symbols = turnedSymbols();
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        const char32_t ch = symbols[i].unicode();
        SCOPED_TRACE(QString(symbols[i]).toStdString());
        EXPECT_FALSE(forms.of(ch));
        const QImage page = paintedAlone(ch, font, &forms);
        EXPECT_EQ(page.copy(kOneCell), cellOf(strip, int(i) + 1).convertToFormat(page.format()));
        EXPECT_FALSE(inkOf(page, kPaper).isEmpty());
        QTextLayout layout(QString(symbols[i]), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            EXPECT_FALSE(run.glyphIndexes().contains(0u)) << "missing glyph";
    }
    // The rest keep their horizontal shapes, upright.
    for (const char32_t ch : QStringLiteral("っゃ…〜＝").toUcs4()) {
        SCOPED_TRACE(QString::fromUcs4(&ch, 1).toStdString());
        EXPECT_EQ(paintedAlone(ch, font, &forms), printedUpright(ch, font));
    }
    // A font with vertical forms but none for the hyphen-minus: that one is turned too.
    VerticalForms gothic(textFont());
    EXPECT_EQ(paintedAlone(U'-', textFont(), &gothic).copy(kOneCell),
              cellOf(buildGlyphStrip(textFont(), kText, kPaper), symbolCell(U'-'))
                  .convertToFormat(QImage::Format_RGB32));
}

// A font that lists its vertical forms under `vrt2` only draws the same forms as under
// `vert`; Latin letters and digits stay upright all the same.
TEST(ColumbraVerticalForms, AFontWithItsVerticalFormsUnderVrt2OnlyDrawsThemToo) {
    const QString family = changedJapaneseFont(Change::VerticalFormsAsVrt2);
    ASSERT_FALSE(family.isEmpty()) << "fonts-motoya-l-maruberi is not installed";
    QFont changed(family);
    changed.setPixelSize(16);
    ASSERT_EQ(QFontInfo(changed).family(), family);
    QFont original(QStringLiteral("MotoyaLMaru"));
    original.setPixelSize(16);
    VerticalForms changedForms(changed);
    VerticalForms originalForms(original);
    for (const char32_t ch : QStringLiteral("っゃ、。「」ー…＝").toUcs4()) {
        SCOPED_TRACE(QString::fromUcs4(&ch, 1).toStdString());
        EXPECT_TRUE(changedForms.of(ch));
        EXPECT_EQ(paintedAlone(ch, changed, &changedForms),
                  paintedAlone(ch, original, &originalForms));
    }
    for (const char32_t ch : QStringLiteral("Aa1Ａ０").toUcs4()) {
        SCOPED_TRACE(QString::fromUcs4(&ch, 1).toStdString());
        EXPECT_EQ(paintedAlone(ch, changed, &changedForms), printedUpright(ch, changed));
    }
}
