#pragma once
// Commands of the editor windows that other parts of the editing library provide.
// The command table calls them; each acts on the body it is given.

class QTextEdit;

namespace editing {

void printBody(QTextEdit* body);
void showFindDialog(QTextEdit* body);
void showReplaceDialog(QTextEdit* body);
void ShowFontDialog(QTextEdit* body);
void showEmoticonPalette();

}  // namespace editing
