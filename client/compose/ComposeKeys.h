#pragma once
// The keyboard's way through the compose and reply windows: their Tab order, and the
// font-size slider and its number box worked with the arrow keys.

#include <QList>

class QLineEdit;
class QScrollBar;
class QWidget;

namespace compose {

// Tab goes from each widget to the next, in the order given.
void chainTabOrder(const QList<QWidget*>& widgets);

// The slider and the box that shows its value take the focus; the arrow keys move the
// slider from either (up and right one point larger, down and left one smaller).
void sizeKeys(QScrollBar* slider, QLineEdit* number);

}  // namespace compose
