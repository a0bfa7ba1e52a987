#include "FontChoice.h"

#include <algorithm>
#include <cmath>

namespace editing {

int clampFontPoints(double points) {
    // Halves go to even, as the size conversion of the dialog rounds.
    const int whole = int(std::nearbyint(points));
    return std::clamp(whole, kSmallestFontPoints, kLargestFontPoints);
}

FontChoice& lastFontChoice() {
    static FontChoice choice;
    return choice;
}

}  // namespace editing
