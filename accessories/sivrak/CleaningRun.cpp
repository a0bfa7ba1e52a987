/*
 * Fixes a budget and a block size from the first look at memory, then works as a small state
 * machine that step() advances. Between blocks a step takes the next block or skips its slot;
 * inside a block it writes one chunk. The run stops on completion, a cancel or a reached reserve,
 * and its blocks stay held until releaseAll(). The probe and the allocator are held by reference
 * and must outlive the run, whose destructor still releases blocks.
 */
#include "CleaningRun.h"

#include <algorithm>
#include <limits>

namespace sivrak {
namespace {

quint64 roomAbove(quint64 figure, quint64 reserve) {
    return figure > reserve ? figure - reserve : 0;
}

}  // namespace

quint64 reserveFor(quint64 totalPhys) { return std::max(totalPhys / 10, 512 * kMiB); }

quint64 groupReserveFor(quint64 groupLimit) { return groupLimit / 10; }

Budget budgetFor(const MemoryStatus& status, int clearMemory, quint64 addressMargin) {
    Budget b;
    const quint64 percent = quint64(std::clamp(clearMemory, 0, 100));
    const quint64 usable = usableMemory(status);
    // Dividing before multiplying avoids overflow, and the second term restores the remainder:
    // 1050 at 50 percent gives 500 + 25 = 525.
    b.share = usable / 100 * percent + usable % 100 * percent / 100;
    b.reserve = reserveFor(status.totalPhys);
    b.limit = std::min(b.share, roomAbove(status.availPhys, b.reserve));
    if (status.groupHeadroom) {
        // A room with no limit known keeps the machine's reserve.
        b.groupReserve = status.groupLimit ? groupReserveFor(*status.groupLimit) : b.reserve;
        b.limit = std::min(b.limit, roomAbove(*status.groupHeadroom, b.groupReserve));
    }
    // Blocks that fill the address space leave the program no room for its own threads
    // and drawing, and it would end in an allocation failure instead of at its end.
    if (status.addressHeadroom)
        b.limit = std::min(b.limit, roomAbove(*status.addressHeadroom, addressMargin));
    return b;
}

bool atReserve(const MemoryStatus& status, const Budget& budget) {
    // Equality already counts as reached, so a status with no available memory ends the run.
    return status.availPhys <= budget.reserve ||
           (status.groupHeadroom && *status.groupHeadroom <= budget.groupReserve);
}

CleaningRun::CleaningRun(const CleanerSettings& settings, MemoryProbe& probe,
                         BlockAllocator& allocator, quint64 addressMargin)
    : settings_(clamped(settings)), probe_(probe), allocator_(allocator) {
    // The clamped step of at least 1 guarantees that the slot counter advances.
    status_ = probe_.read();
    budget_ = budgetFor(status_, settings_.clearMemory, addressMargin);
    blockBytes_ = blockSize(usableMemory(status_), settings_.clearMemory, settings_.sum);
}

CleaningRun::~CleaningRun() { releaseAll(); }

void CleaningRun::lookBeforeBlock() { status_ = probe_.read(); }

double CleaningRun::usedMegabytes() const {
    const quint64 used =
        status_.totalPhys > status_.availPhys ? status_.totalPhys - status_.availPhys : 0;
    return double(used) / double(kMiB);
}

void CleaningRun::step() {
    if (end_ != RunEnd::Running) return;
    // Tested before the look at memory, so a run that has passed its last slot completes even if
    // the reserve has since been reached.
    if (current_ < 0 && i_ >= kSlotCount) {
        end_ = RunEnd::Completed;
        return;
    }
    status_ = probe_.read();
    if (atReserve(status_, budget_)) {
        end_ = RunEnd::ReserveReached;
        return;
    }
    if (current_ < 0) {
        // Past the budget a block is empty: the loop goes on to its end as usual, but
        // nothing more is taken.
        const quint64 bytes = std::min(blockBytes_, budget_.limit - committed_);
        void* memory = bytes > 0 ? allocator_.take(bytes) : nullptr;
        // A refused block is treated like an empty one: its slot is skipped and the run goes on.
        if (!memory) {
            i_ += settings_.sum;
            return;
        }
        Blocks[i_] = {memory, bytes};
        // A block is never larger than what is left of the budget, so the subtraction above cannot
        // wrap below zero.
        committed_ += bytes;
        current_ = int(i_);
        // Nothing is written yet; the first chunk waits for the next step and its fresh look at
        // memory.
        currentDone_ = 0;
        return;
    }
    Block& block = Blocks[current_];
    // A block of 150 MiB is written as 64, 64 and 22 MiB.
    const quint64 chunk = std::min(kChunkBytes, block.bytes - currentDone_);
    allocator_.touch(block.memory, currentDone_, chunk);
    currentDone_ += chunk;
    written_ += chunk;
    if (currentDone_ == block.bytes) {
        current_ = -1;
        i_ += settings_.sum;
    }
}

void CleaningRun::runToEnd() {
    while (!finished()) step();
}

void CleaningRun::cancel() {
    // The first reason for ending stands; a late cancel does not replace it.
    if (end_ == RunEnd::Running) end_ = RunEnd::Cancelled;
}

void CleaningRun::releaseAll() {
    for (Block& b : Blocks) {
        if (b.memory) allocator_.release(b.memory, b.bytes);
        // Clearing the slot makes a second call harmless, such as the destructor's after an
        // explicit release.
        b = {};
    }
    current_ = -1;
}

int CleaningRun::heldBlocks() const {
    return int(std::count_if(Blocks.begin(), Blocks.end(),
                             [](const Block& b) { return b.memory != nullptr; }));
}

}  // namespace sivrak
