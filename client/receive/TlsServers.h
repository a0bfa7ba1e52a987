#pragma once
// The POP3 servers that have spoken TLS with this client, by name as the account
// gives it. A server once seen with TLS is expected to offer it every time: a
// session that finds none logs in only in a way that sends no password.
//
// ★MailData/TlsServers.txt: one server name a line, in lower case, UTF-8.

#include <QString>

#include "Status.h"

namespace receive {

class TlsServers {
  public:
    explicit TlsServers(QString path) : path_(std::move(path)) {}
    static QString defaultPath();

    bool spokeTls(const QString& server) const;
    platform::Status remember(const QString& server) const;

  private:
    QString path_;
};

}  // namespace receive
