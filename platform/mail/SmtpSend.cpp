#include "mail/SmtpSend.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <memory>

#include "files/PlainFile.h"
#include "mail/CurlSupport.h"
#include "mail/GMimeSupport.h"  // first: GLib's headers use names that Qt defines as macros
#include "mail/HeaderEncoding.h"
#include "mail/MailServer.h"
#include "mail/MailText.h"
#include "mail/MimeMessage.h"
#include "text/Strings.h"

namespace mail {

using platform::Result;
using platform::Status;

namespace {

// How long the QUIT that ends a connection waits for the server's answer.
constexpr std::chrono::seconds kQuitWait{2};

// Far above what any mail server takes; a larger file is refused before it is read whole.
constexpr qint64 kMaxAttachmentBytes = 512LL * 1024 * 1024;

// 128 random bits from the process's generator, which the system seeded once: GMime's
// own makers of Message-IDs and boundaries open /dev/urandom for every mail.
QByteArray randomBits() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words);
}

// One "@" between a local part and a domain; nothing a server would read as
// a second command or address.
bool isUsableAddress(const QString& a) {
    const qsizetype at = a.indexOf(u'@');
    if (at <= 0 || at == a.size() - 1 || a.indexOf(u'@', at + 1) >= 0) return false;
    for (QChar c : a)
        if (c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u',' || c == u';' ||
            c == u'"' || c.unicode() == 0x7F)
            return false;
    return true;
}

// Splits at commas and semicolons outside quotes and angle brackets.
QStringList splitList(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false;
    bool angle = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'<')
            angle = true;
        else if (!quoted && c == u'>')
            angle = false;
        if (!quoted && !angle && (c == u',' || c == u';')) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.append(cur);
    return out;
}

GMimeDataWrapper* wrapperFor(const QByteArray& bytes, GMimeContentEncoding encoding) {
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    return g_mime_data_wrapper_new_with_stream(stream.get(), encoding);
}

bool longestLineWithin(const QByteArray& bytes, qsizetype limit) {
    qsizetype run = 0;
    for (char c : bytes) {
        if (c == '\n')
            run = 0;
        else if (++run > limit)
            return false;
    }
    return true;
}

GMimeObject* textPart(const QString& body) {
    const QString t = text::fromCrLf(text::toCrLf(body));
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    if (std::optional<QByteArray> jis = encodeIso2022JpExact(t);
        jis && longestLineWithin(*jis, 998)) {
        QByteArray wire = *jis;
        wire.replace("\n", "\r\n");
        GPtr<GMimeDataWrapper> w(wrapperFor(wire, GMIME_CONTENT_ENCODING_7BIT));
        g_mime_part_set_content(GMIME_PART(part), w.get());
        g_mime_text_part_set_charset(part, "ISO-2022-JP");
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_7BIT);
    } else {
        GPtr<GMimeDataWrapper> w(
            wrapperFor(text::toCrLf(t).toUtf8(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(GMIME_PART(part), w.get());
        g_mime_text_part_set_charset(part, "UTF-8");
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
    }
    return GMIME_OBJECT(part);
}

// Replaces what GMime would write after "Name:"; an empty value leaves GMime's.
void setRawValue(GMimeMessage* msg, const char* name, const QByteArray& value) {
    if (value.isEmpty()) return;
    GMimeHeader* h =
        g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(msg)), name);
    if (h) g_mime_header_set_raw_value(h, (value + '\n').constData());
}

void addMailboxes(GMimeMessage* msg, GMimeAddressType type, const QList<Mailbox>& list) {
    for (const Mailbox& m : list) {
        const QByteArray name = m.name.toUtf8();
        const QByteArray addr = m.address.toUtf8();
        g_mime_message_add_mailbox(msg, type, m.name.isEmpty() ? nullptr : name.constData(),
                                   addr.constData());
    }
}

}  // namespace

std::optional<Mailbox> parseMailbox(const QString& text) {
    const QString s = text::trimBlanks(text);
    if (!isSafeForWire(s) || s.isEmpty()) return std::nullopt;
    const qsizetype open = s.lastIndexOf(u'<');
    if (open >= 0) {
        if (!s.endsWith(u'>')) return std::nullopt;
        Mailbox m;
        m.address = text::trimBlanks(s.mid(open + 1, s.size() - open - 2));
        m.name = text::trimBlanks(s.left(open));
        if (m.name.size() >= 2 && m.name.startsWith(u'"') && m.name.endsWith(u'"'))
            m.name = m.name.mid(1, m.name.size() - 2)
                         .replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (!isUsableAddress(m.address)) return std::nullopt;
        return m;
    }
    if (!isUsableAddress(s)) return std::nullopt;
    return Mailbox{{}, s};
}

