#include "GlyphStrip.h"

#include <QFontInfo>
#include <QPainter>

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

constexpr int kStripCells = 16;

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

}  // namespace

QImage buildGlyphStrip(const QFont& font, const QColor& text, const QColor& background) {
    QImage strip(kStripCells * kCell, kCell, QImage::Format_RGB32);
    strip.fill(background);
    const QStringView symbols = turnedSymbols();
    // Each symbol goes into its own cell turned a quarter clockwise: row a of the cell
    // is column a of the print, read bottom up.
    for (int k = 1; k <= int(symbols.size()); ++k) {
        const QImage upright = printed(QString(symbols[k - 1]), kCell, font, text, background);
        for (int a = 0; a < kCell; ++a)
            for (int b = 0; b < kCell; ++b)
                strip.setPixel(kCell * k + kCell - 1 - b, a, upright.pixel(a, b));
    }
    // The comma and the full stop stay upright, their marks moving from the lower left
    // to the upper right of the cell: the lower halves of the printed pair go up half a
    // cell and right a cell and a half into cells 1 and 2. Only the pair's own width
    // moves, so that the turned bracket in cell 3 keeps its corner.
    const int half = kCell / 2;
    const int pairWidth = 3 * kCell / 2;
    const QImage pair = printed(symbols.first(2).toString(), pairWidth, font, text, background);
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, 3 * kCell, kCell), background);
    p.drawImage(QPoint(pairWidth, 0), pair, QRect(0, half, pairWidth, half));
    return strip;
}

}  // namespace columbra
