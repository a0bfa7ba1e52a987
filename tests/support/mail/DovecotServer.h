#pragma once
// A real Dovecot POP3 server (with APOP) on 127.0.0.1 at a free port, run from the
// test's own temporary folder and stopped when the fixture ends.
//
// Dovecot runs unprivileged: as the user who runs the tests, or as "nobody" when that
// is root (Dovecot will not run its login processes as root); no user is created. The
// mailboxes are maildirs owned by that account. A message's UIDL is its maildir file
// name, and messages are listed in delivery order.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/QtPrinters.h"

namespace testing_support {

class ChildProcess;

class DovecotServer {
  public:
    // Starts the server with the user alice (password secret). Throws std::runtime_error
    // with Dovecot's output when it does not come up.
    DovecotServer();
    // With a self-signed certificate for 127.0.0.1 and STARTTLS offered.
    struct WithTls {};
    explicit DovecotServer(WithTls);
    // With this certificate and its key (PEM files, e.g. a TestCa's): STARTTLS offered
    // on port(), and POP3 over TLS from the first byte on tlsPort().
    struct Certificate {
        QString certificate;
        QString key;
    };
    explicit DovecotServer(const Certificate& served);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    quint16 port() const { return port_; }
    QString server() const;  // "127.0.0.1:PORT"
    // With TLS: the port of POP3 over TLS from the first byte, and the server name that
    // asks for it, "pop3s://127.0.0.1:TLSPORT". 0 and empty without TLS.
    quint16 tlsPort() const { return tlsPort_; }
    QString tlsServer() const;

    // Another login (or a new password for an existing one); names are letters,
    // digits and . _ -, passwords anything without ':' or a line break.
    void addUser(const QString& name, const QString& password);

    // Puts a message (CR LF line ends) into the user's mailbox as a newly arrived mail
    // and returns the UIDL the server will show for it. Messages are numbered in the
    // order they were delivered.
    QByteArray deliver(const QByteArray& rawMessage, const QString& user = QStringLiteral("alice"));

    // The messages in the user's mailbox now, in delivery order, as stored (see asStored).
    QList<QByteArray> storedMessages(const QString& user = QStringLiteral("alice")) const;
    // Their UIDLs, in the same order.
    QList<QByteArray> storedUidls(const QString& user = QStringLiteral("alice")) const;
    // A message as the maildir holds it: LF line ends. Dovecot puts the CRs back on the
    // wire, so RETR returns the delivered bytes and LIST counts them.
    static QByteArray asStored(const QByteArray& rawMessage);

    // Dovecot's log: logins ("Login: user=<alice>, method=APOP"), failed logins
    // ("Password mismatch"), each expunged message ("expunge: box=INBOX, uid=1, ...") and
    // each session's end ("Logged out top=0/0, retr=1/120, del=1/2, size=240").
    QString logText() const;
    // Dovecot writes its log through a separate process: wait for a line to show up.
    bool waitForLog(const QString& fragment, int timeoutMs = 5000) const;

    QString folder() const;  // the server's temporary folder

  private:
    struct Stored {
        QString name;  // file name up to the flags
        QString path;
    };
    QList<Stored> stored(const QString& user) const;
    QString maildir(const QString& user) const;
    void makeMaildir(const QString& user);
    void writePasswords();
    void setUp(const Certificate* served = nullptr);
    void makeCertificate();
    void copyCertificate(const Certificate& served);
    void start();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ChildProcess> process_;
    QList<std::pair<QString, QString>> users_;
    quint16 port_ = 0;
    quint16 tlsPort_ = 0;
    unsigned uid_ = 0;
    unsigned gid_ = 0;
    qint64 firstStamp_ = 0;
    int delivered_ = 0;
    bool tls_ = false;
};

}  // namespace testing_support
