#pragma once
// One receive session: every mail waiting on the POP3 server, over one connection.
// Message by message it reads the header fields, drops nuisance mail, fetches the
// rest, unpacks the attachments, files each mail into the VIP room or the received
// store, and deletes it on the server once it is safely stored; then it closes the
// connection, which commits the deletions.
//
// The session knows no window, and most of its calls wait for the server or the
// disk: a window runs it on a worker thread. What it needs comes in a snapshot
// taken before it starts; what it must show or stage goes to its host, called on
// the thread that runs the session. Each waiting step also passes through the
// host (runBlocking), which sees the session's steps one by one.

#include <QList>
#include <QString>
#include <functional>

#include "MailRecord.h"
#include "MailStore.h"

namespace receive {

class ReceiveJournal;

struct ReceiveSnapshot {
    QString server;  // "host" or "host:port"; empty: no server is set
    bool apop = false;
    QString user;  // empty user or password: the login is missing
    QString password;
    QString vipAddress;   // as typed; blanks only count as none
    QString keywordFile;  // the nuisance keywords
    QString attachmentFolder;
    QString journalFile;     // ReceiveJournal
    QString tlsServersFile;  // TlsServers
};

class ReceiveHost {
  public:
    virtual ~ReceiveHost() = default;
    // Runs a step that waits for the network or the disk, and returns when it has.
    virtual void runBlocking(const std::function<void()>& call) { call(); }
    // Puts an incoming mail into the staging boxes and gives the record made from
    // them, as it is to be filed.
    virtual stores::MailRecord stage(const QString& subject, const QString& from,
                                     const QString& date, const QString& body) = 0;
    // A message box; the session goes on once it is answered.
    virtual void message(const QString& text, const QString& title) = 0;
    // The user id or password is missing: the session asks for them and ends.
    virtual void loginMissing() {}
    // The running counts, after each change.
    virtual void nuisanceCounted(int) {}
    virtual void vipCounted(int) {}
    // The subject and sender of the message under the nuisance test.
    virtual void testing(const QString&, const QString&) {}
};

struct ReceiveOutcome {
    enum class Reach { NoServer, Unreachable, Connected };
    Reach reach = Reach::NoServer;
    int n = 0;            // messages waiting at the login; negative: the login failed
    int nuisance = 0;     // dropped on the server
    int vip = 0;          // filed into the VIP room
    int ordinary = 0;     // filed into the received store
    int handled = 0;      // deleted on the server: dropped, filed, or filed before
    int filedBefore = 0;  // filed by an earlier session that broke off
    int lastRecord = 0;   // the record number of the last mail filed (CurrentRecordNo)
};

class ReceiveSession {
  public:
    ReceiveSession(ReceiveSnapshot snapshot, ReceiveHost& host);
    ReceiveOutcome run();

    // The attachment notice appended to a body.
    static QString attachmentNotice();

  private:
    enum class Step { Next, Stop };
    Step receiveOne(int h, int k);
    Step fileMail(const QString& subject, const QString& date, const QString& from,
                  const QString& body, bool attached, const QByteArray& uid);
    void fail(const QString& text, const QString& title = QStringLiteral("エラー"));
    QString lastError() const;
    void finish(int h);

    ReceiveSnapshot in_;
    ReceiveHost& host_;
    ReceiveOutcome out_;
    ReceiveJournal* journal_ = nullptr;  // for the message loop of run()
    QByteArray mailbox_;
    QString stopText_;  // why the session stopped, shown after the close
    QString stopTitle_;
    bool filedReceived_ = false;
    bool filedVip_ = false;
};

}  // namespace receive
