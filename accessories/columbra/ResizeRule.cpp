#include "ResizeRule.h"

#include "VerticalLayout.h"

namespace columbra {

Arrangement arrangeFor(int outerHeightTwips, bool maximised) {
    const double h = outerHeightTwips;
    Arrangement a;
    if (outerHeightTwips >= 7650) {
        a.columnHeight = h / 85 * 4.5;
        a.buttonsTop = h / 20 + (maximised ? 120 : 80);
        a.noticeTop = h / 20 + (maximised ? 100 : 65);
    } else {
        // A short window's column height is a single-precision number; rounded, it can
        // differ from the double-precision one at a half.
        a.columnHeight = double(float(h) / 85.0f * 4.0f);
        a.buttonsTop = h / 17;
        a.noticeTop = h / 17 - 20;
    }
    return a;
}

int columnHeightLimit(double columnHeight) { return roundHalfEven(columnHeight); }

}  // namespace columbra
