#include "mail/MimeMessage.h"

#include <dirent.h>
#include <fcntl.h>
#include <libxml/HTMLparser.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "mail/GMimeSupport.h"  // first: GLib's headers use names that Qt defines as macros
#include "mail/MailText.h"
#include "text/Strings.h"

namespace mail {
namespace {

// The header block and the body of raw message bytes.
struct Split {
    QByteArrayView header;
    QByteArrayView body;
};

Split splitMessage(QByteArrayView raw) {
    if (raw.startsWith("\r\n")) return {{}, raw.sliced(2)};
    if (raw.startsWith("\n")) return {{}, raw.sliced(1)};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\n') continue;
        // A line break followed by an empty line ends the header.
        qsizetype j = i + 1;
        if (j < raw.size() && raw[j] == '\r') ++j;
        if (j < raw.size() && raw[j] == '\n') return {raw.first(i + 1), raw.sliced(j + 1)};
        if (j == raw.size()) return {raw.first(i + 1), {}};
    }
    return {raw, {}};
}

// Line breaks as the rest of the program holds them.
QString normaliseLines(const QString& s) {
    QString out = text::fromCrLf(s);
    out.replace(u'\r', u'\n');
    return out;
}

// The raw value of a header field in a header block; the first occurrence.
QByteArray rawField(QByteArrayView header, QByteArrayView name) {
    QByteArray value;
    bool inField = false;
    qsizetype pos = 0;
    while (pos < header.size()) {
        qsizetype eol = header.indexOf('\n', pos);
        if (eol < 0) eol = header.size();
        QByteArrayView line = header.sliced(pos, eol - pos);
        if (line.endsWith('\r')) line.chop(1);
        pos = eol + 1;
        if (inField) {
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
                value += "\r\n";
                value += line;
                continue;
            }
            return value;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            value = line.sliced(colon + 1).toByteArray();
            inField = true;
        }
    }
    return value;
}

QString formatDate(const QByteArray& raw) {
    const QByteArray v = raw.trimmed();
    if (v.isEmpty()) return {};
    ensureMimeReady();
    if (GDateTime* dt = g_mime_utils_header_decode_date(v.constData())) {
        const qint64 secs = g_date_time_to_unix(dt);
        g_date_time_unref(dt);
        // The parser answers the epoch for a date it cannot read.
        if (secs != 0)
            return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(
                QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    return decodeHeaderValue(v).simplified();
}

// '"Name" <addr>' reads as 'Name <addr>'.
QString tidySender(const QString& from) {
    const QString s = from;
    if (!s.startsWith(u'"')) return s;
    QString name;
    qsizetype i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            name += s[++i];
            continue;
        }
        if (s[i] == u'"') break;
        name += s[i];
    }
    if (i >= s.size()) return s;
    const QString rest = text::trimBlanks(s.mid(i + 1));
    return rest.isEmpty() ? name : name + u' ' + rest;
}

QByteArray rawHeaderOf(GMimeObject* obj, const char* name) {
    GMimeHeaderList* list = g_mime_object_get_header_list(obj);
    if (!list) return {};
    GMimeHeader* h = g_mime_header_list_get_header(list, name);
    if (!h) return {};
    const char* raw = g_mime_header_get_raw_value(h);
    return raw ? QByteArray(raw) : QByteArray();
}

// The content of a part with its transfer encoding undone.
QByteArray decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    return streamBytes(mem.get());
}

bool isType(GMimeObject* obj, const char* type, const char* subtype) {
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    return ct && g_mime_content_type_is_type(ct, type, subtype);
}

// The readable text of a text part; an HTML part as a reader sees it.
QString partText(GMimePart* part) {
    GMimeContentType* ct = g_mime_object_get_content_type(GMIME_OBJECT(part));
    const char* charset = ct ? g_mime_content_type_get_parameter(ct, "charset") : nullptr;
    const QString text = normaliseLines(
        decodeCharset(decodedContent(part), charset ? QByteArrayView(charset) : QByteArrayView()));
    return isType(GMIME_OBJECT(part), "text", "html") ? htmlToText(text) : text;
}

