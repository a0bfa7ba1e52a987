#pragma once
// The POP3 servers that have spoken TLS with this client. A server once seen with TLS
// is expected to offer it every time: a session that finds none logs in only in a way
// that sends no password.
//
// A server is known both by the name the account gives and by the address a session
// reached, each as "host:port": the host trimmed, in lower case and without a trailing
// dot, the port as a number (110 when the name gives none). So "Mail.Example.com.",
// "mail.example.com:0110" and another name of the same address all find the pin.
//
// ★MailData/TlsServers.txt: one server a line, UTF-8. Lines written by older versions
// (a name as the account gave it, in lower case) are read the same way.

#include <QByteArray>
#include <QString>
#include <optional>

#include "Status.h"

namespace receive {

class TlsServers {
  public:
    explicit TlsServers(QString path) : path_(std::move(path)) {}
    static QString defaultPath();

    // server as the account gives it; reached the address the connection reached
    // ("ip:port"), empty when unknown.
    bool spokeTls(const QString& server, const QString& reached = {}) const;
    platform::Status remember(const QString& server, const QString& reached = {}) const;

    // The form a server is kept and looked up in; nothing for a text that names no
    // server.
    static std::optional<QByteArray> keyOf(const QString& server);

  private:
    QString path_;
};

}  // namespace receive
