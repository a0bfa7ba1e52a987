#include "MemoryProbe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <limits>
#include <new>

namespace sivrak {
namespace {

// Version 1 reports "no limit" as a huge page-rounded number rather than a word.
constexpr quint64 kNoLimitFloor = quint64(1) << 60;

// Read in small steps: a buffer of the whole cap, asked for at every look, can be
// what a run that has filled its address space no longer gets.
QByteArray readSmallFile(const QString& path) {
    constexpr qint64 kCap = 1 << 20;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray text;
    while (text.size() < kCap) {
        const QByteArray part = f.read(std::min<qint64>(4096, kCap - text.size()));
        if (part.isEmpty()) break;
        text += part;
    }
    return text;
}

std::optional<quint64> readNumberFile(const QString& path) {
    const QByteArray text = readSmallFile(path).trimmed();
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// meminfo values are "Key:   12345 kB".
std::optional<quint64> meminfoValue(const QByteArray& line) {
    const int colon = line.indexOf(':');
    if (colon < 0) return std::nullopt;
    const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
    if (parts.isEmpty()) return std::nullopt;
    bool ok = false;
    const quint64 value = parts[0].toULongLong(&ok);
    if (!ok) return std::nullopt;
    if (parts.size() > 1 && parts[1] == "kB") {
        if (value > std::numeric_limits<quint64>::max() / 1024) return std::nullopt;
        return value * 1024;
    }
    return value;
}

struct GroupMount {
    QString mountPoint;    // where the hierarchy is mounted, under the probe's root
    QByteArray mountRoot;  // the hierarchy's folder that is seen there
    bool version2 = false;
};

// The memory hierarchies mounted in this process's view, from mountinfo lines of the
// form "id parent dev root mountpoint options [tags] - fstype source superoptions".
QList<GroupMount> memoryMounts(const QString& root) {
    QList<GroupMount> mounts;
    const QByteArray text = readSmallFile(root + QStringLiteral("/proc/self/mountinfo"));
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 5 || dash + 3 > fields.size()) continue;
        const QByteArray& type = fields[dash + 1];
        GroupMount m;
        m.mountRoot = fields[3];
        m.mountPoint = root + QString::fromUtf8(fields[4]);
        if (type == "cgroup2") {
            m.version2 = true;
        } else if (type == "cgroup" && fields.value(dash + 3).split(',').contains("memory")) {
            m.version2 = false;
        } else {
            continue;
        }
        mounts << m;
    }
    return mounts;
}

// The folder of the process's group in a hierarchy, when this view shows it.
QString groupFolder(const GroupMount& m, const QByteArray& groupPath) {
    QByteArray rel = groupPath;
    if (m.mountRoot != "/") {
        if (!rel.startsWith(m.mountRoot)) return {};
        rel = rel.mid(m.mountRoot.size());
    }
    const QString folder = QDir::cleanPath(m.mountPoint + u'/' + QString::fromUtf8(rel));
    if (!QDir(folder).exists()) return {};
    return folder;
}

struct GroupFigures {
    std::optional<quint64> room;   // the tightest limit − usage
    std::optional<quint64> limit;  // the smallest limit
};

std::optional<quint64> smaller(std::optional<quint64> a, std::optional<quint64> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The limits from folder up to the mount point.
GroupFigures figuresUpFrom(const GroupMount& m, QString folder) {
    const QString top = QDir::cleanPath(m.mountPoint);
    const QString limitName =
        m.version2 ? QStringLiteral("memory.max") : QStringLiteral("memory.limit_in_bytes");
    const QString usageName =
        m.version2 ? QStringLiteral("memory.current") : QStringLiteral("memory.usage_in_bytes");
    GroupFigures figures;
    while (folder.startsWith(top)) {
        const std::optional<quint64> limit = readNumberFile(folder + u'/' + limitName);
        if (limit && *limit < kNoLimitFloor) {
            const quint64 usage = readNumberFile(folder + u'/' + usageName).value_or(*limit);
            figures.room = smaller(figures.room, usage < *limit ? *limit - usage : 0);
            figures.limit = smaller(figures.limit, *limit);
        }
        if (folder == top) break;
        folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    }
    return figures;
}

// The soft limit of a "Max ..." line of /proc/self/limits; none when unlimited.
std::optional<quint64> softLimit(const QByteArray& limits, const QByteArray& name) {
    for (const QByteArray& line : limits.split('\n')) {
        if (!line.startsWith(name)) continue;
        const QList<QByteArray> parts = line.mid(name.size()).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        if (ok) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<quint64> addressRoom(const QByteArray& limits, const QByteArray& status) {
    std::optional<quint64> vmSize, vmData;
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("VmSize:"))
            vmSize = meminfoValue(line);
        else if (line.startsWith("VmData:"))
            vmData = meminfoValue(line);
    }
    std::optional<quint64> room;
    const auto limitBy = [&room](std::optional<quint64> limit, std::optional<quint64> used) {
        if (!limit) return;
        // A limit with no figure of what is in use leaves no room that can be counted on.
        const quint64 left = used && *used < *limit ? *limit - *used : 0;
        room = room ? std::min(*room, left) : left;
    };
    limitBy(softLimit(limits, "Max address space"), vmSize);
    limitBy(softLimit(limits, "Max data size"), vmData);
    return room;
}

quint64 usableMemory(const MemoryStatus& status) {
    return status.groupLimit ? std::min(status.totalPhys, *status.groupLimit) : status.totalPhys;
}

MeminfoFigures parseMeminfo(const QByteArray& text) {
    MeminfoFigures f;
    std::optional<quint64> available, free, buffers, cached;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("MemTotal:"))
            f.total = meminfoValue(line).value_or(0);
        else if (line.startsWith("MemAvailable:"))
            available = meminfoValue(line);
        else if (line.startsWith("MemFree:"))
            free = meminfoValue(line);
        else if (line.startsWith("Buffers:"))
            buffers = meminfoValue(line);
        else if (line.startsWith("Cached:"))
            cached = meminfoValue(line);
    }
    // Kernels before 3.14 give no estimate; free plus the caches is the nearest one.
    f.available =
        available ? *available : free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
    f.available = std::min(f.available, f.total);
    return f;
}

