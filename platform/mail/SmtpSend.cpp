#include "mail/SmtpSend.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <memory>

#include "mail/CurlSupport.h"
#include "mail/GMimeSupport.h"  // first: GLib's headers use names that Qt defines as macros
#include "mail/MailServer.h"
#include "mail/MailText.h"
#include "mail/MimeMessage.h"
#include "text/Strings.h"

namespace mail {

using platform::Result;
using platform::Status;

namespace {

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

struct GFree {
    void operator()(void* p) const { g_free(p); }
};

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

void addMailboxes(GMimeMessage* msg, GMimeAddressType type, const QList<Mailbox>& list) {
    for (const Mailbox& m : list) {
        const QByteArray name = m.name.toUtf8();
        const QByteArray addr = m.address.toUtf8();
        g_mime_message_add_mailbox(msg, type, m.name.isEmpty() ? nullptr : name.constData(),
                                   addr.constData());
    }
}

size_t readFrom(char* buffer, size_t size, size_t count, void* user) {
    auto* src = static_cast<std::pair<const QByteArray*, qsizetype>*>(user);
    const qsizetype left = src->first->size() - src->second;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    memcpy(buffer, src->first->constData() + src->second, size_t(n));
    src->second += n;
    return size_t(n);
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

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
    // Japanese subjects go out in the encoding Japanese readers expect, in
    // base64 words that each end in ASCII.
    bool ascii = true;
    for (QChar c : mail.subject) ascii = ascii && c.unicode() < 0x80;
    if (!ascii) {
        if (const std::optional<QByteArray> words = encodeIso2022JpWords(mail.subject)) {
            GMimeHeader* h = g_mime_header_list_get_header(
                g_mime_object_get_header_list(GMIME_OBJECT(msg.get())), "Subject");
            if (h) g_mime_header_set_raw_value(h, (' ' + *words + '\n').constData());
        }
    }
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    const QString domain = from->address.contains(u'@') ? from->address.section(u'@', -1)
                                                        : QStringLiteral("localhost");
    std::unique_ptr<char, GFree> id(g_mime_utils_generate_message_id(domain.toUtf8().constData()));
    g_mime_message_set_message_id(msg.get(), id.get());

    GMimeObject* body = textPart(mail.body);
    if (mail.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), body);
        g_object_unref(body);
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body);
        g_object_unref(body);
        QMimeDatabase types;
        for (const QString& path : mail.attachments) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Status::failure(QStringLiteral("添付ファイルを開けません: %1").arg(path));
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                return Status::failure(QStringLiteral("添付ファイルを読めません: %1").arg(path));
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
    QByteArray authority;
    QByteArray message;
};

Result<PreparedMail> prepareMail(const QString& server, const OutgoingMail& mail) {
    const auto authority = isSafeForWire(server) ? serverAuthority(server, 25) : std::nullopt;
    if (!authority) return Status::failure(QStringLiteral("SMTP サーバー名が正しくありません。"));
    if (!isSafeForWire(mail.to) || !isSafeForWire(mail.cc) || !isSafeForWire(mail.bcc) ||
        !isSafeForWire(mail.from))
        return Status::failure(
            QStringLiteral("アドレスに使えない文字（改行など）が含まれています。"));
    if (!parseMailboxList(mail.bcc))
        return Status::failure(QStringLiteral("宛先のアドレスが正しくありません。"));
    Result<QByteArray> message = buildMessage(mail);
    if (!message) return message.status();
    return PreparedMail{*authority, std::move(message.value())};
}

}  // namespace

Status checkMail(const QString& server, const OutgoingMail& mail) {
    return prepareMail(server, mail).status();
}

Status sendMail(const QString& server, const OutgoingMail& mail) {
    ensureCurlReady();
    Result<PreparedMail> prepared = prepareMail(server, mail);
    if (!prepared) return prepared.status();
    const QByteArray& authority = prepared.value().authority;
    Result<QByteArray> message(std::move(prepared.value().message));
    const auto bcc = parseMailboxList(mail.bcc);
    const QByteArray sender = parseMailbox(mail.from)->address.toUtf8();

    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return Status::failure(QStringLiteral("SMTP の準備ができません。"));
    char error[CURL_ERROR_SIZE] = {};
    CURL* e = easy.get();
    const QByteArray url = "smtp://" + authority;
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    applyTransferOptions(e, error, "smtp");
    setExpectedBytes(e, message.value().size());
    const QByteArray mailFrom = '<' + sender + '>';
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_slist* rcpts = nullptr;
    QList<Mailbox> all = *parseMailboxList(mail.to);
    all += *parseMailboxList(mail.cc);
    all += *bcc;
    for (const Mailbox& m : all) {
        const QByteArray r = '<' + m.address.toUtf8() + '>';
        rcpts = curl_slist_append(rcpts, r.constData());
    }
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpts);
    std::pair<const QByteArray*, qsizetype> source{&message.value(), 0};
    curl_easy_setopt(e, CURLOPT_READFUNCTION, readFrom);
    curl_easy_setopt(e, CURLOPT_READDATA, &source);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.value().size()));
    const CURLcode rc = curl_easy_perform(e);
    curl_slist_free_all(rcpts);
    if (rc != CURLE_OK) return Status::failure(curlFailureText(rc, error, QStringLiteral("SMTP")));
    return Status::success();
}

}  // namespace mail
