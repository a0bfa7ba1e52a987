#pragma once
// A POP3 server of our own on 127.0.0.1 for the faults a real server does not show on
// demand: a connection dropped after a command, a reply that never comes, a reply that
// is not POP3. Otherwise it behaves as a plain server: USER/PASS, APOP and AUTH PLAIN,
// STAT, LIST, UIDL, RETR, TOP, DELE (carried out at QUIT), RSET, NOOP, QUIT.
//
// It runs on threads of the test process; every accessor may be called while clients
// are connected.

#include <QByteArray>
#include <QList>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/QtPrinters.h"

namespace testing_support {

class ScriptedPop3Server {
  public:
    // A mailbox of raw messages (CR LF line ends), numbered from 1; listening at once.
    explicit ScriptedPop3Server(QList<QByteArray> messages, QByteArray user = "alice",
                                QByteArray password = "secret");
    ~ScriptedPop3Server();  // ends every session, even a stalled one, at once
    ScriptedPop3Server(const ScriptedPop3Server&) = delete;
    ScriptedPop3Server& operator=(const ScriptedPop3Server&) = delete;

    quint16 port() const { return port_; }
    QString server() const;  // "127.0.0.1:PORT"

    // Faults, for the commands a prefix names: the command line equals it or goes on
    // after it with a space, ignoring case ("RETR" names "RETR 1"; "RETR 2" names
    // "RETR 2" but not "RETR 20"). times: how often the fault fires; -1 every time.
    // The first fault that names a command wins.
    //
    // Close the connection without a reply (nothing is deleted, as for any session
    // without QUIT).
    void dropAfter(const QByteArray& commandPrefix, int times = -1);
    // Never answer it nor anything after it on that connection; the connection stays open.
    void stallOn(const QByteArray& commandPrefix, int times = -1);
    // Answer it with these bytes exactly as given (say "HELLO\r\n", or a whole
    // multi-line reply), instead of doing it; the session goes on.
    void replyWith(const QByteArray& commandPrefix, const QByteArray& rawReply, int times = -1);
    // Answer it with these bytes, then close the connection (a reply cut off in mid-way).
    void replyAndDrop(const QByteArray& commandPrefix, const QByteArray& rawReply, int times = -1);
    // Answer it with these bytes, then with lines of filler for as long as the client
    // reads them (a reply that never ends).
    void replyEndlessly(const QByteArray& commandPrefix, const QByteArray& rawReply,
                        int times = -1);
    // Answer it only once resume() is called, then go on as usual: a session that is
    // sure to be running for as long as the test needs.
    void pauseOn(const QByteArray& commandPrefix, int times = -1);
    // Lets every paused command be answered, and pauses no more commands.
    void resume();
    void clearFaults();

    // The shape of the server, for the sessions that start afterwards.
    void setApop(bool offered);       // the greeting's <timestamp>, and APOP (on by default)
    void setSaslPlain(bool offered);  // "SASL PLAIN" in CAPA, and AUTH PLAIN (on by default)
    // "STLS" in CAPA; the STLS command itself is always refused (off by default).
    void setStlsOffered(bool offered);
    void setUidl(bool offered);  // "UIDL" in CAPA, and the UIDL command (on by default)

    // New mail, seen by the sessions that log in afterwards; returns its number.
    int addMessage(const QByteArray& rawMessage);
    // UIDL shows "uid-N" for message N unless set here.
    void setUid(int message, const QByteArray& uid);

    // Every line received, across all connections, without its CR LF (passwords too).
    QList<QByteArray> commands() const;
    // The messages deleted by a QUIT, by their number in the list given (and added).
    QList<int> committedDeletions() const;
    // The messages not deleted yet, in order.
    QList<QByteArray> remainingMessages() const;
    int connections() const;

  private:
    struct Mail {
        int number;
        QByteArray uid;
        QByteArray bytes;
        bool deleted = false;
    };
    enum class FaultKind { Drop, Stall, Reply, ReplyAndDrop, Endless, Pause };
    struct Fault {
        FaultKind kind;
        QByteArray prefix;
        QByteArray reply;
        int times;
    };
    class Session;

    void addFault(FaultKind kind, const QByteArray& prefix, const QByteArray& reply, int times);
    std::optional<Fault> takeFault(const QByteArray& line);
    // Until resume() or the server's end; false at the end.
    bool waitForResume();
    void acceptLoop();

    const QByteArray user_;
    const QByteArray password_;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool pausing_ = false;  // from pauseOn() to resume()
    bool stopping_ = false;
    QList<Mail> mails_;
    QList<Fault> faults_;
    QList<QByteArray> commands_;
    QList<int> committed_;
    int connections_ = 0;
    bool apop_ = true;
    bool saslPlain_ = true;
    bool stls_ = false;
    bool uidl_ = true;

    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> sessions_;
};

}  // namespace testing_support
