#include "../engine/model/tests/TestNodes.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSStyle> style = makeRef<TSStyle>();
    explicit Workbook(int rows)
    {
        sheet->setDocument(document.get());
        sheet->setMaxRows(rows + 1);
    }
    ~Workbook() { sheet->close(); }
    TSCell* cell(int column, int row)
    {
        if (TSCell* c = sheet->cellAtColumnIndex(column, row))
            return c;
        auto c = makeRef<TSCell>(style.get());
        sheet->insertCell(c.get(), column, row);
        return c.get();
    }
    Ref<TSExpression> sumOf(std::initializer_list<TSCell*> cells)
    {
        std::vector<Ref<TSExpression>> operands;
        for (TSCell* c : cells)
            operands.push_back(makeRef<TestReference>(c));
        return makeRef<TestSum>(std::move(operands));
    }
};

} // namespace

// One edit of A1 read by N formula cells B1..BN.
static void BM_EditUnderManyReaders(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    TSCell* head = w.cell(0, 0);
    head->setExpression(TSExprNumber::numberWithDouble(1), false);
    for (int i = 0; i < n; ++i)
        w.cell(1, i)->setExpressionWithController(w.sumOf({head}), nullptr);
    double v = 1;
    for (auto _ : state)
        head->setExpression(TSExprNumber::numberWithDouble(++v), false);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EditUnderManyReaders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Editing the head of a chain B(k) = B(k-1).
static void BM_EditChainHead(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    TSCell* head = w.cell(0, 0);
    head->setExpression(TSExprNumber::numberWithDouble(1), false);
    TSCell* previous = head;
    for (int i = 0; i < n; ++i) {
        TSCell* c = w.cell(1, i);
        c->setExpressionWithController(w.sumOf({previous}), nullptr);
        previous = c;
    }
    double v = 1;
    for (auto _ : state)
        head->setExpression(TSExprNumber::numberWithDouble(++v), false);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EditChainHead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A running-total fill B(k) = B(k-1) + A(k) in one transaction with the cycle check on.
static void BM_RunningTotalFill(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::unique_ptr<Workbook> w;
    for (auto _ : state) {
        state.PauseTiming();
        w = std::make_unique<Workbook>(n);
        for (int i = 0; i < n; ++i)
            w->cell(0, i)->setExpressionWithController(TSExprNumber::numberWithDouble(i), nullptr);
        state.ResumeTiming();
        auto controller = makeRef<TSChangeController>();
        TSCell* previous = w->cell(0, 0);
        for (int i = 1; i < n; ++i) {
            TSCell* c = w->cell(1, i);
            c->setExpressionWithController(w->sumOf({previous, w->cell(0, i)}), controller.get());
            previous = c;
        }
        controller->fireChanges();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningTotalFill)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A whole-sheet recalculation of simple formula columns over range(0) rows: numbers in A, then
// =A1+1, =A1*2+B1, =B1+1 and =C1*2+D1 down B to E. range(1) 0: the formulas as typed, each
// cell's own; 1: the workbook saved as a package and opened again, so that each column is
// one shared formula.
static void BM_RecalculateWholeSheet(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool fromPackage = state.range(1) != 0;
    constexpr int FormulaColumns = 4;
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(rows);
    sheet->setMaxColumns(FormulaColumns + 1);
    document->setLoading(true);
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(r + 1);
        sheet->setCellContent(QString::number(r % 1000), 0, r);
        sheet->setCellContent(QStringLiteral("=A%1+1").arg(n), 1, r);
        sheet->setCellContent(QStringLiteral("=A%1*2+B%1").arg(n), 2, r);
        sheet->setCellContent(QStringLiteral("=B%1+1").arg(n), 3, r);
        sheet->setCellContent(QStringLiteral("=C%1*2+D%1").arg(n), 4, r);
    }
    document->setLoading(false);
    QTemporaryDir folder;
    if (fromPackage) {
        const QString path = folder.filePath(QStringLiteral("Recalc.plenar"));
        if (!document->writeToPath(path, QString(), false, nullptr)) {
            state.SkipWithError("the package was not written");
            document->close();
            return;
        }
        document->close();
        document = TSDocument::documentAtPath(path, QString(), nullptr);
        if (!document) {
            state.SkipWithError("the package was not read");
            return;
        }
        sheet = document->sheetAtIndex(0);
    }
    for (auto _ : state)
        sheet->recalculate();
    // The last row: A = (rows-1) % 1000 = a, B = a+1, C = 3a+1, D = a+2, E = 7a+4.
    const double a = double((rows - 1) % 1000);
    if (sheet->cellDoubleValueAtColumnIndex(4, rows - 1) != 7 * a + 4)
        state.SkipWithError("wrong result");
    state.counters["µs/formula"] = benchmark::Counter(double(rows) * FormulaColumns * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    document->close();
}
BENCHMARK(BM_RecalculateWholeSheet)
    ->ArgNames({"rows", "package"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

PLENAR_BENCHMARK_APPLICATION_MAIN()
