// The plan of a cleaning run on a made-up machine: block sizes, what the run may take,
// when it stops, and that every block goes back.

#include <gtest/gtest.h>

#include "CleanerTexts.h"
#include "CleaningRun.h"
#include "FakeMemory.h"

using namespace sivrak;
using namespace sivrak_testing;

namespace {

// The last two values, dialog hidden and front mode 0, stay fixed because these tests vary only
// the step and the share.
CleanerSettings settingsOf(int sum, int clearMemory) { return {sum, clearMemory, false, 0}; }

}  // namespace

TEST(SivrakBlockSize, Table) {
    // A block is total times share times step over 100, rounded down once at the end. For 512 MiB,
    // 50 % and step 3 that is 8053063; three times the rounded 2684354 would give 8053062. The
    // count is the number of slots from 0 to 99 reached in strides of the step: 34 for step 3, 2
    // for step 99.
    struct Case {
        quint64 total;
        int clearMemory, sum;
        quint64 bytes;
        int blocks;
    } const cases[] = {
        {512 * kMiB, 50, 1, 2684354, 100},
        {512 * kMiB, 50, 3, 8053063, 34},
        {512 * kMiB, 50, 150, 402653184, 1},
        {512 * kMiB, 0, 1, 0, 100},
        {512 * kMiB, 100, 1, 5368709, 100},
        {512 * kMiB, 50, 99, 265751101, 2},
        {16 * kGiB, 50, 1, 85899345, 100},  // beyond 32 bits
        {512 * kMiB, 50, 0, 2684354, 100},  // a step of 0 counts as 1
        {512 * kMiB, 50, -4, 2684354, 100},
        {512 * kMiB, 250, 1, 5368709, 100},  // the share is at most 100 %
        {512 * kMiB, -5, 1, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.total << " bytes, " << c.clearMemory << " %, step " << c.sum);
        EXPECT_EQ(blockSize(c.total, c.clearMemory, c.sum), c.bytes);
        // blockSize brings the raw values into range itself, whereas blockCount is given a step
        // already clamped.
        EXPECT_EQ(blockCount(clamped(settingsOf(c.sum, c.clearMemory)).sum), c.blocks);
    }
    // A step far beyond the slots stays a defined, huge number that the budget cuts.
    EXPECT_GT(blockSize(64 * kGiB, 100, 2147483647), 64 * kGiB);
}

