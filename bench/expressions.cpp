// Expression values: sorting by cell value, printing number literals, relaying one change
// to many dependent cells. Two sizes each, so that a quadratic path shows as a ratio.

#include "TSChangeController.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExpression.h"
#include "TSLocaleEntry.h"
#include "TSSortKey.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

QList<Ref<TSExpression>> mixedValues(int count)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> number(-1e6, 1e6);
    QList<Ref<TSExpression>> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 4 == 0)
            values.append(TSExprString::stringWithString(QStringLiteral("Item %1").arg(random() % 100000)));
        else
            values.append(TSExprNumber::numberWithDouble(number(random)));
    }
    return values;
}

void BM_SortExpressions(benchmark::State& state)
{
    const QList<Ref<TSExpression>> values = mixedValues(int(state.range(0)));
    for (auto _ : state) {
        QList<Ref<TSExpression>> copy = values;
        sortExpressions(copy, true);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortExpressions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NumberText(benchmark::State& state)
{
    const QVariantMap locale{{NSDecimalSeparator, ","}, {TSNegativePrefix, "-"}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> number(-1e6, 1e6);
    std::vector<double> values(size_t(state.range(0)));
    for (double& v : values)
        v = number(random);
    for (auto _ : state)
        for (double v : values)
            benchmark::DoNotOptimize(TSExprNumber::descriptionWithLocale(locale, v));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NumberText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One cell read by N cells: one announcement collects all of them.
class Cell : public TSExpression {
public:
    bool isCell() const override { return true; }
};

void BM_RelayFanOut(benchmark::State& state)
{
    auto source = makeRef<Cell>();
    std::vector<Ref<Cell>> readers;
    for (int i = 0; i < state.range(0); ++i) {
        readers.push_back(makeRef<Cell>());
        source->Observable::addObserver(readers.back().get(), ObservationKey::value());
    }
    for (auto _ : state) {
        auto controller = makeRef<TSChangeController>();
        controller->beginWithObject(source.get());
        source->announceChange(controller.get());
        benchmark::DoNotOptimize(controller->numberOfObserver());
        controller->fireChanges();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RelayFanOut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
