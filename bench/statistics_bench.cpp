// Statistical and lookup functions: the cost of one evaluation of an exact-match VLOOKUP, a
// RANK and a COUNTIF over a column of 10,000 and 100,000 values. Each is one pass over the
// range, so a column of such formulas over the same range costs rows x range size.

#include "TSConditionalFunctions.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSLookupFunctions.h"
#include "TSStatisticalFunctions.h"

#include <benchmark/benchmark.h>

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

} // namespace
BENCHMARK_MAIN();
