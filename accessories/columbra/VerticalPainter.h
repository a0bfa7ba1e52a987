#pragma once
// Paints a text in vertical writing: upright characters printed in the font and colour
// given, turned symbols copied from the glyph strip.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringView>

class QPainter;

namespace columbra {

struct VerticalPage {
    int start = 500;  // left edge of the first (rightmost) column
    int height = 0;   // the column height limit
    QFont font;
    QColor text;
    QImage strip;  // from buildGlyphStrip()
};

// Paints what of the text falls into `area`; nothing is cleared first.
void paintVertical(QPainter& painter, QStringView text, const VerticalPage& page,
                   const QRect& area);

}  // namespace columbra
