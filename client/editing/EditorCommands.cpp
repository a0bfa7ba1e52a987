#include "EditorCommands.h"

#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "forms/TabOut.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace editing {

namespace {

// The body's text as the file and the clipboard see it: breaks as LF, never U+2029.
QString plainOf(const QString& fragment) {
    QString s = fragment;
    s.replace(QChar::ParagraphSeparator, u'\n');
    s.replace(QChar::LineSeparator, u'\n');
    return s;
}

QString trimBlanks(const QString& s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == u' ') ++from;
    while (to > from && s.at(to - 1) == u' ') --to;
    return s.mid(from, to - from);
}

void putOnClipboard(const QString& text) {
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    clip->setText(text);
}

// While a file loads: the wait cursor, and a line over the body naming the file, painted
// before the work starts since the window does not paint again until it ends.
class LoadingNotice {
  public:
    LoadingNotice(QPlainTextEdit* body, const QString& fileName) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        label_ = new QLabel(body);
        label_->setObjectName(u"loadingNotice"_s);
        label_->setTextFormat(Qt::PlainText);
        label_->setText(u"「%1」を読み込んでいます…"_s.arg(fileName));
        label_->setAccessibleName(label_->text());
        label_->setAutoFillBackground(true);
        label_->setFrameShape(QFrame::Box);
        label_->setMargin(8);
        label_->adjustSize();
        label_->resize(std::min(label_->width(), body->width()), label_->height());
        label_->move(std::max(0, (body->width() - label_->width()) / 2),
                     std::max(0, (body->height() - label_->height()) / 2));
        label_->show();
        if (body->isVisible()) label_->repaint();
        QAccessibleEvent shown(label_, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    }
    ~LoadingNotice() { end(); }
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;

    void end() {
        if (!active_) return;
        active_ = false;
        delete label_.data();
        QGuiApplication::restoreOverrideCursor();
    }

  private:
    QPointer<QLabel> label_;
    bool active_ = true;
};

}  // namespace

bool agreeToCp932Loss(const QString& text) {
    const qsizetype lost = EditorTextFile::charactersWithoutCp932(text);
    return lost == 0 || platform::services().ask(EditorTextFile::lossQuestion(lost), u"確認"_s);
}

EditorCommands::EditorCommands(QWidget* window, QPlainTextEdit* body, EditorWindow kind)
    : window_(window), body_(body), kind_(kind) {
    // Tab is a character of the body; Ctrl+Tab is the keyboard's way out of it.
    forms::leaveWithCtrlTab(body_);
    // The body has no caption beside it; a screen reader names it so.
    if (body_->accessibleName().isEmpty()) body_->setAccessibleName(u"本文"_s);
    if (kind_ == EditorWindow::List)
        QObject::connect(body_, &QPlainTextEdit::textChanged, body_, [] { EditorModified = -1; });
}

void EditorCommands::EditUndo() { body_->undo(); }

void EditorCommands::EditCut() {
    body_->setUpdatesEnabled(false);
    QTextCursor c = body_->textCursor();
    putOnClipboard(plainOf(c.selectedText()));
    c.removeSelectedText();
    body_->setTextCursor(c);
    body_->setUpdatesEnabled(true);
    body_->setFocus();
}

void EditorCommands::EditCopy() {
    body_->setUpdatesEnabled(false);
    QTextCursor c = body_->textCursor();
    const int after = c.hasSelection() ? c.selectionEnd() : 0;
    putOnClipboard(plainOf(c.selectedText()));
    c.setPosition(after);
    body_->setTextCursor(c);
    body_->setUpdatesEnabled(true);
    body_->setFocus();
}

void EditorCommands::EditPaste() {
    body_->setFocus();
    body_->setUpdatesEnabled(false);
    QTextCursor c = body_->textCursor();
    // Plain text only: whatever the clipboard holds, its formatting never reaches the body.
    c.insertText(trimBlanks(QGuiApplication::clipboard()->text()), QTextCharFormat());
    body_->setTextCursor(c);
    body_->setUpdatesEnabled(true);
    body_->setFocus();
}

