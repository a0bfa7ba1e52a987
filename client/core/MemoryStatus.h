#pragma once
// The machine's physical memory as the memory watch shows it: total and available bytes
// from the kernel, and the three rows of the main window's memory list. No widgets.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace memory {

struct MemoryFigures {
    quint64 total = 0;      // physical memory, bytes
    quint64 available = 0;  // what programs can still have without swapping, bytes
};

// Figures from the text of /proc/meminfo; nothing when the total or the available
// memory is missing, unreadable or 0, or when more is available than there is.
std::optional<MemoryFigures> parseMeminfo(QByteArrayView text);

// The figures of this machine now (the file is named for tests).
std::optional<MemoryFigures> readMemoryFigures(
    const QString& meminfoPath = QStringLiteral("/proc/meminfo"));

// What the memory watch reads: this machine's figures, unless a test put a source of
// its own in (nullptr restores the machine's).
std::optional<MemoryFigures> currentFigures();
void setFiguresSource(std::function<std::optional<MemoryFigures>()> source);

// The share in use, in percent, rounded to two decimals (a half to the even
// neighbour) and written without trailing zeros: "63.47", "50", "12.5".
QString usedPercentText(const MemoryFigures& f);

// "メモリ使用率：…", "メモリ容量：…", "メモリ空き容量：…".
QStringList memoryRows(const MemoryFigures& f);

// The same rows with the figures in megabytes only and without the note, for a list too
// narrow to show the rows above whole.
QStringList shortMemoryRows(const MemoryFigures& f);

// Less than one whole megabyte is free: the memory cleaner is due. Figures that are no
// reading (no total, more free than there is) never make it due.
bool cleanerDue(const MemoryFigures& f);

}  // namespace memory
