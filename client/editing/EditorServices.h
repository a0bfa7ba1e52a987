#pragma once
// Commands of the editor windows that other parts of the editing library provide.
// The command table calls them; each acts on the body it is given.

class QPlainTextEdit;

namespace editing {

void printBody(QPlainTextEdit* body);
void showFindDialog(QPlainTextEdit* body);
void showReplaceDialog(QPlainTextEdit* body);
void ShowFontDialog(QPlainTextEdit* body);
void showEmoticonPalette();

}  // namespace editing
