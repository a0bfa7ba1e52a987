#pragma once
// What the machine has: physical memory in bytes (64-bit, so machines beyond 4 GiB
// count whole) and, when the process runs in a control group with a memory limit, that
// limit and how much room it still leaves.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace sivrak {

struct MemoryStatus {
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
    // limit − usage of the tightest limited group the process is in; none when no
    // group limits it.
    std::optional<quint64> groupHeadroom;
    // Room left below the process's own address-space and data-size limits (a ulimit
    // of the session, say); none when neither is set.
    std::optional<quint64> addressHeadroom;
    // The smallest memory limit of the groups the process is in: all that it and its
    // group may ever use, however much the machine has; none when no group limits it.
    std::optional<quint64> groupLimit;
};

// The memory the process may really use: the machine's, or its group's limit when that
// is smaller (a container).
quint64 usableMemory(const MemoryStatus& status);

class MemoryProbe {
  public:
    virtual ~MemoryProbe() = default;
    virtual MemoryStatus read() = 0;
};

// The kernel's figures: /proc/meminfo and the memory controller of the process's
// control group (version 2 or version 1), each limit on the way up to the
// hierarchy's root. Every file is looked up under root, so that tests can lay out a
// tree of their own.
class ProcMemoryProbe : public MemoryProbe {
  public:
    explicit ProcMemoryProbe(QString root = QStringLiteral("/"));
    MemoryStatus read() override;

  private:
    MemoryStatus readFigures();

    QString root_;
};

// The parts of read(), for tests of the file formats.
struct MeminfoFigures {
    quint64 total = 0;
    quint64 available = 0;
};
MeminfoFigures parseMeminfo(const QByteArray& text);

// The room /proc/self/limits and /proc/self/status leave: the soft address-space limit
// less VmSize and the soft data limit less VmData, the smaller of the two.
std::optional<quint64> addressRoom(const QByteArray& limits, const QByteArray& status);

}  // namespace sivrak
