#pragma once
// Names for screen readers. Qt names a button or a menu entry by its caption, but a text
// box, a list, a combo box or a picture button has no caption of its own: the user sees
// the label beside it, a screen reader hears nothing. Each such control is given the
// text of the label that stands for it (its buddy, else the nearest caption to its
// left on its row or just above it), or its tip when no caption is near.

class QWidget;

namespace forms {

// Names every unnamed input control and picture button of the window; a name given
// already is kept.
void nameControlsForScreenReaders(QWidget* window);

// Names the window's controls each time it shows (controls may be added or captions
// placed until then).
void nameControlsWhenShown(QWidget* window);

// True for a control that a screen reader must be able to name: a text box, a list,
// a combo box, a number box, a slider or scroll bar of its own, or a button that shows
// a picture and no caption. Parts of another control (a combo box's edit line, a
// list's own scroll bars) are not counted.
bool needsAccessibleName(const QWidget* control);

}  // namespace forms
