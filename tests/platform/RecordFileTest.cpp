#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "files/AtomicFile.h"
#include "records/RecordFile.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using records::RecordFile;
using records::RecordLayout;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

struct Kind {
    const char* name;
    RecordLayout layout;
};

// Every record file of the system: mail stores, nuisance keywords, address book,
// Cc list, subject registry.
const Kind kKinds[] = {
    {"mail store", {32284, 32282}}, {"keywords", {204, 2}}, {"address book", {184, 92}},
    {"cc list", {92, 0}},           {"subjects", {204, 2}},
};

// A record of one kind whose bytes all equal tag, except its live flag.
QByteArray record(const RecordLayout& layout, char tag, std::int16_t flag = 1) {
    QByteArray r(layout.length, tag);
    records::setFlagOf(r.data(), layout, flag);
    return r;
}

class RecordFiles : public testing_support::ProgramFolderTest {
  protected:
    QString path() const { return data(QStringLiteral("kvldata2.data")); }
    QString temp() const { return data(QStringLiteral("KVLDATA2.TMP")); }
};

TEST_F(RecordFiles, CompactionDropsTheNamedRecordsAndKeepsTheRestByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> flags;  // of records a, b, c, …
        std::vector<int> drop;
        int tailBytes;  // bytes after the whole records, fewer than one record
        QByteArray keptTags;
    };
    const Case cases[] = {
        {"remove 3 of 5", {1, 1, 1, 1, 1}, {3}, 0, "abde"},
        {"remove all", {1, 1, 1}, {3, 1, 2}, 0, ""},
        {"the first and the last", {1, 1, 1, 1}, {1, 4}, 0, "bc"},
        {"numbers in any order, repeated", {1, 1, 1, 1, 1}, {4, 2, 4}, 0, "ace"},
        // A flag of 0 that a broken delete of an older version left is not a removal:
        // only the named records go.
        {"flags are kept as they are", {1, 0, 2, -1, 1}, {5}, 0, "abcd"},
        {"bytes after the last whole record are dropped", {1, 1, 1}, {2}, 17, "ac"},
        {"nothing to remove", {1, 1}, {}, 0, "ab"},
    };
    for (const Kind& kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            QByteArray before;
            for (size_t i = 0; i < c.flags.size(); ++i)
                before += record(kind.layout, char('a' + i), c.flags[i]);
            before += QByteArray(c.tailBytes, 'z');
            writeBytes(path(), before);
            QByteArray expected;
            for (char tag : c.keptTags) {
                const size_t i = size_t(tag - 'a');
                expected += record(kind.layout, tag, c.flags[i]);
            }
            const RecordFile file(path(), kind.layout);
            ASSERT_TRUE(file.compact(temp(), c.drop));
            EXPECT_EQ(readBytes(path()), expected);
            EXPECT_FALSE(QFile::exists(temp()));
            EXPECT_EQ(file.count().value(), c.keptTags.size());
        }
    }
}

// What a removal wrote before records were named to it: record n's flag set to 0 in
// the file, then every record with a flag of 0 left out.
QByteArray flagThenCompact(QByteArray file, const RecordLayout& layout,
                           const std::vector<int>& drop) {
    file.truncate(file.size() / layout.length * layout.length);
    for (int n : drop)
        records::setFlagOf(file.data() + qsizetype(n - 1) * layout.length, layout, 0);
    QByteArray out;
    for (qsizetype at = 0; at < file.size(); at += layout.length)
        if (records::flagOf(file.constData() + at, layout) != 0) out += file.mid(at, layout.length);
    return out;
}

TEST_F(RecordFiles, RemovingGivesTheBytesThatFlaggingThenCompactingGave) {
    const std::vector<int> drops[] = {{1}, {7}, {12}, {3, 4}, {2, 9, 11}};
    for (const Kind& kind : kKinds) {
        QByteArray before;
        // Records that differ in every byte position, flags of 1 and 2 as writers left.
        for (int i = 0; i < 12; ++i) {
            QByteArray r(kind.layout.length, Qt::Uninitialized);
            for (int b = 0; b < r.size(); ++b) r[b] = char((i * 31 + b * 7) & 0xFF);
            records::setFlagOf(r.data(), kind.layout, std::int16_t(i % 5 == 4 ? 2 : 1));
            before += r;
        }
        before += QByteArray(5, 'z');
        for (const std::vector<int>& drop : drops) {
            SCOPED_TRACE(std::string(kind.name) + ": drop " + std::to_string(drop.front()));
            writeBytes(path(), before);
            ASSERT_TRUE(RecordFile(path(), kind.layout).compact(temp(), drop));
            EXPECT_EQ(readBytes(path()), flagThenCompact(before, kind.layout, drop));
        }
    }
}

