#pragma once
// The shown mail leaves the list window in two files: the text export into the folder
// ■TextQuickSave, named after the subject, and the hand-over file test.txt that the
// vertical-text viewer reads. Both are CP932 with CR LF line ends.

#include <QByteArray>
#include <QString>
#include <optional>

#include "Status.h"

namespace stores {

// The reading boxes as they stand (the user may have edited them); the body with "\n".
struct ShownMail {
    QString subject;
    QString from;
    QString date;
    QString body;
};

// The export file's name: the subject untrimmed, then ".txt". The subject comes from
// the mail's sender, so a subject that could name anything but one file inside the
// export folder (empty, "." or "..", a separator, NUL or another control character)
// gives no name.
std::optional<QString> exportFileName(const QString& subject);

// The export folder (it is not created: a missing folder makes the export fail).
QString exportFolder();

// The text files the program saves for the user: CP932 lines, each ended by CR LF, the
// last one too.
QByteArray cp932Lines(const QString& text);

// The four lines "Subject:", "From:", "Date:", "Body:", each with two blanks before its
// value and CR LF after it.
QByteArray exportBytes(const ShownMail& mail);

// The same four parts as the body box shows them afterwards: joined by line breaks,
// with none after the body.
QString exportedText(const ShownMail& mail);

// Writes the export whole or not at all; the file is replaced when it exists.
platform::Status writeExport(const QString& path, const ShownMail& mail);

// The vertical-text viewer's hand-over file, in the viewer's own folder.
QString viewerHandOverPath();

// The body followed by CR LF.
QByteArray viewerHandOverBytes(const QString& body);
platform::Status writeViewerHandOver(const QString& body);

}  // namespace stores
