// Opening a store in the list window, offscreen: from the command to a painted
// list, for a full store (32,766 records) and for a store of 100, beside the
// cost of reading every record of the full store whole; the first open (the window
// made, loaded and opened) and a scroll through the whole full store, each beside a
// bare tree view over the same model and of the same size as the window's list. The
// full store is the one the store benchmarks keep in $TOVARO_BENCH_DIR (made there
// when missing).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include "BenchWindows.h"
#include "MailStore.h"
#include "StoreList.h"
#include "TyakuForm.h"
#include "app/AppSetup.h"
#include "records/RecordFile.h"

namespace {

using bench_support::benchDir;

stores::MailRecord sampleMail(int i) {
    stores::MailRecord r;
    r.fill(QStringLiteral("件名 %1 のお知らせ").arg(i),
           QStringLiteral("2026/12/17 10:%1:00").arg(i % 60),
           QStringLiteral("差出人%1 <sender%1@example.jp>").arg(i),
           QStringLiteral("本文の一行目です。\n").repeated(200));
    return r;
}

// A store file of n records at path, written once and kept.
void makeStore(const QString& path, int n) {
    const qint64 size = qint64(n) * stores::kMailRecordLength;
    if (QFileInfo(path).size() == size) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("bench dir");
    for (int i = 1; i <= n; ++i) f.write(sampleMail(i).data(), stores::kMailRecordLength);
}

// A program folder whose received store is a link to the kept store of n records.
struct ProgramFolder {
    QTemporaryDir dir;
    explicit ProgramFolder(int n) {
        const QString kept =
            benchDir() + (n == records::kMaxRecords ? QStringLiteral("/full.data")
                                                    : QStringLiteral("/store%1.data").arg(n));
        makeStore(kept, n);
        QDir(dir.path()).mkpath(QStringLiteral("★MailData"));
        QFile::link(kept, dir.path() + QStringLiteral("/★MailData/kvldata2.data"));
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    }
};

void openStore(benchmark::State& state, int n) {
    ProgramFolder folder(n);
    TyakuForm* f = forms::tyakuForm();
    for (auto _ : state) {
        f->ShowStoreList(stores::Store::Received);
        f->MailListView->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f->MailListView->model()->rowCount());
        state.PauseTiming();
        f->hide();
        state.ResumeTiming();
    }
    delete f;
}

// The size of the window's list as a first open shows it, for the bare views.
QSize listSize() {
    static const QSize size = [] {
        TyakuForm* f = forms::tyakuForm();
        f->ShowStoreList(stores::Store::Received);
        const QSize s = f->MailListView->size();
        delete f;
        QCoreApplication::processEvents();
        return s;
    }();
    return size;
}

// The first open: the window is made, loaded and opened on the store, as the first
// click on a store's command does.
void firstOpen(benchmark::State& state, int n) {
    ProgramFolder folder(n);
    listSize();
    for (auto _ : state) {
        TyakuForm* f = forms::tyakuForm();
        f->ShowStoreList(stores::Store::Received);
        f->MailListView->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f->MailListView->model()->rowCount());
        state.PauseTiming();
        delete f;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Its floor: a bare tree view over the same lazy model, made and shown the same way.
void firstOpenBare(benchmark::State& state, int n) {
    ProgramFolder folder(n);
    const QSize size = listSize();
    for (auto _ : state) {
        auto* view = new QTreeView;
        auto* model = new StoreList(view);
        view->setModel(model);
        view->resize(size);
        model->setStore(stores::storePath(stores::Store::Received), n);
        view->show();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->model()->rowCount());
        state.PauseTiming();
        delete view;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_FirstOpenWithConstruction_StoreOf100(benchmark::State& state) { firstOpen(state, 100); }
void BM_FirstOpenBareTreeView_StoreOf100(benchmark::State& state) { firstOpenBare(state, 100); }
void BM_FirstOpenWithConstruction_FullStore(benchmark::State& state) {
    firstOpen(state, records::kMaxRecords);
}
void BM_FirstOpenBareTreeView_FullStore(benchmark::State& state) {
    firstOpenBare(state, records::kMaxRecords);
}

// Top to bottom a page at a time, each page painted, as a reader paging down does.
void scrollThrough(QAbstractItemView* view) {
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    view->viewport()->repaint();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
    }
}

void BM_ScrollFullStore(benchmark::State& state) {
    ProgramFolder folder(records::kMaxRecords);
    TyakuForm* f = forms::tyakuForm();
    f->ShowStoreList(stores::Store::Received);
    QCoreApplication::processEvents();
    for (auto _ : state) scrollThrough(f->MailListView);
    delete f;
    QCoreApplication::processEvents();
}

void BM_ScrollFullStoreBareTreeView(benchmark::State& state) {
    ProgramFolder folder(records::kMaxRecords);
    QTreeView view;
    auto* model = new StoreList(&view);
    view.setModel(model);
    view.resize(listSize());
    model->setStore(stores::storePath(stores::Store::Received), records::kMaxRecords);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) scrollThrough(&view);
}

void BM_OpenFullStore(benchmark::State& state) { openStore(state, records::kMaxRecords); }
void BM_OpenStoreOf100(benchmark::State& state) { openStore(state, 100); }

void BM_ReadEveryRecordWhole_FullStore(benchmark::State& state) {
    ProgramFolder folder(records::kMaxRecords);
    const QString path = stores::storePath(stores::Store::Received);
    stores::MailRecord r;
    for (auto _ : state) {
        for (int k = 1; k <= records::kMaxRecords; ++k)
            benchmark::DoNotOptimize(stores::ReadRecord(path, k, r).ok());
    }
}

BENCHMARK(BM_FirstOpenWithConstruction_StoreOf100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenBareTreeView_StoreOf100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenWithConstruction_FullStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenBareTreeView_FullStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollFullStore)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ScrollFullStoreBareTreeView)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_OpenFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenStoreOf100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEveryRecordWhole_FullStore)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv); }
