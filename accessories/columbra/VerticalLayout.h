#pragma once
// Japanese vertical writing in square cells: characters run down a column, columns run
// from right to left. The layout is arithmetic only; painting is VerticalPainter's.

#include <QPoint>
#include <QRect>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace columbra {

inline constexpr int kCell = 22;       // a character's square cell, in pixels
inline constexpr int kTopMargin = 10;  // y of the first row of cells

// The punctuation and brackets that vertical writing draws otherwise than horizontal
// text, in the order of their cells in the glyph strip (cell k holds symbol k, from 1):
// brackets and dashes turn, the commas and the full stop keep their shape but move their
// mark to the upper right.
QStringView turnedSymbols();
// The strip cell of c (1 to 16), or 0 when c stays upright.
int symbolCell(char32_t c);

// Where one character of the text goes.
struct Placement {
    qsizetype index = 0;  // of its first code unit in the text
    char32_t ch = 0;
    QRect cell;         // the cell it takes
    int symbol = 0;     // strip cell to copy into `cell`, or 0 for an upright character
    bool drawn = true;  // false for control characters: they take a cell and show nothing
    QPoint textAt;      // for an upright character: its text position (left, cell top)
};

// Width of a character in the font that prints it, in pixels.
using Advance = std::function<double(char32_t)>;

// Lays text out from the column whose left edge is at `start`, a column taking cells
// while their offset from the top is not greater than `height`. A CR opens the next
// column and takes no cell; every other character, LF included, takes one. When
// `within` is given, only placements whose cell meets it are returned (and `advance`
// is asked only for those), which keeps a long text cheap to paint.
std::vector<Placement> layOut(QStringView text, int start, int height, const Advance& advance,
                              std::optional<QRect> within = std::nullopt);

// The left offset of an upright character inside its cell.
int uprightOffset(double advance);

// Rounds to the nearest integer, halves to the even neighbour.
int roundHalfEven(double v);

// A start position moved by a scroll step; it stops at the ends of int instead of
// wrapping round.
int scrolled(int start, int step);

}  // namespace columbra
