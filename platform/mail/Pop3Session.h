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
    explicit Pop3Session(QString server);
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // Reaches the server and reads its greeting, without logging in.
    platform::Status probe();
    // Logs in (APOP when asked, otherwise what the server offers) and lists the
    // mailbox; the result is the number of messages.
    platform::Result<int> login(const QString& user, const QString& password, bool apop);

    platform::Result<qint64> size(int k) const;
    platform::Result<QByteArray> header(int k);    // TOP k 0
    platform::Result<QByteArray> retrieve(int k);  // RETR k
    platform::Status remove(int k);                // DELE k
    // QUIT: commits the deletions. After a failure the session is already
    // over: libcurl has ended the connection (with QUIT when it still stood).
    platform::Status close();

    bool failed() const;

private:
    struct Curl;
    platform::Status checkNumber(int k) const;
    platform::Status resolveServer();
    platform::Result<QByteArray> request(const QByteArray& path, const char* custom, bool noBody,
                                         qint64 expectedBytes);

    QString server_;
    std::unique_ptr<Curl> curl_;
    QList<qint64> sizes_;
    bool loggedIn_ = false;
    bool closed_ = false;
    platform::Status failure_;
};

}  // namespace mail
