#pragma once
// The POP3 and SMTP servers that have spoken TLS with this client. A server once seen with
// TLS is expected to offer it every time: a receive that finds none logs in only in a way
// that sends no password, a send that finds none sends nothing.
//
// A server is known by the name the account gives, and a POP3 server also by the address
// a session reached, each as "host:port": the host trimmed, in lower case and without a
// trailing dot, the port as a number (the protocol's default when the name gives none: 110
// or 995 for POP3, 25 or 465 for SMTP, as parseServerName reads the name). So
// "Mail.Example.com.", "mail.example.com:0110" and another name of the same address all
// find the pin, and a POP3 and an SMTP server on one host are two servers.
//
// ★MailData/TlsServers.txt: one server a line, UTF-8. Lines written by older versions (a
// POP3 server's name as the account gave it, in lower case) are read the same way.

#include <QByteArray>
#include <QString>
#include <optional>

#include "Status.h"
#include "mail/MailServer.h"

namespace mail {

class TlsServers {
  public:
    TlsServers(QString path, MailProtocol protocol) : path_(std::move(path)), protocol_(protocol) {}
    static QString defaultPath();

    // server as the account gives it; reached the address the connection reached
    // ("ip:port"), empty when unknown.
    bool spokeTls(const QString& server, const QString& reached = {}) const;
    platform::Status remember(const QString& server, const QString& reached = {}) const;

    // The form a server is kept and looked up in; nothing for a text that names no
    // server.
    static std::optional<QByteArray> keyOf(const QString& server, MailProtocol protocol);

  private:
    QString path_;
    MailProtocol protocol_;
};

}  // namespace mail
