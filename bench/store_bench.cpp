// Speed of the mail-store operations:
//  - removing one record from a full store (32,766 records, 1 GB) beside its floor, `cp`
//    of the file plus an fsync of the copy, the least a rewrite that survives a crash
//    must do;
//  - appending one mail to a store.
// Opening a full store in the list window is measured by list_bench.
// The files live in $TOVARO_BENCH_DIR (default: a folder in the system's temp folder);
// the full store is made once and reused.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

#include "BenchSupport.h"
#include "MailStore.h"
#include "records/RecordFile.h"

using namespace stores;

namespace {

using bench_support::benchDir;

MailRecord sampleMail(int i) {
    MailRecord r;
    r.fill(QStringLiteral("件名 %1 のお知らせ").arg(i),
           QStringLiteral("Thu, 17 Dec 2026 10:%1:00 +0900").arg(i % 60),
           QStringLiteral("差出人%1 <sender%1@example.jp>").arg(i),
           QStringLiteral("本文の一行目です。\n").repeated(200));
    return r;
}

// A store of 32,766 records, written once.
QString fullStore() {
    const QString path = benchDir() + QStringLiteral("/full.data");
    const qint64 size = qint64(records::kMaxRecords) * kMailRecordLength;
    if (QFileInfo(path).size() == size) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("bench dir");
    for (int i = 1; i <= records::kMaxRecords; ++i) {
        const MailRecord r = sampleMail(i);
        f.write(r.data(), kMailRecordLength);
    }
    f.close();
    return path;
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) throw std::runtime_error("copy");
}

void BM_AppendRecord(benchmark::State& state) {
    const QString path = benchDir() + QStringLiteral("/append.data");
    QFile::remove(path);
    const MailRecord r = sampleMail(1);
    int n = 0;
    for (auto _ : state) {
        if (!AppendRecord(path, r)) state.SkipWithError("append failed");
        if (++n == 1000) {
            state.PauseTiming();
            QFile::remove(path);
            n = 0;
            state.ResumeTiming();
        }
    }
    QFile::remove(path);
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond);

void BM_CompactStore_OneOfFull(benchmark::State& state) {
    const QString work = benchDir() + QStringLiteral("/work.data");
    const QString temp = benchDir() + QStringLiteral("/WORK.TMP");
    copyFile(fullStore(), work);
    const MailRecord extra = sampleMail(0);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to a full store.
        if (CountRecords(work).value() < records::kMaxRecords) (void)AppendRecord(work, extra);
        ::sync();  // no write-back of the set-up left to compete, as for the floor
        state.ResumeTiming();
        if (!CompactStore(work, temp, {records::kMaxRecords / 2}))
            state.SkipWithError("compaction failed");
    }
    QFile::remove(work);
}
BENCHMARK(BM_CompactStore_OneOfFull)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CpAndFsync_Floor(benchmark::State& state) {
    const QString copy = benchDir() + QStringLiteral("/copy.data");
    const QByteArray copyName = QFile::encodeName(copy);
    const QByteArray cmd = QFile::encodeName(QStringLiteral("cp '%1' '%2'").arg(fullStore(), copy));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        ::sync();
        state.ResumeTiming();
        if (std::system(cmd.constData()) != 0) state.SkipWithError("cp failed");
        // Only the copy is flushed, as the compaction flushes only its own file: a
        // system-wide sync would also wait for whatever other programs have written.
        const int fd = ::open(copyName.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("fsync failed");
        if (fd >= 0) ::close(fd);
    }
    QFile::remove(copy);
}
BENCHMARK(BM_CpAndFsync_Floor)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
