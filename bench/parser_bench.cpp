// Formula parser: cell input of a sheet's worth of texts (numbers, dates, times, formulas
// with references, text) at 10,000 and 100,000 cells, and single formulas with long
// argument lists, operator chains and hostile shapes at two lengths, so that a quadratic path
// shows as a ratio.

#include "../engine/formulas/tests/TSParserTestSupport.h"

#include "TSLocale.h"
#include "TSParser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

QStringList cellTexts(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int row = i % 250 + 1;
        switch (i % 8) {
        case 0: texts << QString::number(i * 1.25); break;
        case 1: texts << QStringLiteral("%1/%2/20%3").arg(i % 12 + 1).arg(i % 28 + 1).arg(i % 30, 2, 10, QChar('0')); break;
        case 2: texts << QStringLiteral("=A%1+B%1*2").arg(row); break;
        case 3: texts << QStringLiteral("=SUM(A1:A%1;%2)").arg(row).arg(i); break;
        case 4: texts << QStringLiteral("item %1").arg(i); break;
        case 5: texts << QStringLiteral("%1:%2").arg(i % 24).arg(i % 60, 2, 10, QChar('0')); break;
        case 6: texts << QStringLiteral("=IF(A%1>=10;\"big\";Sheet2!B%1)").arg(row); break;
        default: texts << QStringLiteral("1,%1").arg(i % 1000, 3, 10, QChar('0')); break;
        }
    }
    return texts;
}

void BM_CellInput(benchmark::State& state)
{
    parsertest::SheetsFactory factory({"Sheet1", "Sheet2"});
    TSParser parser(TSLocale::localeWithLocaleIdentifier("en_US"));
    parser.setReferenceFactory(&factory);
    const QStringList texts = cellTexts(int(state.range(0)));
    std::int64_t parsed = 0;
    for (auto _ : state) {
        for (const QString& text : texts) {
            Ref<TSExpression> node = parser.parseExpression(text, factory.sheet(0));
            parsed += node ? 1 : 0;
            benchmark::DoNotOptimize(node.get());
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * texts.size());
    state.counters["parsed"] = benchmark::Counter(double(parsed) / double(state.iterations()));
}
BENCHMARK(BM_CellInput)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LongArgumentList(benchmark::State& state)
{
    parsertest::SheetsFactory factory({"Sheet1"});
    TSParser parser(TSLocale::internalLocale());
    parser.setReferenceFactory(&factory);
    QString text = QStringLiteral("SUM(A1");
    for (int i = 1; i < state.range(0); ++i)
        text += QStringLiteral(";A%1").arg(i % 250 + 1);
    text += u')';
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseExpression(text, factory.sheet(0), false, true).get());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LongArgumentList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OperatorChain(benchmark::State& state)
{
    TSParser parser(TSLocale::internalLocale());
    // Within the depth limit: many short chains joined by lists.
    QString text = QStringLiteral("1");
    for (int i = 1; i < state.range(0); ++i)
        text += (i % 100 == 0) ? QStringLiteral(";1") : QStringLiteral("+1");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseExpression(text, nullptr, false, true).get());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OperatorChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Cell input of hostile shapes, refused or read: a chain of signs (=---...1), brackets nested
// past the limit, and a call with a long list of numbers whose commas could group digits.
void BM_HostileInput(benchmark::State& state)
{
    parsertest::SheetsFactory factory({"Sheet1"});
    TSParser parser(TSLocale::localeWithLocaleIdentifier("en_US"));
    parser.setReferenceFactory(&factory);
    const int n = int(state.range(1));
    QString text;
    switch (state.range(0)) {
    case 0: text = u'=' + QString(n, u'-') + u'1'; break;
    case 1: text = u'=' + QString(n, u'(') + u'1' + QString(n, u')'); break;
    default: text = QStringLiteral("=SUM(") + QStringLiteral("1,").repeated(n) + QStringLiteral("1)"); break;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseExpression(text, factory.sheet(0)).get());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * n);
}
BENCHMARK(BM_HostileInput)
    ->ArgsProduct({{0, 1, 2}, {10'000, 100'000}})
    ->ArgNames({"signs/brackets/numbers", "length"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
