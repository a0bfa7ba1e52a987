// The machine's figures from the kernel's files, read from trees laid out by the test,
// and the real blocks: every page written, every page given back.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "BlockAllocator.h"
#include "MemoryProbe.h"

using namespace sivrak;

namespace {

// Checks how kernel text becomes memory figures, and how the allocator maps and unmaps real pages.
// Tree lays out files under a temporary root, and a ProcMemoryProbe given that root reads them at
// the paths they would have under /. parseMeminfo and addressRoom are also fed text directly, so a
// wrong figure can be pinned on the parsing or on the file lookup. An empty optional stands for no
// limit and 0 for no room left, and the tests keep the two apart. The last three tests use the
// running machine instead of a tree.
constexpr quint64 kKiB = 1024;
constexpr quint64 kMiB = 1024 * kKiB;
constexpr quint64 kGiB = 1024 * kMiB;

// A throwaway root directory, removed with its contents when the Tree goes out of scope, so each
// test or table row starts from no files at all.
class Tree {
  public:
    Tree() { EXPECT_TRUE(dir_.isValid()); }
    QString root() const { return dir_.path(); }
    // Missing parent folders are made first. Opening with WriteOnly truncates, so a second put on
    // the same path replaces the content, which the tests use to change a limit between two reads.
    // A failed ASSERT leaves put but not the calling test.
    void put(const QString& relative, const QByteArray& bytes) {
        const QString path = dir_.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void folder(const QString& relative) { QDir().mkpath(dir_.path() + u'/' + relative); }

  private:
    QTemporaryDir dir_;
};

// MemFree, Buffers and Cached add up to 22393848 kB, not the 23017476 kB of MemAvailable, so a
// probe that used the sum although the estimate is there would be noticed.
const QByteArray kMeminfo =
    "MemTotal:       24681720 kB\nMemFree:        18270392 kB\n"
    "MemAvailable:   23017476 kB\nBuffers:          123456 kB\nCached:          4000000 kB\n";

}  // namespace

TEST(SivrakMeminfo, Table) {
    struct Case {
        const char* what;
        QByteArray text;
        // Expected results in bytes, while the text counts in kB: 1073741824 kB is 2^30 * 2^10 =
        // 2^40 bytes, or 1024 GiB, which needs 64-bit arithmetic. A number that cannot be read, is
        // negative or does not fit 64 bits must give 0, not a wrapped or partial value.
        quint64 total, available;
    } const cases[] = {
        {"usual", kMeminfo, 24681720 * kKiB, 23017476 * kKiB},
        {"beyond 32 bits", "MemTotal: 1073741824 kB\nMemAvailable: 805306368 kB\n", 1024 * kGiB,
         768 * kGiB},
        {"no estimate: free plus caches",
         "MemTotal: 2000 kB\nMemFree: 500 kB\nBuffers: 100 kB\nCached: 300 kB\n", 2000 * kKiB,
         900 * kKiB},
        {"available never above total", "MemTotal: 100 kB\nMemAvailable: 200 kB\n", 100 * kKiB,
         100 * kKiB},
        {"empty", "", 0, 0},
        {"garbage", "MemTotal: lots\nMemAvailable: -5 kB\n\xff\xfe", 0, 0},
        {"overflowing number", "MemTotal: 99999999999999999999 kB\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MeminfoFigures f = parseMeminfo(c.text);
        EXPECT_EQ(f.total, c.total);
        EXPECT_EQ(f.available, c.available);
    }
}

TEST(SivrakMemoryProbe, GroupVersion2TightestLimitOnTheWayUp) {
    Tree t;
    t.put(QStringLiteral("proc/meminfo"), kMeminfo);
    // The group path is appended to the cgroup2 mount point, which gives
    // sys/fs/cgroup/user.slice/app.scope; its parent folder user.slice has to be looked at too.
    t.put(QStringLiteral("proc/self/cgroup"), "0::/user.slice/app.scope\n");
    t.put(QStringLiteral("proc/self/mountinfo"),
          "22 1 0:21 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n"
          "23 1 0:22 / /proc rw shared:10 - proc proc rw\n");
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/memory.max"), "2147483648\n");
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/memory.current"), "1073741824\n");
    // The word max means no limit at this level, so the parent's figures decide: 2 GiB allowed
    // less 1 GiB in use leaves 1 GiB.
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/app.scope/memory.max"), "max\n");
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/app.scope/memory.current"), "536870912\n");
    const MemoryStatus s = ProcMemoryProbe(t.root()).read();
    EXPECT_EQ(s.totalPhys, 24681720 * kKiB);
    EXPECT_EQ(s.availPhys, 23017476 * kKiB);
    ASSERT_TRUE(s.groupHeadroom);
    EXPECT_EQ(*s.groupHeadroom, 1 * kGiB);
    EXPECT_EQ(s.groupLimit, 2 * kGiB);
    // The whole group limit is expected here, neither the 1 GiB of headroom nor the machine's
    // larger total.
    EXPECT_EQ(usableMemory(s), 2 * kGiB);

    // A tighter limit below wins; usage above the limit leaves no room at all.
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/app.scope/memory.max"), "805306368\n");
    // 768 MiB allowed less 512 MiB in use leaves 256 MiB, which is below the parent's 1 GiB.
    EXPECT_EQ(ProcMemoryProbe(t.root()).read().groupHeadroom, 256 * kMiB);
    EXPECT_EQ(ProcMemoryProbe(t.root()).read().groupLimit, 768 * kMiB);
    t.put(QStringLiteral("sys/fs/cgroup/user.slice/app.scope/memory.current"), "999999999\n");
    // Usage of 999999999 exceeds the limit of 805306368, where a plain unsigned subtraction would
    // wrap to a huge number. The result must hold 0; an empty optional would not compare equal.
    EXPECT_EQ(ProcMemoryProbe(t.root()).read().groupHeadroom, 0u);
}

TEST(SivrakMemoryProbe, GroupVersion1) {
    struct Case {
        const char* what;
        // mountRoot is the part of the group tree that the mount shows. It is cut from the front
        // of the group path, so /box/x mounted at /box/x leaves nothing and the limit files lie in
        // the mount point itself.
        QByteArray cgroup, mountRoot, folder, limit;
        // Each row has 100 MiB in use (104857600 bytes), hence 512 - 100 = 412 and 256 - 100 =
        // 156. With no limit both values stay empty.
        std::optional<quint64> headroom, groupLimit;
    } const cases[] = {
        {"limited", "4:memory:/grp\n", "/", "grp", "536870912", 412 * kMiB, 512 * kMiB},
        {"no limit is a huge number", "4:memory:/grp\n", "/", "grp", "9223372036854771712", {}, {}},
        // Inside a container the group's own folder is what is mounted.
        {"mounted at the group", "4:memory:/box/x\n", "/box/x", "", "268435456", 156 * kMiB,
         256 * kMiB},
        {"controllers listed together", "3:cpu,memory:/grp\n", "/", "grp", "536870912", 412 * kMiB,
         512 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.put(QStringLiteral("proc/meminfo"), kMeminfo);
        // The pids line before and the 0:: line after are distractors: the group path has to come
        // from the line whose controller list contains memory.
        t.put(QStringLiteral("proc/self/cgroup"), "9:pids:/\n" + c.cgroup + "0::/\n");
        // The first mount has the optional field shared:12 and the second has none, so the fields
        // after the lone dash sit at different positions and must be counted from the dash.
        t.put(QStringLiteral("proc/self/mountinfo"),
              "30 25 0:26 " + c.mountRoot +
                  " /sys/fs/cgroup/memory rw,relatime shared:12 - cgroup cgroup rw,memory\n"
                  "31 25 0:27 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n");
        const QString dir = QStringLiteral("sys/fs/cgroup/memory/") + QString::fromUtf8(c.folder);
        t.folder(dir);
        t.put(dir + QStringLiteral("/memory.limit_in_bytes"), c.limit + '\n');
        t.put(dir + QStringLiteral("/memory.usage_in_bytes"), "104857600\n");
        const MemoryStatus s = ProcMemoryProbe(t.root()).read();
        EXPECT_EQ(s.groupHeadroom, c.headroom);
        EXPECT_EQ(s.groupLimit, c.groupLimit);
    }
}

TEST(SivrakMemoryProbe, NoGroupFilesMeansNoGroupLimit) {
    Tree t;
    t.put(QStringLiteral("proc/meminfo"), kMeminfo);
    EXPECT_FALSE(ProcMemoryProbe(t.root()).read().groupHeadroom);
    // The group named but its folder not visible here.
    t.put(QStringLiteral("proc/self/cgroup"), "0::/gone\n");
    t.put(QStringLiteral("proc/self/mountinfo"),
          "22 1 0:21 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    // The mount is listed, but sys/fs/cgroup/gone was never created in the tree, so there are no
    // limit files to read.
    EXPECT_FALSE(ProcMemoryProbe(t.root()).read().groupHeadroom);
}

TEST(SivrakMemoryProbe, RoomBelowTheProcessLimits) {
    const QByteArray header =
        "Limit                     Soft Limit           Hard Limit           Units\n";
    // Varies the soft limits alone and leaves the hard ones unlimited, since the soft limit is the
    // one the kernel enforces.
    auto limits = [&header](const char* data, const char* address) {
        return header + "Max data size             " + data +
               "            unlimited            bytes\n" + "Max address space         " + address +
               "            unlimited            bytes\n";
    };
    // VmSize is 100 MiB and counts against the address space; VmData is 50 MiB and counts against
    // the data size. VmPeak is higher than VmSize and must not be taken for it.
    const QByteArray status =
        "Name:\tSivrak\nVmPeak:\t  300000 kB\nVmSize:\t  102400 kB\n"
        "VmData:\t   51200 kB\n";
    struct Case {
        const char* what;
        QByteArray limits, status;
        // With 512 MiB of data and 256 MiB of address space allowed, the rooms are 462 and 156
        // MiB, and the smaller wins. A limit whose usage is unknown gives 0, not an empty value,
        // so it does not pass for unlimited.
        std::optional<quint64> room;
    } const cases[] = {
        {"no limits", limits("unlimited", "unlimited"), status, {}},
        {"address space", limits("unlimited", "536870912"), status, 412 * kMiB},
        {"data size", limits("268435456", "unlimited"), status, 206 * kMiB},
        {"the tighter of both", limits("536870912", "268435456"), status, 156 * kMiB},
        {"already past the limit", limits("unlimited", "52428800"), status, 0},
        {"limit without figures", limits("unlimited", "536870912"), "", 0},
        {"no limits file", "", status, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(addressRoom(c.limits, c.status), c.room);
        Tree t;
        t.put(QStringLiteral("proc/meminfo"), kMeminfo);
        t.put(QStringLiteral("proc/self/limits"), c.limits);
        t.put(QStringLiteral("proc/self/status"), c.status);
        EXPECT_EQ(ProcMemoryProbe(t.root()).read().addressHeadroom, c.room);
    }
}

TEST(SivrakMemoryProbe, ThisMachine) {
    const MemoryStatus s = ProcMemoryProbe().read();
    EXPECT_GT(s.totalPhys, 64 * kMiB);
    EXPECT_GT(s.availPhys, 0u);
    EXPECT_LE(s.availPhys, s.totalPhys);
}

TEST(SivrakMappedAllocator, WritesEveryPageAndGivesThemBack) {
    const long page = ::sysconf(_SC_PAGESIZE);
    MappedAllocator allocator;
    // An odd size, written in two chunks that meet in the middle of a page.
    const quint64 bytes = 2 * kMiB + 123;
    // Rounded up, because the 123 odd bytes need a page of their own: with 4096-byte pages,
    // 2097275 bytes take 513 pages.
    const quint64 pages = (bytes + page - 1) / page;
    void* block = allocator.take(bytes);
    ASSERT_NE(block, nullptr);
    std::vector<unsigned char> resident(pages);
    // mincore fills in one byte per page, and the low bit alone tells whether the page is in
    // memory.
    ASSERT_EQ(::mincore(block, bytes, resident.data()), 0);
    EXPECT_EQ(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 0)
        << "pages are taken before they are written";

    // The chunks meet 7 bytes into a page, so both write to that page, and the second ends inside
    // the last, partly used one.
    const quint64 half = kMiB + 7;
    allocator.touch(block, 0, half);
    allocator.touch(block, half, bytes - half);
    ASSERT_EQ(::mincore(block, bytes, resident.data()), 0);
    for (quint64 p = 0; p < pages; ++p) EXPECT_TRUE(resident[p] & 1) << "page " << p;

    allocator.release(block, bytes);
    // The range is no longer mapped.
    EXPECT_EQ(::mincore(block, bytes, resident.data()), -1);
    // errno has to be read straight after the failing call. ENOMEM is how mincore reports an
    // unmapped range.
    EXPECT_EQ(errno, ENOMEM);
}

TEST(SivrakMappedAllocator, RefusesWhatItCannotMap) {
    MappedAllocator allocator;
    EXPECT_EQ(allocator.take(0), nullptr);
    // The largest 64-bit size would wrap round to a tiny one if it were rounded up to whole pages,
    // so it must be refused, not mapped short.
    EXPECT_EQ(allocator.take(~quint64(0)), nullptr);
}
