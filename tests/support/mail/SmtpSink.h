#pragma once
// An SMTP server on 127.0.0.1 at a free port that keeps every message's DATA bytes
// exactly as received, with its envelope (aiosmtpd, run from smtp_sink.py), and can
// refuse recipients or messages on demand.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "support/QtPrinters.h"

namespace testing_support {

class ChildProcess;

class SmtpSink {
  public:
    struct Message {
        QByteArray mailFrom;
        QList<QByteArray> rcptTos;
        QByteArray data;  // after the dot-unstuffing, with the final CR LF, without ".\r\n"
    };

    // TLS and a login, as a provider's submission server has them.
    struct Options {
        enum class Tls { None, StartTls, Implicit };
        Tls tls = Tls::None;
        QString certificateFile;  // with keyFile, for TLS (support/mail/TestCa.h)
        QString keyFile;
        bool requireStartTls = false;  // no other command before STARTTLS (530)
        // Set: every mail needs a login with these (530 5.7.0 without it), offered over TLS
        // only unless loginWithoutTls. A wrong one is answered 535 5.7.8.
        QByteArray user;
        QByteArray password;
        bool loginWithoutTls = false;
        bool hideLogin = false;        // no AUTH in the EHLO reply
        QList<QByteArray> mechanisms;  // those offered; empty: aiosmtpd's, LOGIN and PLAIN
    };

    // Starts the server; throws std::runtime_error with its output when it does not come up.
    SmtpSink();
    explicit SmtpSink(const Options& options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    quint16 port() const { return port_; }
    QString server() const;  // "127.0.0.1:PORT"

    // The messages accepted so far, in arrival order.
    QList<Message> messages() const;
    bool waitForMessages(int n, int timeoutMs = 10000) const;

    // Connections made and commands answered since the server came up (its own
    // readiness check not counted), for asserting that nothing was sent at all.
    // Commands read "EHLO host", "MAIL FROM:<a>", "RCPT TO:<b>", "DATA" (once the
    // message has arrived), "RSET", "NOOP", "QUIT".
    int connections() const;
    QList<QByteArray> commands() const;
    // Besides the commands, "STARTTLS" once a handshake is done and "AUTH PLAIN alice ok tls"
    // (mechanism, user, ok or bad, tls or plain) for each login tried, in order.
    QList<QByteArray> events() const;
    // Every byte the server read from its clients, decrypted where TLS was in place: with
    // no TLS, what went over the wire.
    QByteArray received() const;

    // From now on, RCPT TO:<address> is answered 550 (address without the <>).
    void rejectRecipient(const QByteArray& address);
    // From now on, every message is answered with this reply after its data, and not kept.
    void refuseMessages(const QByteArray& reply = "554 5.7.1 Message refused");
    // From now on, once n messages are kept in all, every later MAIL FROM is never
    // answered: the server hangs in the middle of a send.
    void holdAfter(int n);
    // From now on, once n messages are kept in all, every later MAIL FROM waits for its
    // answer until resume(): a send that is sure to be running meanwhile.
    void pauseAfter(int n);
    void resume();
    // The n-th MAIL FROM since the server came up (counting from 1) drops its connection
    // without an answer, once.
    void dropConnectionAtMail(int n);
    // From now on, every MAIL FROM is answered with this reply.
    void replyToMail(const QByteArray& reply);
    // From now on, a message to this address is answered 554 after its data, and not kept.
    void refuseMessagesTo(const QByteArray& address);
    // The first message to this address from now on is kept, and then its connection is
    // dropped without an answer (dropAfterData) or never answered (holdAfterData): the
    // server has the mail, the client cannot know.
    void dropAfterData(const QByteArray& address);
    void holdAfterData(const QByteArray& address);
    // The first message to this address from now on gets no answer until the client sends
    // anything more on its connection, opens another connection or closes this one; then
    // `reply` goes out on it, late (the message is kept, at once, only for a 2xx reply).
    void answerLateAfterData(const QByteArray& address, const QByteArray& reply);
    // The lines the client sent on the connection of a late answer from its hold on, once
    // the client has closed that connection; nothing when it has not within the limit.
    std::optional<QList<QByteArray>> afterHold(int timeoutMs = 10000) const;
    void acceptAll();  // undoes all of the above

    QString log() const;  // the server's own output

  private:
    QString path(const QString& name) const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ChildProcess> process_;
    void addLine(const QString& name, const QByteArray& line);

    QList<QByteArray> rejected_;
    quint16 port_ = 0;
    qsizetype eventsSeen_ = 0;  // the readiness check's share of the events file
};

}  // namespace testing_support