TEST(SivrakBudget, LeastOfShareAvailableAndGroup) {
    // The reserve is a tenth of the total, but at least 512 MiB: 2 GiB would give only about 205
    // MiB, so 512 MiB applies. The limit is the least of the share, the available memory less the
    // reserve and the group's room less the reserve, and 0 where a difference would be negative.
    // For 700 MiB of group room that leaves 188 MiB.
    struct Case {
        const char* what;
        quint64 total, available;
        std::optional<quint64> headroom;
        int clearMemory;
        quint64 reserve, limit;
    } const cases[] = {
        {"share", 8 * kGiB, 6 * kGiB, {}, 50, 858993459, 4 * kGiB},
        {"available less a tenth", 8 * kGiB, 2 * kGiB, {}, 50, 858993459, 1288490189},
        {"available less 512 MiB", 2 * kGiB, 1 * kGiB, {}, 50, 512 * kMiB, 512 * kMiB},
        {"group room less reserve", 2 * kGiB, 2 * kGiB, 700 * kMiB, 50, 512 * kMiB, 188 * kMiB},
        {"group unlimited room", 4 * kGiB, 4 * kGiB, 64 * kGiB, 100, 512 * kMiB, 3584 * kMiB},
        {"available below reserve", 2 * kGiB, 400 * kMiB, {}, 50, 512 * kMiB, 0},
        {"group below reserve", 2 * kGiB, 2 * kGiB, 100 * kMiB, 50, 512 * kMiB, 0},
        {"nothing asked", 8 * kGiB, 6 * kGiB, {}, 0, 858993459, 0},
        {"odd total", 1000 * kGiB + 99, 1000 * kGiB, {}, 50, 107374182409, 536870912049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Budget b = budgetFor({c.total, c.available, c.headroom, {}, {}}, c.clearMemory);
        EXPECT_EQ(b.reserve, c.reserve);
        EXPECT_EQ(b.limit, c.limit);
        EXPECT_LE(b.limit, b.share);
    }
}

// In a container the group's limit is the memory there is: the share is taken of it,
// and a tenth of it is kept, however much the machine has.
TEST(SivrakBudget, InAGroupTheLimitIsTheMemory) {
    constexpr quint64 kMB = 1000 * 1000;
    // With a known group limit the group keeps a tenth of that limit, without the 512 MiB floor.
    // Asked for all of 600 MB with 20 MB in use, the run may take 580 - 60 = 520 MB.
    struct Case {
        const char* what;
        quint64 total, available, groupLimit, groupUsage;
        int clearMemory;
        quint64 share, groupReserve, limit;
    } const cases[] = {
        {"600 MB group, half", 24 * kGiB, 20 * kGiB, 600 * kMB, 20 * kMB, 50, 300 * kMB, 60 * kMB,
         300 * kMB},
        {"600 MB group, all", 24 * kGiB, 20 * kGiB, 600 * kMB, 20 * kMB, 100, 600 * kMB, 60 * kMB,
         520 * kMB},
        {"group at its reserve", 24 * kGiB, 20 * kGiB, 600 * kMB, 540 * kMB, 50, 300 * kMB,
         60 * kMB, 0},
        // A limit above the machine's memory leaves the machine's figures in charge.
        {"group beyond the machine", 2 * kGiB, 2 * kGiB, 64 * kGiB, 0, 50, 1 * kGiB, 64 * kGiB / 10,
         1 * kGiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Headroom is what the group has left, the limit less its usage; the limit itself goes in
        // separately because the share and the group's reserve are worked out from it.
        MemoryStatus status{c.total, c.available, c.groupLimit - c.groupUsage, {}, c.groupLimit};
        const Budget b = budgetFor(status, c.clearMemory);
        EXPECT_EQ(b.share, c.share);
        EXPECT_EQ(b.groupReserve, c.groupReserve);
        EXPECT_EQ(b.limit, c.limit);
    }
}

TEST(SivrakCleaningRun, InA600MBGroupTakesItsShareAndKeepsATenth) {
    constexpr quint64 kMB = 1000 * 1000;
    // The allocator and the probe are declared before the run, so the run is destroyed first and
    // can still hand its blocks back to a living allocator.
    FakeAllocator memory;
    FakeProbe probe(24 * kGiB, 20 * kGiB, memory);
    probe.groupLimit = 600 * kMB;
    probe.groupHeadroom = 580 * kMB;
    CleaningRun run(settingsOf(1, 50), probe, memory);
    EXPECT_EQ(run.blockBytes(), 3 * kMB) << "a hundredth of the share";
    run.runToEnd();
    EXPECT_EQ(run.end(), RunEnd::Completed);
    // The share of 300 MB is below the 520 MB the group could give, so all 100 blocks of 3 MB fit.
    EXPECT_EQ(memory.written, 300 * kMB);
    EXPECT_EQ(memory.takes, 100);

    // Asked for everything, it stops a tenth short of the limit.
    FakeAllocator all;
    FakeProbe allProbe(24 * kGiB, 20 * kGiB, all);
    allProbe.groupLimit = 600 * kMB;
    allProbe.groupHeadroom = 580 * kMB;
    CleaningRun greedy(settingsOf(1, 100), allProbe, all);
    greedy.runToEnd();
    EXPECT_EQ(all.written, 520 * kMB);
    // The probe's headroom falls with what was written: 580 - 520 leaves exactly the tenth that
    // has to stay free.
    EXPECT_EQ(*allProbe.last.groupHeadroom, 60 * kMB);
}

TEST(SivrakBudget, AddressLimitLeavesTheProgramItsMargin) {
    // The margin comes off the address room before it is compared with the other limits: 300 MiB
    // leaves 284 without the dialog and 108 with it. Room smaller than the margin gives 0 and must
    // not wrap round to a huge unsigned number.
    struct Case {
        const char* what;
        std::optional<quint64> addressRoom;
        quint64 margin, limit;
    } const cases[] = {
        {"no limit of its own", {}, kAddressMarginWithDialog, 4 * kGiB},
        {"without the dialog", 300 * kMiB, kAddressMarginWithoutDialog, 284 * kMiB},
        {"with the dialog", 300 * kMiB, kAddressMarginWithDialog, 108 * kMiB},
        {"room below the margin", 100 * kMiB, kAddressMarginWithDialog, 0},
        {"room beyond the share", 64 * kGiB, kAddressMarginWithDialog, 4 * kGiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStatus status{8 * kGiB, 6 * kGiB, {}, {}, {}};
        status.addressHeadroom = c.addressRoom;
        EXPECT_EQ(budgetFor(status, 50, c.margin).limit, c.limit);
    }
}

TEST(SivrakCleaningRun, TakesTheBlocksOfTheStepAndGivesThemBack) {
    // The index moves by the step and ends at the first value of 100 or more, so step 3 finishes
    // at 34 times 3, which is 102.
    struct Case {
        int sum;
        int blocks;
        qint64 finalIndex;
        quint64 blockBytes;
    } const cases[] = {
        {1, 100, 100, 85899345},
        {3, 34, 102, 257698037},
        // One block at slot 0, cut to the share: the running total never passes it.
        {150, 1, 150, 8 * kGiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.sum);
        FakeAllocator memory;
        FakeProbe probe(16 * kGiB, 16 * kGiB, memory);
        CleaningRun run(settingsOf(c.sum, 50), probe, memory);
        run.runToEnd();
        EXPECT_EQ(run.end(), RunEnd::Completed);
        EXPECT_EQ(run.index(), c.finalIndex);
        EXPECT_EQ(memory.takes, c.blocks);
        EXPECT_EQ(run.heldBlocks(), c.blocks);
        // The last block is cut where the running total would pass the share.
        EXPECT_GE(memory.log.count(QStringLiteral("take %1").arg(c.blockBytes)), c.blocks - 1);
        EXPECT_EQ(memory.written, std::min(quint64(c.blocks) * c.blockBytes, 8 * kGiB));
        EXPECT_EQ(run.budget().share, 8 * kGiB);
        run.releaseAll();
        EXPECT_TRUE(memory.live.empty());
        EXPECT_EQ(memory.releases, c.blocks);
    }
}

TEST(SivrakCleaningRun, NothingAskedTakesNothing) {
    FakeAllocator memory;
    FakeProbe probe(16 * kGiB, 16 * kGiB, memory);
    CleaningRun run(settingsOf(1, 0), probe, memory);
    run.runToEnd();
    EXPECT_EQ(run.end(), RunEnd::Completed);
    // The index still passes through all the slots, so a share of 0 ends as completed and not as
    // stopped by the reserve.
    EXPECT_EQ(run.index(), 100);
    EXPECT_EQ(memory.takes, 0);
}

// Each written chunk follows a look at the machine that showed more than the reserve,
// and no chunk is larger than kChunkBytes.
void expectLookBeforeEveryChunk(const QStringList& log, quint64 reserve) {
    // Starts false so that a take or write before the first look fails. Writes are added up
    // between looks, so several small ones cannot together exceed a chunk.
    bool looked = false;
    quint64 sinceLook = 0;
    for (const QString& entry : log) {
        const quint64 figure = entry.section(u' ', 1).toULongLong();
        if (entry.startsWith(u"look")) {
            // The figure must be above the reserve; a look that shows exactly the reserve permits
            // nothing more.
            looked = figure > reserve;
            sinceLook = 0;
        } else {
            EXPECT_TRUE(looked) << qPrintable(entry) << " without a look above the reserve";
            if (entry.startsWith(u"write")) sinceLook += figure;
            EXPECT_LE(sinceLook, kChunkBytes);
        }
    }
}

TEST(SivrakCleaningRun, StopsWhenOthersBringMemoryDownToTheReserve) {
    FakeAllocator memory;
    FakeProbe probe(64 * kGiB, 64 * kGiB, memory);
    CleaningRun run(settingsOf(1, 50), probe, memory);
    const quint64 reserve = run.budget().reserve;
    ASSERT_EQ(reserve, 6871947673u);
    ASSERT_GT(run.blockBytes(), 4 * kChunkBytes);  // blocks are written in several chunks
    // Halfway into a block, other programs take all but the reserve.
    int writesAfterDrop = -1;
    // The threshold, 2252341248 bytes, lies inside the seventh block, which runs from 2061584298
    // to 2405181681. Setting othersTake this way leaves exactly the reserve available. The counter
    // is raised before the drop is set, so the write that causes the drop is not counted.
    memory.onTouch = [&](void*) {
        if (writesAfterDrop >= 0) ++writesAfterDrop;
        if (writesAfterDrop < 0 && memory.written >= 2 * kGiB + 100 * kMiB) {
            probe.othersTake = 64 * kGiB - reserve - memory.written;
            writesAfterDrop = 0;
        }
    };
    run.runToEnd();
    EXPECT_EQ(run.end(), RunEnd::ReserveReached);
    // The next look shows no more than the reserve, so the run stops in the middle of a block
    // without writing another chunk.
    EXPECT_EQ(writesAfterDrop, 0);
    EXPECT_LT(run.index(), 100);
    expectLookBeforeEveryChunk(memory.log, reserve);
    run.releaseAll();
    EXPECT_TRUE(memory.live.empty());
}

TEST(SivrakCleaningRun, RunningTotalStaysWithinTheCap) {
    // Each row is held back by a different bound. With 1536 MiB available, taking off the reserve
    // of 858993459 leaves 751619277. Step 7 makes blocks of 150323855 bytes, and the fifteenth is
    // cut so that the total is exactly 2 GiB.
    struct Case {
        const char* what;
        quint64 total, available;
        std::optional<quint64> headroom;
        int clearMemory, sum;
        quint64 written;
    } const cases[] = {
        {"available less reserve", 8 * kGiB, 1536 * kMiB, {}, 100, 1, 751619277},
        {"group room less reserve", 4 * kGiB, 4 * kGiB, 1 * kGiB, 100, 1, 512 * kMiB},
        {"share with a large step", 4 * kGiB, 4 * kGiB, {}, 50, 7, 2 * kGiB},
        {"reserve at the start", 4 * kGiB, 512 * kMiB, {}, 100, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAllocator memory;
        FakeProbe probe(c.total, c.available, memory);
        probe.groupHeadroom = c.headroom;
        CleaningRun run(settingsOf(c.sum, c.clearMemory), probe, memory);
        run.runToEnd();
        EXPECT_EQ(memory.written, c.written);
        EXPECT_GE(probe.last.availPhys, run.budget().reserve);
        expectLookBeforeEveryChunk(memory.log, run.budget().reserve);
        run.releaseAll();
        EXPECT_TRUE(memory.live.empty());
    }
}

TEST(SivrakCleaningRun, EveryBlockGoesBackAfterCancelAndFailedTakes) {
    // A step of the run is smaller than a block: with step 150 there is a single block, yet
    // cancelling at the third step still finds the run unfinished.
    struct Case {
        int sum;
        int cancelAtStep;  // 0: never
        bool releaseByDestruction;
    } const cases[] = {
        {1, 0, false},  {1, 1, false}, {1, 2, false},  {1, 37, false},
        {3, 11, false}, {1, 23, true}, {150, 3, true}, {1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.sum << ", cancel at " << c.cancelAtStep
                                        << (c.releaseByDestruction ? ", destroyed" : ""));
        FakeAllocator memory;
        // Takes are counted from 1, so the first succeeds. A refused take does not end the run,
        // which is still expected to complete when it is not cancelled.
        memory.refuse = [](int take) { return take % 4 == 0; };  // every fourth fails
        FakeProbe probe(64 * kGiB, 64 * kGiB, memory);
        {
            CleaningRun run(settingsOf(c.sum, 50), probe, memory);
            for (int step = 1; !run.finished(); ++step) {
                if (step == c.cancelAtStep) run.cancel();
                run.step();
            }
            EXPECT_EQ(run.end(), c.cancelAtStep ? RunEnd::Cancelled : RunEnd::Completed);
            // Once more than one take was made, blocks must still be held here: neither finishing
            // nor cancelling gives them back.
            EXPECT_FALSE(memory.live.empty() && memory.takes > 1);
            if (!c.releaseByDestruction) run.releaseAll();
        }
        EXPECT_TRUE(memory.live.empty());
        // Refused takes have nothing to return: of 100 takes 25 fail and 75 blocks are released.
        EXPECT_EQ(memory.releases, memory.takes - memory.takes / 4);
    }
}

TEST(SivrakCleanerTexts, StatusLine) {
    // The amount has one decimal and is padded to six characters, so the line keeps its width up
    // to 9999.9; a longer number widens it and is not cut.
    EXPECT_EQ(texts::progress(0.0, 0), QStringLiteral("物理メモリ   0.0MB    0%"));
    EXPECT_EQ(texts::progress(1234.56, 7), QStringLiteral("物理メモリ1234.6MB    7%"));
    EXPECT_EQ(texts::progress(123456.75, 100), QStringLiteral("物理メモリ123456.8MB  100%"));
    EXPECT_EQ(texts::finished(), QStringLiteral("最適化処理が終了しました"));
}
