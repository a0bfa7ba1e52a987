/*
 * Serves POP3 on a loopback port from threads of the test process and misbehaves where a test asks
 * for it. The accept loop gives each connection a Session on its own thread; the Session reads a
 * line, records it, looks for a matching fault and otherwise computes the normal answer. The
 * mailbox, faults, settings and records are shared under one mutex, while a Session works on its
 * own copy of the mailbox taken at login and writes deletions back at QUIT. Threads block only in
 * poll() or on the condition variable, and the destructor wakes both before it joins them.
 */
#include "support/mail/ScriptedPop3Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/mail/LineClient.h"

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// An empty prefix is no wildcard: it matches only an empty line or one that starts with a space.
bool names(const QByteArray& prefix, const QByteArray& line) {
    const QByteArray p = prefix.toUpper(), l = line.toUpper();
    return l == p || l.startsWith(p + ' ');
}

// A positive message number, or 0.
int number(const QByteArray& text) {
    // toInt() accepts a leading "+", which is ruled out here. Text that is not a number or
    // overflows int leaves ok false and gives 0, so callers need a single check.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 && !text.startsWith('+') ? n : 0;
}

// The lines a POP3 multi-line reply carries: each starting with "." gets another,
// the last one ends in CR LF.
QByteArray dotStuffed(const QByteArray& text) {
    // A dot counts as leading at the very start and after each LF, so ".a" becomes "..a" while
    // "a.b" stays. Empty text stays empty, which lets the caller's closing "." line follow the
    // status line directly.
    QByteArray out;
    out.reserve(text.size() + 64);
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = c == '\n';
    }
    if (!out.isEmpty() && !out.endsWith("\r\n")) out += "\r\n";
    return out;
}

// The header, the empty line and the first n lines of the body.
QByteArray top(const QByteArray& message, int n) {
    // With "A: b\r\n\r\n1\r\n2\r\n" and n = 1 the empty line is found at 4, so end starts at 8;
    // the next LF is at 10, end becomes 11 and the result stops after "1\r\n". An n beyond the
    // body gives the whole message, and so does a message without an empty line.
    qsizetype end = message.indexOf("\r\n\r\n");
    if (end < 0) return message;
    end += 4;
    for (int i = 0; i < n && end < message.size(); ++i) {
        const qsizetype next = message.indexOf('\n', end);
        end = next < 0 ? message.size() : next + 1;
    }
    return message.left(end);
}

}  // namespace

// One connection, on its own thread.
class ScriptedPop3Server::Session {
  public:
    // Takes over the descriptor: the destructor closes it, so returning from run() is what ends
    // the connection.
    Session(ScriptedPop3Server& server, int fd, QByteArray timestamp)
        : server_(server), fd_(fd), timestamp_(std::move(timestamp)) {}
    ~Session() { ::close(fd_); }

    void run() {
        bool apop = false;
        {
            // The settings are copied once, before the greeting, so a setter called later does not
            // change a session halfway through.
            std::lock_guard lock(server_.mutex_);
            apop = server_.apop_;
            saslPlain_ = server_.saslPlain_;
            stls_ = server_.stls_;
            uidl_ = server_.uidl_;
        }
        // An empty timestamp is also how answer() knows that APOP was not offered.
        if (!apop) timestamp_.clear();
        if (!send("+OK Tovaro test POP3 ready." + (apop ? " " + timestamp_ : QByteArray()) +
                  "\r\n"))
            return;
        bool stalled = false;
        while (std::optional<QByteArray> line = readLine()) {
            std::optional<Fault> fault;
            {
                // Recorded before any reply goes out, so a client that has its answer can already
                // find the command in commands().
                std::lock_guard lock(server_.mutex_);
                server_.commands_.append(*line);
            }
            // A stalled session still reads and records lines, and so notices when the client
            // closes. It no longer asks for faults, so their remaining counts are not used up.
            if (stalled) continue;
            fault = server_.takeFault(*line);
            if (fault && fault->kind == FaultKind::Drop) return;
            if (fault && fault->kind == FaultKind::Stall) {
                stalled = true;
                continue;
            }
            // The command never reaches answer(), so the session state stays as it was: a scripted
            // "+OK" to DELE marks nothing, and one to PASS logs nobody in.
            if (fault && fault->kind == FaultKind::Reply) {
                if (!send(fault->reply)) return;
                continue;
            }
            if (fault && fault->kind == FaultKind::ReplyAndDrop) {
                send(fault->reply);
                return;
            }
            // Once resumed, control falls through to answer() and the command is carried out
            // normally.
            if (fault && fault->kind == FaultKind::Pause && !server_.waitForResume()) return;
            if (fault && fault->kind == FaultKind::Endless) {
                if (!send(fault->reply)) return;
                const QByteArray filler = QByteArray(1000, 'x') + "\r\n";
                // send() fails once the client is gone or the server stops. A client that stays
                // connected but stops reading leaves this thread waiting in poll().
                while (send(filler)) {
                }
                return;
            }
            bool done = false;
            if (!send(answer(*line, &done)) || done) return;
        }
    }

