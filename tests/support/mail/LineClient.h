#pragma once
// Talking to the test servers over TCP on 127.0.0.1 without any of our mail code:
// a blocking line client with timeouts, and picking a free port.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace testing_support {

// A port that was free a moment ago (bound to port 0 and released); a server started
// on it may still lose it to another process, so callers retry on a collision.
quint16 pickFreePort();

// Takes the first whole line (up to LF) out of buffer and returns it without CR LF;
// nullopt while the line is incomplete.
std::optional<QByteArray> takeLine(QByteArray& buffer);

// A server on 127.0.0.1 that takes every connection and never says a word: the system
// completes each connection, and nobody accepts it.
class SilentServer {
  public:
    // Throws std::runtime_error when it cannot listen.
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    quint16 port() const { return port_; }
    QString server() const;  // "127.0.0.1:PORT"

  private:
    int fd_ = -1;
    quint16 port_ = 0;
};

class LineClient {
  public:
    // Connects to 127.0.0.1:port; connected() tells whether it worked.
    explicit LineClient(quint16 port, int timeoutMs = 5000);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    void send(const QByteArray& bytes);     // as given
    void sendLine(const QByteArray& line);  // with CR LF added

    // The next line without its CR LF; nullopt on a timeout or when the peer closed
    // (closedByPeer() tells which).
    std::optional<QByteArray> readLine(int timeoutMs = 5000);
    // The lines of a multi-line reply up to the lone ".", dot-unstuffed, each with CR LF;
    // nullopt if it did not end.
    std::optional<QByteArray> readDotTerminated(int timeoutMs = 5000);
    bool closedByPeer() const { return closed_; }

    // The same command sent and its one-line reply read.
    std::optional<QByteArray> command(const QByteArray& line, int timeoutMs = 5000);

    void close();

  private:
    int fd_ = -1;
    bool closed_ = false;
    QByteArray buffer_;
};

}  // namespace testing_support