TEST_F(RecordFiles, ANumberThatNamesNoRecordChangesNothing) {
    const RecordLayout layout{204, 2};
    const RecordFile file(path(), layout);
    for (char t : QByteArray("abc")) ASSERT_TRUE(file.append(record(layout, t).constData()));
    const QByteArray before = readBytes(path());
    for (const std::vector<int>& drop : {std::vector<int>{4}, {0}, {-1}, {2, 4}}) {
        SCOPED_TRACE(drop.back());
        const platform::Status s = file.compact(temp(), drop);
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.message().contains(QStringLiteral("kvldata2.data")))
            << qPrintable(s.message());
        EXPECT_EQ(readBytes(path()), before);
        EXPECT_FALSE(QFile::exists(temp()));
    }
}

TEST_F(RecordFiles, AnExistingTemporaryFileIsOverwritten) {
    const RecordLayout layout{92, 0};
    writeBytes(temp(), QByteArray(5000, 'q'));
    writeBytes(path(), record(layout, 'a') + record(layout, 'b'));
    ASSERT_TRUE(RecordFile(path(), layout).compact(temp(), {2}));
    EXPECT_EQ(readBytes(path()), record(layout, 'a'));
    EXPECT_FALSE(QFile::exists(temp()));
}

TEST_F(RecordFiles, AppendWritesAfterTheLastWholeRecordAndDropsAPiece) {
    const RecordLayout layout{184, 92};
    const RecordFile file(path(), layout);
    writeBytes(path(), record(layout, 'a') + QByteArray(100, 'z'));
    const auto n = file.append(record(layout, 'b').constData());
    ASSERT_TRUE(n);
    EXPECT_EQ(n.value(), 2);
    EXPECT_EQ(readBytes(path()), record(layout, 'a') + record(layout, 'b'));
}

TEST_F(RecordFiles, CountReadAndPrefixesSeeOnlyWholeRecords) {
    const RecordLayout layout{204, 2};
    const RecordFile file(path(), layout);
    ASSERT_FALSE(QFile::exists(path()));
    EXPECT_EQ(file.count().value(), 0);
    EXPECT_TRUE(QFile::exists(path())) << "counting creates an empty file";
    QByteArray buf(layout.length, '\0');
    EXPECT_FALSE(file.read(1, buf.data()).value());

    writeBytes(path(), record(layout, 'a') + record(layout, 'b') + QByteArray(203, 'z'));
    EXPECT_EQ(file.count().value(), 2);
    ASSERT_TRUE(file.read(2, buf.data()).value());
    EXPECT_EQ(buf, record(layout, 'b'));
    EXPECT_FALSE(file.read(3, buf.data()).value());
    EXPECT_FALSE(file.read(0, buf.data()).value());
    EXPECT_EQ(file.readPrefixes(2).value(), QByteArray("aabb"));
}

TEST_F(RecordFiles, AFullFileTakesNoMoreRecords) {
    const RecordLayout layout{92, 0};
    const RecordFile file(path(), layout);
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(records::kMaxRecords) * layout.length));
    }
    const auto n = file.append(record(layout, 'a').constData());
    EXPECT_FALSE(n.ok());
    EXPECT_FALSE(n.status().message().isEmpty());
    EXPECT_EQ(QFileInfo(path()).size(), qint64(records::kMaxRecords) * layout.length);
    EXPECT_EQ(file.count().value(), records::kMaxRecords);
}

