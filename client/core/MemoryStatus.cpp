#include "MemoryStatus.h"

#include <QFile>
#include <limits>

namespace memory {
namespace {

constexpr quint64 kMiB = 1024 * 1024;

// Figures with nothing to divide by, or more free than there is, are no reading of the
// machine: they show nothing and start nothing.
bool isReading(const MemoryFigures& f) { return f.total != 0 && f.available <= f.total; }

// The value of the first "Name:   1234 kB" line, in bytes.
std::optional<quint64> field(const QList<QByteArray>& lines, QByteArrayView name) {
    for (const QByteArray& line : lines) {
        if (!line.startsWith(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        const QByteArray rest = line.mid(name.size() + 1).simplified();
        const QList<QByteArray> parts = rest.split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        if (!ok) return std::nullopt;
        quint64 unit = 1;
        if (parts.size() > 1) {
            const QByteArray u = parts[1].toLower();
            if (u == "kb")
                unit = 1024;
            else if (u == "mb")
                unit = kMiB;
            else if (u != "b")
                return std::nullopt;
        }
        if (value > std::numeric_limits<quint64>::max() / unit) return std::nullopt;
        return value * unit;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemoryFigures> parseMeminfo(QByteArrayView text) {
    // Read once a second: the text is split once for all its fields.
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    const std::optional<quint64> total = field(lines, "MemTotal");
    // Kernels before MemAvailable reported only the memory nobody uses.
    std::optional<quint64> available = field(lines, "MemAvailable");
    if (!available) available = field(lines, "MemFree");
    if (!total || !available) return std::nullopt;
    const MemoryFigures figures{*total, *available};
    if (!isReading(figures)) return std::nullopt;
    return figures;
}

std::optional<MemoryFigures> readMemoryFigures(const QString& meminfoPath) {
    QFile file(meminfoPath);
    // The file reports a size of 0: read until it ends.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseMeminfo(file.readAll());
}

namespace {
std::function<std::optional<MemoryFigures>()>& figuresSource() {
    static std::function<std::optional<MemoryFigures>()> source;
    return source;
}
}  // namespace

std::optional<MemoryFigures> currentFigures() {
    if (const auto& source = figuresSource()) return source();
    return readMemoryFigures();
}

void setFiguresSource(std::function<std::optional<MemoryFigures>()> source) {
    figuresSource() = std::move(source);
}

QString usedPercentText(const MemoryFigures& f) {
    if (!isReading(f)) return QString();
    // Hundredths of a percent in whole numbers, so that a half is a half exactly.
    const unsigned __int128 scaled = (unsigned __int128)(f.total - f.available) * 10000;
    quint64 hundredths = quint64(scaled / f.total);
    const unsigned __int128 twiceRest = (scaled % f.total) * 2;
    if (twiceRest > f.total || (twiceRest == f.total && hundredths % 2 == 1)) ++hundredths;
    QString text = QString::number(hundredths / 100);
    const quint64 fraction = hundredths % 100;
    if (fraction != 0) {
        text += u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0')) text.chop(1);
    }
    return text;
}

QStringList memoryRows(const MemoryFigures& f) {
    if (!isReading(f)) return {};
    return {
        QStringLiteral("メモリ使用率：") + usedPercentText(f) +
            QStringLiteral("%  本ソフト以外も含む"),
        QStringLiteral("メモリ容量：") + QString::number(f.total) + QStringLiteral("バイト(約") +
            QString::number(f.total / kMiB) + QStringLiteral("MB)"),
        QStringLiteral("メモリ空き容量：") + QString::number(f.available) +
            QStringLiteral("バイト(約") + QString::number(f.available / kMiB) +
            QStringLiteral("MB)"),
    };
}

QStringList shortMemoryRows(const MemoryFigures& f) {
    if (!isReading(f)) return {};
    return {
        QStringLiteral("メモリ使用率：") + usedPercentText(f) + QStringLiteral("%"),
        QStringLiteral("メモリ容量：約") + QString::number(f.total / kMiB) + QStringLiteral("MB"),
        QStringLiteral("メモリ空き容量：約") + QString::number(f.available / kMiB) +
            QStringLiteral("MB"),
    };
}

bool cleanerDue(const MemoryFigures& f) { return isReading(f) && f.available / kMiB < 1; }

}  // namespace memory
