// The paste engine on long columns: copy-fill, shifts with their undo and a moved block of
// running totals. Each should grow linearly (10k → 100k about ×10) and evaluate every
// dependant once; "evaluations" counts formula evaluations per iteration.

#include "TSCell.h"
#include "TSDocument.h"
#include "TSEvaluationCount.h"
#include "TSPasteboardData.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QApplication>
#include <QColor>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

struct Workbook {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSSelection> selection;
    explicit Workbook(int rows)
    {
        document->setUndoManager(&undo);
        document->addSheet(sheet.get());
        sheet->setMaxRows(2 * rows + 10);
        selection = makeRef<TSSelection>(sheet.get());
    }
    ~Workbook()
    {
        selection = nullptr;
        undo.removeAllActions();
        document->close();
    }
    // A: numbers 1..n; B: the formula made for each row (r counts from 0).
    template <typename Formula>
    void fill(int n, Formula formula)
    {
        for (int r = 0; r < n; ++r)
            sheet->setCellContent(QString::number(r + 1), 0, r);
        for (int r = 0; r < n; ++r)
            sheet->setCellContent(formula(r), 1, r);
        undo.removeAllActions();
    }
};

void report(benchmark::State& state, std::uint64_t evaluations, int n)
{
    state.counters["evaluations"] = benchmark::Counter(double(evaluations) / double(state.iterations()));
    state.counters["per_row"] = benchmark::Counter(double(evaluations) / double(state.iterations()) / n);
}

} // namespace

