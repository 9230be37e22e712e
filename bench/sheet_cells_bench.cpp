#include "../engine/model/tests/TestNodes.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSEvaluationCount.h"
#include "TSExprNumber.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

constexpr int FormulaColumns = 10;

// Column 0 holds numbers; each of the next ten columns reads the cell to its left and the
// cell above it (row 0 reads only the left), so the sheet is one dependency web.
struct FormulaSheet {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSStyle> style = makeRef<TSStyle>();
    std::vector<TestSum*> sums;

    explicit FormulaSheet(int rows)
    {
        sheet->setDocument(document.get());
        sheet->setMaxRows(rows);
        sheet->setMaxColumns(FormulaColumns + 1);
        document->setLoading(true);
        for (int r = 0; r < rows; ++r) {
            cell(0, r)->setExpression(TSExprNumber::numberWithDouble(r).get(), true);
            for (int c = 1; c <= FormulaColumns; ++c) {
                std::vector<Ref<TSExpression>> operands{makeRef<TestReference>(cell(c - 1, r))};
                if (r > 0)
                    operands.push_back(makeRef<TestReference>(cell(c, r - 1)));
                auto sum = makeRef<TestSum>(std::move(operands));
                sums.push_back(sum.get());
                cell(c, r)->setExpression(sum.get(), true);
            }
        }
        document->setLoading(false);
    }
    ~FormulaSheet() { sheet->close(); }

    TSCell* cell(int column, int row)
    {
        if (TSCell* c = sheet->cellAtColumnIndex(column, row))
            return c;
        auto c = makeRef<TSCell>(style.get());
        sheet->insertCell(c.get(), column, row);
        return c.get();
    }
};

struct Progress : TSChangeProgressDelegate {
    int calls = 0;
    void setProgress(float) override { ++calls; }
};

void BM_RecalculateSheet(benchmark::State& state)
{
    FormulaSheet workbook(int(state.range(0)));
    Progress progress;
    long evaluations = 0;
    for (auto _ : state) {
        for (TestSum* s : workbook.sums)
            s->evaluations = 0;
        workbook.sheet->recalculate(&progress);
        state.PauseTiming();
        for (TestSum* s : workbook.sums) {
            if (s->evaluations != 1) {
                state.SkipWithError("a formula cell was not evaluated exactly once");
                break;
            }
            evaluations += s->evaluations;
        }
        state.ResumeTiming();
    }
    state.counters["formulas"] = double(workbook.sums.size());
    state.counters["evaluations/iteration"] = double(evaluations) / double(state.iterations());
    state.counters["progress calls/iteration"] = double(progress.calls) / double(state.iterations());
}
BENCHMARK(BM_RecalculateSheet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typed formulas as a user or a file gives them: a number in A, then =A1+1, =B1+1 ... across ten
// columns, recalculated as a whole sheet.
void BM_RecalculateTypedFormulas(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(rows);
    sheet->setMaxColumns(FormulaColumns + 1);
    document->setLoading(true);
    static const char letters[] = "ABCDEFGHIJK";
    for (int r = 0; r < rows; ++r) {
        sheet->setCellContent(QString::number(r), 0, r);
        for (int c = 1; c <= FormulaColumns; ++c)
            sheet->setCellContent(QStringLiteral("=%1%2+1").arg(QLatin1Char(letters[c - 1])).arg(r + 1), c, r);
    }
    document->setLoading(false);
    for (auto _ : state)
        sheet->recalculate();
    state.counters["µs/formula"] = benchmark::Counter(double(rows) * FormulaColumns * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    document->close();
}
BENCHMARK(BM_RecalculateTypedFormulas)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typed sums over short windows, =SUM(A1:A10), =SUM(A2:A11) ..., recalculated as a whole sheet:
// a range read by SUM at every formula.
void BM_RecalculateWindowSums(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(rows + 10);
    document->setLoading(true);
    for (int r = 0; r < rows + 9; ++r)
        sheet->setCellContent(QString::number(r), 0, r);
    for (int r = 0; r < rows; ++r)
        sheet->setCellContent(QStringLiteral("=SUM(A%1:A%2)").arg(r + 1).arg(r + 10), 1, r);
    document->setLoading(false);
    const std::uint64_t before = TSEvaluationCount::count();
    for (auto _ : state)
        sheet->recalculate();
    state.counters["evaluations/iteration"] = double(TSEvaluationCount::count() - before) / double(state.iterations());
    if (sheet->cellDoubleValueAtColumnIndex(1, rows - 1) != 10.0 * (rows - 1) + 45)
        state.SkipWithError("wrong sum");
    state.counters["µs/formula"] = benchmark::Counter(double(rows) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    document->close();
}
BENCHMARK(BM_RecalculateWindowSums)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
