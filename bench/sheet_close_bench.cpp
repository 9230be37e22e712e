#include "TSCell.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSheet.h"

#include <benchmark/benchmark.h>

// Closing a workbook takes each cell out of its row: the time must follow the cells, not the
// cells times the width of their rows.
namespace {

// A workbook of one sheet with `columns` × `rows` number cells, filled as a loader fills it.
Ref<TSDocument> filledWorkbook(int columns, int rows)
{
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    document->addSheet(sheet.get());
    sheet->setMaxColumns(columns - 1);
    sheet->setMaxRows(rows - 1);
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(nullptr);
    controller->setCheckCircular(false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sheet->createCellAtColumnIndex(c, r)->setExpressionWithController(
                TSExprNumber::numberWithDouble(double(c + r)).get(), controller.get());
    return document;
}

void closeWorkbook(benchmark::State& state, int columns, int rows)
{
    for (auto _ : state) {
        state.PauseTiming();
        Ref<TSDocument> document = filledWorkbook(columns, rows);
        state.ResumeTiming();
        document->close();
        state.PauseTiming();
        document = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(columns) * rows);
}

} // namespace

// One row as wide as a long CSV line.
static void BM_CloseWideRow(benchmark::State& state)
{
    closeWorkbook(state, int(state.range(0)), 1);
}
BENCHMARK(BM_CloseWideRow)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Ten columns of many rows.
static void BM_CloseTallSheet(benchmark::State& state)
{
    closeWorkbook(state, 10, int(state.range(0)));
}
BENCHMARK(BM_CloseTallSheet)->Arg(250'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
