#pragma once
// The send of the compose window without the window: one mail to the To box, or one
// to every address of the address book (bulk) or of the Cc file (Cc mode), each
// stored in the sent store unless the user keeps no sent history, each with its own
// fortune when the fortune switch is ticked. All mails of a send go over one SMTP
// connection, and a journal (SendJournal) follows them, so that a send cut off midway
// is told at the next start.
//
// Every mail waits for the SMTP server, so the window runs the send on the worker
// thread (platform::runOffGuiThread) and keeps painting. What the send needs comes in
// a snapshot taken when the user pressed the button; what it shows goes to its host,
// called on the thread that runs the send (a window host forwards to the GUI thread
// with platform::runOnGuiThread). The outcome says which recipients got the mail and
// which did not, so the window keeps its contents unless every mail went out, and a
// second press sends only to those that did not get it (SendSnapshot::alreadySent).
//
// A send and a receive session must not overlap: both write the stores and share the
// one worker thread's mail layer. While a send runs, sending() is true and the main
// window must not start a receive; the compose window in turn starts a send only when
// no receive session runs (client::waitForSession).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "Status.h"
#include "mail/SmtpSend.h"

namespace compose {

enum class SendMode {
    Single,  // the To box
    Bulk,    // every address of the address book
    Cc       // every address of the Cc file
};

// Which mode the compose window's state selects: Cc mode wins over a ticked bulk
// option, since the Cc file then supplies the addresses.
SendMode sendModeFor(bool bulkTicked, std::int16_t ccMode);

// The SMTP login of a send: the POP login the program keeps, when the account asks sends
// to log in (Account::SmtpAuth).
struct SendLogin {
    bool on = false;
    QString user;
    QString password;
    // Why the kept password cannot be had (the secrets module is missing, or the password
    // cannot be recovered): the send is refused with it.
    QString unreadable;
};
// Read when the user presses the button, on the GUI thread (the secrets module may load).
SendLogin currentSendLogin();

struct SendSnapshot {
    QString server;  // SmtpServer: "host", "host:port" or "smtps://host[:port]"
    SendLogin login;
    QString ownAddress;   // MainForm.Text8
    QString displayName;  // the settings window's display name; empty: none
    SendMode mode = SendMode::Single;
    QString to;               // the To box, untrimmed (single mode only)
    QString subject;          // untrimmed
    QString body;             // the body's plain text, "\n" line ends
    QStringList attachments;  // full paths; a path may hold a comma
    bool fortune = false;     // the fortune switch Check1
    QString dateText;         // MainForm.Text2, stored untrimmed in each sent record
    // Recipients that an earlier press of "送信" reached, or may have reached and the user
    // chose not to send to again (SendRetry::skip). Each listed address is left out once.
    QStringList alreadySent;
    QString journalFile;     // SendJournal; empty: SendJournal::defaultPath()
    QString tlsServersFile;  // mail::TlsServers; empty: its defaultPath()
};

// The fortune draws: a number in [0, bound). The program's source is seeded once;
// tests give their own.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual int below(int bound) = 0;
};
// The program's one source, seeded once from the clock on first use; safe to draw
// from any thread.
RandomSource& programRandomSource();

class SendHost {
  public:
    virtual ~SendHost() = default;
    // Runs a step that waits for the network or the disk, and returns when it has.
    virtual void runBlocking(const std::function<void()>& call) { call(); }
    // The status line Label7.
    virtual void status(const QString&) {}
    // Before mail k (from 1) of n.
    virtual void progress(int, int) {}
    // The settings window's box "送信履歴を残さない", matched to NUMBER14 as the send
    // reads it, once a send: true ticks, false clears.
    virtual void keepNoHistory(bool) {}
    // What the current mail waits for from now on, on the thread that sends; a mail
    // starts by waiting for a connection.
    virtual void waitingFor(mail::SmtpWait) {}
};

struct SendFailure {
    QString recipient;
    QString reason;  // the mail layer's text
    // The reason naming no recipient (SmtpResult::summary); empty: the reason names none.
    QString summary;
};

struct SendOutcome {
    SendMode mode = SendMode::Single;
    // Nothing was sent: the input was refused before the first mail (a line break in
    // a header text, an unreadable attachment, an unreadable address file, a journal
    // that cannot be written).
    bool refused = false;
    QString refusal;              // why, for the message box "送信エラー"
    int total = 0;                // mails this send was to hand over
    int sent = 0;                 // mails the server took
    int skipped = 0;              // recipients left out: an earlier press had reached them
    QStringList delivered;        // the recipients of the mails the server took, in order
    QList<SendFailure> failures;  // every recipient this send did not reach
    // Handed over, and no answer came (a drop or a silence after the mail's end): the
    // recipient may have the mail. Not among the failures, and not sent to again unasked.
    QList<SendFailure> unconfirmed;
    // A sent record or the journal that could not be written; the mails went all the
    // same.
    QString storeError;
    int sentCount = 0;  // records of the sent store after the send (MainForm.Text4)

