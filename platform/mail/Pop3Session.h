#pragma once
// One POP3 session over one connection. Message numbers stay those of the
// login until the session closes; deletions take effect only at the close.
// When the connection is lost the session is over: it never connects again,
// so no command reaches a server that would read the numbers differently.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "Status.h"

namespace mail {

class Pop3Session {
  public:
    // server as the account gives it: "host", "host:port", "pop3s://host[:port]" or
    // "host:995" for TLS from the first byte (mail::parseServerName).
    explicit Pop3Session(QString server);
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // Reaches the server and reads its greeting and its capabilities, without
    // logging in.
    platform::Status probe();
    // The address the probe reached, as "ip:port" ("[ip]:port" for IPv6); the
    // login's connection goes to the same address. Empty before a probe.
    const QByteArray& reachedAddress() const { return reached_; }
    // Whether the probe saw STARTTLS offered. Once it was, the login goes over TLS or
    // not at all: a refused STARTTLS never lets a password out in clear.
    bool tlsOffered() const { return offer_.tls; }
    // After a failed probe: the server took the connection but never greeted.
    bool silent() const { return silent_; }
    // After a failed probe: TLS from the first byte could not begin (the certificate
    // was not trusted, or the server spoke no TLS).
    bool tlsFailed() const { return tlsFailed_; }
    // Asks for TLS although the server may not offer it now (it spoke TLS before):
    // without it only an APOP login, which sends no password, goes ahead.
    void requireTls() { tlsRequired_ = true; }
    // After a successful login: whether it ran over TLS.
    bool usedTls() const { return usedTls_; }

    // Logs in and lists the mailbox with its unique ids; the result is the number of
    // messages. With apop, APOP only; without, never APOP: SASL where the server
    // offers it, else USER and PASS.
    platform::Result<int> login(const QString& user, const QString& password, bool apop);

    platform::Result<qint64> size(int k) const;
    // The unique id the server gives message k; empty when the server keeps none
    // (no UIDL, or a listing that cannot be trusted).
    QByteArray uid(int k) const;
    platform::Result<QByteArray> header(int k);  // TOP k 0
    // RETR k: only a transfer that the server ended with its end-of-message line
    // counts; a cut one is a failure.
    platform::Result<QByteArray> retrieve(int k);
    platform::Status remove(int k);  // DELE k
    // QUIT: commits the deletions. After a failure the session is already
    // over: libcurl has ended the connection (with QUIT when it still stood).
    platform::Status close();

    bool failed() const;

    struct CurlState;  // libcurl's handle and what a request collects
    // What the probe saw of the server.
    struct Offer {
        bool greeted = false;
        bool apopStamp = false;  // the greeting carries APOP's time stamp
        bool tls = false;        // STLS among the capabilities
        QList<QByteArray> sasl;  // the SASL mechanisms that need only a password
    };

  private:
    platform::Status checkNumber(int k) const;
    platform::Status resolveServer();
    platform::Result<QByteArray> request(const QByteArray& path, const char* custom, bool noBody,
                                         qint64 expectedBytes, qint64 limit);
    // Logs in with the commands given (none: libcurl logs in by its options) and lists
    // the mailbox.
    platform::Result<QByteArray> openMailbox(const QList<QByteArray>& loginCommands);
    platform::Status readListing(const QByteArray& listing);
    void readUids(const QByteArray& listing);

    QString server_;
    std::unique_ptr<CurlState> curl_;
    QByteArray reached_;
    QList<qint64> sizes_;
    QList<QByteArray> uids_;
    Offer offer_;
    bool implicitTls_ = false;  // the server name asks for TLS from the first byte
    bool silent_ = false;
    bool tlsFailed_ = false;
    bool tlsRequired_ = false;
    bool usedTls_ = false;
    bool loggedIn_ = false;
    bool closed_ = false;
    platform::Status failure_;
};

}  // namespace mail
