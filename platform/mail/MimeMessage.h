#pragma once
// Reading received messages: header fields, the body text of a fetch, and the
// unpacking of attachments into a folder.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

#include "Status.h"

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
// that opens with a field ("Name: value"), after a mailbox's envelope line.
bool looksLikeMessage(QByteArrayView rawMessage);

// The message without the envelope line ("From sender date", no colon) that a
// mailbox file puts before each mail and some servers hand on.
QByteArrayView withoutEnvelope(QByteArrayView rawMessage);

// The text of an HTML document as a reader sees it: tags dropped, script and
// style contents dropped, entities decoded, a line break for each block element
// and <br>.
QString htmlToText(const QString& html);

// The fields of a message or of a header block alone (as TOP n 0 gives it).
HeaderFields headerFields(QByteArrayView rawMessage);

// The name of a file a message gives no name to.
QString unnamedFile();

// A file a message carries, named as the message suggests (not yet made safe).
struct CarriedFile {
    QString name;
    QByteArray bytes;
};

// A received message read once: what a mail reader shows of it and what it carries.
struct ReceivedMail {
    HeaderFields fields;
    QString body;  // the text a reader shows
    // The word "attachment" stands in the body as the fetch gives it: the decoded
    // text of a one-part text mail, the raw body of any other.
    bool mentionsAttachment = false;
    QList<CarriedFile> files;  // in message order
    // Nothing in it reads as a mail: the body is its raw text, and its raw bytes
    // are its one file, so that nothing is lost past the body's cut.
    bool unreadable = false;
    bool incomplete = false;  // a piece of a split message
};

// One MIME parse per message serves the body, the files and the fields.
ReceivedMail readReceivedMail(QByteArrayView rawMessage);

// The body of a message as it stands, MIME structure and all, as text.
QString rawBodyText(QByteArrayView rawMessage);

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

// Before a file takes its name: the name in the folder and the file's inode. A
// failure stops the unpacking, which removes what it wrote.
using NamingHook = std::function<platform::Status(const QString& name, quint64 inode)>;

// Each file is written whole under a hidden name of its own (starting with
// kUnpackingPrefix) and then linked to its real name, so that a file under a real
// name is always whole and every name it took was told to the hook first.
inline constexpr char16_t kUnpackingPrefix[] = u".unpacking-";

// Writes the files into folder, never outside it and never over an existing file
// (a taken name is numbered: "name (2).ext"). A file that cannot be written
// removes every file written before it.
UnpackResult saveCarriedFiles(const QList<CarriedFile>& files, const QString& folder,
                              const NamingHook& naming = {});

// Reads the message and writes its files: readReceivedMail and saveCarriedFiles.
// A message/partial piece gives kUnpackIncomplete.
UnpackResult unpackAttachments(QByteArrayView rawMessage, const QString& folder);

// A file name from a message reduced to a bare name that is safe to create
// inside a folder; empty when nothing usable is left.
QString safeAttachmentName(const QString& name);

}  // namespace mail
