#pragma once
// The recipients of the send that runs, and which of them the server took. It is
// written before the first mail goes and kept in step with every mail, so that a send
// cut off midway (the program killed, the power gone) is told at the next start: the
// user learns who may not have the mail, and nobody gets it twice for want of knowing.
// A send that ends, whatever its results, removes it.
//
// Lines, each ending in LF:
//   N <count>               first: the number of mails
//   R <recipient in hex>    one a mail, in sending order (UTF-8)
//   A <k>                   mail k (from 1) was taken by the server
//   F <k>                   mail k was not
// The file is written whole before the first mail. An A or F line is appended as soon
// as the server has answered, and synced before the next mail is handed over. A last
// line without its end was cut off and is not read.

#include <QString>
#include <QStringList>
#include <optional>

#include "Status.h"

namespace compose {

// What a journal left behind says.
struct CutOffSend {
    int total = 0;
    int sent = 0;
    // In sending order: refused, or not known to have arrived.
    QStringList notReached;
};

class SendJournal {
  public:
    explicit SendJournal(QString path);
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // ★MailData/送信中.log
    static QString defaultPath();

    platform::Status begin(const QStringList& recipients);
    // Written at once, made durable by the next sync().
    platform::Status note(int k, bool accepted);
    // Safe to run on another thread while nothing else is done with the journal.
    platform::Status sync();
    // The send has ended: nothing to tell.
    platform::Status finish();

    // The journal of the send that runs, made durable now from any thread: the program
    // is about to end in the middle of a send, and the next start must learn from it who
    // got the mail. Nothing to do when no send runs.
    static platform::Status syncRunning();

    // What the journal at path tells; nothing when there is none. A journal that
    // cannot be read tells a send of unknown size.
    static std::optional<CutOffSend> read(const QString& path);

  private:
    void close();

    QString path_;
    int fd_ = -1;
    bool unsynced_ = false;  // a line written since the last sync
};

// At start-up: the message about a send that was cut off, or an empty text when none
// was; the journal then goes, and nothing is sent again by itself.
QString takeCutOffSendReport(const QString& path = SendJournal::defaultPath());
// The title of that message.
QString cutOffSendTitle();

}  // namespace compose
