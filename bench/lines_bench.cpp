// Rows inserted and removed in sheets of 100,000 rows: position formulas and the formulas
// that read them are evaluated once per operation, merged blocks follow in bulk.

#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

// A sheet of 100,000 rows: numbers in A, =A<r>*2 in B and =B<r>+A<r+1> in C on every row,
// and a sum over ten rows every hundred. A block of N rows goes in at row 2 as one operation
// and undo takes it out again; then N rows from row 2 go and undo puts them back. Each step
// costs about the rows below it, whatever N.
struct RowBlockSheet : Workbook {
    static constexpr int Rows = 100'000;
    RowBlockSheet()
        : Workbook(Rows)
    {
        undo.disableUndoRegistration();
        document->setLoading(true);
        for (int i = 0; i < Rows; ++i) {
            const QString row = QString::number(i + 1);
            sheet->setCellContent(QString::number(i), 0, i);
            sheet->setCellContent(QStringLiteral("=A%1*2").arg(row), 1, i);
            sheet->setCellContent(QStringLiteral("=B%1+A%2").arg(row).arg(i + 2), 2, i);
            if (i % 100 == 50 && i + 10 < Rows)
                sheet->setCellContent(QStringLiteral("=SUM(A%1:A%2)").arg(i + 1).arg(i + 10), 3, i);
        }
        document->setLoading(false);
        sheet->recalculate();
        undo.enableUndoRegistration();
        undo.removeAllActions();
        rowsAtFirst = sheet->rows().size();
    }
    qsizetype rowsAtFirst = 0;
    bool followed() const { return sheet->cellContentAtColumnIndex(2, Rows - 1) == QStringLiteral("=B%1+A%2").arg(Rows).arg(Rows + 1); }
};

template <typename Step>
void timeRowBlock(benchmark::State& state, Step step)
{
    RowBlockSheet w;
    const int n = int(state.range(0));
    double act = 0;
    double back = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step(w.sheet.get(), n);
        w.undo.endEventGroup();
        act += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        w.undo.undo();
        back += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!w.followed() || w.sheet->rows().size() != w.rowsAtFirst)
        state.SkipWithError(("the sheet did not come back: " + w.sheet->cellContentAtColumnIndex(2, RowBlockSheet::Rows - 1).toStdString()
                             + " " + std::to_string(w.sheet->rows().size())).c_str());
    state.counters["step_ms"] = benchmark::Counter(act * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["undo_ms"] = benchmark::Counter(back * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_InsertRowsAtRowTwo(benchmark::State& state)
{
    timeRowBlock(state, [](TSSheet* sheet, int n) { sheet->insertRowsAtIndex(1, n); });
}
BENCHMARK(BM_InsertRowsAtRowTwo)->Arg(1)->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteRowsAtRowTwo(benchmark::State& state)
{
    timeRowBlock(state, [](TSSheet* sheet, int n) { sheet->removeRowsAtIndex(1, n); });
}
BENCHMARK(BM_DeleteRowsAtRowTwo)->Arg(1)->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN();
