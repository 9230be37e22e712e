#pragma once

// Shared pieces of the function benchmarks.

#include "TSExpression.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <benchmark/benchmark.h>

#include <functional>

// A range over values: its members are the values, in order.
class ValueRange : public TSExpression {
public:
    explicit ValueRange(QList<Ref<TSExpression>> values) : m_values(std::move(values)) {}
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override { into.append(m_values); }
    bool isMatrix() const override { return true; }

private:
    QList<Ref<TSExpression>> m_values;
};

// range(0) formulas, formula(i) for the i-th, parsed once and evaluated one after another
// (a recalculated column).
inline void benchmarkParsedCalls(benchmark::State& state, const std::function<QString(int)>& formula)
{
    TSParser parser(TSLocale::internalLocale());
    QList<Ref<TSExpression>> calls;
    for (int i = 0; i < state.range(0); ++i)
        calls.append(parser.parseExpression(formula(i), nullptr, false, true));
    double total = 0;
    for (auto _ : state) {
        for (const Ref<TSExpression>& call : calls)
            total += call->doubleValue();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
