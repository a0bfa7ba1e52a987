// A file replaced on disk survives a crash whole only when its new data reaches the disk
// before the rename, and the folder's entry after it. The writers tell each step to a
// watch; these tests hold the order that every replacing writer must keep.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "files/AtomicFile.h"
#include "profile/ProfileFile.h"
#include "records/RecordFile.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using files::DiskStep;
using files::SyncFault;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// One report from a writer. For a rename `path` is the new file and `into` the one it replaces;
// for a folder sync `path` is the folder. `bytes` stays empty for both.
struct Step {
    DiskStep step;
    QString path;
    QString into;
    QByteArray bytes;  // the synced file's contents at the moment of its sync
};

// Records the steps of the writers in the order they are told, and lets a test make chosen syncs
// fail or vanish through the fault rule.
class DurabilitySeam : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The contents are read inside the callback, since after the rename the temporary path no
        // longer names the file. The watch holds `this`, so it must be taken off before the
        // fixture goes.
        files::setDiskStepWatch([this](DiskStep step, const QString& path, const QString& into) {
            steps.push_back(
                {step, path, into, step == DiskStep::DataSynced ? readBytes(path) : QByteArray()});
        });
    }
    void TearDown() override {
        files::setDiskStepWatch({});
        // The rule is held outside the fixture; left in place it would upset the syncs of later
        // tests.
        files::setSyncFaultRule({});
        ProgramFolderTest::TearDown();
    }

    // The one safe order for replacing `target` with `bytes`: the new file beside it
    // synced with all its bytes, renamed over it, then the folder synced.
    void expectReplacedDurably(const QString& target, const QByteArray& bytes) {
        // Ends this helper early, since the lines below index three steps. It also means that
        // `steps` must hold nothing from an earlier write.
        ASSERT_EQ(steps.size(), 3u) << "data, rename and folder, each once";
        const Step& data = steps[0];
        const Step& rename = steps[1];
        const Step& folder = steps[2];
        EXPECT_EQ(data.step, DiskStep::DataSynced);
        EXPECT_EQ(QFileInfo(data.path).absolutePath(), QFileInfo(target).absolutePath())
            << "the new file is written beside the old one, so that the rename is atomic";
        // The same name would mean that the old file was overwritten in place, with nothing whole
        // to fall back on after a crash.
        EXPECT_NE(data.path, target);
        EXPECT_EQ(data.bytes, bytes) << "the whole new contents are on disk before the rename";
        EXPECT_EQ(rename.step, DiskStep::Renamed);
        EXPECT_EQ(rename.path, data.path) << "the file renamed is the one synced";
        EXPECT_EQ(rename.into, target);
        EXPECT_EQ(folder.step, DiskStep::FolderSynced);
        EXPECT_EQ(QFileInfo(folder.path).absoluteFilePath(), QFileInfo(target).absolutePath());
        EXPECT_EQ(readBytes(target), bytes);
    }

    std::vector<Step> steps;
};

TEST_F(DurabilitySeam, AnAtomicWriteSyncsTheDataRenamesThenSyncsTheFolder) {
    const QString target = data(QStringLiteral("ini.ini"));
    // Written by the test's own helper, which leaves no step behind; the count of three steps
    // relies on that.
    writeBytes(target, "[EXEINI]\r\nNUMBER7=0\r\n");
    const QByteArray fresh = "[EXEINI]\r\nNUMBER7=1\r\n";
    ASSERT_TRUE(files::writeAtomically(target, fresh));
    expectReplacedDurably(target, fresh);
}

TEST_F(DurabilitySeam, ASettingsWriteReplacesItsFileTheSameWay) {
    const QString target = data(QStringLiteral("ini.ini"));
    // No old contents are put down first, so the expected file is just the new section and its one
    // key.
    ASSERT_TRUE(profile::ProfileFile(target).writeText(
        QStringLiteral("EXEINI"), QStringLiteral("NAME9"), QStringLiteral("taro")));
    expectReplacedDurably(target, "[EXEINI]\r\nNAME9=taro\r\n");
}

