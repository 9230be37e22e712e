// Statistical and lookup functions: the cost of one evaluation of an exact-match VLOOKUP, a
// RANK and a COUNTIF over a column of 10,000 and 100,000 values, each one pass over the
// range; and the recalculation of a whole column of RANKs, exact VLOOKUPs, exact MATCHes and
// COUNTIFs in a sheet, which share what they keep of the range.

#include "TSConditionalFunctions.h"
#include "TSDocument.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSLookupFunctions.h"
#include "TSStatisticalFunctions.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// A two-column table: keys 0, 1, 2 ... and their halves.
class TableRange : public TSExpression {
public:
    explicit TableRange(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            m_keys.append(TSExprNumber::numberWithDouble(i));
            m_values.append(TSExprNumber::numberWithDouble(i * 0.5));
        }
    }
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override { into.append(m_keys); }
    bool isMatrix() const override { return true; }
    _TSSize matrixSize() const override { return _TSSize{2, int(m_keys.size())}; }
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override { return x == 0 ? m_keys.at(y) : m_values.at(y); }

private:
    QList<Ref<TSExpression>> m_keys;
    QList<Ref<TSExpression>> m_values;
};

template <typename Function>
void evaluate(benchmark::State& state, std::initializer_list<TSExpression*> arguments)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (TSExpression* argument : arguments)
        list->addExpression(argument);
    Ref<Function> function = makeRef<Function>(list.get());
    double total = 0;
    for (auto _ : state)
        total += function->doubleValue();
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VLookUpExact(benchmark::State& state)
{
    Ref<TableRange> table = makeRef<TableRange>(int(state.range(0)));
    evaluate<TSFuncVLookUp>(state, {TSExprNumber::numberWithDouble(double(state.range(0) - 1)).get(), table.get(),
                                    TSExprNumber::numberWithDouble(2).get(), TSExprNumber::numberWithDouble(0).get()});
}
BENCHMARK(BM_VLookUpExact)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Rank(benchmark::State& state)
{
    Ref<TableRange> table = makeRef<TableRange>(int(state.range(0)));
    evaluate<TSFuncRank>(state, {TSExprNumber::numberWithDouble(7).get(), table.get()});
}
BENCHMARK(BM_Rank)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CountIf(benchmark::State& state)
{
    Ref<TableRange> table = makeRef<TableRange>(int(state.range(0)));
    evaluate<TSFuncCountIf>(state, {table.get(), TSExprString::stringWithString("<500").get()});
}
BENCHMARK(BM_CountIf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A sheet of n rows: A holds n numbers, B their halves, C the formula(row) typed in each row.
struct FormulaColumn {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    FormulaColumn(int n, const std::function<QString(int row)>& formula)
    {
        document->setLocale(TSLocale::internalLocale());
        sheet->setDocument(document.get());
        sheet->setMaxRows(n + 1);
        for (int i = 0; i < n; ++i) {
            const int value = int((qint64(i) * 7919) % n);
            sheet->setCellContent(QString::number(value), 0, i);
            sheet->setCellContent(QString::number(value * 0.5), 1, i);
        }
        for (int i = 0; i < n; ++i) {
            const QString text = formula(i);
            if (!text.isEmpty())
                sheet->setCellContent(text, 2, i);
        }
    }
    ~FormulaColumn() { sheet->close(); }
};

// Each iteration edits a number of the table, which recalculates the whole column.
void recalculate(benchmark::State& state, const std::function<QString(int row)>& formula)
{
    const int n = int(state.range(0));
    FormulaColumn column(n, formula);
    TSSheet* sheet = column.sheet.get();
    int edit = 0;
    for (auto _ : state)
        sheet->setCellContent(QString::number(++edit % n), 0, 0);
    benchmark::DoNotOptimize(sheet->cellAtColumnIndex(2, n - 1));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RankColumnRecalculation(benchmark::State& state)
{
    const int n = int(state.range(0));
    recalculate(state, [n](int row) { return QStringLiteral("=RANK(A%1;A$1:A$%2)").arg(row + 1).arg(n); });
}
BENCHMARK(BM_RankColumnRecalculation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VLookUpColumnRecalculation(benchmark::State& state)
{
    const int n = int(state.range(0));
    recalculate(state, [n](int row) { return QStringLiteral("=VLOOKUP(%1;A$1:B$%2;2;0)").arg(row).arg(n); });
}
BENCHMARK(BM_VLookUpColumnRecalculation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 COUNTIFs (one per row of the first 10,000, each with its own bound) over all n rows.
void BM_CountIfColumnRecalculation(benchmark::State& state)
{
    const int n = int(state.range(0));
    recalculate(state, [n](int row) {
        if (row >= 10000)
            return QString();
        return row % 2 ? QStringLiteral("=COUNTIF(A$1:A$%1;\"<%2\")").arg(n).arg(row) : QStringLiteral("=COUNTIF(A$1:A$%1;A%2)").arg(n).arg(row + 1);
    });
}
BENCHMARK(BM_CountIfColumnRecalculation)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MatchColumnRecalculation(benchmark::State& state)
{
    const int n = int(state.range(0));
    recalculate(state, [n](int row) { return QStringLiteral("=MATCH(%1;A$1:A$%2;0)").arg(row).arg(n); });
}
BENCHMARK(BM_MatchColumnRecalculation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
