#pragma once
// Paints a text in vertical writing: the font's own vertical forms where it has them,
// otherwise turned symbols copied from the glyph strip, and every other character
// printed upright in the font and colour given.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringView>

class QPainter;

namespace columbra {

class VerticalForms;

struct VerticalPage {
    int start = 500;  // left edge of the first (rightmost) column
    int height = 0;   // the column height limit
    QFont font;
    QColor text;
    QImage strip;  // from buildGlyphStrip()
    // The font's vertical forms; without them the strip's symbols stand in.
    VerticalForms* forms = nullptr;
};

// Paints what of the text falls into `area`; nothing is cleared first.
void paintVertical(QPainter& painter, QStringView text, const VerticalPage& page,
                   const QRect& area);

}  // namespace columbra
