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

BENCHMARK_MAIN();
