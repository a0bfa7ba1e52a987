#include "mail/MimeMessage.h"

#include <libxml/HTMLparser.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <mutex>
#include <optional>

#include "mail/GMimeSupport.h"  // first: GLib's headers use names that Qt defines as macros
#include "mail/MailText.h"
#include "text/Strings.h"

namespace mail {
namespace {

// The header block and the body of raw message bytes.
struct Split {
    QByteArrayView header;
    QByteArrayView body;
    bool blankLine = true;  // a blank line ended the header block
};

bool isFieldLine(QByteArrayView line) {
    // A name of printable characters other than the colon, then the colon.
    qsizetype i = 0;
    while (i < line.size() && line[i] >= '!' && line[i] <= '~' && line[i] != ':') ++i;
    if (i == 0) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i < line.size() && line[i] == ':';
}

bool startsWithBlank(QByteArrayView line) {
    return !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
}

// The lines that open a header block with a blank: continuations of no field, which a
// mail reader drops. Their length in bytes.
qsizetype orphanContinuations(QByteArrayView raw) {
    qsizetype pos = 0;
    while (startsWithBlank(raw.sliced(pos))) {
        const qsizetype eol = raw.indexOf('\n', pos);
        if (eol < 0) return raw.size();
        pos = eol + 1;
    }
    return pos;
}

// The header block ends at a blank line, or, as a mail reader reads it, before the
// first line that can be neither a field nor the continuation of one: that line
// starts the body. Continuation lines before the first field belong to the block.
Split splitMessage(QByteArrayView raw) {
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype eol = raw.indexOf('\n', pos);
        const qsizetype next = eol < 0 ? raw.size() : eol + 1;
        QByteArrayView line = raw.sliced(pos, (eol < 0 ? raw.size() : eol) - pos);
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) return {raw.first(pos), raw.sliced(next), true};
        if (!startsWithBlank(line) && !isFieldLine(line))
            return {raw.first(pos), raw.sliced(pos), false};
        pos = next;
    }
    return {raw, {}, true};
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
            if (startsWithBlank(line)) {
                value += "\r\n";
                value += line;
                continue;
            }
            return value;
        }
        if (startsWithBlank(line)) continue;  // the continuation of no field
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

bool isType(GMimeObject* obj, const char* type, const char* subtype) {
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    return ct && g_mime_content_type_is_type(ct, type, subtype);
}

// The content of a part as it stands in the message, transfer encoding and all.
QByteArray encodedContent(GMimeDataWrapper* content) {
    GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
    if (!stream) return {};
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_stream_reset(stream);
    g_mime_stream_write_to_stream(stream, mem.get());
    g_mime_stream_reset(stream);
    return streamBytes(mem.get());
}

// The content of a part with its transfer encoding undone. Base64 is decoded here, not
// by GMime, whose decoder drops a last group that its sender cut short, nor by Qt, whose
// decoder reads on through padding inside the text as if it were not there; a text that
// is labelled base64 but is plain text is its own raw text, not the bytes a decoder
// makes of its letters.
QByteArray decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    if (g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64) {
        const QByteArray encoded = encodedContent(content);
        if (isType(GMIME_OBJECT(part), "text", "*") && !holdsBase64(encoded)) return encoded;
        return decodeBase64Content(encoded);
    }
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    return streamBytes(mem.get());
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

bool hasDisposition(GMimeObject* obj, QByteArrayView kind) {
    const QByteArray d = rawHeaderOf(obj, "Content-Disposition").trimmed().toLower();
    return d.startsWith(kind);
}

enum class TextKind { None, Plain, Html };

