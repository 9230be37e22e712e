// Cell and range references at 10,000 and 100,000 rows: filling a column under a sum over
// all of it, inserting a row above running totals (also at 300,000, past the cache), and one
// edit read by many formulas.

#include "../engine/model/tests/TestNodes.h"
#include "NotificationCenter.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprRangeReference.h"
#include "TSNotifications.h"
#include "TSSheet.h"

#include <QApplication>
#include <memory>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    explicit Workbook(int rows)
    {
        sheet->setDocument(document.get());
        sheet->setMaxRows(rows + 1000);
    }
    ~Workbook() { sheet->close(); }
    // SUM over a column range, stored at (column, row) without recalculation.
    TestRangeSum* sumAt(int column, int row, int fromRow, bool fixedFrom, int toRow)
    {
        auto range = makeRef<TSExprRangeReference>(sheet.get(), 0, false, fromRow, fixedFrom, 0, false, toRow, false);
        auto sum = makeRef<TestRangeSum>(range.get());
        sheet->createCellAtColumnIndex(column, row)->setExpressionWithController(sum.get(), nullptr);
        return sum.get();
    }
};

} // namespace

// Values typed into A1..An in one transaction while B1 holds SUM(A1:An): each value is one
// added cell under the range, and the sum is evaluated once when the fill fires.
// The same fill with no formula over it (sum:0) for comparison, and with the cycle check
// off (unchecked:1) as a fill of plain values may have it.
static void BM_FillColumnUnderSum(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool withSum = state.range(1) != 0;
    int evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Workbook>(n);
        TestRangeSum* sum = withSum ? w->sumAt(1, 0, 0, false, n - 1) : nullptr;
        state.ResumeTiming();
        auto controller = makeRef<TSChangeController>();
        controller->beginWithObject(nullptr);
        // Values close no cycle: the check is off, as for the loaders' bulk loads.
        controller->setCheckCircular(state.range(2) == 0);
        controller->reserve(std::size_t(n));
        {
            TSChangeController::OpenTransaction open(controller.get());
            for (int i = 0; i < n; ++i)
                w->sheet->createCellAtColumnIndex(0, i)->setExpressionWithController(
                    TSExprNumber::numberWithDouble(i).get(), controller.get());
        }
        controller->fireChanges();
        state.PauseTiming();
        evaluations = sum ? sum->evaluations : 0;
        if (sum && w->sheet->cellDoubleValueAtColumnIndex(1, 0) != double(n) * (n - 1) / 2)
            state.SkipWithError("wrong sum");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["sum evaluations"] = evaluations;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FillColumnUnderSum)
    ->ArgNames({"rows", "sum", "unchecked"})
    ->Args({10'000, 1, 0})
    ->Args({100'000, 1, 0})
    ->Args({10'000, 1, 1})
    ->Args({100'000, 1, 1})
    ->Args({10'000, 0, 0})
    ->Args({100'000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Running totals Bk = SUM(A$1:Ak) for k = 1..n, then a row inserted at the top: every range
// moves down without reading a cell again (no sum is evaluated).
static void BM_InsertRowAboveRunningTotals(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    for (int i = 0; i < n; ++i)
        w.sheet->createCellAtColumnIndex(0, i)->setExpression(TSExprNumber::numberWithDouble(1).get(), false);
    std::vector<TestRangeSum*> sums;
    for (int i = 0; i < n; ++i)
        sums.push_back(w.sumAt(1, i, 0, true, i));
    for (auto _ : state)
        w.sheet->insertRowAtIndex(0);
    int evaluations = 0;
    for (TestRangeSum* s : sums)
        evaluations += s->evaluations;
    state.counters["sum evaluations"] = evaluations;
    const int moved = int(state.iterations());
    if (w.sheet->cellContentAtColumnIndex(1, n - 1 + moved)
        != QStringLiteral("=SUM(A$%1:A%2)").arg(moved + 1).arg(n + moved))
        state.SkipWithError("a running total did not follow");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertRowAboveRunningTotals)->Arg(10'000)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ck = $A$1*Bk typed for k = 1..n, then A1 edited: every product is evaluated once.
static void BM_EditUnderAbsoluteProducts(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    w.sheet->setCellContent(QStringLiteral("2"), 0, 0);
    for (int i = 0; i < n; ++i) {
        w.sheet->setCellContent(QString::number(i), 1, i);
        w.sheet->setCellContent(QStringLiteral("=$A$1*B%1").arg(i + 1), 2, i);
    }
    // Counted once outside the timing: watching the sheet makes every cell post its change.
    int evaluated = 0;
    const int marker = 0;
    NotificationCenter::defaultCenter().addObserver(&marker, TSNotification::SheetChanged, w.sheet.get(),
                                                    [&](const Notification& note) {
                                                        if (note.userInfo.value(TSUserInfo::Changed) == QStringLiteral("stringvalue"))
                                                            ++evaluated;
                                                    });
    w.sheet->setCellContent(QStringLiteral("3"), 0, 0);
    NotificationCenter::defaultCenter().removeObserver(&marker);
    double value = 3;
    for (auto _ : state)
        w.sheet->setCellContent(QString::number(++value), 0, 0);
    state.counters["cells evaluated per edit"] = evaluated;
    if (w.sheet->cellDoubleValueAtColumnIndex(2, n - 1) != value * (n - 1))
        state.SkipWithError("wrong product");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EditUnderAbsoluteProducts)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

PLENAR_BENCHMARK_APPLICATION_MAIN()
