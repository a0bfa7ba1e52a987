#pragma once
// What the font dialog keeps of the last confirmed choice, without widgets. The list
// window applies the size and the effects; the face name and colour are kept for
// completeness and read by nobody else.

#include <QColor>
#include <QString>

namespace editing {

inline constexpr int kSmallestFontPoints = 8;
inline constexpr int kLargestFontPoints = 24;

struct FontChoice {
    QString name;
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool underline = false;
    QColor color = QColor(Qt::black);
};

// The dialog lists only sizes from 8 to 24 points; anything else is brought into range.
int clampFontPoints(double points);

// The last confirmed choice; a cancelled dialog leaves it as it was.
FontChoice& lastFontChoice();

}  // namespace editing
