/*
 * Keeps a text file of server names, one lower-case name a line, that callers can query and add
 * to. Each call reads the file afresh, so the object holds only the path.
 */
#include "TlsServers.h"

#include <QFile>

#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"

namespace receive {

namespace {

QByteArray nameOf(const QString& server) { return server.toLower().toUtf8(); }

QList<QByteArray> namesIn(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> out;
    // The newline written after the last name leaves an empty piece at the end, dropped here.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out.append(line);
    return out;
}

}  // namespace

QString TlsServers::defaultPath() { return paths::dataPath(QStringLiteral("TlsServers.txt")); }

bool TlsServers::spokeTls(const QString& server) const {
    return namesIn(path_).contains(nameOf(server));
}

platform::Status TlsServers::remember(const QString& server) const {
    QList<QByteArray> names = namesIn(path_);
    if (names.contains(nameOf(server))) return platform::Status::success();
    names.append(nameOf(server));
    return files::writeAtomically(path_, names.join('\n') + '\n');
}

}  // namespace receive
