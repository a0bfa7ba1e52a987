/*
 * Turns the server name typed for an account into a checked authority and a choice of TLS, and
 * holds the process-wide time limits and CA path. parseServerName strips a scheme, lets
 * serverAuthority check the host and port and add the default, then settles TLS from the scheme
 * or, without one, from the port. One table of schemes supplies the names, default ports and TLS
 * flags for both directions, reading a name and building a URL. The shared settings can be read
 * and set from several threads.
 */
#include "mail/MailServer.h"

#include <QMutex>
#include <QUrl>
#include <atomic>

#include "text/Strings.h"

namespace mail {
namespace {

// Each limit is atomic by itself, but the three are not one snapshot: a read during setTimeouts
// can mix old and new values.
std::atomic<long> gConnect{Timeouts{}.connectSeconds};
std::atomic<long> gResponse{Timeouts{}.responseSeconds};
std::atomic<long> gTotal{Timeouts{}.totalSeconds};

// A QString cannot be read while another thread assigns it, so both accessors hold this lock and
// caFile returns a copy.
Q_CONSTINIT QMutex gCaFileLock;
Q_CONSTINIT QString gCaFile;

struct Scheme {
    const char16_t* name;
    MailProtocol protocol;
    bool implicitTls;
    int defaultPort;
};
// Each protocol needs one plain and one TLS row: parseServerName asks schemeOf for both, and a
// missing row would reach Q_UNREACHABLE, which is undefined behaviour.
constexpr Scheme kSchemes[] = {
    {u"smtp", MailProtocol::Smtp, false, 25},
    {u"smtps", MailProtocol::Smtp, true, 465},
    {u"pop3", MailProtocol::Pop3, false, 110},
    {u"pop3s", MailProtocol::Pop3, true, 995},
};

const Scheme& schemeOf(MailProtocol protocol, bool implicitTls) {
    for (const Scheme& s : kSchemes)
        if (s.protocol == protocol && s.implicitTls == implicitTls) return s;
    Q_UNREACHABLE();
}

// Characters past ASCII pass here because QUrl::toAce converts them later. '/', '@', '?' and
// blanks do not, so a host cannot add a user or path to the URL.
bool isHostChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'.' || u == u'_' || u > 0x7F;
}

}  // namespace

Timeouts timeouts() { return {gConnect.load(), gResponse.load(), gTotal.load()}; }

void setTimeouts(const Timeouts& t) {
    gConnect = t.connectSeconds;
    gResponse = t.responseSeconds;
    gTotal = t.totalSeconds;
}

QString caFile() {
    QMutexLocker lock(&gCaFileLock);
    return gCaFile;
}

void setCaFile(const QString& path) {
    QMutexLocker lock(&gCaFileLock);
    gCaFile = path;
}

bool isSafeForWire(const QString& s) {
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c.unicode() == 0) return false;
    return true;
}

std::optional<QByteArray> serverAuthority(const QString& server, int defaultPort) {
    const QString s = text::trimBlanks(server);
    if (s.isEmpty()) return std::nullopt;
    QString host;
    QString port;
    if (s.startsWith(u'[')) {
        const qsizetype close = s.indexOf(u']');
        // Refuses both a missing ']' (-1) and the empty "[]" (1).
        if (close < 2) return std::nullopt;
        host = s.left(close + 1);
        for (QChar c : s.mid(1, close - 1))
            if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F') &&
                c != u':' && c != u'.')
                return std::nullopt;
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) return std::nullopt;
            port = rest.mid(1);
        }
    } else {
        // The first colon splits, so an IPv6 address without brackets fails: "fe80::1" gives the
        // port ":1", which is no number.
        const qsizetype colon = s.indexOf(u':');
        host = colon < 0 ? s : s.left(colon);
        if (colon >= 0) port = s.mid(colon + 1);
        if (host.isEmpty()) return std::nullopt;
        for (QChar c : host)
            if (!isHostChar(c)) return std::nullopt;
    }
    int portNumber = defaultPort;
    // Null means no colon was given. "host:" leaves an empty but non-null port, which is refused
    // rather than given the default.
    if (!port.isNull()) {
        bool ok = false;
        portNumber = port.toInt(&ok);
        // The digit check turns away forms toInt would take, such as "+25".
        if (!ok || port.isEmpty() || !port.front().isDigit() || portNumber < 1 ||
            portNumber > 65535)
            return std::nullopt;
    }
    QByteArray hostBytes = host.startsWith(u'[') ? host.toLatin1() : QUrl::toAce(host);
    if (hostBytes.isEmpty()) return std::nullopt;
    return hostBytes + ':' + QByteArray::number(portNumber);
}

QByteArray MailServerName::url() const {
    return QString::fromUtf16(schemeOf(protocol, implicitTls).name).toLatin1() + "://" + authority;
}

std::optional<MailServerName> parseServerName(const QString& server, MailProtocol protocol) {
    QString rest = text::trimBlanks(server);
    const Scheme* scheme = nullptr;
    if (const qsizetype mark = rest.indexOf(u"://"); mark >= 0) {
        const QString name = rest.left(mark).toLower();
        for (const Scheme& s : kSchemes)
            if (s.protocol == protocol && name == QStringView(s.name)) scheme = &s;
        if (!scheme) return std::nullopt;
        rest = rest.mid(mark + 3);
        // "smtps://host/" as a URL is often written.
        if (rest.endsWith(u'/')) rest.chop(1);
    }
    const Scheme& plain = schemeOf(protocol, false);
    const Scheme& secure = schemeOf(protocol, true);
    const std::optional<QByteArray> authority =
        serverAuthority(rest, (scheme ? *scheme : plain).defaultPort);
    if (!authority) return std::nullopt;
    MailServerName name;
    name.protocol = protocol;
    name.authority = *authority;
    if (scheme) {
        name.implicitTls = scheme->implicitTls;
    } else {
        const QByteArray port = authority->mid(authority->lastIndexOf(':') + 1);
        name.implicitTls = port.toInt() == secure.defaultPort;
    }
    return name;
}

}  // namespace mail
