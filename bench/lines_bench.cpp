// Rows inserted and removed in sheets of 100,000 rows: position formulas and the formulas
// that read them are evaluated once per operation, merged blocks follow in bulk.

#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

namespace {

struct Workbook {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    explicit Workbook(int rows)
    {
        document->setLocale(TSLocale::internalLocale());
        document->setUndoManager(&undo);
        sheet->setMaxRows(2 * rows);
        sheet->setDocument(document.get());
        document->addSheet(sheet.get());
    }
    ~Workbook()
    {
        sheet->close();
        document->close();
    }
};

// Column A: ROW(); column B: a running total of column A (Bk = B(k-1) + Ak). A row inserted
// at the top changes every ROW() and so every total; undo takes the row out again.
void BM_InsertRowAboveRowFormulas(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    w.undo.disableUndoRegistration();
    for (int i = 0; i < n; ++i) {
        w.sheet->setCellContent(QStringLiteral("=ROW()"), 0, i);
        w.sheet->setCellContent(i == 0 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(i).arg(i + 1), 1, i);
    }
    w.undo.enableUndoRegistration();
    w.undo.removeAllActions();
    for (auto _ : state) {
        w.sheet->insertRowAtIndex(0);
        w.undo.endEventGroup();
        w.undo.undo();
    }
    const double expected = double(n) * (n + 1) / 2;
    if (w.sheet->cellDoubleValueAtColumnIndex(1, n - 1) != expected)
        state.SkipWithError("wrong running total");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertRowAboveRowFormulas)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One merged block of 2 x 3 cells every ten rows; a row removed at the top and put back, then
// a row inserted inside the first block and taken out again.
void BM_RowsThroughMergedBlocks(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    w.undo.disableUndoRegistration();
    for (int i = 0; i + 3 <= n; i += 10) {
        w.sheet->setCellContent(QString::number(i), 0, i);
        w.sheet->mergeCellsFrom({0, i}, {1, i + 2}, {0, i});
    }
    w.undo.enableUndoRegistration();
    w.undo.removeAllActions();
    for (auto _ : state) {
        w.sheet->removeRowAtIndex(0);
        w.undo.endEventGroup();
        w.undo.undo();
        w.sheet->insertRowAtIndex(1);
        w.undo.endEventGroup();
        w.undo.undo();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RowsThroughMergedBlocks)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN();
