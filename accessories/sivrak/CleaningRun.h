#pragma once
// One cleaning run: takes the blocks of the settings one after another, writes each
// one's pages in chunks, and gives them all back at the end.
//
// The run never endangers the machine it runs on. It takes at most the least of the
// setting's share of the memory it may use (the machine's, or its control group's limit
// when smaller), the available memory less the machine's reserve, and the room the
// group's limit leaves less the group's reserve (and, under a limit of its own address
// space, that room less the program's own margin); and it looks at the machine again
// before every block and every kChunkBytes of writing, ending at once when the
// available memory (or the group's room) has come down to its reserve.

#include <QString>
#include <QtGlobal>
#include <array>

#include "BlockAllocator.h"
#include "CleanerSettings.h"
#include "MemoryProbe.h"

namespace sivrak {

inline constexpr quint64 kMiB = quint64(1) << 20;
// Bytes written between two looks at the machine.
inline constexpr quint64 kChunkBytes = 64 * kMiB;

// Address space the run leaves to the program itself under an address-space or data
// limit: with its dialog, the toolkit's drawing threads, their stacks and heaps; without
// it, little more than the event loop.
inline constexpr quint64 kAddressMarginWithDialog = 192 * kMiB;
inline constexpr quint64 kAddressMarginWithoutDialog = 16 * kMiB;

// What the run leaves to everything else on the machine: a tenth of physical memory,
// at least 512 MiB.
quint64 reserveFor(quint64 totalPhys);
// What it leaves to the rest of its group: a tenth of the group's limit. A container's
// limit is often far below the machine's reserve, which would leave the run nothing.
quint64 groupReserveFor(quint64 groupLimit);

struct Budget {
    quint64 share = 0;         // the setting's percentage of the memory the process may use
    quint64 reserve = 0;       // kept of the machine's available memory
    quint64 groupReserve = 0;  // kept of the group's room
    quint64 limit = 0;         // the most the run may take
};
Budget budgetFor(const MemoryStatus& status, int clearMemory,
                 quint64 addressMargin = kAddressMarginWithoutDialog);

// Whether the machine, or the group, has come down to its reserve.
bool atReserve(const MemoryStatus& status, const Budget& budget);

enum class RunEnd { Running, Completed, Cancelled, ReserveReached };

class CleaningRun {
  public:
    CleaningRun(const CleanerSettings& settings, MemoryProbe& probe, BlockAllocator& allocator,
                quint64 addressMargin = kAddressMarginWithoutDialog);
    ~CleaningRun();
    CleaningRun(const CleaningRun&) = delete;
    CleaningRun& operator=(const CleaningRun&) = delete;

    // The loop counter: the slot of the next block, and where the run ended once it has.
    qint64 index() const { return i_; }
    bool finished() const { return end_ != RunEnd::Running; }
    RunEnd end() const { return end_; }
    // True between blocks, where the progress is shown and a cancel is seen.
    bool atBlockStart() const { return current_ < 0; }

    // Reads the machine's figures that are shown with the next block.
    void lookBeforeBlock();
    const MemoryStatus& lastStatus() const { return status_; }
    // Physical memory in use at the last look, in MiB.
    double usedMegabytes() const;

    // One chunk of work: takes the next block, or writes the next chunk of the block
    // being taken, or finds that the run is over.
    void step();
    // Steps until the run is over.
    void runToEnd();
    // Ends the run before its next chunk; what was taken stays until releaseAll().
    void cancel();
    // Gives every block back; also done on destruction.
    void releaseAll();

    const Budget& budget() const { return budget_; }
    quint64 blockBytes() const { return blockBytes_; }
    quint64 writtenBytes() const { return written_; }  // pages written so far
    int heldBlocks() const;

  private:
    struct Block {
        void* memory = nullptr;
        quint64 bytes = 0;
    };

    CleanerSettings settings_;
    MemoryProbe& probe_;
    BlockAllocator& allocator_;
    MemoryStatus status_;
    Budget budget_;
    quint64 blockBytes_ = 0;
    std::array<Block, kSlotCount> Blocks{};
    qint64 i_ = 0;
    int current_ = -1;         // slot being written, -1 between blocks
    quint64 currentDone_ = 0;  // bytes of it written
    quint64 committed_ = 0;    // bytes of all blocks taken
    quint64 written_ = 0;
    RunEnd end_ = RunEnd::Running;
};

}  // namespace sivrak