  private:
    // Returns the whole reply, line ends included, and sets *done when the connection is to be
    // closed after it.
    QByteArray answer(const QByteArray& line, bool* done) {
        // After a bare AUTH PLAIN the next line is credentials, not a command, so it must be taken
        // before the verb is parsed. The flag is cleared first, so a failed attempt returns to
        // normal commands.
        if (saslPending_) {
            saslPending_ = false;
            if (line == "*") return "-ERR Authentication aborted.\r\n";
            return plainLogin(line);
        }
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        // "TOP 2 10" gives the verb "TOP" and the arguments "2" and "10". Splitting an empty rest
        // still yields one empty element, so args[0] exists for every command.
        const QList<QByteArray> args = rest.split(' ');

        if (verb == "CAPA")
            return "+OK\r\nCAPA\r\nTOP\r\n" + (uidl_ ? QByteArray("UIDL\r\n") : QByteArray()) +
                   "RESP-CODES\r\nUSER\r\n" + (stls_ ? QByteArray("STLS\r\n") : QByteArray()) +
                   (saslPlain_ ? QByteArray("SASL PLAIN\r\n") : QByteArray()) + ".\r\n";
        if (verb == "STLS") return "-ERR TLS is not available now.\r\n";
        if (verb == "QUIT") {
            *done = true;
            // A QUIT before login has no mailbox view and so nothing to commit.
            if (!loggedIn_) return "+OK Logging out.\r\n";
            commitDeletions();
            return "+OK Logging out, messages deleted.\r\n";
        }
        if (verb == "NOOP") return "+OK\r\n";
        if (!loggedIn_) {
            if (verb == "USER") {
                user_ = rest;
                return "+OK\r\n";
            }
            if (verb == "PASS") {
                // The name is used up by one PASS, so after a wrong password the client has to
                // send USER again.
                const QByteArray user = std::exchange(user_, QByteArray());
                if (user.isEmpty()) return "-ERR No username given.\r\n";
                // Compares the whole rest of the line rather than args[1], so a password may
                // contain spaces.
                return login(user == server_.user_ && rest == server_.password_);
            }
            if (verb == "APOP") {
                if (timestamp_.isEmpty() || args.size() != 2) return "-ERR APOP not available.\r\n";
                // The digest covers the timestamp with its angle brackets, followed directly by
                // the password. toHex() writes lower case, hence the toLower() on the client's
                // digest.
                const QByteArray digest = QCryptographicHash::hash(timestamp_ + server_.password_,
                                                                   QCryptographicHash::Md5)
                                              .toHex();
                return login(args[0] == server_.user_ && args[1].toLower() == digest);
            }
            if (verb == "AUTH") {
                if (!saslPlain_) return "-ERR Unknown command.\r\n";
                // AUTH alone lists the mechanisms. With credentials on the same line the login is
                // decided at once; without them an empty challenge asks for them on the next line.
                if (rest.isEmpty()) return "+OK\r\nPLAIN\r\n.\r\n";
                if (args[0].toUpper() != "PLAIN")
                    return "-ERR Unsupported authentication mechanism.\r\n";
                if (args.size() > 1) return plainLogin(args[1]);
                saslPending_ = true;
                return "+ \r\n";
            }
            return "-ERR Not logged in.\r\n";
        }

        if (verb == "STAT") {
            qsizetype count = 0, size = 0;
            for (const Mail& m : view_)
                if (!deleted_.contains(m.number)) ++count, size += m.bytes.size();
            return "+OK " + QByteArray::number(count) + ' ' + QByteArray::number(size) + "\r\n";
        }
        if (verb == "UIDL" && !uidl_) return "-ERR Unknown command.\r\n";
        if (verb == "LIST" || verb == "UIDL") {
            // The number shown is the position in view_ plus 1, not Mail::number. If message 1 was
            // deleted by an earlier session, message 2 is listed here as 1. Marking a message
            // deleted leaves the other numbers alone, as view_ does not shrink.
            const auto item = [&](qsizetype i) {
                return QByteArray::number(i + 1) + ' ' +
                       (verb == "LIST" ? QByteArray::number(view_[i].bytes.size()) : view_[i].uid);
            };
            if (rest.isEmpty()) {
                QByteArray out = "+OK\r\n";
                for (qsizetype i = 0; i < view_.size(); ++i)
                    if (!deleted_.contains(view_[i].number)) out += item(i) + "\r\n";
                return out + ".\r\n";
            }
            const qsizetype i = find(rest);
            return i < 0 ? missing(rest) : "+OK " + item(i) + "\r\n";
        }
        if (verb == "RETR" || verb == "TOP") {
            const qsizetype i = find(args[0]);
            if (i < 0) return missing(args[0]);
            // The size is that of the stored message, without the dots that dotStuffed() adds for
            // the transfer.
            if (verb == "RETR")
                return "+OK " + QByteArray::number(view_[i].bytes.size()) + " octets\r\n" +
                       dotStuffed(view_[i].bytes) + ".\r\n";
            bool ok = false;
            // value(1) gives an empty array when the count is absent, which fails to convert and
            // is refused below. A count of 0 is valid and returns the header with its empty line.
            const int lines = args.value(1).toInt(&ok);
            if (args.size() != 2 || !ok || lines < 0) return "-ERR Invalid number of lines.\r\n";
            return "+OK\r\n" + dotStuffed(top(view_[i].bytes, lines)) + ".\r\n";
        }
        if (verb == "DELE") {
            const qsizetype i = find(rest);
            if (i < 0) return missing(rest);
            // Only a mark, under the server-wide number, since commitDeletions() looks through the
            // server's list and not this view. find() has already refused marked messages, so no
            // number is appended twice.
            deleted_.append(view_[i].number);
            return "+OK Marked to be deleted.\r\n";
        }
        if (verb == "RSET") {
            deleted_.clear();
            return "+OK\r\n";
        }
        return "-ERR Unknown command.\r\n";
    }

