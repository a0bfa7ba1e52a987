#include "BodyPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "EditorServices.h"
#include "services.h"

namespace editing {

std::unique_ptr<QTextDocument> layOutPages(const QString& text, const QFont& font,
                                           QPaintDevice* device, const QSizeF& pageSize) {
    auto doc = std::make_unique<QTextDocument>();
    // Point sizes are measured on the device, so the printed size is the body's size.
    doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(font);
    // The printer's page already has its margins.
    doc->setDocumentMargin(0);
    doc->setPageSize(pageSize);
    doc->setPlainText(text);
    return doc;
}

void drawPage(QPainter& painter, QTextDocument& doc, int page, const QSizeF& pageSize) {
    painter.save();
    const QRectF clip(0, page * pageSize.height(), pageSize.width(), pageSize.height());
    painter.translate(0, -clip.top());
    doc.drawContents(&painter, clip);
    painter.restore();
}

bool printCopies(QPrinter& printer, const QString& text, const QFont& font, int copies) {
    if (copies < 1) return true;
    printer.setCopyCount(1);
    const QSizeF pageSize = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    auto doc = layOutPages(text, font, &printer, pageSize);
    const int pages = doc->pageCount();
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = 0; page < pages; ++page) {
            if ((copy > 0 || page > 0) && !printer.newPage()) return false;
            drawPage(painter, *doc, page, pageSize);
        }
    }
    return painter.end();
}

void printBody(QPlainTextEdit* body) {
    if (!body) return;
    const QTextCursor cursor = body->textCursor();
    const bool selection = cursor.hasSelection();
    // The text is fixed before the dialog: the range chosen there is not read afterwards.
    const QString text = selection ? cursor.selection().toPlainText() : body->toPlainText();
    QPrinter printer;
    if (!platform::services().printDialog(body->window(), printer, selection)) return;
    const int copies = printer.copyCount();
    // Only the face, the size and the weight and slant carry over; underline and
    // strikeout stay on screen.
    const QFont shown = body->font();
    QFont font(shown.family());
    font.setPointSizeF(shown.pointSizeF() > 0 ? float(shown.pointSizeF())
                                              : shown.pixelSize() * 0.75);
    font.setBold(shown.bold());
    font.setItalic(shown.italic());
    printCopies(printer, text, font, copies);  // a failing printer ends the command silently
}

}  // namespace editing