// Walks a parsed HTML tree, writing its text with the breaks a reader sees.
class HtmlText {
  public:
    void visit(xmlNode* node) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                text(QString::fromUtf8(reinterpret_cast<const char*>(n->content)));
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) continue;
            const QByteArray name = QByteArray(reinterpret_cast<const char*>(n->name)).toLower();
            if (name == "script" || name == "style" || name == "head" || name == "template")
                continue;
            if (name == "br") {
                out_ += u'\n';
                lineStart_ = true;
                space_ = false;
                continue;
            }
            const bool block = isBlock(name);
            if (block) breakLine();
            if (name == "pre") ++pre_;
            visit(n->children);
            if (name == "pre") --pre_;
            if (block) breakLine();
        }
    }

    QString result() const {
        QString s = out_;
        while (s.endsWith(u'\n')) s.chop(1);
        return s;
    }

  private:
    static bool isBlock(const QByteArray& name) {
        static const QList<QByteArray> blocks = {
            "p",     "div",      "li",     "ul",      "ol",      "tr",     "table",   "h1",
            "h2",    "h3",       "h4",     "h5",      "h6",      "pre",    "hr",      "blockquote",
            "dl",    "dt",       "dd",     "section", "article", "header", "footer",  "address",
            "form",  "fieldset", "figure", "main",    "nav",     "aside",  "caption", "body",
            "title", "center",   "tbody",  "thead",   "tfoot"};
        return blocks.contains(name);
    }

    void breakLine() {
        if (!lineStart_) out_ += u'\n';
        lineStart_ = true;
        space_ = false;
    }

    void text(const QString& t) {
        for (QChar c : t) {
            if (c == QChar(0xA0)) c = u' ';
            if (pre_ > 0) {
                out_ += c;
                lineStart_ = c == u'\n';
                continue;
            }
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
                space_ = true;
                continue;
            }
            if (space_ && !lineStart_) out_ += u' ';
            space_ = false;
            out_ += c;
            lineStart_ = false;
        }
    }

    QString out_;
    bool lineStart_ = true;
    bool space_ = false;
    int pre_ = 0;
};

// The name a part asks to be saved under, if any.
QString partFileName(GMimeObject* obj) {
    if (auto n = headerParameter(rawHeaderOf(obj, "Content-Disposition"), "filename");
        n && !n->isEmpty())
        return *n;
    if (auto n = headerParameter(rawHeaderOf(obj, "Content-Type"), "name"); n && !n->isEmpty())
        return *n;
    return {};
}

bool isAttachmentDisposition(GMimeObject* obj) {
    const QByteArray d = rawHeaderOf(obj, "Content-Disposition").trimmed().toLower();
    return d.startsWith("attachment");
}

// A part that is text to read, not a file to keep.
bool isReadableText(GMimeObject* obj) {
    return GMIME_IS_PART(obj) && (isType(obj, "text", "plain") || isType(obj, "text", "html")) &&
           !isAttachmentDisposition(obj) && partFileName(obj).isEmpty();
}

