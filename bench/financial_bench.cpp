#include "FunctionBenchSupport.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFinancialFunctions.h"
#include "TSFinancialMath.h"

#include <benchmark/benchmark.h>

#include <vector>

using F = TSFinancialMath;

namespace {

// A column of range(0) financial formulas recalculated at once, cell i with arguments of
// its own.
template <typename Cell>
void recalculateColumn(benchmark::State& state, Cell cell)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += cell(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}

} // namespace

static void BM_PmtColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::pmt(0.0001 * (i % 200 + 1), 12 + i % 360, 1000 + i).value; });
}
BENCHMARK(BM_PmtColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_RateColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::rate(12 + i % 360, -100 - i % 50, 1000 + i % 5000).value; });
}
BENCHMARK(BM_RateColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_IrrColumn(benchmark::State& state)
{
    std::vector<double> flows{-1000, 300, 400, 500, 200, 100};
    recalculateColumn(state, [&flows](int i) {
        flows[0] = -1000 - i % 500;
        return F::irr(flows).value;
    });
}
BENCHMARK(BM_IrrColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Yearly periods: summed period by period.
static void BM_DdbYearsColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::ddb(2400 + i, 300, 10, 1 + i % 10).value; });
}
BENCHMARK(BM_DdbYearsColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Daily periods of a ten-year life: the sum stops at 1000 periods, the closed form
// carries on.
static void BM_DdbDaysColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::ddb(2400, 300, 3650, 1 + i % 3650).value; });
}
BENCHMARK(BM_DdbDaysColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DdbFarPeriodColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::ddb(2400, 300, 10, 1e12 + i).value; });
}
BENCHMARK(BM_DdbFarPeriodColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_VdbDaysColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::vdb(2400, 300, 3650, i % 1825, 1825 + i % 1825).value; });
}
BENCHMARK(BM_VdbDaysColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_LegalFeesColumn(benchmark::State& state)
{
    recalculateColumn(state, [](int i) { return F::legalFees(i * 7.5, 1.3).value; });
}
BENCHMARK(BM_LegalFeesColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

namespace {

// A range of count cash flows, one outflow first, every tenth member a text. The rate stays
// near 4.5 %: over a long series at a tiny rate the net value moves in steps coarser than
// IRR's tolerance and the search ends in "#NUM!".
Ref<ValueRange> cashFlows(int count)
{
    QList<Ref<TSExpression>> values;
    values.append(Ref<TSExpression>(TSExprNumber::numberWithDouble(-300)));
    for (int i = 1; i < count; ++i) {
        if (i % 10 == 0)
            values.append(Ref<TSExpression>(TSExprString::stringWithString("x")));
        else
            values.append(Ref<TSExpression>(TSExprNumber::numberWithDouble(12 + i % 7)));
    }
    return makeRef<ValueRange>(values);
}

} // namespace

// The function nodes as a cell asks them, over a range of range(0) members.
static void BM_NpvNodeOverRange(benchmark::State& state)
{
    Ref<TSExprList> arguments = TSExprList::createWithExpression(TSExprNumber::numberWithDouble(0.001).get());
    arguments->addExpression(cashFlows(static_cast<int>(state.range(0))).get());
    Ref<TSFuncNpv> npv = makeRef<TSFuncNpv>(arguments.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(npv->doubleValue());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NpvNodeOverRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_IrrNodeOverRange(benchmark::State& state)
{
    Ref<TSFuncIrr> irr = makeRef<TSFuncIrr>(TSExprList::createWithExpression(cashFlows(static_cast<int>(state.range(0))).get()).get());
    for (auto _ : state)
        benchmark::DoNotOptimize(irr->doubleValue());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IrrNodeOverRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parsed calls of several kinds.
static void BM_ParsedFinancialCalls(benchmark::State& state)
{
    const QStringList formulas{"PMT(0.00%1;360;100000)", "FV(0.0%1;120;-100;0;1)", "IPMT(0.00%1;7;36;5000)",
                               "RATE(12+%1;-100;1000)", "DB(10000;1000;20;1+MOD(%1;20))",
                               "DDB(2400;300;3650;1+%1)", "LEGALFEES(%1*7.5;1.3)"};
    benchmarkParsedCalls(state, [&formulas](int i) { return formulas.at(i % formulas.size()).arg(i % 900 + 100); });
}
BENCHMARK(BM_ParsedFinancialCalls)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