TEST_F(DurabilitySeam, ACompactionSyncsTheKeptRecordsRenamesThenSyncsTheFolder) {
    const records::RecordLayout layout{92, 0};
    const QString target = data(QStringLiteral("kvldata9.data"));
    QByteArray a(92, 'a'), b(92, 'b'), c(92, 'c');
    // The flag is set in the test's own buffers, so the records written and the `a + c` expected
    // later carry the same bytes.
    for (QByteArray* r : {&a, &b, &c}) records::setFlagOf(r->data(), layout, 1);
    writeBytes(target, a + b + c);
    // Records are counted from 1: dropping record 2 of the three turns 276 bytes into 184, the
    // first and the third record in their old order.
    ASSERT_TRUE(
        records::RecordFile(target, layout).compact(data(QStringLiteral("KVLDATA9.TMP")), {2}));
    expectReplacedDurably(target, a + c);
    // Compaction writes its new file under the name the caller hands over, which therefore has to
    // lie in the target's folder.
    EXPECT_EQ(steps[0].path, data(QStringLiteral("KVLDATA9.TMP")));
}

TEST_F(DurabilitySeam, AFailedWriteRenamesNothing) {
    const QString target = data(QStringLiteral("missing/ini.ini"));
    // The subfolder does not exist, so the write fails before there is anything to sync or rename.
    EXPECT_FALSE(files::writeAtomically(target, "x"));
    EXPECT_TRUE(steps.empty());
}

// The writes of a record file in place, each starting from three records and a torn
// piece of a fourth.
struct RecordWrite {
    // More than a label: the test of failed syncs compares it with "append" to pick a stricter
    // check, so the two must change together.
    const char* name;
    // `record` points at one whole record of 92 bytes; a write that adds nothing ignores it.
    std::function<platform::Status(const records::RecordFile&, const char* record)> run;
};
const RecordWrite kRecordWrites[] = {
    {"append", [](const records::RecordFile& f, const char* r) { return f.append(r).status(); }},
    {"appends, then one sync",
     [](const records::RecordFile& f, const char* r) {
         // The same record goes in twice, and a failure returns at once without the sync.
         if (auto n = f.appendUnsynced(r); !n) return n.status();
         if (auto n = f.appendUnsynced(r); !n) return n.status();
         // One sync covers both records; until it returns, neither is promised to be on disk.
         return f.sync();
     }},
    {"a torn piece cut off",
     [](const records::RecordFile& f, const char*) { return f.dropTornPiece(); }},
};

class RecordWrites : public DurabilitySeam {
  protected:
    const records::RecordLayout layout{92, 0};
    QString target() const { return data(QStringLiteral("kvldata9.data")); }
    QByteArray record(char tag) const {
        QByteArray r(92, tag);
        records::setFlagOf(r.data(), layout, 1);
        return r;
    }
    // Three records of 92 bytes and 4 bytes more, 280 in all: the tail is too short to be a
    // record.
    QByteArray before() const { return record('a') + record('b') + record('c') + "torn"; }
    // The file's bytes as its last sync left them, or nothing when it was never synced.
    std::optional<QByteArray> lastSynced() const {
        // Searches from the newest step back, passing over folder syncs and other files. No value
        // means never synced, which differs from a sync of an empty file.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (it->step == DiskStep::DataSynced && it->path == target()) return it->bytes;
        return std::nullopt;
    }
};

TEST_F(RecordWrites, EachIsOnDiskWhenItReturns) {
    for (const RecordWrite& w : kRecordWrites) {
        SCOPED_TRACE(w.name);
        // Without this a sync from the previous round could stand in for one that this write left
        // out.
        steps.clear();
        writeBytes(target(), before());
        const records::RecordFile f(target(), layout);
        // The temporary record lives until this statement ends, so the pointer is good for the
        // call and no longer.
        const platform::Status s = w.run(f, record('d').constData());
        ASSERT_TRUE(s) << qPrintable(s.message());
        // Rules out a write that synced the file but changed nothing, which the next check would
        // accept.
        EXPECT_NE(readBytes(target()), before());
        // The file now is compared with the file at its last sync, so a byte written after that
        // sync fails the test.
        EXPECT_EQ(lastSynced(), readBytes(target())) << "a power cut now would lose the write";
    }
}

