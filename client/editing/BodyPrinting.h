#pragma once
// Printing a body's text: laid out in one font on the printer's pages, each copy starting
// on a page of its own, all copies in one print job.

#include <QFont>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTextDocument;

namespace editing {

// The text laid out in the font for pages of pageSize device pixels on the device.
std::unique_ptr<QTextDocument> layOutPages(const QString& text, const QFont& font,
                                           QPaintDevice* device, const QSizeF& pageSize);
// Draws one page (0-based) of a laid-out text at the painter's origin.
void drawPage(QPainter& painter, QTextDocument& doc, int page, const QSizeF& pageSize);

// Prints copies of the text; false when the printer could not be started. The printer's
// own copy count is left at 1 so that a driver does not multiply the copies again.
bool printCopies(QPrinter& printer, const QString& text, const QFont& font, int copies);

}  // namespace editing