    // The message with this number in the session, not marked deleted; -1 if none.
    qsizetype find(const QByteArray& text) const {
        const int n = number(text);
        // The range check comes first because it guards the index n - 1.
        if (n < 1 || n > view_.size() || deleted_.contains(view_[n - 1].number)) return -1;
        return n - 1;
    }
    QByteArray missing(const QByteArray& text) const {
        // Called after find() has failed, so a number within the view can only mean a message
        // already marked deleted.
        const int n = number(text);
        if (n >= 1 && n <= view_.size()) return "-ERR Message is deleted.\r\n";
        return "-ERR There's no message " + text + ".\r\n";
    }

    QByteArray plainLogin(const QByteArray& base64) {
        // The decoded text is an identity, the user and the password, separated by NUL bytes. An
        // empty identity still counts as a part, so three are required; its content is not
        // compared.
        const QList<QByteArray> parts = QByteArray::fromBase64(base64).split('\0');
        return login(parts.size() == 3 && parts[1] == server_.user_ &&
                     parts[2] == server_.password_);
    }

    // As a real server locks the maildrop, the session sees the mailbox as it was at login.
    QByteArray login(bool ok) {
        if (!ok) return "-ERR [AUTH] Authentication failed.\r\n";
        // The list is copied under the lock, and later commands read the copy without it. Mail
        // added or deleted elsewhere afterwards does not shift the numbers this client has seen.
        std::lock_guard lock(server_.mutex_);
        for (const Mail& m : server_.mails_)
            if (!m.deleted) view_.append(m);
        loggedIn_ = true;
        return "+OK Logged in.\r\n";
    }

    void commitDeletions() {
        std::lock_guard lock(server_.mutex_);
        for (Mail& m : server_.mails_) {
            // Two sessions may have marked the same message. The second to quit finds it deleted
            // already, so its number enters committed_ once.
            if (deleted_.contains(m.number) && !m.deleted) {
                m.deleted = true;
                server_.committed_.append(m.number);
            }
        }
    }