// How a mail reader takes a text part: HTML as HTML; plain text, a text without a
// subtype and one of a subtype it does not know as plain text; a text type of its
// own (a calendar, a table) as a file.
TextKind textKindOf(GMimeObject* obj) {
    if (!GMIME_IS_PART(obj)) return TextKind::None;
    // "text" alone, which the parser reads as an unknown type.
    const QByteArray written = rawHeaderOf(obj, "Content-Type");
    const qsizetype semicolon = written.indexOf(';');
    if ((semicolon < 0 ? written : written.left(semicolon)).trimmed().toLower() == "text")
        return TextKind::Plain;
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    if (!ct) return TextKind::Plain;
    const QByteArray type = QByteArray(g_mime_content_type_get_media_type(ct)).toLower();
    if (type != "text") return TextKind::None;
    const QByteArray subtype = QByteArray(g_mime_content_type_get_media_subtype(ct)).toLower();
    if (subtype == "html") return TextKind::Html;
    if (subtype.isEmpty() || subtype == "plain" || subtype == "*") return TextKind::Plain;
    static const QMimeDatabase types;
    const QMimeType known = types.mimeTypeForName(QString::fromLatin1("text/" + subtype));
    return known.isValid() ? TextKind::None : TextKind::Plain;
}

// A text part that is read, not kept as a file: not an attachment, and either
// meant to be shown (inline) or carrying no file name.
TextKind readableKind(GMimeObject* obj) {
    const TextKind kind = textKindOf(obj);
    if (kind == TextKind::None || hasDisposition(obj, "attachment")) return TextKind::None;
    if (!hasDisposition(obj, "inline") && !partFileName(obj).isEmpty()) return TextKind::None;
    return kind;
}

// The readable text of a text part; an HTML part as a reader sees it.
QString partText(GMimePart* part, TextKind kind) {
    GMimeContentType* ct = g_mime_object_get_content_type(GMIME_OBJECT(part));
    const char* charset = ct ? g_mime_content_type_get_parameter(ct, "charset") : nullptr;
    const QString text = normaliseLines(
        decodeCharset(decodedContent(part), charset ? QByteArrayView(charset) : QByteArrayView()));
    return kind == TextKind::Html ? htmlToText(text) : text;
}

QByteArray objectBytes(GMimeObject* obj) {
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(obj, nullptr, mem.get());
    return streamBytes(mem.get());
}

QString suffixOfType(const QByteArray& mimeType) {
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForName(QString::fromLatin1(mimeType));
    return type.isValid() ? type.preferredSuffix() : QString();
}

QByteArray mimeTypeOf(GMimeObject* obj) {
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    if (!ct) return "text/plain";
    char* mimeType = g_mime_content_type_get_mime_type(ct);
    const QByteArray out = QByteArray(mimeType).toLower();
    g_free(mimeType);
    return out;
}