std::optional<QList<Mailbox>> parseMailboxList(const QString& text) {
    QList<Mailbox> out;
    for (const QString& piece : splitList(text)) {
        if (text::trimBlanks(piece).isEmpty()) continue;
        const auto m = parseMailbox(piece);
        if (!m) return std::nullopt;
        out.append(*m);
    }
    return out;
}

Result<QByteArray> buildMessage(const OutgoingMail& mail) {
    ensureMimeReady();
    const auto from = parseMailbox(mail.from);
    if (!from) return Status::failure(QStringLiteral("差出人のアドレスが正しくありません。"));
    const auto to = parseMailboxList(mail.to);
    const auto cc = parseMailboxList(mail.cc);
    if (!to || !cc || (to->isEmpty() && cc->isEmpty() && text::trimBlanks(mail.bcc).isEmpty()))
        return Status::failure(QStringLiteral("宛先のアドレスが正しくありません。"));
    if (!isSafeForWire(mail.subject))
        return Status::failure(QStringLiteral("件名に使えない文字が含まれています。"));

    GPtr<GMimeMessage> msg(g_mime_message_new(TRUE));
    addMailboxes(msg.get(), GMIME_ADDRESS_TYPE_FROM, {*from});
    addMailboxes(msg.get(), GMIME_ADDRESS_TYPE_TO, *to);
    addMailboxes(msg.get(), GMIME_ADDRESS_TYPE_CC, *cc);
    const QByteArray subject = mail.subject.toUtf8();
    g_mime_message_set_subject(msg.get(), subject.constData(), "utf-8");
    // The three texts a user typed go out in our own encoding: exactly as typed, in
    // encoded words and lines of the lengths the RFCs allow.
    setRawValue(msg.get(), "Subject", unstructuredValue(mail.subject, 8));
    setRawValue(msg.get(), "From", mailboxListValue({*from}, 5));
    setRawValue(msg.get(), "To", mailboxListValue(*to, 3));
    setRawValue(msg.get(), "Cc", mailboxListValue(*cc, 3));
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    const QString domain = from->address.contains(u'@') ? from->address.section(u'@', -1)
                                                        : QStringLiteral("localhost");
    const QByteArray id = randomBits().toHex() + '@' + domain.toUtf8();
    g_mime_message_set_message_id(msg.get(), id.constData());

    GMimeObject* body = textPart(mail.body);
    if (mail.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), body);
        g_object_unref(body);
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        const QByteArray boundary = "=-" + randomBits().toBase64(QByteArray::OmitTrailingEquals);
        g_mime_multipart_set_boundary(mixed.get(), boundary.constData());
        g_mime_multipart_add(mixed.get(), body);
        g_object_unref(body);
        QMimeDatabase types;
        for (const QString& path : mail.attachments) {
            // The file may have been swapped for a pipe or a device since it was
            // attached: only a plain file is read, and never one too large to mail.
            const std::optional<QByteArray> read = files::readPlainFile(path, kMaxAttachmentBytes);
            if (!read)
                return Status::failure(QStringLiteral("添付ファイルを開けません: %1").arg(path));
            const QByteArray& bytes = *read;
            const QString type = types.mimeTypeForFile(path).name();
            const QByteArray media = type.section(u'/', 0, 0).toLatin1();
            const QByteArray sub = type.section(u'/', 1).toLatin1();
            GPtr<GMimePart> part(
                g_mime_part_new_with_type(media.isEmpty() ? "application" : media.constData(),
                                          sub.isEmpty() ? "octet-stream" : sub.constData()));
            GPtr<GMimeDataWrapper> w(wrapperFor(bytes, GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(part.get(), w.get());
            g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
            g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
            g_mime_part_set_filename(part.get(), QFileInfo(path).fileName().toUtf8().constData());
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(msg.get()), options, out.get());
    g_mime_format_options_free(options);
    return streamBytes(out.get());
}

namespace {

// Everything of a send that needs no connection.
struct PreparedMail {
    QByteArray url;
    QByteArray sender;
    QList<Mailbox> recipients;
    QByteArray message;
};

Status checkAccess(const SmtpAccess& access) {
    if (!access.login) return Status::success();
    if (access.user.isEmpty() || access.password.isEmpty())
        return Status::failure(QStringLiteral(
            "「SMTP 認証を使用する」設定ですが、ユーザーIDかパスワードが設定されていません。"
            "設定画面で、受信と同じユーザーIDとパスワードを入れてください。"));
    if (!isSafeForWire(access.user) || !isSafeForWire(access.password))
        return Status::failure(
            QStringLiteral("ユーザーIDまたはパスワードに使えない文字が含まれています。"));
    return Status::success();
}

Result<PreparedMail> prepareMail(const QString& server, const OutgoingMail& mail) {
    const std::optional<MailServerName> name =
        isSafeForWire(server) ? parseServerName(server, MailProtocol::Smtp) : std::nullopt;
    if (!name) return Status::failure(QStringLiteral("SMTP サーバー名が正しくありません。"));
    if (!isSafeForWire(mail.to) || !isSafeForWire(mail.cc) || !isSafeForWire(mail.bcc) ||
        !isSafeForWire(mail.from))
        return Status::failure(
            QStringLiteral("アドレスに使えない文字（改行など）が含まれています。"));
    const auto bcc = parseMailboxList(mail.bcc);
    if (!bcc) return Status::failure(QStringLiteral("宛先のアドレスが正しくありません。"));
    Result<QByteArray> message = buildMessage(mail);
    if (!message) return message.status();
    PreparedMail p;
    p.url = name->url();
    p.sender = parseMailbox(mail.from)->address.toUtf8();
    p.recipients = *parseMailboxList(mail.to) + *parseMailboxList(mail.cc) + *bcc;
    p.message = std::move(message.value());
    return p;
}

QString addressesOf(const QList<Mailbox>& list) {
    QStringList out;
    for (const Mailbox& m : list) out << m.address;
    return out.join(QStringLiteral(", "));
}

// A server's reply as the user reads it: its lines, without control characters, and
// not without end.
QString replyText(const QByteArray& reply) {
    QString text = decodeUnlabelled(reply.left(2000));
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\n') c = u' ';
    return text;
}

// Past the greeting, EHLO and STARTTLS: the connection had served.
bool inTransaction(const QByteArray& verb) {
    return verb == "MAIL" || verb == "RCPT" || verb == "DATA";
}

int replyCode(const QByteArray& reply) {
    if (reply.size() < 3) return 0;
    bool ok = false;
    const int code = reply.left(3).toInt(&ok);
    return ok ? code : 0;
}

// The reply's code with its enhanced status code ("550 5.1.1"), without the words after
// them, which often name the address.
QString replyCodes(const QByteArray& reply) {
    const QList<QByteArray> words = reply.split('\n').value(0).split(' ');
    QString codes = QString::fromLatin1(words.value(0).left(3));
    static const QRegularExpression enhanced(QStringLiteral("^[245]\\.\\d{1,3}\\.\\d{1,3}$"));
    if (words.size() > 1 && enhanced.match(QString::fromLatin1(words.at(1))).hasMatch())
        codes += u' ' + QString::fromLatin1(words.at(1));
    return codes;
}

}  // namespace

// libcurl's handle, kept from mail to mail with its connection, and what the current
// mail saw of the conversation.
struct SmtpSession::CurlState {
    std::unique_ptr<CURL, void (*)(CURL*)> easy{nullptr, curl_easy_cleanup};
    char error[CURL_ERROR_SIZE] = {};
    int connections = 0;

    QByteArray verb;  // the last command sent: "MAIL", "RCPT", "DATA", "EHLO" …
    QByteArray rcpt;  // the address of the last RCPT
    bool contentSent = false;
    bool endSent = false;   // the whole text went to libcurl, which sends the end next
    bool withheld = false;  // beforeEnd failed: the end never went
    bool quitting = false;
    std::chrono::steady_clock::time_point quitSent;
    QByteArray reply;    // the last whole reply to it, lines joined by "\n"
    QByteArray partial;  // the lines of a reply still coming
    const QByteArray* message = nullptr;
    qsizetype offset = 0;
    const BeforeEnd* beforeEnd = nullptr;
    const WaitNotice* waiting = nullptr;
    // The last connection left a command unanswered: the next transfer takes a new one.
    bool retired = false;

    // The session logs in, or asks for TLS without one; the server name asks for TLS from
    // the first byte.
    bool login = false;
    bool requireTls = false;
    bool implicitTls = false;
    // The connection in use, as its replies showed it: TLS in place, a whole reply over
    // TLS, and AUTH in its last EHLO reply since TLS.
    bool tls = false;
    bool spokeTls = false;
    bool loginOffered = false;
    // This mail stopped before its first command: the connection had no TLS or offered no
    // login where the session needs them.
    bool tlsMissing = false;
    bool loginNotOffered = false;

    void startMail(const QByteArray* m, const BeforeEnd* end, const WaitNotice* wait) {
        verb.clear();
        rcpt.clear();
        contentSent = false;
        endSent = false;
        withheld = false;
        quitting = false;
        reply.clear();
        partial.clear();
        message = m;
        offset = 0;
        beforeEnd = end;
        waiting = wait;
        error[0] = 0;
        tlsMissing = false;
        loginNotOffered = false;
    }
    void newConnection() {
        tls = implicitTls;
        spokeTls = false;
        loginOffered = false;
    }
    // A whole reply has come to the last command.
    void replied() {
        const int code = replyCode(reply);
        if (verb == "STAR") {
            // The handshake follows; a failed one ends the transfer.
            if (code / 100 == 2) tls = true;
            loginOffered = false;
            return;
        }
        if (tls) spokeTls = true;
        if (verb == "EHLO" && code / 100 == 2) loginOffered = tls && offersLogin(reply);
    }
    // "250-AUTH PLAIN LOGIN" (or the older "250-AUTH=LOGIN") among an EHLO reply's lines.
    static bool offersLogin(const QByteArray& ehloReply) {
        for (const QByteArray& line : ehloReply.split('\n')) {
            const QByteArray keyword = line.mid(4, 5).toUpper();
            if (keyword == "AUTH " || keyword == "AUTH=") return true;
        }
        return false;
    }
    void waitFor(SmtpWait what) const {
        if (waiting && *waiting) (*waiting)(what);
    }
};

namespace {

// The conversation as libcurl reports it: commands out, replies in. Only a command's
// verb and a recipient's address are kept, never a login.
int watchConversation(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* s = static_cast<SmtpSession::CurlState*>(user);
    const QByteArrayView bytes(data, qsizetype(size));
    // The QUIT that ends a connection after a failure tells nothing about the mail.
    if (s->quitting) return 0;
    if (type == CURLINFO_HEADER_OUT) {
        // The lines that answer a login's challenges carry the credentials, encoded: they
        // are no command, and nothing of them is kept.
        if (s->verb == "AUTH" && replyCode(s->reply) == 334) {
            s->reply.clear();
            s->partial.clear();
            return 0;
        }
        const QByteArray verb =
            bytes.first(std::min<qsizetype>(4, bytes.size())).toByteArray().toUpper();
        if (verb == "QUIT") {
            s->quitting = true;
            s->quitSent = std::chrono::steady_clock::now();
            return 0;
        }
        s->verb = verb;
        // The mail's first command: the connection is made, and from here each answer
        // has the response limit.
        if (s->verb == "MAIL") s->waitFor(SmtpWait::Answer);
        if (s->verb == "RCPT") {
            const qsizetype open = bytes.indexOf('<');
            const qsizetype close = bytes.lastIndexOf('>');
            s->rcpt = open >= 0 && close > open
                          ? bytes.sliced(open + 1, close - open - 1).toByteArray()
                          : QByteArray();
        }
        s->reply.clear();
        s->partial.clear();
    } else if (type == CURLINFO_DATA_OUT) {
        s->contentSent = true;
    } else if (type == CURLINFO_HEADER_IN) {
        for (QByteArray line : bytes.toByteArray().split('\n')) {
            while (line.endsWith('\r')) line.chop(1);
            if (line.isEmpty()) continue;
            s->partial += line;
            // "250-…" goes on, "250 …" (or a bare code) ends the reply.
            if (line.size() <= 3 || line[3] != '-') {
                s->reply = s->partial;
                s->partial.clear();
                s->replied();
            } else {
                s->partial += '\n';
            }
        }
    }
    return 0;
}

size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<SmtpSession::CurlState*>(user);
    const qsizetype left = s->message->size() - s->offset;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    // libcurl sends the end of the message right after its last bytes, which it reads
    // no further than the size it was told: what must come before the end comes now,
    // and when it cannot, the last bytes and the end do not go and the server drops
    // the mail.
    if (n == left && !s->endSent) {
        if (s->beforeEnd && *s->beforeEnd && !(*s->beforeEnd)()) {
            s->withheld = true;
            return CURL_READFUNC_ABORT;
        }
        s->endSent = true;
    }
    memcpy(buffer, s->message->constData() + s->offset, size_t(n));
    s->offset += n;
    return size_t(n);
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Why the server takes no mail as the account meets it, each with what to check; empty
// when the failure is another.
QString accountProblem(const SmtpSession::CurlState& s, CURLcode rc, int code) {
    if (rc == CURLE_USE_SSL_FAILED || s.tlsMissing) {
        if (s.login)
            return QStringLiteral(
                "SMTP サーバーが暗号化通信 (STARTTLS) を受け付けなかったため、パスワードを送らずに"
                "送信を中止しました。設定画面で SMTP サーバー名とポート番号を確かめてください"
                "（例：smtp.example.jp:587、TLS で始めるサーバーは smtps://smtp.example.jp）。");
        return QStringLiteral(
            "この SMTP サーバーとは以前は暗号化通信 (STARTTLS) で接続していましたが、今回は暗号"
            "化通信を使えません。メールを守るため、送信を中止しました。SMTP サーバー名を確かめ"
            "てください。");
    }
    if (s.loginNotOffered || (rc == CURLE_LOGIN_DENIED && code < 400))
        return QStringLiteral(
            "「SMTP 認証を使用する」設定ですが、SMTP サーバーがログイン (SMTP 認証) を受け付けて"
            "いないため、送信しませんでした。設定画面で SMTP サーバー名とポート番号（送信用の"
            "ポートは多くの場合 587）を確かめるか、このサーバーでは「SMTP 認証を使用する」をオフ"
            "にしてください。");
    if (code >= 500 && s.verb == "AUTH")
        return QStringLiteral(
            "SMTP サーバーにログインできませんでした。設定画面で、ユーザーIDとパスワード（受信と"
            "同じもの）を確かめてください。");
    if (code == 530) {
        if (s.login)
            return QStringLiteral(
                "SMTP サーバーがログイン (SMTP 認証) を求めましたが、ログインできていません。"
                "設定画面で、ユーザーIDとパスワード（受信と同じもの）を確かめてください。");
        return QStringLiteral(
            "SMTP サーバーが送信の前にログイン (SMTP 認証) を求めています。設定画面の「サーバー"
            "設定」で「SMTP 認証を使用する」をオンにしてください。");
    }
    return {};
}

// A new connection is about to be made: until the mail's first command, the connect
// limit counts.
int noteNewConnection(void* user, curl_socket_t, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        auto* s = static_cast<SmtpSession::CurlState*>(user);
        s->newConnection();
        s->waitFor(SmtpWait::Connect);
    }
    return CURL_SOCKOPT_OK;
}

// The connection is made (and logged in where libcurl could) and the mail's first command
// is next. libcurl goes on without a login where the server offers none: that mail does
// not go.
int checkBeforeMail(void* user, char*, char*, int, int) {
    auto* s = static_cast<SmtpSession::CurlState*>(user);
    if ((s->login || s->requireTls) && !s->tls) {
        s->tlsMissing = true;
        return CURL_PREREQFUNC_ABORT;
    }
    if (s->login && !s->loginOffered) {
        s->loginNotOffered = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// libcurl keeps a connection whose wait for an answer ended in the last step of a mail
// (the answer to the mail's end), and would send the next mail's first command on it, or
// QUIT when the session ends: a late answer to the silent command would then be read as
// the answer to that one. Shut down, the socket is found dead whenever libcurl next looks
// at the connection, and the connection dropped without a word.
void retireLastConnection(CURL* easy) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

// libcurl ends a connection that failed with QUIT and waits for its answer as long as
// for any command: after a server fell silent, that doubled every wait. Nothing is lost
// without the answer: after a failure the QUIT is not waited for, otherwise for a few
// seconds.
int limitQuitWait(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* s = static_cast<const SmtpSession::CurlState*>(user);
    if (!s->quitting) return 0;
    const bool failed = s->error[0] != 0;
    return failed || std::chrono::steady_clock::now() - s->quitSent > kQuitWait ? 1 : 0;
}

}  // namespace

SmtpSession::SmtpSession(QString server, const SmtpAccess& access)
    : server_(std::move(server)), curl_(std::make_unique<CurlState>()) {
    accessRefusal_ = checkAccess(access).message();
    curl_->login = access.login;
    curl_->requireTls = access.requireTls;
    ensureCurlReady();
    curl_->easy.reset(curl_easy_init());
    if (CURL* e = curl_->easy.get()) {
        applyTransferOptions(e, curl_->error, "smtp,smtps");
        if (access.login || access.requireTls)
            curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // libcurl keeps its own copies, for each new connection's login.
        if (access.login && accessRefusal_.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_USERNAME, access.user.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PASSWORD, access.password.toUtf8().constData());
        }
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, checkBeforeMail);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, curl_.get());
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, watchConversation);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, curl_.get());
        curl_easy_setopt(e, CURLOPT_READFUNCTION, readMessage);
        curl_easy_setopt(e, CURLOPT_READDATA, curl_.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, limitQuitWait);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, curl_.get());
        curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, noteNewConnection);
        curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, curl_.get());
    }
}

