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

// False for a text holding CR, LF or NUL, which would end a command early.
bool isSafeForWire(const QString& s);

}  // namespace mail