GMimeMessage* parseMessage(QByteArrayView raw) {
    ensureMimeReady();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

class Unpacker {
  public:
    Unpacker(const QString& folder) : folder_(folder) {}

    void visit(GMimeObject* obj) {
        if (GMIME_IS_MULTIPART(obj)) {
            GMimeMultipart* mp = GMIME_MULTIPART(obj);
            const int count = g_mime_multipart_get_count(mp);
            if (isType(obj, "multipart", "alternative") && count > 0) {
                // One rendering of the same text: the plain one when there is one.
                GMimeObject* chosen = g_mime_multipart_get_part(mp, count - 1);
                for (int i = 0; i < count; ++i) {
                    GMimeObject* child = g_mime_multipart_get_part(mp, i);
                    if (isType(child, "text", "plain") && !isAttachmentDisposition(child)) {
                        chosen = child;
                        break;
                    }
                }
                visit(chosen);
                return;
            }
            for (int i = 0; i < count; ++i) visit(g_mime_multipart_get_part(mp, i));
            return;
        }
        if (GMIME_IS_MESSAGE_PART(obj)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(obj));
            QByteArray bytes;
            if (inner) {
                GPtr<GMimeStream> mem(g_mime_stream_mem_new());
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem.get());
                bytes = streamBytes(mem.get());
            }
            QString name = partFileName(obj);
            if (name.isEmpty()) name = headerFields(bytes).subject;
            if (name.isEmpty()) name = QStringLiteral("添付メール");
            if (!name.endsWith(u".eml", Qt::CaseInsensitive)) name += u".eml";
            write(name, bytes);
            return;
        }
        if (!GMIME_IS_PART(obj)) return;
        GMimePart* part = GMIME_PART(obj);
        if (isReadableText(obj)) {
            (isType(obj, "text", "plain") ? plainTexts_ : htmlTexts_).append(partText(part));
            return;
        }
        const QString name = partFileName(obj);
        write(name.isEmpty() ? unnamed(obj) : name, decodedContent(part));
    }

    QString bodyText() const {
        if (!plainTexts_.isEmpty()) return plainTexts_.join(u'\n');
        if (!htmlTexts_.isEmpty()) return htmlTexts_.first();
        return {};
    }

    UnpackResult result;

  private:
    static QString unnamed(GMimeObject* obj) {
        QString name = QStringLiteral("添付ファイル");
        GMimeContentType* ct = g_mime_object_get_content_type(obj);
        if (ct) {
            char* mimeType = g_mime_content_type_get_mime_type(ct);
            const QMimeType type =
                QMimeDatabase().mimeTypeForName(QString::fromLatin1(mimeType).toLower());
            g_free(mimeType);
            if (type.isValid() && !type.preferredSuffix().isEmpty())
                return name + u'.' + type.preferredSuffix();
        }
        return name;
    }

    // After a failed write the texts are still collected, the files no longer.
    void write(const QString& suggested, const QByteArray& bytes) {
        if (result.code != kUnpackDone) return;
        QString name = safeAttachmentName(suggested);
        if (name.isEmpty()) name = QStringLiteral("添付ファイル");
        const QFileInfo info(name);
        const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
        const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                                   ? QString()
                                   : u'.' + info.suffix();
        // A taken name is numbered: "name (2).ext" and on. The next number of each
        // name comes from one look at the folder, not from trying every taken one.
        qint64 n = 1;
        for (;;) {
            const QString candidate =
                n == 1 ? name : base + QStringLiteral(" (") + QString::number(n) + u')' + suffix;
            const QString path = folder_ + u'/' + candidate;
            const QByteArray native = QFile::encodeName(path);
            const int fd = ::open(native.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) {
                    n = std::max(n + 1, nextFreeNumber(base, suffix));
                    continue;
                }
                fail(path, errno);
                return;
            }
            nextNumber_[base + u'\n' + suffix] = n + 1;
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t w =
                    ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    const int err = errno;
                    ::close(fd);
                    ::unlink(native.constData());
                    fail(path, err);
                    return;
                }
                done += w;
            }
            if (::close(fd) != 0) {
                const int err = errno;
                ::unlink(native.constData());
                fail(path, err);
                return;
            }
            result.files.append(path);
            return;
        }
    }

    // The number after the highest "base (n)suffix" in the folder, read once per
    // name and then kept up to date as files are written.
    qint64 nextFreeNumber(const QString& base, const QString& suffix) {
        const QString key = base + u'\n' + suffix;
        if (auto it = nextNumber_.constFind(key); it != nextNumber_.constEnd()) return *it;
        qint64 highest = 1;
        const QString prefix = base + QStringLiteral(" (");
        const QString end = u')' + suffix;
        if (DIR* dir = ::opendir(QFile::encodeName(folder_).constData())) {
            while (const dirent* e = ::readdir(dir)) {
                const QString entry = QFile::decodeName(e->d_name);
                if (!entry.startsWith(prefix) || !entry.endsWith(end)) continue;
                bool ok = false;
                const qint64 k =
                    QStringView(entry)
                        .sliced(prefix.size(), entry.size() - prefix.size() - end.size())
                        .toLongLong(&ok);
                if (ok && k > highest && k < std::numeric_limits<qint64>::max()) highest = k;
            }
            ::closedir(dir);
        }
        nextNumber_.insert(key, highest + 1);
        return highest + 1;
    }

    // A message whose files cannot all be written keeps none of them: it stays on
    // the server and is unpacked whole next time.
    void fail(const QString& path, int err) {
        result.code = kUnpackCannotWrite;
        result.error = QStringLiteral("添付ファイルを書き込めません: %1 (%2)")
                           .arg(path, QString::fromLocal8Bit(std::strerror(err)));
        for (const QString& written : std::as_const(result.files)) QFile::remove(written);
        result.files.clear();
    }

    QString folder_;
    QHash<QString, qint64> nextNumber_;
    QStringList plainTexts_;
    QStringList htmlTexts_;
};

}  // namespace

void ensureMimeReady() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool looksLikeMessage(QByteArrayView rawMessage) {
    // The first line is a header field: a name of printable characters, a colon.
    static const QRegularExpression field(QStringLiteral("^[!-9;-~]+[ \\t]*:"));
    const qsizetype eol = rawMessage.indexOf('\n');
    const QByteArrayView first = rawMessage.first(eol < 0 ? rawMessage.size() : eol);
    return field.match(QString::fromLatin1(first)).hasMatch();
}

