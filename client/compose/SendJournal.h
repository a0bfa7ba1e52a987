#pragma once
// The recipients of the send that runs, and which of them the server took. It is
// written before the first mail goes and kept in step with every mail, so that a send
// cut off midway (the program killed, the power gone) is told at the next start: the
// user learns who may not have the mail, and nobody gets it twice for want of knowing.
// A send that ends, whatever its results, removes it.
//
// Lines, each ending in LF (texts in hex of their UTF-8):
//   N <count>               first: the number of mails
//   S <subject in hex>      the mail's subject
//   T <time in hex>         when the send began, "yyyy/MM/dd HH:mm:ss"
//   R <recipient in hex>    one a mail, in sending order
//   W <k> <n>               mail k's sent record goes in as record n of the sent store
//   H <k>                   the end of mail k goes to the server: it may take the mail
//   A <k>                   mail k (from 1) was taken by the server
//   F <k>                   mail k was refused, or not handed over
//   U <k>                   the end of mail k went and no answer came
// The file is written whole before the first mail. The other lines are appended as they
// happen, and synced before the end of the next mail goes to the server. A last line
// without its end was cut off and is not read.
//
// The sent store holds a record for each mail the server may have: a record goes in
// before its mail is handed over, and a mail refused or never handed over has its
// record withdrawn at once. A send cut off between the two is settled at the next start
// by the journal: the last record written is withdrawn when its mail was refused or its
// end never went.

#include <QString>
#include <QStringList>
#include <optional>

#include "Status.h"

namespace compose {

// What a journal left behind says.
struct CutOffSend {
    int total = 0;
    int sent = 0;
    QString subject;
    QString when;  // when the send began
    // In sending order: refused, or not known to have arrived.
    QStringList notReached;
    // The sent store's records from this number on belong to a mail that the server
    // refused or never had; 0 when none does.
    int withdrawFrom = 0;
};

class SendJournal {
  public:
    explicit SendJournal(QString path);
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // ★MailData/送信中.log
    static QString defaultPath();

    enum class Outcome { Accepted, Refused, Unconfirmed };

    platform::Status begin(const QStringList& recipients, const QString& subject = {});
    // Each written at once, made durable by the next sync().
    platform::Status noteRecord(int k, int record);
    platform::Status noteHandOver(int k);
    platform::Status note(int k, Outcome outcome);
    // Makes what was written durable.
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
    platform::Status appendLine(const QByteArray& line);

    QString path_;
    int fd_ = -1;
    bool unsynced_ = false;  // a line written since the last sync
};

// At start-up: the message about a send that was cut off, or an empty text when none
// was. The sent store is settled first, and the whole list of recipients not reached
// is saved as a text file in ■TextQuickSave; the journal then goes, and nothing is sent
// again by itself.
QString takeCutOffSendReport(const QString& path = SendJournal::defaultPath());
// The title of that message.
QString cutOffSendTitle();

}  // namespace compose
