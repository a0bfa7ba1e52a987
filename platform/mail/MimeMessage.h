#pragma once
// Reading received messages: header fields, the body text of a fetch, and the
// unpacking of attachments into a folder.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace mail {

// Makes GMime ready; safe to call any number of times.
void ensureMimeReady();

struct HeaderFields {
    QString subject;  // decoded
    QString date;     // local time as "yyyy/MM/dd HH:mm:ss", or the header as written
    QString from;     // display name and address, decoded
    QString header;   // the header block as received, "\n" line ends
};

// Whether bytes a server handed over as a message read as one: a header block
// that opens with a field ("Name: value").
bool looksLikeMessage(QByteArrayView rawMessage);

// The text of an HTML document as a reader sees it: tags dropped, script and
// style contents dropped, entities decoded, a line break for each block element
// and <br>.
QString htmlToText(const QString& html);

// The fields of a message or of a header block alone (as TOP n 0 gives it).
HeaderFields headerFields(QByteArrayView rawMessage);

// The body text a fetch hands over: the decoded text of a message that is one
// text part; for anything else the body as it stands, MIME structure included,
// which the unpacking turns into text and files.
QString fetchedBody(QByteArrayView rawMessage);

// Results of unpacking.
inline constexpr int kUnpackDone = 1;
inline constexpr int kUnpackCannotWrite = -5;
inline constexpr int kUnpackIncomplete = -6;

struct UnpackResult {
    int code = kUnpackDone;
    bool bodyChanged = false;
    QString body;       // the readable text of the message when bodyChanged
    QStringList files;  // full paths of the files written, in message order
    QString error;      // why the unpacking failed, for the last-error text
};

// Writes every attached part of the message into folder, never outside it and
// never over an existing file. A message/partial piece gives kUnpackIncomplete.
UnpackResult unpackAttachments(QByteArrayView rawMessage, const QString& folder);

// A file name from a message reduced to a bare name that is safe to create
// inside a folder; empty when nothing usable is left.
QString safeAttachmentName(const QString& name);

}  // namespace mail