// Walks the parts once, sorting them into body text and files.
class PartReader {
  public:
    void visit(GMimeObject* obj) {
        if (GMIME_IS_MULTIPART(obj)) {
            GMimeMultipart* mp = GMIME_MULTIPART(obj);
            const int count = g_mime_multipart_get_count(mp);
            if (isType(obj, "multipart", "alternative") && count > 0 && otherRendering_ == 0) {
                // One rendering of the same text: the plain one when there is one. What
                // the others carry beside their text (the pictures of an HTML page, a
                // file attached to it) is kept all the same: it is nowhere else.
                GMimeObject* chosen = g_mime_multipart_get_part(mp, count - 1);
                for (int i = 0; i < count; ++i) {
                    GMimeObject* child = g_mime_multipart_get_part(mp, i);
                    if (readableKind(child) == TextKind::Plain) {
                        chosen = child;
                        break;
                    }
                }
                for (int i = 0; i < count; ++i) {
                    GMimeObject* child = g_mime_multipart_get_part(mp, i);
                    if (child == chosen) {
                        visit(child);
                        continue;
                    }
                    ++otherRendering_;
                    visit(child);
                    --otherRendering_;
                }
                return;
            }
            for (int i = 0; i < count; ++i) visit(g_mime_multipart_get_part(mp, i));
            return;
        }
        const QByteArray type = mimeTypeOf(obj);
        if (type == "message/external-body") {
            // A reference to a document kept elsewhere: what it says (the access
            // type and where to find it) is in its own header, so the whole part is
            // kept as text, never under the document's name as if it were the document.
            const QString referenced = partFileName(obj);
            add((referenced.isEmpty() ? unnamedFile() : referenced) + QStringLiteral(".txt"),
                objectBytes(obj));
            return;
        }
        if (GMIME_IS_MESSAGE_PART(obj)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(obj));
            const QByteArray bytes = inner ? objectBytes(GMIME_OBJECT(inner)) : QByteArray();
            QString name = partFileName(obj);
            if (name.isEmpty()) name = headerFields(bytes).subject;
            if (name.isEmpty()) name = QStringLiteral("添付メール");
            if (!name.endsWith(u".eml", Qt::CaseInsensitive)) name += u".eml";
            add(name, bytes);
            return;
        }
        if (!GMIME_IS_PART(obj)) return;
        GMimePart* part = GMIME_PART(obj);
        if (const TextKind kind = readableKind(obj); kind != TextKind::None) {
            // The text of a rendering not chosen is the chosen one's text again.
            if (otherRendering_ > 0) return;
            if (kind == TextKind::Plain) {
                plain_.append(partText(part, kind));
                return;
            }
            // HTML is the body only where there is no plain text; beside plain text
            // it is kept as a file of its own.
            htmlAt_.append(int(files_.size()));
            html_.append(partText(part, kind));
            add(partFileName(obj).isEmpty() ? unnamedFile() + QStringLiteral(".html")
                                            : partFileName(obj),
                decodedContent(part));
            return;
        }
        QString name = partFileName(obj);
        if (name.isEmpty()) name = nameFromType(type);
        add(name, decodedContent(part));
    }

    // The body, and the files that are not it.
    QString finish(QList<CarriedFile>& files) {
        QString body;
        if (!plain_.isEmpty()) {
            body = plain_.join(u'\n');
        } else if (!html_.isEmpty()) {
            body = html_.first();
            files_.removeAt(htmlAt_.first());
        }
        files = std::move(files_);
        return body;
    }

  private:
    static QString nameFromType(const QByteArray& type) {
        // Reports about a mail are read as text.
        if (type == "message/delivery-status" || type == "message/global-delivery-status" ||
            type == "message/disposition-notification" ||
            type == "message/global-disposition-notification" || type == "text/rfc822-headers")
            return unnamedFile() + QStringLiteral(".txt");
        if (type.startsWith("message/")) return unnamedFile() + QStringLiteral(".eml");
        const QString suffix = suffixOfType(type);
        return suffix.isEmpty() ? unnamedFile() : unnamedFile() + u'.' + suffix;
    }

    void add(const QString& name, const QByteArray& bytes) { files_.append({name, bytes}); }

    QList<CarriedFile> files_;
    QStringList plain_;
    QStringList html_;
    QList<int> htmlAt_;       // where each HTML text stands among the files
    int otherRendering_ = 0;  // inside a rendering of an alternative that was not chosen
};

