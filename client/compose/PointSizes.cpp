/*
 * Takes a stored size from 8 to 24 inclusive, while 0 or 25 gives the fallback, and applies sizes
 * to widgets.
 */
#include "PointSizes.h"

#include <QWidget>

namespace compose {

int sliderPoints(int stored, int fallback) {
    return stored >= kSmallestPoints && stored <= kLargestPoints ? stored : fallback;
}

void setPointSize(std::initializer_list<QWidget*> boxes, int points) {
    for (QWidget* w : boxes) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    }
}

}  // namespace compose
