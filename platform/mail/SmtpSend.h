#pragma once
// Building an outgoing message and handing it to an SMTP server.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "Status.h"

namespace mail {

struct Mailbox {
    QString name;     // display name, may be empty
    QString address;  // bare address
};

// "名前<addr>", "名前 <addr>", "\"名前\" <addr>" or a bare address.
std::optional<Mailbox> parseMailbox(const QString& text);

// A list of mailboxes separated by commas or semicolons; nothing when any
// entry is not a usable mailbox.
std::optional<QList<Mailbox>> parseMailboxList(const QString& text);

struct OutgoingMail {
    QString from;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;             // "\n" or CR LF line ends
    QStringList attachments;  // full paths of files to attach
};

// The message as it goes on the wire: CR LF line ends, encoded headers,
// ISO-2022-JP text when the text has that form, UTF-8 otherwise.
platform::Result<QByteArray> buildMessage(const OutgoingMail& mail);

// What sendMail refuses before it connects (the server name, line breaks in a header
// text, a sender or recipient that is no address, an attachment that cannot be read),
// without connecting: a series of mails can be refused before its first goes out.
platform::Status checkMail(const QString& server, const OutgoingMail& mail);

// Sends over SMTP (STARTTLS whenever the server offers it). server may carry ":port".
platform::Status sendMail(const QString& server, const OutgoingMail& mail);

}  // namespace mail
