#pragma once
// How the viewer follows its window's size: a taller window gets longer columns, and the
// two strips at the bottom move down with it.

namespace columbra {

struct Arrangement {
    double columnHeight = 0;  // the column height limit, as the paint reads it (rounded)
    double buttonsTop = 0;    // top of the button strip, in pixels
    double noticeTop = 0;     // top of the notice strip above it, in pixels
};

// From the window's outer height in twips, frame and caption included.
Arrangement arrangeFor(int outerHeightTwips, bool maximised);

// The column height limit that the layout uses.
int columnHeightLimit(double columnHeight);

}  // namespace columbra
