#pragma once
// An area that keeps Tab for itself (a text body takes it as a character, a web page
// walks its own links with it) is left with Ctrl+Tab, and with Ctrl+Shift+Tab backwards,
// on to the window's next or previous control.

class QWidget;

namespace forms {

void leaveWithCtrlTab(QWidget* area);

}  // namespace forms
