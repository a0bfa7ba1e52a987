#include "GlyphStrip.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "VerticalLayout.h"

namespace columbra {

QFont gothicFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(pixelSize);
    return f;
}

int baselineInCell(const QFont& font) {
    // Japanese fonts put the em box from 0.88 em above the baseline to 0.12 em below.
    const double em = QFontInfo(font).pixelSize();
    return roundHalfEven(kCell / 2.0 + em * (0.88 - 0.12) / 2.0);
}

namespace {

constexpr int kStripCells = 17;

// Text printed from the left edge of a strip of cells, on the background.
QImage printed(const QString& s, int width, const QFont& font, const QColor& text,
               const QColor& background) {
    QImage image(width, kCell, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QPointF(0, baselineInCell(font)), s);
    return image;
}

// The commas and the full stop: they keep their shape in vertical writing, but their mark
// sits in the upper right of the cell instead of the lower left.
bool isUprightMark(QChar c) { return c == u'，' || c == u'。' || c == u'、'; }

// Prints a mark into the cell whose left edge is at `left`, placed by the ink the font
// really draws rather than by where the font puts it in its em box: the ink's centre on
// the centre of the cell's upper-right quarter. Every Japanese font so puts the marks in
// the same place.
void printMark(QPainter& p, int left, QChar mark, const QFont& font) {
    QPainterPath path;
    path.addText(0, 0, font, QString(mark));
    const QPointF ink = path.boundingRect().center();
    // Whole pixels, so the mark is as crisp as the text around it.
    const double dx = std::round(kCell * 0.75 - ink.x());
    const double dy = std::round(kCell * 0.25 - ink.y());
    p.drawText(QPointF(left + dx, dy), QString(mark));
}

}  // namespace

QImage buildGlyphStrip(const QFont& font, const QColor& text, const QColor& background) {
    QImage strip(kStripCells * kCell, kCell, QImage::Format_RGB32);
    strip.fill(background);
    const QStringView symbols = turnedSymbols();
    // Each symbol goes into its own cell turned a quarter clockwise: row a of the cell
    // is column a of the print, read bottom up.
    for (int k = 1; k <= int(symbols.size()); ++k) {
        if (isUprightMark(symbols[k - 1])) continue;
        const QImage upright = printed(QString(symbols[k - 1]), kCell, font, text, background);
        for (int a = 0; a < kCell; ++a)
            for (int b = 0; b < kCell; ++b)
                strip.setPixel(kCell * k + kCell - 1 - b, a, upright.pixel(a, b));
    }
    QPainter p(&strip);
    p.setFont(font);
    p.setPen(text);
    p.setClipping(true);
    for (int k = 1; k <= int(symbols.size()); ++k) {
        if (!isUprightMark(symbols[k - 1])) continue;
        p.setClipRect(QRect(kCell * k, 0, kCell, kCell));
        printMark(p, kCell * k, symbols[k - 1], font);
    }
    return strip;
}

}  // namespace columbra
