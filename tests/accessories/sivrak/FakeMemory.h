#pragma once
// A machine made up for the cleaner's tests: a memory probe whose available memory
// goes down as the run writes pages, and an allocator that hands out addresses it
// never lets anyone use, so nothing big is ever allocated.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "BlockAllocator.h"
#include "CleaningRun.h"
#include "MemoryProbe.h"

namespace sivrak_testing {

using sivrak::kMiB;
inline constexpr quint64 kGiB = quint64(1) << 30;

class FakeAllocator : public sivrak::BlockAllocator {
  public:
    void* take(quint64 bytes) override {
        ++takes;
        if (refuse && refuse(takes)) return nullptr;
        void* block = reinterpret_cast<void*>(quintptr(0x10000) * quintptr(takes));
        live[block] = bytes;
        log << QStringLiteral("take %1").arg(bytes);
        return block;
    }
    void touch(void* block, quint64 offset, quint64 length) override {
        const auto it = live.find(block);
        EXPECT_NE(it, live.end()) << "pages written in a block that is not held";
        if (it != live.end()) {
            EXPECT_LE(offset + length, it->second) << "written past the block";
        }
        written += length;
        log << QStringLiteral("write %1").arg(length);
        if (onTouch) onTouch(block);
    }
    void release(void* block, quint64 bytes) override {
        const auto it = live.find(block);
        EXPECT_NE(it, live.end()) << "gave back a block that was never taken or twice";
        if (it == live.end()) return;
        EXPECT_EQ(it->second, bytes);
        live.erase(it);
        ++releases;
    }

    std::map<void*, quint64> live;
    int takes = 0;  // including refused ones
    int releases = 0;
    quint64 written = 0;
    QStringList log;
    std::function<bool(int takeNumber)> refuse;
    std::function<void(void* block)> onTouch;
};

// Available memory is what it was at the start, less what the run wrote, less what
// "other programs" take (othersTake, changed by a test at any moment).
class FakeProbe : public sivrak::MemoryProbe {
  public:
    FakeProbe(quint64 total, quint64 available, FakeAllocator& allocator)
        : total_(total), available_(available), allocator_(allocator) {}

    sivrak::MemoryStatus read() override {
        ++reads;
        sivrak::MemoryStatus s;
        s.totalPhys = total_;
        const quint64 gone = allocator_.written + othersTake;
        s.availPhys = available_ > gone ? available_ - gone : 0;
        if (groupHeadroom) {
            s.groupHeadroom =
                *groupHeadroom > allocator_.written ? *groupHeadroom - allocator_.written : 0;
        }
        s.groupLimit = groupLimit;
        allocator_.log << QStringLiteral("look %1").arg(s.availPhys);
        last = s;
        return s;
    }

    int reads = 0;
    quint64 othersTake = 0;
    std::optional<quint64> groupHeadroom;  // at the start; less what the run wrote
    std::optional<quint64> groupLimit;
    sivrak::MemoryStatus last;

  private:
    quint64 total_;
    quint64 available_;
    FakeAllocator& allocator_;
};

}  // namespace sivrak_testing
