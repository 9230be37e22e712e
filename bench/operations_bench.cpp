// Formula nodes over many values: an operation applied element by element to a column of
// values, argument lists built, spliced and searched, and literal text read as values. Two
// sizes each, so that a quadratic path shows as a ratio.

#include "TSExprComparison.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprWrapper.h"
#include "TSExpressionMatrix.h"
#include "TSLiteralReader.h"
#include "TSLocale.h"

#include <benchmark/benchmark.h>

namespace {

// A column of numbers standing in for a range.
class Column : public TSExpression {
public:
    explicit Column(int count)
    {
        QList<Ref<TSExpression>> values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(TSExprNumber::numberWithDouble(i * 0.5));
        m_matrix = TSExpressionMatrix::expressionMatrixWithSize({1, count}, values);
    }
    bool isMatrix() const override { return true; }
    _TSSize matrixSize() const override { return m_matrix->size(); }
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override { return m_matrix->expressionAtX(x, y); }

private:
    Ref<TSExpressionMatrix> m_matrix;
};

// -(range * 2 + 1) > 10, evaluated for every element.
void BM_ElementWiseOverColumn(benchmark::State& state)
{
    auto column = makeRef<Column>(int(state.range(0)));
    auto times = makeRef<TSExprMul>(column.get(), TSExprNumber::numberWithDouble(2).get());
    auto plus = makeRef<TSExprAdd>(times.get(), TSExprNumber::numberWithDouble(1).get());
    auto formula = makeRef<TSExprGreaterThan>(makeRef<TSExprMinus>(plus.get()).get(), TSExprNumber::numberWithDouble(-10).get());
    for (auto _ : state) {
        const Ref<TSExpressionMatrix> matrix = formula->expressionMatrix();
        int holding = 0;
        for (const Ref<TSExpression>& element : matrix->expressions())
            holding += element->booleanValue() ? 1 : 0;
        benchmark::DoNotOptimize(holding);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ElementWiseOverColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list built one argument at a time, spliced into another at its front, then searched.
void BM_ArgumentList(benchmark::State& state)
{
    const int count = int(state.range(0));
    QList<Ref<TSExpression>> values;
    for (int i = 0; i < count; ++i)
        values.append(i % 3 ? Ref<TSExpression>(TSExprNumber::numberWithDouble(i))
                            : Ref<TSExpression>(makeRef<TSExprMinus>(TSExprNumber::numberWithDouble(i).get())));
    for (auto _ : state) {
        auto list = makeRef<TSExprList>();
        for (const Ref<TSExpression>& value : values)
            list->addExpression(value.get());
        auto front = makeRef<TSExprList>();
        front->addExpressions(values);
        list->insertExpression(front.get(), 0);
        benchmark::DoNotOptimize(list->expressionsKindOfClass(expressionKindOfClass<TSExprMinus>).size());
        benchmark::DoNotOptimize(list->allExpressions().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArgumentList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Text as cell input reads it: numbers, percentages, dates, times, truth values and text.
void BM_LiteralReader(benchmark::State& state)
{
    const QStringList samples{"1234.5", "1,234,567", "50%", "1/15/2007", "10:30:15", "TRUE", "plain text", "1.5e3", "=12"};
    QStringList texts;
    for (int i = 0; i < state.range(0); ++i)
        texts.append(samples[i % samples.size()]);
    const TSLiteralReader reader(TSLocale::internalLocale());
    for (auto _ : state) {
        int literals = 0;
        for (const QString& text : texts)
            literals += reader.parseLiteral(text, 3061152000.0) ? 1 : 0;
        benchmark::DoNotOptimize(literals);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LiteralReader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
