/*
 * Runs a floating find and replace window over a text body it does not own. Both entry points
 * reuse the open window or build one, and hand it the body. A search click passes the body's
 * current text to the finder, which keeps the position between clicks, and selectFound turns that
 * position into a selection; replacing works on whatever is selected. These clicks do nothing once
 * the body is gone, as body_ is then null.
 */
#include "KensakuForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "EditorServices.h"
#include "forms/AccessibleNames.h"
#include "forms/Twips.h"

namespace editing {
namespace {

// The QPointer turns null by itself when the closed window is deleted, so showFor builds a new one
// instead of using a dangling pointer.
QPointer<KensakuForm>& openForm() {
    static QPointer<KensakuForm> form;
    return form;
}

template <typename W>
W* place(W* w, int left, int top, int width, int height) {
    w->setGeometry(forms::twipsToPx(left), forms::twipsToPx(top), forms::twipsToPx(width),
                   forms::twipsToPx(height));
    return w;
}

void showFor(QPlainTextEdit* body) {
    KensakuForm* form = openForm();
    if (!form) {
        form = new KensakuForm(body);
        openForm() = form;
    } else {
        form->setBody(body);
    }
    form->show();
    form->raise();
}

}  // namespace

KensakuForm::KensakuForm(QPlainTextEdit* body)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), body_(body) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("検索"));
    forms::nameControlsWhenShown(this);
    setFixedSize(forms::twipsToPx(3645), forms::twipsToPx(1665));
    Label1 = place(new QLabel(QStringLiteral("検索する文字列"), this), 120, 240, 1335, 255);
    Text1 = place(new QLineEdit(this), 1560, 200, 1935, 270);
    forms::nameAfter(Text1, Label1);
    Label2 = place(new QLabel(QStringLiteral("置換する文字列"), this), 120, 600, 1335, 255);
    Text2 = place(new QLineEdit(this), 1560, 600, 1935, 270);
    forms::nameAfter(Text2, Label2);
    Command1 = place(new QPushButton(QStringLiteral("検索"), this), 1440, 960, 975, 255);
    Command2 = place(new QPushButton(QStringLiteral("置換"), this), 2520, 960, 975, 255);
    Command4 = place(new QPushButton(QStringLiteral("次を検索"), this), 1440, 1320, 975, 255);
    Command3 = place(new QPushButton(QStringLiteral("キャンセル"), this), 2520, 1320, 975, 255);
    Command1->setEnabled(true);
    Command4->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, &KensakuForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &KensakuForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &KensakuForm::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &KensakuForm::Command4_Click);
}

// The finder's position counts from 1, and 0 or less selects nothing, while cursor positions start
// at 0. With a find at 5 and a three-character text, the anchor goes to 4 and the caret to 7. The
// length is that of the search box now, so call this straight after a search.
void KensakuForm::selectFound() {
    const int found = finder_.foundPosition();
    if (found <= 0) return;
    body_->setFocus();
    QTextCursor cursor(body_->document());
    cursor.setPosition(found - 1);
    cursor.setPosition(found - 1 + int(Text1->text().size()), QTextCursor::KeepAnchor);
    body_->setTextCursor(cursor);
}

void KensakuForm::Command1_Click() {
    if (!body_) return;
    finder_.find(body_->toPlainText(), Text1->text());
    selectFound();
    // A new search from the top needs a new opening of the dialog.
    Command1->setEnabled(false);
    Command4->setEnabled(true);
}

void KensakuForm::Command4_Click() {
    if (!body_) return;
    finder_.findNext(body_->toPlainText(), Text1->text());
    selectFound();
}

void KensakuForm::Command2_Click() {
    if (!body_) return;
    // Replaces the selection, or inserts at the caret when nothing is selected.
    QTextCursor cursor = body_->textCursor();
    cursor.insertText(Text2->text());
    // textCursor() gave a copy, so it is set back to leave the visible caret after the new text.
    body_->setTextCursor(cursor);
}

void KensakuForm::Command3_Click() { close(); }

KensakuForm* openKensakuForm() { return openForm(); }

void showFindDialog(QPlainTextEdit* body) { showFor(body); }
void showReplaceDialog(QPlainTextEdit* body) { showFor(body); }

}  // namespace editing