QString htmlToText(const QString& html) {
    const QByteArray utf8 = html.toUtf8();
    // The text is decoded already: a charset named inside the document is ignored.
    htmlDocPtr doc = htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    if (!doc) return {};
    HtmlText walker;
    walker.visit(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return walker.result();
}

HeaderFields headerFields(QByteArrayView rawMessage) {
    const QByteArrayView header = splitMessage(rawMessage).header;
    HeaderFields f;
    f.subject = decodeHeaderValue(rawField(header, "Subject").trimmed());
    f.from = tidySender(decodeHeaderValue(rawField(header, "From").trimmed()));
    f.date = formatDate(rawField(header, "Date"));
    QByteArray block = header.toByteArray();
    while (block.endsWith('\n') || block.endsWith('\r')) block.chop(1);
    f.header = normaliseLines(decodeUnlabelled(block));
    return f;
}

// What the message's own header says of its content, read without parsing the
// body: false only where the message is certainly not one readable text part.
bool mayBeReadableText(QByteArrayView header) {
    const QByteArray type = rawField(header, "Content-Type").trimmed();
    const QByteArray mimeType = type.left(type.indexOf(';')).trimmed().toLower();
    if (!mimeType.isEmpty() && mimeType != "text/plain" && mimeType != "text/html") return false;
    const QByteArray disposition = rawField(header, "Content-Disposition").trimmed().toLower();
    return !disposition.startsWith("attachment");
}

QString fetchedBody(QByteArrayView rawMessage) {
    const Split split = splitMessage(rawMessage);
    // A multipart message is not parsed here: its unpacking reads it.
    if (!mayBeReadableText(split.header)) return normaliseLines(decodeUnlabelled(split.body));
    GMimeMessage* msg = parseMessage(rawMessage);
    if (msg) {
        GPtr<GMimeMessage> owner(msg);
        GMimeObject* top = g_mime_message_get_mime_part(msg);
        if (top && isReadableText(top)) return partText(GMIME_PART(top));
    }
    return normaliseLines(decodeUnlabelled(splitMessage(rawMessage).body));
}

UnpackResult unpackAttachments(QByteArrayView rawMessage, const QString& folder) {
    QString dir = folder;
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\'))) dir.chop(1);
    Unpacker unpacker(dir);
    GMimeMessage* msg = parseMessage(rawMessage);
    if (!msg) return unpacker.result;
    GPtr<GMimeMessage> owner(msg);
    GMimeObject* top = g_mime_message_get_mime_part(msg);
    if (!top) return unpacker.result;

    std::optional<GPtr<GMimeMessage>> whole;
    if (GMIME_IS_MESSAGE_PARTIAL(top)) {
        GMimeMessagePartial* partial = GMIME_MESSAGE_PARTIAL(top);
        if (g_mime_message_partial_get_total(partial) != 1) {
            unpacker.result.code = kUnpackIncomplete;
            unpacker.result.error = QStringLiteral("分割されたメールの一部しか届いていません。");
            return unpacker.result;
        }
        GMimeMessagePartial* pieces[] = {partial};
        whole.emplace(g_mime_message_partial_reconstruct_message(pieces, 1));
        top = whole->get() ? g_mime_message_get_mime_part(whole->get()) : nullptr;
        if (!top) {
            unpacker.result.code = kUnpackIncomplete;
            return unpacker.result;
        }
    }
    // A message that is one text part has nothing to unpack.
    if (isReadableText(top)) return unpacker.result;

    unpacker.visit(top);
    UnpackResult r = unpacker.result;
    r.bodyChanged = true;
    r.body = unpacker.bodyText();
    return r;
}

QString safeAttachmentName(const QString& name) {
    QString s = name;
    s.replace(u'\\', u'/');
    s = s.mid(s.lastIndexOf(u'/') + 1);
    QString clean;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFD) continue;
        if (c.category() == QChar::Other_Format) continue;  // invisible direction marks
        clean += c;
    }
    // No hidden names, no "." or "..", no blanks or dots at the ends.
    while (!clean.isEmpty() && (clean.front() == u'.' || clean.front().isSpace()))
        clean.remove(0, 1);
    while (!clean.isEmpty() && (clean.back() == u'.' || clean.back().isSpace())) clean.chop(1);
    // At most 200 bytes on disk, keeping the extension.
    constexpr qsizetype kMaxBytes = 200;
    if (clean.toUtf8().size() > kMaxBytes) {
        const qsizetype dot = clean.lastIndexOf(u'.');
        QString suffix = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        QString stem = clean.left(clean.size() - suffix.size());
        while (!stem.isEmpty() && (stem + suffix).toUtf8().size() > kMaxBytes) {
            stem.chop(1);
            if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
        }
        clean = stem + suffix;
    }
    return clean;
}

}  // namespace mail
