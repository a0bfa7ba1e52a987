#pragma once
// The size slider of the compose and reply windows: the sizes it offers, the stored size
// it shows, and the boxes it sets.

#include <initializer_list>

class QWidget;

namespace compose {

inline constexpr int kSmallestPoints = 8;
inline constexpr int kLargestPoints = 24;

// The stored size when the slider can show it, otherwise `fallback` (a missing key reads
// 0), so that the next unload stores a size the window can take.
int sliderPoints(int stored, int fallback);

// Each box takes the size and keeps its face and style.
void setPointSize(std::initializer_list<QWidget*> boxes, int points);

}  // namespace compose