// Ending the handle ends its connection with QUIT.
SmtpSession::~SmtpSession() = default;

int SmtpSession::connections() const { return curl_->connections; }

SmtpResult SmtpSession::send(const OutgoingMail& mail, const BeforeEnd& beforeEnd,
                             const WaitNotice& waiting) {
    Result<PreparedMail> prepared =
        accessRefusal_.isEmpty() ? prepareMail(server_, mail) : Status::failure(accessRefusal_);
    // These texts name no recipient: they are their own summary.
    if (!prepared) return {prepared.status(), SmtpFailure::Invalid, prepared.status().message()};
    if (!curl_->easy) {
        const QString text = QStringLiteral("SMTP の準備ができません。");
        return {Status::failure(text), SmtpFailure::Unreachable, text};
    }
    const PreparedMail& p = prepared.value();
    return transfer(p.url, p.sender, p.recipients, p.message, beforeEnd, waiting);
}

SmtpResult SmtpSession::transfer(const QByteArray& url, const QByteArray& sender,
                                 const QList<Mailbox>& recipients, const QByteArray& message,
                                 const BeforeEnd& beforeEnd, const WaitNotice& waiting) {
    CURL* e = curl_->easy.get();
    curl_->implicitTls = url.startsWith("smtps:");
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    const QByteArray mailFrom = '<' + sender + '>';
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_slist* rcpts = nullptr;
    for (const Mailbox& m : recipients) {
        const QByteArray r = '<' + m.address.toUtf8() + '>';
        rcpts = curl_slist_append(rcpts, r.constData());
    }
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpts);
    setExpectedBytes(e, message.size());
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    CURLcode rc = CURLE_OK;
    long connects = 0;
    // A kept connection may have gone while it waited (the server's idle limit): then
    // the mail goes once more on a new one, as long as its text had not gone. A server
    // that stayed silent for the whole limit is not asked again: that would double the
    // wait, and a silent server rarely wakes for a new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, curl_->retired ? 1L : 0L);
        curl_->retired = false;
        curl_->startMail(&message, &beforeEnd, &waiting);
        rc = curl_easy_perform(e);
        connects = 0;
        curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
        curl_->connections += int(connects);
        const bool keptConnection = connects == 0;
        // A refusal is a whole answer to the last command, and the connection goes on as
        // the server left it; after anything else it is never used again.
        const bool refused = replyCode(curl_->reply) >= 400;
        if (rc != CURLE_OK && !refused) {
            retireLastConnection(e);
            curl_->retired = true;
        }
        if (rc == CURLE_OK || refused || !keptConnection || !inTransaction(curl_->verb) ||
            curl_->contentSent || rc == CURLE_OPERATION_TIMEDOUT)
            break;
    }
    curl_slist_free_all(rcpts);
    SmtpResult r;
    r.spokeTls = curl_->spokeTls;
    if (rc == CURLE_OK) return r;

    const QString to = addressesOf(recipients);
    const QString answer = replyText(curl_->reply);
    const QByteArray& verb = curl_->verb;
    const int code = replyCode(curl_->reply);
    r.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
    // The message with the server's whole answer; the summary with its codes alone, which
    // name nobody.
    const auto toldWithAnswer = [&](const QString& text, const QString& general) {
        r.status = Status::failure(text + QStringLiteral("\nサーバーの応答：") + answer);
        r.summary = general + QStringLiteral("\nサーバーの応答コード：") + replyCodes(curl_->reply);
    };
    if (curl_->withheld) {
        r.failure = SmtpFailure::Withheld;
        r.status =
            Status::failure(QStringLiteral("%1 宛てのメールは送信を取りやめました。").arg(to));
        r.summary = QStringLiteral("メールの送信を取りやめました。");
        return r;
    }
    if (const QString account = accountProblem(*curl_, rc, code); !account.isEmpty()) {
        // Said to every mail alike: the text names no recipient.
        r.failure = SmtpFailure::Account;
        if (code >= 400) {
            toldWithAnswer(account, account);
        } else {
            r.status = Status::failure(account);
            r.summary = account;
        }
        return r;
    }
    if (code >= 400) {
        r.failure = SmtpFailure::Refused;
        QString what;
        QString general;  // what, naming no recipient
        const QString theMail = QStringLiteral("%1 宛てのメール").arg(to);
        if (code < 500) {
            // A temporary answer says nothing against the sender or the recipient: the
            // server is busy or limits what it takes for now. 421 also closes the
            // connection, and the next mail would meet the same answer.
            if (code == 421 || !inTransaction(verb)) r.failure = SmtpFailure::Unreachable;
            const QString busy = QStringLiteral(
                "SMTP サーバーが混み合っているか、今は送信を制限しているため、%1を送信できません"
                "でした。しばらく時間をおいてから、もう一度送信してください。");
            what = busy.arg(theMail);
            general = busy.arg(QStringLiteral("メール"));
        } else if (verb == "MAIL") {
            const QString refusedSender = QStringLiteral(
                "SMTP サーバーが差出人 %1 を受け付けなかったため、%2を送信できませんでした。");
            what = refusedSender.arg(QString::fromUtf8(sender), theMail);
            general = refusedSender.arg(QString::fromUtf8(sender), QStringLiteral("メール"));
        } else if (verb == "RCPT") {
            what = QStringLiteral("SMTP サーバーが宛先 %1 を受け付けませんでした。")
                       .arg(curl_->rcpt.isEmpty() ? to : QString::fromUtf8(curl_->rcpt));
            general = QStringLiteral("SMTP サーバーが宛先を受け付けませんでした。");
        } else if (verb == "DATA") {
            what =
                QStringLiteral("SMTP サーバーが %1 宛てのメールを受け付けませんでした。").arg(to);
            general = QStringLiteral("SMTP サーバーがメールを受け付けませんでした。");
        } else {
            // The greeting, EHLO, STARTTLS or a login: the server serves no mail at all.
            r.failure = SmtpFailure::Unreachable;
            what = QStringLiteral("SMTP サーバーが接続を受け付けませんでした。");
            general = what;
        }
        toldWithAnswer(what, general);
        return r;
    }
    r.failure = inTransaction(verb) ? SmtpFailure::Dropped : SmtpFailure::Unreachable;
    // Only the end of the message lets a server take it: a break before it leaves
    // nothing behind, a break or a silence after it leaves nobody knowing.
    r.unconfirmed = curl_->endSent && verb == "DATA";
    QString text = curlFailureText(rc, curl_->error, QStringLiteral("SMTP"));
    // Without libcurl's detail, which may count the milliseconds.
    r.summary = text.section(u'\n', 0, 0);
    if (r.unconfirmed)
        text += QStringLiteral("\n%1 宛てのメールが届いたかどうかは確かめられません。").arg(to);
    r.status = Status::failure(text);
    return r;
}

Status checkMail(const QString& server, const OutgoingMail& mail, const SmtpAccess& access) {
    if (Status s = checkAccess(access); !s) return s;
    return prepareMail(server, mail).status();
}

Status sendMail(const QString& server, const OutgoingMail& mail, const SmtpAccess& access) {
    return SmtpSession(server, access).send(mail).status;
}

}  // namespace mail
