#include "mail/Pop3Session.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>

#include <QSet>
#include <algorithm>
#include <cstring>
#include <utility>

#include "mail/CurlSupport.h"
#include "mail/MailServer.h"
#include "mail/MailText.h"

namespace mail {

using platform::Result;
using platform::Status;

struct Pop3Session::CurlState {
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url;  // "pop3://host:port" or, for TLS from the first byte, "pop3s://host:port"
    QByteArray received;
    qint64 limit = 0;          // the most a reply may bring
    bool overLimit = false;    // the reply went past it and was cut off
    CURLcode code = CURLE_OK;  // of the last request
    QByteArray refusal;        // the server's last "-ERR" line of a request
    bool mayConnect = true;    // cleared once the session's connection stands
    // Set while a login of libcurl's own must not become APOP: a greeting with a time
    // stamp then ends the connection before any login command goes out.
    bool refuseStamp = false;
    bool greeted = false;       // the connection's first line came
    bool stampRefused = false;  // and it ended the connection
    curl_slist* connectTo = nullptr;

    ~CurlState() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(connectTo);
    }
};

namespace {

// TLS from the first byte is "pop3s"; a session speaks no other protocol.
constexpr char kProtocols[] = "pop3,pop3s";

// A listing (LIST, UIDL) or a header may bring this much and no more.
constexpr qint64 kListingLimit = 16 * 1024 * 1024;

// What a message may bring: LIST sizes are not always exact, so a generous
// margin, but never without an end.
qint64 messageLimit(qint64 announced) {
    return std::max(4 * announced, announced + qint64(16) * 1024 * 1024);
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<Pop3Session::CurlState*>(user);
    const qint64 n = qint64(size * count);
    if (c->received.size() + n > c->limit) {
        c->overLimit = true;
        return 0;  // ends the transfer with an error
    }
    c->received.append(data, qsizetype(n));
    return size * count;
}

// Whether a greeting may carry the time stamp that lets libcurl log in with APOP: a
// '<', then an '@', then a '>'. Read more widely than any libcurl version reads it, so
// that no stamp libcurl would use goes unseen.
bool carriesApopStamp(const QByteArray& greeting) {
    const qsizetype lt = greeting.indexOf('<');
    const qsizetype at = lt < 0 ? -1 : greeting.indexOf('@', lt);
    return at >= 0 && greeting.indexOf('>', at) >= 0;
}

// The SASL mechanisms libcurl always has that need only a user name and a password.
const QList<QByteArray>& passwordMechanisms() {
    static const QList<QByteArray> names{"DIGEST-MD5", "CRAM-MD5", "LOGIN", "PLAIN"};
    return names;
}

// The probe's reply lines: the greeting, then the capabilities.
size_t probeLine(char* data, size_t size, size_t count, void* user) {
    auto* seen = static_cast<Pop3Session::Offer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!seen->greeted) {
        seen->greeted = true;
        seen->apopStamp = carriesApopStamp(line);
        return size * count;
    }
    const QByteArray upper = line.toUpper();
    if (upper == "STLS") seen->tls = true;
    if (upper.startsWith("SASL "))
        for (const QByteArray& name : upper.mid(5).simplified().split(' '))
            if (passwordMechanisms().contains(name)) seen->sasl.append(name);
    return size * count;
}

// The server's reply lines come here; a refusal is kept for the user's message.
size_t serverLine(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<Pop3Session::CurlState*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!std::exchange(c->greeted, true) && c->refuseStamp && carriesApopStamp(line)) {
        c->stampRefused = true;
        return 0;  // ends the transfer before libcurl answers the greeting
    }
    if (line.startsWith("-ERR")) c->refusal = line;
    return size * count;
}

// A text that libcurl sends as a command of its own: it reads "%xx" in it as a byte.
QByteArray asCommandText(const QString& s) { return s.toUtf8().replace("%", "%25"); }

// Refuses every socket after the first connection: a session never reconnects.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* addr) {
    if (!*static_cast<bool*>(user)) return CURL_SOCKET_BAD;
    return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

Status failure(const QString& text) { return Status::failure(text); }

// The peer of a connection that stands, as "ip:port" or "[ip]:port".
QByteArray peerOf(CURL* easy) {
    char* ip = nullptr;
    long port = 0;
    if (curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip) != CURLE_OK || !ip || !*ip ||
        curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port) != CURLE_OK || port <= 0)
        return {};
    const QByteArray host(ip);
    return (host.contains(':') ? '[' + host + ']' : host) + ':' + QByteArray::number(port);
}

Status badServerName() { return failure(QStringLiteral("POP3 サーバー名が正しくありません。")); }

