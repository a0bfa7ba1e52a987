/*
 * Keeps a text file of server keys and answers whether a server is among them. Stored lines and
 * queried names both go through keyOf, so a lookup is a plain byte comparison. Nothing is cached:
 * spokeTls and remember each read the file afresh.
 */
#include "mail/TlsServers.h"

#include <QFile>

#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"

namespace mail {

namespace {

// Every line in its key form; a line that names no server is kept as it stands. The lines
// carry their ports, but for those of older versions, which named POP3 servers.
QList<QByteArray> keysIn(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty list, so a first run needs no set-up.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The line break that remember writes at the end leaves an empty last piece here.
        if (line.isEmpty()) continue;
        const QByteArray key =
            TlsServers::keyOf(QString::fromUtf8(line), MailProtocol::Pop3).value_or(line);
        // Different spellings can meet in one key: "Mail.Example.com" and "mail.example.com:110"
        // are kept once.
        if (!out.contains(key)) out.append(key);
    }
    return out;
}

QList<QByteArray> keysOf(const QString& server, const QString& reached, MailProtocol protocol) {
    QList<QByteArray> keys;
    for (const QString& name : {server, reached})
        if (const std::optional<QByteArray> key = TlsServers::keyOf(name, protocol))
            if (!keys.contains(*key)) keys.append(*key);
    return keys;
}

}  // namespace

QString TlsServers::defaultPath() { return paths::dataPath(QStringLiteral("TlsServers.txt")); }

std::optional<QByteArray> TlsServers::keyOf(const QString& server, MailProtocol protocol) {
    const std::optional<MailServerName> name = parseServerName(server, protocol);
    if (!name) return std::nullopt;
    const QByteArray& authority = name->authority;
    // The last colon is the split, and mid(colon) below keeps it: "Mail.Example.com.:110" gives
    // "mail.example.com" and ":110".
    const qsizetype colon = authority.lastIndexOf(':');
    QByteArray host = authority.left(colon).toLower();
    // "host." is the same host as "host".
    while (host.endsWith('.')) host.chop(1);
    if (host.isEmpty()) return std::nullopt;
    return host + authority.mid(colon);
}

bool TlsServers::spokeTls(const QString& server, const QString& reached) const {
    const QList<QByteArray> pinned = keysIn(path_);
    for (const QByteArray& key : keysOf(server, reached, protocol_))
        if (pinned.contains(key)) return true;
    return false;
}

platform::Status TlsServers::remember(const QString& server, const QString& reached) const {
    QList<QByteArray> pinned = keysIn(path_);
    const qsizetype before = pinned.size();
    for (const QByteArray& key : keysOf(server, reached, protocol_))
        if (!pinned.contains(key)) pinned.append(key);
    // The list only grows, so an equal size means no new key and the file stays untouched.
    if (pinned.size() == before) return platform::Status::success();
    return files::writeAtomically(path_, pinned.join('\n') + '\n');
}

}  // namespace mail