// =A1+1 in A2 pasted onto A2:An: a chain of n formulas.
static void BM_CopyFillChain(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Workbook w(n);
        w.sheet->setCellContent(QStringLiteral("1"), 0, 0);
        w.sheet->setCellContent(QStringLiteral("=A1+1"), 0, 1);
        Ref<TSPasteboardData> block = w.selection->pasteboardDataWithMode(0, {0, 1}, {0, 1});
        w.selection->setRangeFromColumnIndex(0, 1, 0, n - 1);
        const std::uint64_t before = TSEvaluationCount::count();
        state.ResumeTiming();
        w.selection->pastePasteboardData(block.get(), true, true, true, true, 0, false, {0, 1}, {0, n - 1});
        state.PauseTiming();
        evaluations += TSEvaluationCount::count() - before;
        if (w.sheet->cellAtColumnIndex(0, n - 1)->doubleValue() != n)
            state.SkipWithError("wrong result");
        state.ResumeTiming();
    }
    report(state, evaluations, n);
}
BENCHMARK(BM_CopyFillChain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cells inserted (deleted) at A2:B2 with a shift, then the undo; B reads A of its own row.
// With a second argument of 1, every A cell has a comment and every other B cell a colour.
static void shift(benchmark::State& state, bool insert)
{
    const int n = int(state.range(0));
    Workbook w(n);
    w.fill(n, [](int r) { return QStringLiteral("=A%1*2").arg(r + 1); });
    if (state.range(1)) {
        for (int r = 0; r < n; ++r) {
            w.sheet->setCellComment(QStringLiteral("note %1").arg(r), 0, r);
            if (r % 2 == 0)
                w.sheet->setCellBackgroundColor(QColor(Qt::yellow), 1, r);
        }
        w.undo.removeAllActions();
    }
    std::uint64_t evaluations = 0;
    std::size_t undoEntries = 0; // leaf actions of the command's undo group
    for (auto _ : state) {
        const std::uint64_t before = TSEvaluationCount::count();
        w.selection->setRangeFromColumnIndex(0, 1, 1, 1);
        if (insert)
            w.selection->insertCellsAndShiftCellsDown();
        else
            w.selection->deleteCellsAndShiftCellsUp();
        w.undo.endEventGroup();
        undoEntries = w.undo.undoActionCount();
        w.undo.undo();
        evaluations += TSEvaluationCount::count() - before;
    }
    state.counters["undo_entries"] = double(undoEntries);
    if (w.sheet->cellAtColumnIndex(1, n - 1)->doubleValue() != 2.0 * n)
        state.SkipWithError("wrong result after undo");
    report(state, evaluations, n);
}

static void BM_ShiftInsertWithUndo(benchmark::State& state)
{
    shift(state, true);
}
BENCHMARK(BM_ShiftInsertWithUndo)->ArgsProduct({{10'000, 100'000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ShiftDeleteWithUndo(benchmark::State& state)
{
    shift(state, false);
}
BENCHMARK(BM_ShiftDeleteWithUndo)->ArgsProduct({{10'000, 100'000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

// B holds running totals (Bk = Bk-1 + Ak); the block B1:Bn is moved to D1 and back by undo.
static void BM_MoveRunningTotals(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    w.fill(n, [](int r) { return r == 0 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(r).arg(r + 1); });
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        const std::uint64_t before = TSEvaluationCount::count();
        w.selection->setRangeFromColumnIndex(1, 0, 1, n - 1);
        w.selection->moveTo(w.selection->rangeMovedTo({3, 0}));
        w.undo.endEventGroup();
        w.undo.undo();
        evaluations += TSEvaluationCount::count() - before;
    }
    const double total = double(n) * (n + 1) / 2;
    if (w.sheet->cellAtColumnIndex(1, n - 1)->doubleValue() != total)
        state.SkipWithError("wrong result after undo");
    report(state, evaluations, n);
}
BENCHMARK(BM_MoveRunningTotals)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// n lines of tabular text from another program (a number, a text, a date, a time and a
// formula reading the line above), pasted at A1 with undo.
static void BM_PasteTabularText(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray text;
    text.reserve(qsizetype(n) * 48);
    for (int r = 0; r < n; ++r)
        text += QByteArray::number(r + 1) + "\titem " + QByteArray::number(r) + "\t12/24/2024\t12:30\t=A"
                + QByteArray::number(r > 0 ? r : 1) + "*2\r\n";
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Workbook w(n);
        w.selection->setColumnIndex(0, 0);
        const std::uint64_t before = TSEvaluationCount::count();
        state.ResumeTiming();
        w.selection->pasteStringData(text);
        state.PauseTiming();
        evaluations += TSEvaluationCount::count() - before;
        if (w.sheet->cellAtColumnIndex(4, n - 1)->doubleValue() != 2.0 * (n - 1))
            state.SkipWithError("wrong result");
        state.ResumeTiming();
    }
    report(state, evaluations, n);
}
BENCHMARK(BM_PasteTabularText)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Copy of A1:Bn (numbers, and formulas reading them) as it goes on the clipboard, step by
// step: 0 the clipboard items, 1 the block alone, 2 its keyed archive, 3 the tabular text,
// 4 the copy command onto the clipboard, 5 the block read back from its archive.
static void BM_CopyFormulas(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int step = int(state.range(1));
    Workbook w(n);
    w.fill(n, [](int r) { return QStringLiteral("=A%1*2+$A$1").arg(r + 1); });
    w.selection->setRangeFromColumnIndex(0, 0, 1, n - 1);
    Ref<TSPasteboardData> block = w.selection->pasteboardDataWithMode(0);
    const QByteArray archive = step == 5 ? block->archivedData() : QByteArray();
    std::size_t bytes = 0;
    for (auto _ : state) {
        switch (step) {
        case 0:
            for (const auto& item : w.selection->pasteboardItemsWithMode(0))
                bytes = std::size_t(item.second.size());
            break;
        case 1:
            benchmark::DoNotOptimize(w.selection->pasteboardDataWithMode(0));
            break;
        case 2:
            bytes = std::size_t(block->archivedData().size());
            break;
        case 3:
            bytes = std::size_t(w.selection->stringWithTabularText(false).size());
            break;
        case 4:
            w.selection->copyAsInternal();
            break;
        default:
            if (!TSPasteboardData::pasteboardDataWithData(archive))
                state.SkipWithError("no block");
            break;
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CopyFormulas)->ArgsProduct({{10'000, 100'000}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMillisecond)->Iterations(3);

PLENAR_BENCHMARK_APPLICATION_MAIN()