    // Waits for the socket or for the server to stop; false when it stops.
    bool wait(short events) {
        // There is no timeout, so the stop pipe is what ends an idle wait, and it wins even when
        // the socket is ready too. A hang-up or error on the socket returns true and is left for
        // the next send or recv to report.
        pollfd p[2] = {{fd_, events, 0}, {server_.stopPipe_[0], POLLIN, 0}};
        for (;;) {
            const int r = ::poll(p, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            return r > 0 && !(p[1].revents & POLLIN);
        }
    }

    // True once everything is handed to the kernel, false when the connection fails or the server
    // stops. An empty reply sends nothing and succeeds.
    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            if (!wait(POLLOUT)) return false;
            // MSG_NOSIGNAL keeps a closed connection from raising SIGPIPE, which would by default
            // end the test process. MSG_DONTWAIT leaves all blocking to wait(), where a stop can
            // interrupt it. A partial send moves done forward and the loop sends the rest.
            const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
        }
        return true;
    }

    // Lines already buffered are handed out before the socket is read, so commands sent together
    // are answered one by one. At the end of the stream an unfinished line is dropped.
    std::optional<QByteArray> readLine() {
        for (;;) {
            if (std::optional<QByteArray> line = takeLine(buffer_)) return line;
            if (!wait(POLLIN)) return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                buffer_.append(chunk, n);
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return std::nullopt;
        }
    }

    ScriptedPop3Server& server_;
    const int fd_;
    QByteArray timestamp_;
    QByteArray buffer_;
    QByteArray user_;
    bool saslPlain_ = true;
    bool stls_ = false;
    bool uidl_ = true;
    bool saslPending_ = false;
    bool loggedIn_ = false;
    // The mailbox as copied at login, empty before it. Positions are fixed for the whole session.
    QList<Mail> view_;
    // Mail::number values marked by DELE. RSET empties the list, and a session that ends without
    // QUIT discards it.
    QList<int> deleted_;
};

ScriptedPop3Server::ScriptedPop3Server(QList<QByteArray> messages, QByteArray user,
                                       QByteArray password)
    : user_(std::move(user)), password_(std::move(password)) {
    for (const QByteArray& m : messages) addMessage(m);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("ScriptedPop3Server: no pipe");
    // The port in the zeroed address is 0, so the kernel picks a free one, and getsockname() reads
    // it back. Servers in parallel tests therefore do not collide.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // Taken before the close() calls, which may change errno. A constructor that throws runs
        // no destructor, so the descriptors are closed by hand.
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
        throw std::runtime_error("ScriptedPop3Server: cannot listen on 127.0.0.1: " + why);
    }
    port_ = ntohs(a.sin_port);
    // Started last, because the loop uses the listening socket and the pipe at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedPop3Server::~ScriptedPop3Server() {
    {
        // Setting the flag under the mutex means a session in waitForResume() either sees it in
        // its check or is already asleep and gets the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    resumed_.notify_all();
    // The pipe stays readable from now on: every thread waiting in poll() wakes and ends.
    [[maybe_unused]] const auto n = ::write(stopPipe_[1], "x", 1);
    // The accept loop appends to sessions_, so it has to end before that vector is walked.
    acceptor_.join();
    for (std::thread& t : sessions_) t.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void ScriptedPop3Server::acceptLoop() {
    // Shared by all servers of the process, so two greetings within the same second still carry
    // different timestamps.
    static std::atomic<int> counter{0};
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p[1].revents & POLLIN)) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const QByteArray timestamp =
            '<' + QByteArray::number(::getpid()) + '.' + QByteArray::number(++counter) + '.' +
            QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "@tovaro.test>";
        // The session's first step takes this mutex, so the connection is counted before its
        // greeting is sent. The thread object stays in sessions_ until the destructor joins it,
        // even when its client has long gone.
        std::lock_guard lock(mutex_);
        ++connections_;
        sessions_.emplace_back([this, fd, timestamp] { Session(*this, fd, timestamp).run(); });
    }
}

QString ScriptedPop3Server::server() const { return u"127.0.0.1:"_s + QString::number(port_); }

void ScriptedPop3Server::addFault(FaultKind kind, const QByteArray& prefix, const QByteArray& reply,
                                  int times) {
    std::lock_guard lock(mutex_);
    faults_.append({kind, prefix, reply, times});
}

void ScriptedPop3Server::dropAfter(const QByteArray& commandPrefix, int times) {
    addFault(FaultKind::Drop, commandPrefix, {}, times);
}