// The failures of a TLS handshake: the certificate, or no TLS where it was to be.
bool isTlsFailure(CURLcode rc) {
    switch (rc) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return true;
        default:
            return false;
    }
}

}  // namespace

Pop3Session::Pop3Session(QString server)
    : server_(std::move(server)), curl_(std::make_unique<CurlState>()) {
    ensureCurlReady();
}

Pop3Session::~Pop3Session() {
    if (!closed_) (void)close();
}

bool Pop3Session::failed() const { return !failure_.ok(); }

Status Pop3Session::resolveServer() {
    if (!curl_->url.isEmpty()) return Status::success();
    const std::optional<MailServerName> name =
        isSafeForWire(server_) ? parseServerName(server_, MailProtocol::Pop3) : std::nullopt;
    if (!name) return badServerName();
    curl_->url = name->url();
    implicitTls_ = name->implicitTls;
    return Status::success();
}

Status Pop3Session::probe() {
    if (Status s = resolveServer(); !s) return s;
    // A connection of its own that greets and ends; the session opens its own at login.
    CURL* easy = curl_easy_init();
    if (!easy) return failure(QStringLiteral("POP3 の準備ができません。"));
    char error[CURL_ERROR_SIZE] = {};
    applyTransferOptions(easy, error, kProtocols);
    const QByteArray url = curl_->url + '/';
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    // The probe only asks whether a POP3 server answers and what it offers; a
    // STARTTLS failure is reported by the login, where the user sees it. With TLS from
    // the first byte the handshake comes first, and its failure is the probe's.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    offer_ = {};
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, probeLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &offer_);
    const CURLcode rc = curl_easy_perform(easy);
    reached_ = rc == CURLE_OK ? peerOf(easy) : QByteArray();
    tlsFailed_ = implicitTls_ && isTlsFailure(rc);
    // A connection that stood and brought no greeting: someone took it and never spoke.
    curl_off_t connected = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
    silent_ = rc != CURLE_OK && !tlsFailed_ && connected > 0 && !offer_.greeted;
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK) return failure(curlFailureText(rc, error, QStringLiteral("POP3")));
    return Status::success();
}

Result<QByteArray> Pop3Session::openMailbox(const QList<QByteArray>& loginCommands) {
    if (loginCommands.isEmpty()) return request({}, nullptr, false, 0, kListingLimit);
    // USER and PASS as commands of the session's own: the connection opens with the first.
    Result<QByteArray> user = request({}, loginCommands[0].constData(), true, 0, kListingLimit);
    curl_->mayConnect = false;
    Result<QByteArray> pass =
        user ? request({}, loginCommands[1].constData(), true, 0, kListingLimit) : user;
    // libcurl keeps its copy of the command, the password with it, until told otherwise.
    curl_easy_setopt(curl_->easy, CURLOPT_CUSTOMREQUEST, nullptr);
    if (!pass) {
        if (curl_->code == CURLE_WEIRD_SERVER_REPLY && !curl_->refusal.isEmpty())
            failure_ = failure(curlFailureText(CURLE_LOGIN_DENIED, "", QStringLiteral("POP3")) +
                               u'\n' + decodeUnlabelled(curl_->refusal));
        return failure_;
    }
    return request({}, nullptr, false, 0, kListingLimit);
}

Result<QByteArray> Pop3Session::request(const QByteArray& path, const char* custom, bool noBody,
                                        qint64 expectedBytes, qint64 limit) {
    if (failed()) return failure_;
    if (closed_) return failure(QStringLiteral("POP3 の接続はすでに閉じています。"));
    CURL* easy = curl_->easy;
    const QByteArray url = curl_->url + '/' + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom);
    curl_easy_setopt(easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
    setExpectedBytes(easy, expectedBytes);
    curl_->received.clear();
    curl_->limit = limit;
    curl_->overLimit = false;
    curl_->refusal.clear();
    curl_->error[0] = 0;
    const CURLcode rc = curl_easy_perform(easy);
    curl_->code = rc;
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    // A new connection, or one refused because the session's own is gone:
    // the numbers of the login no longer hold.
    if (loggedIn_ && (connects != 0 || rc == CURLE_COULDNT_CONNECT)) {
        failure_ = failure(
            QStringLiteral("POP3 サーバーとの接続が途中で切れました。受信を中止しました。"));
        return failure_;
    }
    if (curl_->overLimit) {
        failure_ = failure(
            QStringLiteral(
                "POP3 サーバーの応答が大きすぎます（%1 バイトを超えました）。受信を中止しました。")
                .arg(limit));
        return failure_;
    }
    if (curl_->stampRefused) {
        failure_ = failure(
            QStringLiteral("POP3 サーバーの応答が接続を確かめたときと変わったため、ログインせずに"
                           "中止しました。もう一度受信してください。"));
        return failure_;
    }
    if (rc == CURLE_USE_SSL_FAILED) {
        failure_ =
            failure(QStringLiteral("POP3 サーバーが暗号化通信 (STARTTLS) を受け付けませんでした。"
                                   "パスワードを守るため、ログインせずに中止しました。"));
        return failure_;
    }
    if (rc != CURLE_OK) {
        // libcurl gives up the connection with any failure (ending it with
        // QUIT when it still stands, which commits the deletions made so
        // far); the session is over.
        QString text = curlFailureText(rc, curl_->error, QStringLiteral("POP3"));
        // What the server said, when it refused: its own words help most.
        if (!curl_->refusal.isEmpty()) text += u'\n' + decodeUnlabelled(curl_->refusal);
        failure_ = failure(text);
        return failure_;
    }
    return curl_->received;
}

