// Text and logical functions: parsed text calls evaluated one after another, AND over a
// range of 10,000 and 100,000 values, and INDIRECT read from a column of formulas.

#include "FunctionBenchSupport.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprList.h"
#include "TSLocale.h"
#include "TSLogicalFunctions.h"
#include "TSParser.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

namespace {

// Times evaluation apart from preparation: the parsed calls, the boolean range and the formula
// column are made before the timed loops, which then only ask for values. The first two benchmarks
// evaluate expressions on their own, without a sheet; the INDIRECT one needs a document and a
// sheet, since its formulas look up cells by name. Results go into running totals passed to
// DoNotOptimize, so that the compiler cannot drop the work.
void BM_TextCalls(benchmark::State& state)
{
    TSParser parser(TSLocale::internalLocale());
    QList<Ref<TSExpression>> calls;
    // For i = 7, MID takes "ow 7 of the " (12 characters from the second), UPPER makes it "OW 7 OF
    // THE " and SUBSTITUTE changes only the first O, giving "0W 7 OF THE ".
    for (int i = 0; i < state.range(0); ++i)
        calls.append(parser.parseExpression(
            QStringLiteral("SUBSTITUTE(UPPER(MID(\"row %1 of the sheet\";2;12));\"O\";\"0\";1)").arg(i), nullptr, false, true));
    qsizetype length = 0;
    for (auto _ : state) {
        for (const Ref<TSExpression>& call : calls)
            length += call->stringValueWithLocaleIdentifier(QString()).size();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextCalls)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AndOverRange(benchmark::State& state)
{
    QList<Ref<TSExpression>> values;
    // Every value is TRUE, so no FALSE can settle the answer before the end of the range.
    for (int i = 0; i < state.range(0); ++i)
        values.append(Ref<TSExpression>(TSExprBoolean::booleanTrue()));
    Ref<TSFuncAnd> all = makeRef<TSFuncAnd>(TSExprList::createWithExpression(makeRef<ValueRange>(values).get()).get());
    int yes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(all->isBoolean());
        yes += all->booleanValue() ? 1 : 0;
    }
    benchmark::DoNotOptimize(yes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AndOverRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A column of =INDIRECT("A<row>") formulas beside the numbers they name: entering them,
// then reading them all again.
void BM_IndirectColumn(benchmark::State& state)
{
    const int rows = int(state.range(0));
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    document->setLocale(TSLocale::internalLocale());
    document->setUndoManager(&undo);
    // Registration stays off for the whole benchmark, so that the 20,000 cell entries below leave
    // nothing on the undo stack.
    undo.disableUndoRegistration();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(rows);
    for (int row = 0; row < rows; ++row) {
        sheet->setCellContent(QString::number(row), 0, row);
        // Cell names count from 1 and row indexes from 0: row 41 gets =INDIRECT("A42"), and A42
        // holds 41.
        sheet->setCellContent(QStringLiteral("=INDIRECT(\"A%1\")").arg(row + 1), 1, row);
    }
    double total = 0;
    for (auto _ : state) {
        for (int row = 0; row < rows; ++row)
            total += sheet->cellAtColumnIndex(1, row)->expression()->doubleValue();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * rows);
    sheet->close();
    document->close();
}
BENCHMARK(BM_IndirectColumn)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
