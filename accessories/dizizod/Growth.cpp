#include "Growth.h"

#include <algorithm>
#include <climits>

#include "DizizodFiles.h"
#include "profile/ProfileFile.h"

namespace dizizod {

Growth growthFor(int index) {
    Growth g;
    g.index = index;
    g.shown = std::min(index, 100);
    g.bar = std::clamp(g.shown, 0, 100);
    g.sizePercent = std::clamp(g.shown, 10, 100);
    g.fishWidthTwips = kFullFishWidthTwips * g.sizePercent * 0.01;
    g.fishHeightTwips = kFullFishHeightTwips * g.sizePercent * 0.01;
    return g;
}

int readGrowthIndex(const QString& settingsPath) {
    // Read here rather than through the client's settings: the copy is not the client's
    // settings file, and a negative count is kept as it stands.
    const auto value =
        profile::ProfileFile(settingsPath).readValue(files::growthSection(), files::growthKey());
    if (!value) return 0;
    const QByteArray bytes = value->toLatin1();
    if (bytes.startsWith('-')) {
        const int magnitude = profile::leadingNumber(QByteArrayView(bytes).sliced(1));
        return magnitude == INT_MAX ? INT_MIN : -magnitude;
    }
    return profile::leadingNumber(bytes);
}

}  // namespace dizizod
