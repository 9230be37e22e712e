// Editing commands on large sheets: Replace All over formula chains, the cancellable search,
// and fill series.

#include "TSDocument.h"
#include "TSSearch.h"
#include "TSSearchDelegate.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include "BenchFiles.h"
#include "QtBenchMain.h"

#include <optional>

namespace {

struct Workbook {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Workbook(int rows, int columns)
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        sheet->setMaxRows(rows);
        sheet->setMaxColumns(columns);
    }
    ~Workbook()
    {
        undo.removeAllActions();
        sheet->close();
        document->close();
    }
};

// Column A holds a chain: each cell adds 1 to the one above, so every replacement changes
// what all later cells read.
void BM_ReplaceAllInFormulaChain(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Workbook book(rows, 2);
    book.document->setLoading(true);
    book.sheet->setCellContent(QStringLiteral("1"), 0, 0);
    for (int r = 1; r < rows; ++r)
        book.sheet->setCellContent(QStringLiteral("=A%1+1").arg(r), 0, r);
    book.document->setLoading(false);
    auto selection = TSSelection::selectionWithRange(book.sheet.get(), {0, 0}, {0, rows - 1});
    for (auto _ : state) {
        benchmark::DoNotOptimize(selection->replaceAll(QStringLiteral("+1"), QStringLiteral("+2"), 0));
        benchmark::DoNotOptimize(selection->replaceAll(QStringLiteral("+2"), QStringLiteral("+1"), 0));
        book.undo.endEventGroup();
    }
    state.counters["µs/cell"] = benchmark::Counter(2.0 * (rows - 1) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceAllInFormulaChain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct CountingDelegate : TSSearchDelegate {
    int hits = 0;
    int finished = 0;
    void foundString(const QString&, TSSheet*, TSColumn*, TSRow*, const QString&, const QString&) override { ++hits; }
    void searchDidFinish(TSSearch*) override { ++finished; }
};

// Ten columns of texts, one cell in a thousand holding the searched word.
struct SearchBook : Workbook {
    explicit SearchBook(int cells) : Workbook(cells / 10, 10)
    {
        document->setLoading(true);
        for (int i = 0; i < cells; ++i)
            sheet->setCellContent(i % 1000 == 7 ? QStringLiteral("a needle %1").arg(i) : QStringLiteral("hay %1").arg(i),
                                  i % 10, i / 10);
        document->setLoading(false);
    }
};

// The snapshot on the main thread, the search on a worker, every hit delivered.
void BM_SearchInBackground(benchmark::State& state)
{
    const int cells = int(state.range(0));
    SearchBook book(cells);
    CountingDelegate delegate;
    auto search = TSSearch::searchWithString(QStringLiteral("NEEDLE"), {book.sheet}, &delegate);
    search->setSearchInValues(true);
    search->setSearchInComments(true);
    for (auto _ : state) {
        delegate = {};
        search->beginSearchInBackground();
        while (!delegate.finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    state.counters["hits"] = delegate.hits;
    state.counters["ns/cell"] = benchmark::Counter(cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchInBackground)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search that hits every cell, stopped from the main thread once hits arrive: how long
// stopping and joining the worker takes, and how many hits come after the stop (none).
void BM_SearchStop(benchmark::State& state)
{
    SearchBook book(1'000'000);
    CountingDelegate delegate;
    auto search = TSSearch::searchWithString(QStringLiteral("a"), {book.sheet}, &delegate);
    search->setSearchInValues(true);
    double stopMicroseconds = 0;
    int lateHits = 0;
    for (auto _ : state) {
        delegate = {};
        search->beginSearchInBackground();
        while (delegate.hits == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QElapsedTimer clock;
        clock.start();
        search->stopSearch();
        search->waitUntilDone();
        stopMicroseconds = std::max(stopMicroseconds, clock.nsecsElapsed() / 1000.0);
        const int atStop = delegate.hits;
        QCoreApplication::processEvents();
        lateHits += delegate.hits - atStop;
    }
    state.counters["stop+join µs"] = stopMicroseconds;
    state.counters["hits after stop"] = lateHits;
}
BENCHMARK(BM_SearchStop)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten columns of a linear series over a whole sheet, three times, each undoable. The peak is
// the most any one fill added to the resident size; what a fill keeps (its cells and its undo)
// is counted on the heap.
void BM_FillSeriesDown(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const double cells = double(rows) * 10;
    Workbook book(rows, 10);
    auto selection = TSSelection::selectionWithRange(book.sheet.get(), {0, 0}, {9, rows - 1});
    double peak = 0;
    const double heapBefore = plenarbench::liveHeapBytes();
    for (auto _ : state) {
        plenarbench::resetPeak();
        const double before = plenarbench::currentResident();
        selection->fillDownWithStartValue(1.0, 1.0, std::nullopt, 0, 0);
        book.undo.endEventGroup();
        peak = std::max(peak, plenarbench::peakResident() - before);
    }
    state.counters["ns/cell"] = benchmark::Counter(cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
    state.counters["peak B/cell"] = peak / cells;
    state.counters["kept B/cell/fill"] = (plenarbench::liveHeapBytes() - heapBefore) / cells / double(state.iterations());
}
BENCHMARK(BM_FillSeriesDown)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten columns: keys in A, and in B to J formulas that read their left neighbour and the cell
// above, so that every moved row rebuilds its formulas and the whole web is recalculated.
void BM_SortRowsWithFormulas(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Workbook book(rows, 10);
    book.document->setLoading(true);
    static const char letters[] = "ABCDEFGHIJ";
    unsigned seed = 12345;
    for (int r = 0; r < rows; ++r) {
        seed = seed * 1103515245u + 12345u;
        book.sheet->setCellContent(QString::number((seed >> 8) % 100000), 0, r);
        for (int c = 1; c < 10; ++c)
            book.sheet->setCellContent(r == 0 ? QStringLiteral("=%1%2").arg(QLatin1Char(letters[c - 1])).arg(r + 1)
                                              : QStringLiteral("=%1%2+%3%4")
                                                    .arg(QLatin1Char(letters[c - 1]))
                                                    .arg(r + 1)
                                                    .arg(QLatin1Char(letters[c]))
                                                    .arg(r),
                                       c, r);
    }
    book.document->setLoading(false);
    auto selection = TSSelection::selectionWithRange(book.sheet.get(), {0, 0}, {9, rows - 1});
    bool ascending = true;
    for (auto _ : state) {
        selection->sortRowsBySortDescriptors({TSSortDescriptor(0, ascending)});
        ascending = !ascending;
        book.undo.endEventGroup();
    }
    state.counters["µs/row"] = benchmark::Counter(rows * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_SortRowsWithFormulas)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
