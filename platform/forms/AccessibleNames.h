#pragma once
// Names for screen readers. Qt names a button or a menu entry by its caption, but a text
// box, a list, a combo box or a picture button has no caption of its own: the user sees
// the label beside it, a screen reader hears nothing. Each window says which caption
// names which control: the caption is made the control's buddy where both are made, and
// a control without a caption is given its name (its tip, or its frame's caption) by the
// window. Nothing is guessed from where things stand: a caption that happens to stand
// near a box may belong to another one.

#include <QHash>
#include <QString>

class QLabel;
class QListView;
class QWidget;

namespace forms {

// The caption names the control. The first control a caption names becomes its buddy
// (its key letter moves the focus there); a caption may name more than one control, as
// one caption over a slider and the box that shows its value does.
void nameAfter(QWidget* control, QLabel* caption);

// The captions of one window, each by the controls it names: gathered once, from the
// names given with nameAfter and from buddies set elsewhere, and then looked up for
// every control of the window.
class CaptionMap {
  public:
    explicit CaptionMap(const QWidget* window);
    // The caption that names the control, or none.
    QLabel* captionOf(const QWidget* control) const { return captions_.value(control); }

  private:
    QHash<const QWidget*, QLabel*> captions_;
};

// The caption's text as a name: without key marks, line breaks and runs of blanks.
QString captionName(const QLabel* caption);

// Names every unnamed input control and picture button of the window from the caption
// that names it, else from its tip, its placeholder or the caption of the frame
// around it; a name given already is kept. A control that none of these names stays
// unnamed, so that a test of the window finds it. The edit line of a combo box that
// takes typing is named as its box: the focus lands on the line, not on the box.
void nameControlsForScreenReaders(QWidget* window);

// Names the window's controls each time it shows (controls may be added or captions
// set until then).
void nameControlsWhenShown(QWidget* window);

// True for a control that a screen reader must be able to name: a text box, a list,
// a combo box, a number box, a slider or scroll bar of its own, or a button that shows
// a picture and no caption. Parts of another control (a combo box's edit line, a
// list's own scroll bars) are not counted.
bool needsAccessibleName(const QWidget* control);

// Qt tells a screen reader that the rows of a hidden list, and of a closed drop-down
// list, are showing: it looks at where a row stands, not at whether its list shows. The
// rows of such a list are hidden while the list is, new ones too, so that none of them
// is reported on screen.
void hideRowsWithList(QListView* list);
// Shows or hides the list's rows at once: a drop-down box shows them before it measures
// its list and opens it.
void showRows(QListView* list, bool showing);

}  // namespace forms