Result<int> Pop3Session::login(const QString& user, const QString& password, bool apop) {
    // One login per session: a second try would need a new connection.
    if (curl_->easy || closed_)
        return failure(QStringLiteral("この POP3 の接続ではもうログインできません。"));
    if (!isSafeForWire(user) || !isSafeForWire(password) || user.isEmpty())
        return failure(
            QStringLiteral("ユーザーIDまたはパスワードに使えない文字が含まれています。"));
    if (Status s = resolveServer(); !s) return s;
    const bool tls = implicitTls_ || offer_.tls;
    // A server that spoke TLS before and offers none now may be an impostor
    // listening in: only a login that sends no password goes ahead.
    if (tlsRequired_ && !tls && !apop)
        return failure(
            QStringLiteral("このサーバーとは以前は暗号化通信 (STARTTLS) で接続していましたが、"
                           "今回は暗号化通信を使えません。パスワードを守るため、ログインせずに受信"
                           "を中止しました。"));
    curl_->easy = curl_easy_init();
    if (!curl_->easy) return failure(QStringLiteral("POP3 の準備ができません。"));
    CURL* easy = curl_->easy;
    applyTransferOptions(easy, curl_->error, kProtocols);
    // Offered once, TLS is a must: a refused STARTTLS ends the session before
    // any login command.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, curl_.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, serverLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, curl_.get());
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &curl_->mayConnect);
    // What the probe saw (STARTTLS offered, the address a pin is looked up by) holds
    // for the login only if it reaches the same server: a name that resolves to
    // several addresses must not lead it elsewhere. The name still serves TLS.
    if (!reached_.isEmpty() && !reached_.contains('%')) {
        curl_->connectTo = curl_slist_append(nullptr, ("::" + reached_).constData());
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, curl_->connectTo);
    }
    // Without APOP, libcurl logs in with what the server offers, and it prefers APOP to
    // USER and PASS wherever the greeting carries a time stamp; no option of its own
    // leaves APOP out and keeps USER and PASS. So where the probe saw a stamp, a SASL
    // mechanism the server offers is named, or else USER and PASS go out as the
    // session's own commands. Where it saw none, a stamp in the login's greeting ends
    // the connection before any login.
    const bool ownLogin = !apop && offer_.apopStamp && offer_.sasl.isEmpty();
    QByteArray options;
    if (apop) {
        options = "AUTH=+APOP";
    } else if (ownLogin) {
        // Without a user name libcurl logs in only through SASL EXTERNAL; naming
        // another mechanism leaves that out too.
        options = "AUTH=PLAIN";
    } else if (offer_.apopStamp) {
        for (const QByteArray& name : std::as_const(offer_.sasl))
            options += (options.isEmpty() ? "AUTH=" : ";AUTH=") + name;
    }
    curl_->refuseStamp = !apop && !offer_.apopStamp;
    curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS,
                     options.isEmpty() ? nullptr : options.constData());
    // Credentials through these options or the login commands: never in a URL or a
    // message.
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    QList<QByteArray> loginCommands;
    if (ownLogin) {
        loginCommands = {"USER " + asCommandText(user), "PASS " + asCommandText(password)};
    } else {
        curl_easy_setopt(easy, CURLOPT_USERNAME, u.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, p.constData());
    }

    Result<QByteArray> list = openMailbox(loginCommands);
    curl_->mayConnect = false;
    if (!list) return list.status();
    Result<QByteArray> uidl = request({}, "UIDL", false, 0, kListingLimit);
    if (!uidl && curl_->code == CURLE_WEIRD_SERVER_REPLY && !curl_->refusal.isEmpty() &&
        !curl_->overLimit) {
        // A server without UIDL: libcurl ended the connection after the
        // refusal, and nothing was deleted yet. Log in once more and go on
        // without ids.
        failure_ = Status::success();
        curl_->mayConnect = true;
        curl_->greeted = false;
        list = openMailbox(loginCommands);
        curl_->mayConnect = false;
        if (!list) return list.status();
        uidl = QByteArray();
    }
    if (!uidl) return uidl.status();
    loggedIn_ = true;
    usedTls_ = tls;
    if (Status s = readListing(list.value()); !s) return s;
    readUids(uidl.value());
    return int(sizes_.size());
}

