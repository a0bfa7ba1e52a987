#pragma once
// The editor command set that each body window binds to its own body: editing, the
// font toggles and the file commands. Every command acts on this binding's body only.

#include <QString>
#include <array>
#include <functional>

#include "EditorTextFile.h"

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QToolBar;
class QWidget;

namespace editing {

enum class FontStyle { Bold, Italic, Underline };

// True when the text can be saved: every character has a CP932 form, or the user agreed
// to have those without one stored as "?" (asked once, with their number).
bool agreeToCp932Loss(const QString& text);

class EditorCommands {
  public:
    // The window owns the body; both must outlive the binding. For the list window a
    // change of the body marks the editor's file as changed.
    EditorCommands(QWidget* window, QPlainTextEdit* body, EditorWindow kind);

    EditorWindow kind() const { return kind_; }
    QPlainTextEdit* body() const { return body_; }

    // The values behind the three header labels; the window fills them from its boxes.
    std::function<std::array<QString, 3>(SaveCommand)> headerValues;

    void EditUndo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void SelectAll();
    // Text put in at the caret, in place of the selection (an emoticon, say).
    void InsertAtCaret(const QString& text);
    void JumpToTop();
    void JumpToEnd();
    void ToggleFontStyle(FontStyle style);

    void NewDocument();
    void SaveEditorFile();
    // The window's open procedure: a text file into the body, its path into the caption.
    // What is not a readable text file is refused with a message; caption and body stay.
    void OpenFile();
    // The window's save-as procedure: the body into a file, its path into the caption
    // once the file was written.
    void SaveFileAs();
    // The header block and the body into a file; the body itself is not touched.
    void SaveWithHeader(SaveCommand command);

  private:
    void saveTextAs(const QString& text);

    QWidget* window_;
    QPlainTextEdit* body_;
    EditorWindow kind_;
};

}  // namespace editing
