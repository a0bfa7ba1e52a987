/*
 * Prepares libcurl handles for mail transfers and turns a failed transfer's code into a Japanese
 * message. A handle gets its general options from applyTransferOptions first; setExpectedBytes
 * then replaces the total time limit for one request, so the reverse order would lose the longer
 * limit. The error buffer given at set-up is what curlFailureText can later take as its detail.
 */
#include "mail/CurlSupport.h"

#include <QFile>
#include <mutex>

#include "mail/MailServer.h"

namespace mail {

void ensureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applyTransferOptions(CURL* easy, char* error, const char* protocols) {
    const Timeouts t = timeouts();
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    // Keeps libcurl from using signals for its timeouts, which would be process-wide and could
    // disturb other threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer, so the buffer needs CURL_ERROR_SIZE bytes and must outlive its
    // use by the handle.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, t.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, t.responseSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.responseSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, t.totalSeconds);
    // A session may wait in a message box between two commands: its
    // connection is not to be given up for being idle.
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, 1000000L);
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies the path: the handle does not hold on to the text.
    if (const QString ca = caFile(); !ca.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(ca).constData());
}

// Counts from the configured total each time, so repeated calls do not add up. 10485760 bytes add
// 2560 seconds; fewer than 4096 add none.
void setExpectedBytes(CURL* easy, qint64 bytes) {
    // At least 4 KB a second on average once the fixed allowance is spent.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(timeouts().totalSeconds + bytes / 4096));
}

QString curlFailureText(CURLcode code, const char* detail, const QString& protocol) {
    QString what;
    switch (code) {
        case CURLE_LOGIN_DENIED:
            what = QStringLiteral(
                "%1 サーバーにログインできませんでした。ユーザーIDとパスワード、APOP "
                "の設定を確かめてください。");
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            what =
                QStringLiteral("%1 サーバーの名前が見つかりません。サーバー名を確かめてください。");
            break;
        case CURLE_COULDNT_CONNECT:
            what = QStringLiteral("%1 サーバーに接続できません。");
            break;
        case CURLE_OPERATION_TIMEDOUT:
            what = QStringLiteral("%1 サーバーが応答しません。時間をおいてやり直してください。");
            break;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            what = QStringLiteral(
                "%1 サーバーとの暗号化通信を始められません（証明書を確認できませんでした）。");
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            what = QStringLiteral("%1 サーバーとの接続が途中で切れました。");
            break;
        case CURLE_WEIRD_SERVER_REPLY:
            what = QStringLiteral("%1 サーバーが要求を受け付けませんでした。");
            break;
        case CURLE_SEND_FAIL_REWIND:
        case CURLE_READ_ERROR:
            what = QStringLiteral("送信するメールを読み出せませんでした。");
            break;
        default:
            what = QStringLiteral("%1 サーバーとのやり取りに失敗しました。");
            break;
    }
    // The text for a mail that could not be read has no place for the protocol, and arg() would
    // print a warning about that.
    if (what.contains(u"%1")) what = what.arg(protocol);
    // An empty buffer falls back to libcurl's general text for the code. The detail is joined on
    // after arg(), so a "%1" inside it stays as it is.
    const QString d =
        detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    return what + QStringLiteral("\n(") + d + u')';
}

}  // namespace mail
