// Display texts of whole sheets of values: the general format, a number format and dates.

#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSStandardFormatter.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {
// Values of the kinds sheets hold: integers, prices, measurements, tiny and huge numbers.
std::vector<double> sampleNumbers(std::size_t count)
{
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> values(count);
    for (double& v : values) {
        switch (kind(random)) {
        case 0: v = std::round(uniform(random) * 100000); break;
        case 1: v = std::round(uniform(random) * 1000000) / 100; break;
        case 2: v = uniform(random) * 1000; break;
        default: v = uniform(random) * std::pow(10.0, int(uniform(random) * 15)); break;
        }
    }
    return values;
}

// Serial days from 1904 to about 2040 with a time of day.
std::vector<double> sampleSerials(std::size_t count)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> serial(0.0, 50000.0);
    std::vector<double> values(count);
    for (double& v : values)
        v = serial(random);
    return values;
}

template <typename Values>
void run(benchmark::State& state, const TSFormatter& formatter, Values makeValues)
{
    const std::vector<double> values = makeValues(std::size_t(state.range(0)));
    const QVariantMap locale;
    std::size_t characters = 0;
    for (auto _ : state) {
        for (double v : values)
            characters += std::size_t(formatter.stringWithDouble(v, TSDocument::DefaultDateOffset, locale).size());
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(values.size()));
}

Ref<TSFormatter> withLocale(Ref<TSFormatter> formatter)
{
    formatter->setLocaleIdentifier(QStringLiteral("en_US"));
    return formatter;
}

void BM_GeneralFormat(benchmark::State& state)
{
    run(state, *withLocale(TSStandardFormatter::formatter()->copy()), sampleNumbers);
}

void BM_NumberFormat(benchmark::State& state)
{
    run(state, *withLocale(TSNumberFormatter::formatterWithDecimals(2, true)), sampleNumbers);
}

void BM_DateStyle(benchmark::State& state)
{
    run(state, *withLocale(TSDateFormatter::formatterWithDateStyle(2, 1)), sampleSerials);
}

void BM_CustomDate(benchmark::State& state)
{
    run(state, *withLocale(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("yyyy-MM-dd HH:mm"))), sampleSerials);
}
}

BENCHMARK(BM_GeneralFormat)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberFormat)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateStyle)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomDate)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