// An appender keeps its file open from one append to the next, yet every record goes
// into the file at the path: one replaced meanwhile (a removal renames its new copy
// over it) or removed takes the next record, and a piece left by a writer that was cut
// off is written over. Its sync goes through the durability seam, once per series.
TEST_F(RecordFiles, AnAppenderFollowsTheFileAtItsPathAndSyncsWhatItWrote) {
    const RecordLayout layout{184, 92};
    const auto rec = [&](char tag) { return record(layout, tag); };
    QStringList synced;
    files::setDiskStepWatch([&](files::DiskStep step, const QString& p, const QString&) {
        if (step == files::DiskStep::DataSynced) synced << p;
    });
    records::RecordAppender appender(path(), layout);
    // The record's number, or 0 when the append failed.
    const auto append = [&](char tag) {
        const platform::Result<int> n = appender.append(rec(tag).constData());
        return n ? n.value() : 0;
    };
    ASSERT_TRUE(appender.sync());
    EXPECT_TRUE(synced.isEmpty()) << "nothing was written";

    EXPECT_EQ(append('a'), 1);
    EXPECT_EQ(append('b'), 2);
    EXPECT_EQ(readBytes(path()), rec('a') + rec('b'));
    ASSERT_TRUE(appender.sync());
    ASSERT_TRUE(appender.sync());
    EXPECT_EQ(synced, QStringList{path()});

    ASSERT_TRUE(RecordFile(path(), layout).compact(temp(), {1}));
    EXPECT_EQ(append('c'), 2);
    EXPECT_EQ(readBytes(path()), rec('b') + rec('c'));

    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(append('d'), 1);
    EXPECT_EQ(readBytes(path()), rec('d'));

    writeBytes(path(), rec('d') + "torn");
    EXPECT_EQ(append('e'), 2);
    EXPECT_EQ(readBytes(path()), rec('d') + rec('e'));
    files::setDiskStepWatch({});
}

TEST_F(RecordFiles, EveryOperationReportsAMissingFolder) {
    const RecordLayout layout{92, 0};
    const RecordFile file(data(QStringLiteral("gone/kvldata100.data")), layout);
    EXPECT_FALSE(file.count().ok());
    EXPECT_FALSE(file.append(record(layout, 'a').constData()).ok());
    EXPECT_FALSE(file.compact(data(QStringLiteral("gone/KVLDATA100.TMP")), {1}).ok());
    records::RecordAppender appender(file.path(), layout);
    EXPECT_FALSE(appender.append(record(layout, 'a').constData()).ok());
}

TEST_F(RecordFiles, AFailedCompactionLeavesTheFileAsItWas) {
    const RecordLayout layout{204, 2};
    const QByteArray before = record(layout, 'a') + record(layout, 'b');
    writeBytes(path(), before);
    const platform::Status s =
        RecordFile(path(), layout).compact(data(QStringLiteral("gone/KVLDATA2.TMP")), {2});
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().isEmpty());
    EXPECT_EQ(readBytes(path()), before);
}

// A process killed at any moment of a compaction leaves the store whole: either every
// old byte or every new byte.
TEST_F(RecordFiles, AKilledCompactionLeavesTheStoreWhole) {
    const RecordLayout layout{32284, 32282};
    QByteArray before;
    QByteArray after;
    std::vector<int> drop;
    for (int i = 0; i < 300; ++i) {
        const bool keep = i % 7 != 3;
        const QByteArray r = record(layout, char('A' + i % 50));
        before += r;
        if (keep)
            after += r;
        else
            drop.push_back(i + 1);
    }
    writeBytes(path(), before);

    // How long one compaction takes here, to spread the kills over it and past its end.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RecordFile(path(), layout).compact(temp(), drop));
    const qint64 spanUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(readBytes(path()), after);

    int oldSeen = 0;
    int newSeen = 0;
    constexpr int kRuns = 16;
    for (int run = 0; run < kRuns; ++run) {
        writeBytes(path(), before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool ok = RecordFile(path(), layout).compact(temp(), drop).ok();
            ::_exit(ok ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(spanUs * 3 * run / kRuns));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QByteArray now = readBytes(path());
        if (now == before) {
            ++oldSeen;
        } else {
            ASSERT_EQ(now, after) << "run " << run << ": the store is neither old nor new";
            ++newSeen;
        }
    }
    // Both outcomes occurring shows the kills landed before and after the switch.
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}

}  // namespace
