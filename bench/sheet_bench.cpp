#include "TSDocument.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

// Touching a far row of an empty sheet and undoing it: constant undo cost, however far.
static void BM_TouchFarRowAndUndo(benchmark::State& state)
{
    const int row = int(state.range(0));
    UndoManager undo;
    auto document = makeRef<TSDocument>();
    document->setUndoManager(&undo);
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setDocument(document.get());
    sheet->setMaxRows(row + 1);
    undo.removeAllActions();
    for (auto _ : state) {
        undo.beginUndoGrouping();
        benchmark::DoNotOptimize(sheet->createRowAtIndex(row));
        undo.endUndoGrouping();
        undo.undo();
        undo.removeAllActions();
    }
    state.SetItemsProcessed(state.iterations() * row);
    sheet->close();
}
BENCHMARK(BM_TouchFarRowAndUndo)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