TEST_F(RecordWrites, ADroppedSyncIsSeenAndAFailedOneIsReportedWithNothingHalfWritten) {
    for (const RecordWrite& w : kRecordWrites) {
        SCOPED_TRACE(w.name);
        {
            // A disk that loses the sync: the write looks done, the watch never saw it on disk.
            steps.clear();
            writeBytes(target(), before());
            // With Drop the writer is told that the sync worked while the watch hears nothing,
            // which is how a lost sync can be seen at all.
            files::setSyncFaultRule([](const QString&) { return SyncFault::Drop; });
            ASSERT_TRUE(w.run(records::RecordFile(target(), layout), record('d').constData()));
            EXPECT_EQ(lastSynced(), std::nullopt);
        }
        {
            steps.clear();
            writeBytes(target(), before());
            // Only syncs of the record file itself fail.
            files::setSyncFaultRule([&](const QString& path) {
                return path == target() ? SyncFault::Fail : SyncFault::None;
            });
            const platform::Status s =
                w.run(records::RecordFile(target(), layout), record('d').constData());
            EXPECT_FALSE(s);
            EXPECT_TRUE(s.message().contains(QStringLiteral("書き込めません")))
                << qPrintable(s.message());
            // No record that the caller was told failed is left for a reader to find.
            const QByteArray now = readBytes(target());
            // The first 276 bytes are the three old records, which must survive whichever write
            // failed.
            EXPECT_EQ(now.left(3 * 92), before().left(3 * 92));
            if (std::string_view(w.name) == "append") {
                // A failed single append leaves exactly 276 bytes: the new record is taken back,
                // and the torn piece is gone too.
                EXPECT_EQ(now, before().left(3 * 92));
            }
            EXPECT_EQ(lastSynced(), std::nullopt);
        }
        files::setSyncFaultRule({});
    }
}

TEST_F(DurabilitySeam, AFailedSyncOfAReplacementLeavesTheOldFile) {
    const QString target = data(QStringLiteral("ini.ini"));
    writeBytes(target, "old");
    // Each sync fails, and that of the new file's data comes first, so the rename is never
    // reached.
    files::setSyncFaultRule([](const QString&) { return SyncFault::Fail; });
    const platform::Status s = files::writeAtomically(target, "new");
    EXPECT_FALSE(s);
    EXPECT_EQ(readBytes(target), QByteArray("old"));
    EXPECT_TRUE(steps.empty());
    // Names with a leading dot count as hidden on Unix, so without QDir::Hidden the list would be
    // empty whatever was left behind.
    EXPECT_EQ(
        QDir(data(QString())).entryList({QStringLiteral(".ini.ini.*")}, QDir::Files | QDir::Hidden),
        QStringList())
        << "the temporary file goes";
}

TEST_F(DurabilitySeam, AReplacementWhoseFolderCannotBeSyncedIsNotReportedAsDone) {
    const QString target = data(QStringLiteral("ini.ini"));
    writeBytes(target, "old");
    const QString folder = QFileInfo(target).path();
    // The data sync and the rename go through and only the folder's sync fails, so the path
    // compared must be spelt as the writer passes it.
    files::setSyncFaultRule([folder](const QString& path) {
        return path == folder ? SyncFault::Fail : SyncFault::None;
    });
    // By this point the rename has been made, so false means "not known to last", not "the old
    // file is still there".
    EXPECT_FALSE(files::writeAtomically(target, "new"))
        << "a rename a power cut could undo counts as done";
}

}  // namespace