void ScriptedPop3Server::stallOn(const QByteArray& commandPrefix, int times) {
    addFault(FaultKind::Stall, commandPrefix, {}, times);
}

void ScriptedPop3Server::replyWith(const QByteArray& commandPrefix, const QByteArray& rawReply,
                                   int times) {
    addFault(FaultKind::Reply, commandPrefix, rawReply, times);
}

void ScriptedPop3Server::replyAndDrop(const QByteArray& commandPrefix, const QByteArray& rawReply,
                                      int times) {
    addFault(FaultKind::ReplyAndDrop, commandPrefix, rawReply, times);
}

void ScriptedPop3Server::replyEndlessly(const QByteArray& commandPrefix, const QByteArray& rawReply,
                                        int times) {
    addFault(FaultKind::Endless, commandPrefix, rawReply, times);
}

void ScriptedPop3Server::pauseOn(const QByteArray& commandPrefix, int times) {
    {
        // Set before the fault is added. In the other order a session could take the fault, find
        // pausing_ still false and answer without pausing.
        std::lock_guard lock(mutex_);
        pausing_ = true;
    }
    addFault(FaultKind::Pause, commandPrefix, {}, times);
}

void ScriptedPop3Server::resume() {
    {
        std::lock_guard lock(mutex_);
        // Removing the faults keeps later commands from pausing, and clearing the flag releases
        // those waiting now. A session that took its fault but has not begun to wait sees the
        // cleared flag and goes straight on.
        faults_.removeIf([](const Fault& f) { return f.kind == FaultKind::Pause; });
        pausing_ = false;
    }
    resumed_.notify_all();
}

bool ScriptedPop3Server::waitForResume() {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping and after each wake-up, so an early resume() or a
    // spurious wake-up does no harm. If the server is stopping, the command stays unanswered.
    resumed_.wait(lock, [&] { return stopping_ || !pausing_; });
    return !stopping_;
}

void ScriptedPop3Server::clearFaults() {
    // Leaves pausing_ alone, so a command already paused still waits for resume().
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<ScriptedPop3Server::Fault> ScriptedPop3Server::takeFault(const QByteArray& line) {
    std::lock_guard lock(mutex_);
    for (Fault& f : faults_) {
        // A used-up fault stays in the list but is passed over, so the next matching one gets its
        // turn: a drop with times 1 followed by a reply drops the first RETR and answers the
        // second from the script. A negative count is not lowered and so never runs out.
        if (f.times == 0 || !names(f.prefix, line)) continue;
        if (f.times > 0) --f.times;
        return f;
    }
    return std::nullopt;
}

void ScriptedPop3Server::setApop(bool offered) {
    std::lock_guard lock(mutex_);
    apop_ = offered;
}

void ScriptedPop3Server::setSaslPlain(bool offered) {
    std::lock_guard lock(mutex_);
    saslPlain_ = offered;
}

void ScriptedPop3Server::setStlsOffered(bool offered) {
    std::lock_guard lock(mutex_);
    stls_ = offered;
}

void ScriptedPop3Server::setUidl(bool offered) {
    std::lock_guard lock(mutex_);
    uidl_ = offered;
}

int ScriptedPop3Server::addMessage(const QByteArray& rawMessage) {
    std::lock_guard lock(mutex_);
    // Deleted mails are only flagged and stay in the list, so numbers are never reused and message
    // n sits at index n - 1.
    const int n = int(mails_.size()) + 1;
    mails_.append({n, "uid-" + QByteArray::number(n), rawMessage});
    return n;
}

void ScriptedPop3Server::setUid(int message, const QByteArray& uid) {
    std::lock_guard lock(mutex_);
    if (message < 1 || message > mails_.size())
        throw std::out_of_range("ScriptedPop3Server: no such message");
    // Sessions already logged in keep showing the old uid from their own copy.
    mails_[message - 1].uid = uid;
}

QList<QByteArray> ScriptedPop3Server::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

QList<int> ScriptedPop3Server::committedDeletions() const {
    std::lock_guard lock(mutex_);
    return committed_;
}

QList<QByteArray> ScriptedPop3Server::remainingMessages() const {
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (const Mail& m : mails_)
        if (!m.deleted) out.append(m.bytes);
    return out;
}

int ScriptedPop3Server::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

}  // namespace testing_support