GMimeMessage* parseMessage(QByteArrayView raw) {
    ensureMimeReady();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

// The boundaries of the multiparts of a message's own structure (a mail it carries is
// kept whole and read by itself).
void collectBoundaries(GMimeObject* obj, QList<QByteArray>& out) {
    if (!GMIME_IS_MULTIPART(obj)) return;
    GMimeMultipart* mp = GMIME_MULTIPART(obj);
    if (const char* b = g_mime_multipart_get_boundary(mp); b && *b) out.append(b);
    for (int i = 0; i < g_mime_multipart_get_count(mp); ++i)
        collectBoundaries(g_mime_multipart_get_part(mp, i), out);
}

bool onlyBlanks(QByteArrayView s) {
    for (const char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// A line that closes a multipart and goes on with more text ("--X-->", "--X-- end")
// is, to a mail reader, its closing delimiter followed by the epilogue; the parser
// takes it for content of the last part. The message with such lines broken after
// the delimiter, or nothing when it has none.
std::optional<QByteArray> epilogueSplit(QByteArrayView raw, const QList<QByteArray>& boundaries) {
    const auto isDelimiter = [&](QByteArrayView line) {
        for (const QByteArray& b : boundaries) {
            if (!line.startsWith("--") || !line.sliced(2).startsWith(b)) continue;
            QByteArrayView rest = line.sliced(2 + b.size());
            if (rest.startsWith("--")) rest = rest.sliced(2);
            if (onlyBlanks(rest)) return true;
        }
        return false;
    };
    std::optional<QByteArray> out;
    qsizetype copied = 0;
    for (qsizetype pos = 0; pos < raw.size();) {
        qsizetype eol = raw.indexOf('\n', pos);
        if (eol < 0) eol = raw.size();
        QByteArrayView line = raw.sliced(pos, eol - pos);
        const bool crlf = line.endsWith('\r');
        if (crlf) line.chop(1);
        if (line.startsWith("--") && !isDelimiter(line)) {
            for (const QByteArray& b : boundaries) {
                const QByteArray close = "--" + b + "--";
                if (!line.startsWith(close)) continue;
                if (!out) out.emplace().reserve(raw.size() + 64);
                const qsizetype cut = pos + close.size();
                out->append(raw.sliced(copied, cut - copied));
                out->append(crlf ? "\r\n" : "\n");
                copied = cut;
                break;
            }
        }
        pos = eol + 1;
    }
    if (out) out->append(raw.sliced(copied));
    return out;
}

}  // namespace

void ensureMimeReady() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QByteArrayView withoutEnvelope(QByteArrayView rawMessage) {
    if (!rawMessage.startsWith("From ")) return rawMessage;
    const qsizetype eol = rawMessage.indexOf('\n');
    return eol < 0 ? QByteArrayView() : rawMessage.sliced(eol + 1);
}

bool looksLikeMessage(QByteArrayView rawMessage) {
    QByteArrayView raw = withoutEnvelope(rawMessage);
    raw = raw.sliced(orphanContinuations(raw));
    const qsizetype eol = raw.indexOf('\n');
    QByteArrayView first = raw.first(eol < 0 ? raw.size() : eol);
    if (first.endsWith('\r')) first.chop(1);
    return isFieldLine(first);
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

namespace {

HeaderFields fieldsOf(QByteArrayView header) {
    HeaderFields f;
    f.subject = decodeHeaderValue(rawField(header, "Subject").trimmed());
    f.from = tidySender(decodeHeaderValue(rawField(header, "From").trimmed()));
    f.date = formatDate(rawField(header, "Date"));
    QByteArray block = header.toByteArray();
    while (block.endsWith('\n') || block.endsWith('\r')) block.chop(1);
    f.header = normaliseLines(decodeUnlabelled(block));
    return f;
}

bool saysAttachment(QByteArrayView rawBody) {
    // Decoded only where the bytes hold the word: a CP932 trail byte may be a letter.
    return rawBody.indexOf("attachment") >= 0 &&
           decodeUnlabelled(rawBody).contains(QStringLiteral("attachment"));
}

ReceivedMail unreadableMail(QByteArrayView raw) {
    ReceivedMail m;
    m.unreadable = true;
    m.body = normaliseLines(decodeUnlabelled(raw));
    m.mentionsAttachment = m.body.contains(QStringLiteral("attachment"));
    m.files.append({QStringLiteral("読み取れなかったメール.eml"), raw.toByteArray()});
    return m;
}

}  // namespace

HeaderFields headerFields(QByteArrayView rawMessage) {
    return fieldsOf(splitMessage(withoutEnvelope(rawMessage)).header);
}

namespace {

ReceivedMail readMail(QByteArrayView rawMessage) {
    const QByteArrayView raw = withoutEnvelope(rawMessage);
    if (!looksLikeMessage(raw)) return unreadableMail(rawMessage);
    const Split split = splitMessage(raw);
    // GMime is given the header block that a reader sees: without the continuations
    // of no field that open it, and a body that began without a blank line gets one.
    const qsizetype orphans = orphanContinuations(split.header);
    QByteArray repaired;
    QByteArrayView parsed = raw;
    if (!split.blankLine || orphans > 0) {
        const QByteArrayView header = split.header.sliced(orphans);
        repaired.reserve(raw.size() + 2);
        repaired.append(header.data(), header.size());
        repaired.append("\r\n");
        repaired.append(split.body.data(), split.body.size());
        parsed = repaired;
    }
    GMimeMessage* msg = parseMessage(parsed);
    if (!msg) return unreadableMail(rawMessage);
    GPtr<GMimeMessage> owner(msg);
    if (GMimeObject* structure = g_mime_message_get_mime_part(msg);
        structure && GMIME_IS_MULTIPART(structure)) {
        QList<QByteArray> boundaries;
        collectBoundaries(structure, boundaries);
        if (std::optional<QByteArray> closed = epilogueSplit(parsed, boundaries)) {
            repaired = std::move(*closed);
            parsed = repaired;
            if (GMimeMessage* again = parseMessage(parsed)) {
                owner = GPtr<GMimeMessage>(again);
                msg = again;
            }
        }
    }

    ReceivedMail m;
    m.fields = fieldsOf(split.header);
    GMimeObject* top = g_mime_message_get_mime_part(msg);
    if (!top) {
        m.mentionsAttachment = saysAttachment(split.body);
        return m;
    }
    std::optional<GPtr<GMimeMessage>> whole;
    if (GMIME_IS_MESSAGE_PARTIAL(top)) {
        GMimeMessagePartial* partial = GMIME_MESSAGE_PARTIAL(top);
        m.mentionsAttachment = saysAttachment(split.body);
        m.body = normaliseLines(decodeUnlabelled(split.body));
        if (g_mime_message_partial_get_total(partial) != 1) {
            m.incomplete = true;
            return m;
        }
        GMimeMessagePartial* pieces[] = {partial};
        whole.emplace(g_mime_message_partial_reconstruct_message(pieces, 1));
        top = whole->get() ? g_mime_message_get_mime_part(whole->get()) : nullptr;
        if (!top) {
            m.incomplete = true;
            return m;
        }
    }
    // A message that is one text part has only its text.
    if (const TextKind kind = readableKind(top); kind != TextKind::None) {
        m.body = partText(GMIME_PART(top), kind);
        if (!whole) m.mentionsAttachment = m.body.contains(QStringLiteral("attachment"));
        return m;
    }
    if (!whole) m.mentionsAttachment = saysAttachment(split.body);
    PartReader reader;
    reader.visit(top);
    m.body = reader.finish(m.files);
    return m;
}

// The program cuts its texts at the first NUL; one inside a mail must not cut off
// the rest.
void replaceNul(QString& s) { s.replace(QChar(0), QChar(QChar::ReplacementCharacter)); }

}  // namespace

ReceivedMail readReceivedMail(QByteArrayView rawMessage) {
    ReceivedMail m = readMail(rawMessage);
    for (QString* s :
         {&m.body, &m.fields.subject, &m.fields.date, &m.fields.from, &m.fields.header})
        replaceNul(*s);
    return m;
}

QString rawBodyText(QByteArrayView rawMessage) {
    return normaliseLines(decodeUnlabelled(splitMessage(withoutEnvelope(rawMessage)).body));
}

UnpackResult unpackAttachments(QByteArrayView rawMessage, const QString& folder) {
    const ReceivedMail m = readReceivedMail(rawMessage);
    if (m.incomplete) {
        UnpackResult r;
        r.code = kUnpackIncomplete;
        r.error = QStringLiteral("分割されたメールの一部しか届いていません。");
        return r;
    }
    UnpackResult r = saveCarriedFiles(m.files, folder);
    r.bodyChanged = true;
    r.body = m.body;
    return r;
}

}  // namespace mail
