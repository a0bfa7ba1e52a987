// Opening the address book window, offscreen: from the command to a painted list, for a
// book of 100 entries and for a full one (32,766). Compare with list_bench's
// BM_OpenStoreOf100 and BM_OpenFullStore: the list reads its rows as they are shown,
// so the full book should cost about what the short one does.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include "AddressRecord.h"
#include "BenchWindows.h"
#include "FriendForm.h"
#include "records/RecordFile.h"

namespace {

using bench_support::benchDir;

// A book of n entries at path, written once and kept.
void makeBook(const QString& path, int n) {
    const qint64 size = qint64(n) * stores::kAddressRecordLength;
    if (QFileInfo(path).size() == size) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("bench dir");
    for (int i = 1; i <= n; ++i)
        f.write(*stores::makeAddressRecord(QStringLiteral("取引先 %1 様").arg(i),
                                           QStringLiteral("person%1@example.jp").arg(i)));
}

// A program folder whose address book is a link to the kept book of n entries.
struct ProgramFolder {
    QTemporaryDir dir;
    explicit ProgramFolder(int n) {
        const QString kept = benchDir() + QStringLiteral("/book%1.data").arg(n);
        makeBook(kept, n);
        QDir(dir.path()).mkpath(QStringLiteral("★MailData"));
        QFile::link(kept, dir.path() + QStringLiteral("/★MailData/kvldata20.data"));
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    }
};

// The window made, loaded (which fills the list) and shown, as the menu entry does.
void openBook(benchmark::State& state, int n) {
    ProgramFolder folder(n);
    for (auto _ : state) {
        FriendForm* f = forms::friendForm();
        f->show();
        f->MailListView->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f->MailListView->model()->rowCount());
        state.PauseTiming();
        delete f;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_OpenAddressBookOf100(benchmark::State& state) { openBook(state, 100); }
void BM_OpenFullAddressBook(benchmark::State& state) { openBook(state, records::kMaxRecords); }

BENCHMARK(BM_OpenAddressBookOf100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFullAddressBook)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv); }
