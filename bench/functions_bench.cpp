// Built-in functions: SUM over a range of 10,000 and 100,000 values as a cell asks it (the
// date question, then the total), a criterion read again at every evaluation of a long
// column of COUNTIF-like readers, and parsed math calls evaluated one after another.

#include "FunctionBenchSupport.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFuncSum.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SumOverRange(benchmark::State& state)
{
    QList<Ref<TSExpression>> values;
    for (int i = 0; i < state.range(0); ++i)
        values.append(i % 5 == 0 ? Ref<TSExpression>(TSExprString::stringWithString("x")) : Ref<TSExpression>(TSExprNumber::numberWithDouble(i * 0.5)));
    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(makeRef<ValueRange>(values).get()).get());
    double total = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum->isDate());
        total += sum->doubleValue();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SumOverRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CriterionPerEvaluation(benchmark::State& state)
{
    Ref<TSFuncSum> reader = makeRef<TSFuncSum>(TSExprList::createWithExpression(TSExprString::stringWithString(">=12.5").get()).get());
    std::int64_t read = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            read += reader->criteriaAtIndex(0) ? 1 : 0;
    }
    benchmark::DoNotOptimize(read);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CriterionPerEvaluation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MathCalls(benchmark::State& state)
{
    benchmarkParsedCalls(state, [](int i) { return QStringLiteral("ROUND(SQRT(%1)*PI();2)+MOD(%1;7)").arg(i); });
}
BENCHMARK(BM_MathCalls)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
