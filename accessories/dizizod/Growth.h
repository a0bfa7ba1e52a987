#pragma once
// The fish's growth: the index the client counts up with every received mail, as the
// client hands it over in its copy of the settings file, and what the window makes of it.

#include <QString>

namespace dizizod {

// The fish pictures' own size; a fully grown fish is drawn at this size.
inline constexpr double kFullFishWidthTwips = 4650;
inline constexpr double kFullFishHeightTwips = 1800;

struct Growth {
    int index = 0;         // as read
    int shown = 0;         // the number in the box: capped at 100 above, not below
    int bar = 0;           // the bar's value, 0 to 100
    int sizePercent = 10;  // 10 to 100
    double fishWidthTwips = 0;
    double fishHeightTwips = 0;
};

Growth growthFor(int index);

// The client's growth count (files::growthKey()) in the copy of its settings at
// settingsPath; a missing or oversized file, a missing key, or a value that is not a
// number, reads 0. A leading minus sign is kept, so a hand-edited negative count shows as
// it is.
int readGrowthIndex(const QString& settingsPath);

}  // namespace dizizod
