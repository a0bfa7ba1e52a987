#include "mail/Pop3Session.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <cstring>

#include "mail/CurlSupport.h"
#include "mail/MailServer.h"
#include "mail/MailText.h"

namespace mail {

using platform::Result;
using platform::Status;

struct Pop3Session::Curl {
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray authority;
    QByteArray received;
    QByteArray refusal;      // the server's last "-ERR" line of a request
    bool mayConnect = true;  // cleared once the session's connection stands

    ~Curl() {
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// The server's reply lines come here; a refusal is kept for the user's message.
size_t serverLine(char* data, size_t size, size_t count, void* user) {
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("-ERR")) *static_cast<QByteArray*>(user) = line;
    return size * count;
}

// Refuses every socket after the first connection: a session never reconnects.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* addr) {
    if (!*static_cast<bool*>(user)) return CURL_SOCKET_BAD;
    return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

Status failure(const QString& text) { return Status::failure(text); }

Status badServerName() { return failure(QStringLiteral("POP3 サーバー名が正しくありません。")); }

}  // namespace

Pop3Session::Pop3Session(QString server) : server_(std::move(server)), curl_(std::make_unique<Curl>()) {
    ensureCurlReady();
}

Pop3Session::~Pop3Session() {
    if (!closed_) (void)close();
}

bool Pop3Session::failed() const { return !failure_.ok(); }

Status Pop3Session::resolveServer() {
    if (!curl_->authority.isEmpty()) return Status::success();
    const auto authority = isSafeForWire(server_) ? serverAuthority(server_, 110) : std::nullopt;
    if (!authority) return badServerName();
    curl_->authority = *authority;
    return Status::success();
}

Status Pop3Session::probe() {
    if (Status s = resolveServer(); !s) return s;
    // A connection of its own that greets and ends; the session opens its own at login.
    CURL* easy = curl_easy_init();
    if (!easy) return failure(QStringLiteral("POP3 の準備ができません。"));
    char error[CURL_ERROR_SIZE] = {};
    applyTransferOptions(easy, error, "pop3");
    const QByteArray url = "pop3://" + curl_->authority + '/';
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    // The probe only asks whether a POP3 server answers; a TLS failure is
    // reported by the login, where the user sees it.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    const CURLcode rc = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK) return failure(curlFailureText(rc, error, QStringLiteral("POP3")));
    return Status::success();
}

Result<QByteArray> Pop3Session::request(const QByteArray& path, const char* custom, bool noBody,
                                        qint64 expectedBytes) {
    if (failed()) return failure_;
    if (closed_) return failure(QStringLiteral("POP3 の接続はすでに閉じています。"));
    CURL* easy = curl_->easy;
    const QByteArray url = "pop3://" + curl_->authority + '/' + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom);
    curl_easy_setopt(easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
    setExpectedBytes(easy, expectedBytes);
    curl_->received.clear();
    curl_->refusal.clear();
    curl_->error[0] = 0;
    const CURLcode rc = curl_easy_perform(easy);
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    // A new connection, or one refused because the session's own is gone:
    // the numbers of the login no longer hold.
    if (loggedIn_ && (connects != 0 || rc == CURLE_COULDNT_CONNECT)) {
        failure_ = failure(QStringLiteral("POP3 サーバーとの接続が途中で切れました。受信を中止しました。"));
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
    if (curl_->easy || closed_) return failure(QStringLiteral("この POP3 の接続ではもうログインできません。"));
    if (!isSafeForWire(user) || !isSafeForWire(password) || user.isEmpty())
        return failure(QStringLiteral("ユーザーIDまたはパスワードに使えない文字が含まれています。"));
    if (Status s = resolveServer(); !s) return s;
    curl_->easy = curl_easy_init();
    if (!curl_->easy) return failure(QStringLiteral("POP3 の準備ができません。"));
    CURL* easy = curl_->easy;
    applyTransferOptions(easy, curl_->error, "pop3");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &curl_->received);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, serverLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &curl_->refusal);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &curl_->mayConnect);
    // Credentials only through these options: never in a URL or a message.
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    curl_easy_setopt(easy, CURLOPT_USERNAME, u.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, p.constData());
    curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, apop ? "AUTH=+APOP" : nullptr);

    Result<QByteArray> list = request({}, nullptr, false, 0);
    curl_->mayConnect = false;
    if (!list) return list.status();
    loggedIn_ = true;
    // "n size" per message, numbered from 1 without gaps.
    sizes_.clear();
    for (const QByteArray& rawLine : list.value().split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool okNumber = false;
        bool okSize = false;
        const int n = parts.size() >= 2 ? parts[0].toInt(&okNumber) : 0;
        const qint64 size = parts.size() >= 2 ? parts[1].toLongLong(&okSize) : 0;
        if (!okNumber || !okSize || n != sizes_.size() + 1 || size < 0) {
            failure_ = failure(QStringLiteral("POP3 サーバーの応答を読み取れません。受信を中止しました。"));
            return failure_;
        }
        sizes_.append(size);
    }
    return int(sizes_.size());
}

Status Pop3Session::checkNumber(int k) const {
    if (failed()) return failure_;
    if (!loggedIn_) return failure(QStringLiteral("POP3 サーバーにログインしていません。"));
    if (k < 1 || k > sizes_.size()) return failure(QStringLiteral("メール番号 %1 はありません。").arg(k));
    return Status::success();
}

Result<qint64> Pop3Session::size(int k) const {
    if (Status s = checkNumber(k); !s) return s;
    return sizes_[k - 1];
}

Result<QByteArray> Pop3Session::header(int k) {
    if (Status s = checkNumber(k); !s) return s;
    const QByteArray command = "TOP " + QByteArray::number(k) + " 0";
    return request({}, command.constData(), false, 0);
}

Result<QByteArray> Pop3Session::retrieve(int k) {
    if (Status s = checkNumber(k); !s) return s;
    return request(QByteArray::number(k), nullptr, false, sizes_[k - 1]);
}

Status Pop3Session::remove(int k) {
    if (Status s = checkNumber(k); !s) return s;
    const Result<QByteArray> r = request(QByteArray::number(k), "DELE", true, 0);
    return r.status();
}

Status Pop3Session::close() {
    if (closed_) return failed() ? failure_ : Status::success();
    Status result = failure_;
    if (loggedIn_ && !failed()) result = request({}, "QUIT", true, 0).status();
    closed_ = true;
    // After QUIT the server has closed its side; the cleanup finds nothing to end.
    curl_.reset();
    return result;
}

}  // namespace mail
