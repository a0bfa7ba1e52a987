#pragma once
// One receive session: every mail waiting on the POP3 server, over one connection.
// Message by message it reads the header fields, drops nuisance mail, fetches the
// rest, unpacks the attachments, files each mail into the VIP room or the received
// store; once the stores, the unpacked files and the journal are on disk it deletes on
// the server every mail so stored and closes the connection, which commits the
// deletions. When they cannot be made durable, no deletion is sent at all.
//
// The server sets the pace: a fetcher takes the mails from the server while a filer
// reads and stores those already fetched, with a few mails between them. The
// deletions go out together before the close: they take effect only there, and the
// journal (ReceiveJournal) covers a session that breaks off before it.
//
// The session knows no window, and most of its calls wait for the server or the
// disk: a window runs it on a worker thread. What it needs comes in a snapshot
// taken before it starts; what it must show goes to its host, from the session's
// threads, one call at a time.

#include <QList>
#include <QSet>
#include <QString>
#include <mutex>

#include "MailRecord.h"
#include "MailStore.h"

namespace mail {
struct MailEngine;
struct ReceivedMail;
}  // namespace mail

namespace receive {

class ReceiveJournal;

struct ReceiveSnapshot {
    QString server;  // "host", "host:port" or "pop3s://host[:port]"; empty: no server is set
    bool apop = false;
    QString user;  // empty user or password: the login is missing
    QString password;
    QString vipAddress;   // as typed; blanks only count as none
    QString keywordFile;  // the nuisance keywords
    QString attachmentFolder;
    QString journalFile;     // ReceiveJournal
    QString tlsServersFile;  // mail::TlsServers
};

// A mail as the staging boxes of the list window take it.
struct StagedMail {
    QString subject, from, date, body;
};

class ReceiveHost {
  public:
    virtual ~ReceiveHost() = default;
    // A mail was filed; the staging boxes may show it (the last one filed, at the
    // latest when the session ends).
    virtual void filed(const StagedMail&) {}
    // A message box; the session goes on once it is answered.
    virtual void message(const QString& text, const QString& title) = 0;
    // The user id or password is missing: the session asks for them and ends.
    virtual void loginMissing() {}
    // The running counts, after each change.
    virtual void nuisanceCounted(int) {}
    virtual void vipCounted(int) {}
    // The subject and sender of the message under the nuisance test.
    virtual void testing(const QString&, const QString&) {}

    // The points a mail passes on its way into a store; mail counts the mails
    // filed, from 1 (for Deleted: the message number). Nothing for a window.
    enum class Step {
        Unpacked,   // its journal entry and its files are written, its record is not
        Appended,   // its record is in the store, its "F" line not yet in the journal
        Filed,      // its "F" line is written
        Confirmed,  // stores, files and journal synced, before any DELE
        Deleted,    // DELE answered, not yet committed
    };
    virtual void passed(Step, int) {}
};

struct ReceiveOutcome {
    // NoModule: the mail module cannot be loaded (the session has said so).
    // Silent: the server took the connection and never greeted.
    // TlsFailed: TLS from the first byte could not begin (the session has said why).
    enum class Reach { NoServer, NoModule, Unreachable, Silent, TlsFailed, Connected };
    Reach reach = Reach::NoServer;
    int n = 0;                  // messages waiting at the login; negative: the login failed
    int nuisance = 0;           // dropped on the server
    int vip = 0;                // filed into the VIP room
    int ordinary = 0;           // filed into the received store
    int handled = 0;            // deleted on the server: dropped, filed, or filed before
    int filedBefore = 0;        // filed by an earlier session that broke off
    int unreadable = 0;         // filed as raw text: nothing in them read as a mail
    bool loginMissing = false;  // no user id or password to log in with: nothing was asked
};

class ReceiveSession {
  public:
    ReceiveSession(ReceiveSnapshot snapshot, ReceiveHost& host);
    ReceiveOutcome run();

    // The attachment notice appended to a body.
    static QString attachmentNotice();

  private:
    struct Fetched;
    class Queue;
    void fetchAll(int h, Queue& queue);
    void fileAll(Queue& queue);
    bool fileOne(const Fetched& f);
    bool store(const mail::ReceivedMail& m, const QByteArray& uid);
    bool secure();
    // What the next session does with the mails filed here and left on the server.
    QString nextReceiveNote() const;
    platform::Status syncUnpacked();
    void deleteHandled(int h);
    // mailKept: the text is about a mail that stays on the server; the message then
    // says how many stay there with it.
    void fail(const QString& text, const QString& title = QStringLiteral("エラー"),
              bool mailKept = false);
    void failKeepingMail(const QString& text, const QString& title = QStringLiteral("エラー")) {
        fail(text, title, true);
    }
    QString lastError() const;
    void finish(int h);
    void passed(ReceiveHost::Step step, int mail);

    ReceiveSnapshot in_;
    ReceiveHost& host_;
    const mail::MailEngine* nm_ = nullptr;  // the mail module, from run() on
    std::recursive_mutex hostLock_;         // one host call at a time; guards the stop text
    ReceiveOutcome out_;
    ReceiveJournal* journal_ = nullptr;  // for the message loop of run()
    QByteArray mailbox_;
    QString stopText_;  // why the session stopped, shown after the close
    QString stopTitle_;
    bool mailKept_ = false;  // stopText_ is about a mail left on the server
    bool filedReceived_ = false;
    bool filedVip_ = false;
    int filing_ = 0;               // mails that reached filing, for the steps
    QList<QByteArray> uids_;       // by message number from 1; empty: none
    QList<bool> filedBefore_;      // likewise
    QList<int> toDelete_;          // dropped and filed-before messages (the fetcher's)
    QList<int> filedHere_;         // filed messages (the filer's)
    QSet<int> deleted_;            // DELE answered
    QList<QString> unpacked_;      // the files of the mail being filed
    QList<QString> unpackedHere_;  // the files of the mails filed
    bool secured_ = false;         // stores, files and journal synced: deletions may go
};

}  // namespace receive
