#include "TSFinancialMath.h"

#include <benchmark/benchmark.h>

#include <vector>

// A column of financial formulas recalculated at once: range(0) cells, each with
// arguments of its own.

static void BM_PmtColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::pmt(0.0001 * (i % 200 + 1), 12 + i % 360, 1000 + i).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_PmtColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_RateColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::rate(12 + i % 360, -100 - i % 50, 1000 + i % 5000).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_RateColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_IrrColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    std::vector<double> flows{-1000, 300, 400, 500, 200, 100};
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i) {
            flows[0] = -1000 - i % 500;
            sum += TSFinancialMath::irr(flows).value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_IrrColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Yearly periods: summed period by period.
static void BM_DdbYearsColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::ddb(2400 + i, 300, 10, 1 + i % 10).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_DdbYearsColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Daily periods of a ten-year life, and periods far out: the sum stops at 1000 periods
// and the closed form carries on.
static void BM_DdbDaysColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::ddb(2400, 300, 3650, 1 + i % 3650).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_DdbDaysColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DdbFarPeriodColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::ddb(2400, 300, 10, 1e12 + i).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_DdbFarPeriodColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_VdbDaysColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::vdb(2400, 300, 3650, i % 1825, 1825 + i % 1825).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_VdbDaysColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_LegalFeesColumn(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < cells; ++i)
            sum += TSFinancialMath::legalFees(i * 7.5, 1.3).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_LegalFeesColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
