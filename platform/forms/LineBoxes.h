#pragma once
// Single-line boxes (QLineEdit): what the user puts in stays on one line, and password
// boxes show their characters as '*'.

class QLineEdit;
class QWidget;

namespace forms {

// Every single-line box of the window then turns a line break the user pastes, drops
// or types (CR LF, a lone CR or a lone LF) into a blank and leaves out a NUL: a box's
// text goes into a line of a settings file, where a line break would start new lines
// of their own. A text set from code is kept as it is (a hidden box carries a mail
// body). A box that has a validator of its own keeps it and is left alone.
void keepBoxesOnOneLine(QWidget* window);

// A password box: its text shows as one '*' a character.
void makePasswordBox(QLineEdit* box);

}  // namespace forms
