#pragma once
// The hover-help box of a window: a read-only box that shows what the control under the
// pointer does. It takes no focus, and the pointer resting on it changes nothing. While
// the user has hover help off, the box stands above the window, out of sight and hidden.

#include <QString>

class QPlainTextEdit;
class QPoint;
class QWidget;

namespace forms {

// Where a window keeps its box, in twips; `offTop` is the top while hover help is off.
struct HoverHelpPlace {
    int left;
    int top;
    int offTop;
    int width;
    int height;
};

// The box, named `name`, at its place's top; shown or hidden as the window wants it first.
QPlainTextEdit* newHoverHelpBox(QWidget* parent, const QString& name, const HoverHelpPlace& place);

// Puts the box at its place, or out of sight and hidden when `on` is false.
void placeHoverHelp(QPlainTextEdit* box, const HoverHelpPlace& place, bool on);

// Shows the box with `text` (out of sight, only the text changes); the same text again is not
// rewritten, so that the box keeps its scroll position.
void showHoverHelp(QPlainTextEdit* box, const QString& text);

// What the pointer at `at` over `area` (a window or its client area) rests on for the hover
// help: the control under it, or the area itself where no control is.
QWidget* hoverTarget(QWidget* area, const QPoint& at);

}  // namespace forms
