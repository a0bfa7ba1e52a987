#pragma once
// Rich text reaches a plain body only the way a user brings it: pasted from a clipboard
// that holds HTML beside its plain form.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>

namespace testing_support {

// Replaces the body's text with html pasted from the clipboard.
inline void pasteRichText(QPlainTextEdit* body, const QString& html) {
    auto* rich = new QMimeData;
    rich->setHtml(html);
    rich->setText(QTextDocumentFragment::fromHtml(html).toPlainText());
    QApplication::clipboard()->setMimeData(rich);
    body->clear();
    body->paste();
}

}  // namespace testing_support