void EditorCommands::InsertAtCaret(const QString& text) {
    QTextCursor c = body_->textCursor();
    c.insertText(text);
    body_->setTextCursor(c);
}

void EditorCommands::SelectAll() {
    QTextCursor c = body_->textCursor();
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    body_->setTextCursor(c);
}

void EditorCommands::JumpToTop() {
    QTextCursor c = body_->textCursor();
    c.setPosition(0);
    body_->setTextCursor(c);
    body_->setFocus();
}

void EditorCommands::JumpToEnd() {
    QTextCursor c = body_->textCursor();
    c.movePosition(QTextCursor::End);
    body_->setTextCursor(c);
    body_->setFocus();
}

void EditorCommands::ToggleFontStyle(FontStyle style) {
    // The whole box changes, never a selection: the body is a plain-text editor.
    QFont f = body_->font();
    switch (style) {
        case FontStyle::Bold:
            f.setBold(advanceToggle(BoldToggle));
            break;
        case FontStyle::Italic:
            f.setItalic(advanceToggle(ItalicToggle));
            break;
        case FontStyle::Underline:
            f.setUnderline(advanceToggle(UnderlineToggle));
            break;
    }
    body_->setFont(f);
}

void EditorCommands::SaveEditorFile() {
    if (!EditorTextFile::write(EditorFilePath, EditorTextFile::plainBytes(body_->toPlainText()))
             .ok())
        return;
    EditorModified = 0;
}

void EditorCommands::NewDocument() {
    if (EditorFilePath.contains(EditorTextFile::untitledName())) return;
    if (EditorModified == -1) SaveEditorFile();
    body_->clear();
    EditorFilePath = EditorTextFile::folderOfPath(EditorFilePath) + EditorTextFile::untitledName();
    SaveEditorFile();
    EditorModified = 0;
    window_->setWindowTitle(EditorTextFile::untitledName() + u"      "_s + EditorFilePath);
}

void EditorCommands::OpenFile() {
    const QString path = platform::services().openFileName(
        window_, EditorTextFile::dialogTitle(), QString(), EditorTextFile::dialogFilter());
    if (path.isEmpty()) return;
    // A large file keeps the window from answering for seconds while the body lays it
    // out; the wait cursor and a word over the body say that it is working.
    LoadingNotice notice(body_, QFileInfo(path).fileName());
    const auto text = EditorTextFile::read(path);
    if (!text.ok()) {
        notice.end();
        // Refused aloud: a caption naming a file the body does not show would claim an
        // open that never happened.
        platform::services().msgBox(text.status().message(), QString(),
                                    platform::MsgIcon::Exclamation);
        return;
    }
    window_->setWindowTitle(path);
    body_->setPlainText(text.value());
}

void EditorCommands::SaveFileAs() { saveTextAs(body_->toPlainText()); }

void EditorCommands::saveTextAs(const QString& text) {
    const QString path = platform::services().saveFileName(
        window_, EditorTextFile::dialogTitle(), QString(), EditorTextFile::dialogFilter());
    if (path.isEmpty()) return;
    // No is a cancel: nothing written, the caption as it was.
    if (!agreeToCp932Loss(text)) return;
    // The caption names the chosen file also when the write then fails.
    window_->setWindowTitle(path);
    (void)EditorTextFile::write(path, EditorTextFile::savedBytes(text));
}

void EditorCommands::SaveWithHeader(SaveCommand command) {
    std::array<QString, 3> values;
    if (EditorTextFile::headerHasValues(kind_, command) && headerValues)
        values = headerValues(command);
    // The header belongs to the file only. Put into the body it would stay there after a
    // cancel, pile up at every save and go out with the mail, beyond the user's undo.
    saveTextAs(EditorTextFile::headerBlock(EditorTextFile::headerLabels(kind_, command), values,
                                           body_->toPlainText()));
}

}  // namespace editing