    // Every mail went out (also when there was none): the window empties and closes
    // and the notice board shows completionNotice().
    bool complete() const { return !refused && failures.isEmpty() && unconfirmed.isEmpty(); }
    // Bulk and Cc: a second press sends to the recipients that failed, and no other.
    bool canResend() const { return !refused && !failures.isEmpty() && mode != SendMode::Single; }
    // The one message saying who got the mail and who did not and why, or the
    // refusal; empty when complete. Recipients that failed alike are told together,
    // with the first few of them named.
    QString errorMessage() const;
    // For the message box's details: every recipient of a send of several mails, each
    // failed one with its own reason; empty when the message names them all, each with
    // its own reason.
    QString errorDetails() const;
};

// What the presses of "送信" for one mail have reached so far, so that the next press
// sends to nobody twice: who got the mail, and who may have it (unconfirmed). A window
// keeps one for its mail, and forgets it when the mail changes or goes.
class SendRetry {
  public:
    void forget();
    // Adds what a press reached. A press in another mode starts afresh.
    void afterSend(const SendOutcome& out);
    // The recipients that an earlier press in this mode left unconfirmed, trimmed.
    QStringList unconfirmed(SendMode mode) const;
    // The list for SendSnapshot::alreadySent: whoever got the mail, and the unconfirmed
    // unless the user said to send to them again.
    QStringList skip(SendMode mode, bool includeUnconfirmed) const;
    // The question before a press would send again to unconfirmed recipients.
    static QString question(const QStringList& unconfirmed);
    // The list for the alreadySent of a press in `mode` whose To box holds `to`: skip(),
    // after `sendAgain` has been asked question() about the unconfirmed recipients the press
    // would reach, its answer deciding whether they get the mail again. Nobody is asked
    // when none is unconfirmed, nor in single mode when the To box names another recipient.
    QStringList skipOnPress(SendMode mode, const QString& to,
                            const std::function<bool(const QString& question)>& sendAgain) const;

  private:
    int mode_ = -1;
    QStringList delivered_;
    QStringList unconfirmed_;
};

// One reply: the reply window's values, sent as they stand to the one address of its
// To box. A reply writes no record and has no fortune.
struct ReplySnapshot {
    QString server;  // SmtpServer
    SendLogin login;
    QString sender;   // OwnAddress
    QString to;       // the To box, untrimmed
    QString subject;  // untrimmed
    QString body;     // the body's plain text
    QStringList attachments;
    // The recipient the user chose not to send to again (unconfirmed before): nothing goes.
    QStringList alreadySent;
    QString journalFile;     // SendJournal; empty: SendJournal::defaultPath()
    QString tlsServersFile;  // mail::TlsServers; empty: its defaultPath()
};

// Sends one reply on the same road as the compose send (the mail layer's checks, then
// its send, with the journal), marked as a running send for as long as it runs. A header text with
// a line break or an unusable address is refused before anything is sent, with the mail layer's own
// words.
SendOutcome sendReply(const ReplySnapshot& in, SendHost& host);

// The address of address-book record n as a pick puts it into the To box and the Cc
// list: whole (never cut to the To box's typing limit), trimmed of blanks.
platform::Result<QString> pickedAddress(int n);

class ComposeSend {
  public:
    ComposeSend(SendSnapshot snapshot, SendHost& host,
                RandomSource& random = programRandomSource());
    SendOutcome run();

    // True while a send runs anywhere in the program.
    static bool sending();

    // The sender text: the bare address, or the display name, "<", the address, ">".
    static QString senderText(const QString& displayName, const QString& ownAddress);
    // The fortune block appended to a body: two line breaks, the header, two line
    // breaks, fortune text i (1 to 12).
    static QString fortuneBlock(int i);
    static QStringList fortuneTexts();

    static QString sendingStatus();  // "メールを送信中です。しばらくお待ち下さい。"
    static QString mailStatus(int k, int n);    // which mail of how many
    static QString resendStatus(int k, int n);  // the same, on a second press
    static QString doneStatus();                // "送信完了です。"
    static QString completionNotice();          // "送信が完了しました。"
    static QString errorTitle();                // "送信エラー"
    // Asked when the program is to end while a send runs.
    static QString endDuringSendQuestion();
    // Asked when the program is to end while a send waits for a receive to end.
    static QString endWhileSendWaitsQuestion();
    // And when one send runs while another waits.
    static QString endDuringSendWithOneWaitingQuestion();
    // While a mail waits for the server longer than a moment: for the connection or for
    // an answer, and at most how long, which is the limit the mail layer applies to that
    // wait (waitLimitSeconds).
    static QString waitingStatus(mail::SmtpWait stage, int limitSeconds);
    static int waitLimitSeconds(mail::SmtpWait stage);

  private:
    SendSnapshot in_;
    SendHost& host_;
    RandomSource& random_;
};

}  // namespace compose
