#pragma once
// Building an outgoing message and handing it to an SMTP server.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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

// How a session meets its server beyond the server name.
struct SmtpAccess {
    // Log in (SMTP AUTH, by whichever mechanism the server and libcurl share) with user and
    // password. Only over TLS: a server that offers none gets no login and no mail, and
    // neither does one that offers no login.
    bool login = false;
    QString user;
    QString password;
    // TLS is a must also without a login: the server has spoken TLS before, and a
    // connection without it may be an impostor's.
    bool requireTls = false;
};

// What sendMail refuses before it connects (the server name, a login without a user or a
// password, line breaks in a header text, a sender or recipient that is no address, an
// attachment that cannot be read), without connecting: a series of mails can be refused
// before its first goes out.
platform::Status checkMail(const QString& server, const OutgoingMail& mail,
                           const SmtpAccess& access = {});

// How a mail that did not go out failed. A refusal is the server's answer about this
// one mail; a connection that broke or could not be made says nothing about the mail.
enum class SmtpFailure {
    None,
    Invalid,      // refused before anything was sent (checkMail)
    Refused,      // the server answered 4xx or 5xx at MAIL, RCPT or DATA, or after the data
    Dropped,      // the connection broke or stalled during the mail
    Unreachable,  // no connection, or the server would not serve one (also a 421 anywhere)
    Withheld,     // the caller's step before the end failed: the end was never sent
    // The server takes no mail as the account meets it: the login was refused, or asked
    // for while off, or not offered while on, or TLS was missing where it is a must.
    // Every mail of the session meets the same.
    Account,
};

struct SmtpResult {
    platform::Status status;
    SmtpFailure failure = SmtpFailure::None;
    // What went wrong in words that name none of this mail's recipients, with the server's
    // reply code where it answered: mails that failed alike have the same summary, and a
    // message about many mails tells them together by it.
    QString summary;
    // The end of the message went and no answer came (the connection broke or the
    // server fell silent): the server may have taken the mail, and nobody knows.
    bool unconfirmed = false;
    // The server left a command unanswered for the whole response limit.
    bool timedOut = false;
    // The server answered over TLS on this mail's connection: it is one that speaks TLS.
    bool spokeTls = false;
    bool ok() const { return status.ok(); }
};

// Runs once the message's text has gone and before its end is sent, after which the
// server may take the mail; false withholds the end, and the mail is not handed over.
using BeforeEnd = std::function<bool()>;

// What a mail waits for, as the time limits count it: a connection being made, its
// greeting and the exchange before the first mail command included, under the connect
// limit (and the response limit for each of those answers, whichever ends first); then
// the server's answer to each command, under the response limit.
enum class SmtpWait { Connect, Answer };
// Told on the thread that sends, each time the mail's wait changes from one to the other.
using WaitNotice = std::function<void(SmtpWait)>;

// One connection to an SMTP server kept for a series of mails, each a transaction of
// its own on it (TLS from the first byte where the server name says so, else STARTTLS
// whenever the server offers it, and without fail where the access asks for TLS). A connection that
// left a command unanswered (a silence or a break) is never written to again, not even to end it: a
// late answer on it could only be read as the answer to a later command. The next mail opens a new
// one. When a kept connection turns out to be gone before the message went, the mail goes once more
// on a new connection. QUIT when the session ends.
class SmtpSession {
  public:
    // server as parseServerName reads it. The password goes to libcurl alone.
    explicit SmtpSession(QString server, const SmtpAccess& access = {});
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // beforeEnd, when given, is for what has to be on disk before the mail is handed
    // over. A command the server leaves unanswered for the response limit ends the mail
    // at once: a silent server is not asked again on a new connection.
    SmtpResult send(const OutgoingMail& mail, const BeforeEnd& beforeEnd = {},
                    const WaitNotice& waiting = {});
    // Connections opened so far.
    int connections() const;

    struct CurlState;

  private:
    SmtpResult transfer(const QByteArray& url, const QByteArray& sender,
                        const QList<Mailbox>& recipients, const QByteArray& message,
                        const BeforeEnd& beforeEnd, const WaitNotice& waiting);

    QString server_;
    QString accessRefusal_;  // what checkMail says against the access; empty: nothing
    std::unique_ptr<CurlState> curl_;
};

// One mail on a connection of its own.
platform::Status sendMail(const QString& server, const OutgoingMail& mail,
                          const SmtpAccess& access = {});

}  // namespace mail