ProcMemoryProbe::ProcMemoryProbe(QString root) : root_(root == u"/" ? QString() : root) {}

MemoryStatus ProcMemoryProbe::read() {
    try {
        return readFigures();
    } catch (const std::bad_alloc&) {
        // No memory even to look: as good as at the reserve, so the run ends here.
        MemoryStatus s;
        s.addressHeadroom = 0;
        return s;
    }
}

MemoryStatus ProcMemoryProbe::readFigures() {
    MemoryStatus s;
    const MeminfoFigures mem = parseMeminfo(readSmallFile(root_ + QStringLiteral("/proc/meminfo")));
    s.totalPhys = mem.total;
    s.availPhys = mem.available;

    // "0::/path" for version 2; "N:controllers:/path" for version 1.
    const QByteArray groups = readSmallFile(root_ + QStringLiteral("/proc/self/cgroup"));
    QByteArray v2Path, v1Path;
    for (const QByteArray& line : groups.split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3) continue;
        const QByteArray path = line.mid(parts[0].size() + parts[1].size() + 2);
        if (parts[0] == "0" && parts[1].isEmpty())
            v2Path = path;
        else if (parts[1].split(',').contains("memory"))
            v1Path = path;
    }
    for (const GroupMount& m : memoryMounts(root_)) {
        const QByteArray& path = m.version2 ? v2Path : v1Path;
        if (path.isEmpty()) continue;
        const QString folder = groupFolder(m, path);
        if (folder.isEmpty()) continue;
        const GroupFigures figures = figuresUpFrom(m, folder);
        s.groupHeadroom = smaller(s.groupHeadroom, figures.room);
        s.groupLimit = smaller(s.groupLimit, figures.limit);
    }
    s.addressHeadroom = addressRoom(readSmallFile(root_ + QStringLiteral("/proc/self/limits")),
                                    readSmallFile(root_ + QStringLiteral("/proc/self/status")));
    return s;
}

}  // namespace sivrak
