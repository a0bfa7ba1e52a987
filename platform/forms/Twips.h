#pragma once
// Window geometry is kept in twips; the screen has 15 twips to a pixel.

#include <cmath>

namespace forms {

inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPx(int twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }
inline int pxToTwips(int px) { return px * kTwipsPerPixel; }

}  // namespace forms
