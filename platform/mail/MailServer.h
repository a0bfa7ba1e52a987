#pragma once
// What every connection to a mail server shares: the server name with its
// port, the checks on texts that go on the wire, and the time limits.

#include <QByteArray>
#include <QString>
#include <optional>

namespace mail {

// Time limits of every network call. A server that stops answering ends the
// call after responseSeconds; nothing waits longer than totalSeconds.
struct Timeouts {
    long connectSeconds = 30;
    long responseSeconds = 60;
    long totalSeconds = 600;
};
Timeouts timeouts();
void setTimeouts(const Timeouts& t);

// "host" or "host:port" ("[v6]" or "[v6]:port") as a URL authority with the
// default port added; nothing for a name that is empty or holds anything but
// a host and a port.
std::optional<QByteArray> serverAuthority(const QString& server, int defaultPort);

enum class MailProtocol { Smtp, Pop3 };

// A server name as the account gives it, read for one protocol.
struct MailServerName {
    MailProtocol protocol = MailProtocol::Smtp;
    QByteArray authority;  // "host:port", the port always given
    // TLS from the first byte, rather than STARTTLS when the server offers it.
    bool implicitTls = false;
    // "smtp://host:port", "smtps://host:port" ...: the URL libcurl is to connect to.
    QByteArray url() const;
};

// The server name of an account's SMTP or POP3 box: "host", "host:port" ("[v6]:port")
// or the same after "smtp://" or "smtps://" ("pop3://", "pop3s://"). A scheme ending in
// "s", or without a scheme the port that is TLS from the first byte by custom (465 for
// SMTP, 995 for POP3), means TLS from the first byte. The default port is the scheme's.
// Nothing for a name serverAuthority would refuse or with another protocol's scheme.
std::optional<MailServerName> parseServerName(const QString& server, MailProtocol protocol);

// A file of CA certificates the certificates of the servers are checked against as
// well as the system's own; empty (as the program keeps it): the system's alone. Tests
// trust a CA of their own through it.
QString caFile();
void setCaFile(const QString& path);

// False for a text holding CR, LF or NUL, which would end a command early.
bool isSafeForWire(const QString& s);

}  // namespace mail
