#pragma once
// The viewer's font and its strip of symbols drawn for vertical writing: 17 cells of
// kCell x kCell pixels, cell k (1 to 16) holding symbol k of turnedSymbols() drawn as
// vertical writing needs it. Drawn once at start-up in the colours of that moment.

#include <QColor>
#include <QFont>
#include <QImage>

namespace columbra {

// A Japanese gothic font of the given pixel size (16 px is the 12-point text font
// at 96 dots per inch, 12 px the 9-point caption font).
QFont gothicFont(int pixelSize);

// Distance from a cell's top to the baseline of text printed in it: the font's em box
// sits in the middle of the cell, so that no stroke of a full-width character, nor a
// descender of a half-width one, leaves the cell.
int baselineInCell(const QFont& font);

QImage buildGlyphStrip(const QFont& font, const QColor& text, const QColor& background);

}  // namespace columbra
