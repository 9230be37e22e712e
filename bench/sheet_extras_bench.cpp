// Range objects, scripting cells and the sheet archive on a sheet of 100,000 rows: a row
// inserted and removed above the print and repeated ranges, the scripting sequence of every
// position, and the keyed archive of a sheet with every optional key.

#include "KeyedArchiver.h"
#include "QtBenchMain.h"
#include "TSAppleScriptCell.h"
#include "TSExprNumber.h"
#include "TSRange.h"
#include "TSSheet.h"

#include <benchmark/benchmark.h>

namespace {

// Three benchmarks, each closing the sheets it makes. The first pushes 100,000 filled rows down
// and up again, with and without ranges, so the gap between its two figures is what the ranges
// cost. The other two put no cells in their sheets and time the scripting sequence and the archive
// alone.
constexpr int Rows = 100'000;

Ref<TSSheet> makeSheet(bool withRanges)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxRows(2 * Rows);
    for (int r = 0; r < Rows; ++r)
        sheet->setCellExpression(TSExprNumber::numberWithDouble(r).get(), 0, r, false);
    if (withRanges) {
        // Points are a zero-based column and row: {0, 10} to {5, 99,999} is A11:F100000, the text
        // checked after the benchmark's loop.
        sheet->setPrintRangeFromPoint({0, 10}, {5, Rows - 1});
        sheet->setRepeatRowRangeFromPoint({0, 10}, {25, 11});
        sheet->setRepeatColumnRangeFromPoint({0, 0}, {0, Rows - 1});
    }
    return sheet;
}

void BM_InsertAndRemoveRowAboveRanges(benchmark::State& state)
{
    Ref<TSSheet> sheet = makeSheet(state.range(0) != 0);
    for (auto _ : state) {
        sheet->insertRowAtIndex(0);
        sheet->removeRowAtIndex(0);
    }
    // Each insert is paired with a removal, so the range must end where it began. Without ranges
    // the first test fails and no print range is asked for.
    if (state.range(0) && sheet->printRange()->string() != QStringLiteral("A11:F100000"))
        state.SkipWithError("the print range moved");
    sheet->close();
}
BENCHMARK(BM_InsertAndRemoveRowAboveRanges)->ArgName("ranges")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScriptingCellsOfEveryPosition(benchmark::State& state)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxRows(Rows - 1);
    for (auto _ : state) {
        // Fetched inside the loop, so making the sequence is timed along with reading its last
        // position.
        TSScriptingCells cells = sheet->cells();
        benchmark::DoNotOptimize(cells.at(cells.size() - 1));
    }
    sheet->close();
}
BENCHMARK(BM_ScriptingCellsOfEveryPosition);

void BM_SheetArchiveRoundTrip(benchmark::State& state)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setPrintRangeFromPoint({1, 1}, {3, 3});
    sheet->setRepeatRowRangeFromPoint({0, 0}, {25, 1});
    sheet->setRepeatColumnRangeFromPoint({1, 0}, {2, 255});
    sheet->setUserData({{QStringLiteral("zoom"), 125}});
    for (auto _ : state) {
        const QByteArray data = KeyedArchiver::archivedData(sheet.get());
        Ref<TSSheet> decoded(dynamic_cast<TSSheet*>(KeyedUnarchiver::unarchiveRoot(data)));
        decoded->close();
    }
    sheet->close();
}
BENCHMARK(BM_SheetArchiveRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