Status Pop3Session::readListing(const QByteArray& listing) {
    // "n size" per message, numbered from 1 without gaps.
    sizes_.clear();
    for (const QByteArray& rawLine : listing.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool okNumber = false;
        bool okSize = false;
        const int n = parts.size() >= 2 ? parts[0].toInt(&okNumber) : 0;
        const qint64 size = parts.size() >= 2 ? parts[1].toLongLong(&okSize) : 0;
        if (!okNumber || !okSize || n != sizes_.size() + 1 || size < 0) {
            failure_ = failure(
                QStringLiteral("POP3 サーバーの応答を読み取れません。受信を中止しました。"));
            return failure_;
        }
        sizes_.append(size);
    }
    return Status::success();
}

void Pop3Session::readUids(const QByteArray& listing) {
    // "n uid" per message, as LIST numbered them. Ids decide which mails count as
    // already received, so a listing that is not exactly one printable, distinct
    // id per message is not used at all.
    uids_.clear();
    QList<QByteArray> uids;
    QSet<QByteArray> seen;
    for (const QByteArray& rawLine : listing.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool okNumber = false;
        const int n = parts.size() == 2 ? parts[0].toInt(&okNumber) : 0;
        if (!okNumber || n != uids.size() + 1) return;
        const QByteArray& uid = parts[1];
        if (uid.isEmpty() || uid.size() > 70) return;
        for (const char c : uid)
            if (c < 0x21 || c > 0x7E) return;
        if (seen.contains(uid)) return;
        seen.insert(uid);
        uids.append(uid);
    }
    if (uids.size() == sizes_.size()) uids_ = uids;
}

Status Pop3Session::checkNumber(int k) const {
    if (failed()) return failure_;
    if (!loggedIn_) return failure(QStringLiteral("POP3 サーバーにログインしていません。"));
    if (k < 1 || k > sizes_.size())
        return failure(QStringLiteral("メール番号 %1 はありません。").arg(k));
    return Status::success();
}

Result<qint64> Pop3Session::size(int k) const {
    if (Status s = checkNumber(k); !s) return s;
    return sizes_[k - 1];
}

QByteArray Pop3Session::uid(int k) const {
    return k >= 1 && k <= uids_.size() ? uids_[k - 1] : QByteArray();
}

Result<QByteArray> Pop3Session::header(int k) {
    if (Status s = checkNumber(k); !s) return s;
    const QByteArray command = "TOP " + QByteArray::number(k) + " 0";
    return request({}, command.constData(), false, 0, messageLimit(sizes_[k - 1]));
}

Result<QByteArray> Pop3Session::retrieve(int k) {
    if (Status s = checkNumber(k); !s) return s;
    const qint64 announced = sizes_[k - 1];
    Result<QByteArray> mail =
        request(QByteArray::number(k), nullptr, false, announced, messageLimit(announced));
    if (!mail) return mail;
    // libcurl also ends a transfer quietly when the server closes the connection
    // before its end-of-message line: it read up to the end of the stream, which
    // then stays readable. After a whole reply the server waits for the next
    // command and there is nothing to read. Anything else is settled by asking:
    // a connection that still answers proves the line came.
    curl_socket_t fd = CURL_SOCKET_BAD;
    curl_easy_getinfo(curl_->easy, CURLINFO_ACTIVESOCKET, &fd);
    if (fd != CURL_SOCKET_BAD) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) return mail;
    }
    if (Result<QByteArray> alive = request({}, "NOOP", true, 0, kListingLimit); !alive)
        return alive.status();
    return mail;
}

Status Pop3Session::remove(int k) {
    if (Status s = checkNumber(k); !s) return s;
    const Result<QByteArray> r = request(QByteArray::number(k), "DELE", true, 0, kListingLimit);
    return r.status();
}

Status Pop3Session::close() {
    if (closed_) return failed() ? failure_ : Status::success();
    Status result = failure_;
    if (loggedIn_ && !failed()) result = request({}, "QUIT", true, 0, kListingLimit).status();
    closed_ = true;
    // After QUIT the server has closed its side; the cleanup finds nothing to end.
    curl_.reset();
    return result;
}

}  // namespace mail
