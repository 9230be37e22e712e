// Sheet view geometry on a sheet of 100,000 rows with varied heights: point to cell and cell
// to rectangle near row 100 and near row 100,000, in normal mode and in page layout. The
// figures near the end should stay within a small factor of those near the start.

#include "PrintInfo.h"
#include "TSNormalLayout.h"
#include "TSPageLayout.h"
#include "TSSheet.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100'000;

Ref<TSSheet> makeSheet()
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxRows(Rows + 100);
    for (int r = 0; r < Rows; r += 3)
        sheet->setRowHeight(15.0f + float(r % 13) * 0.37f, r);
    for (int r = 500; r < Rows; r += 997)
        sheet->setRowHidden(true, r);
    for (int c = 0; c < 26; c += 4)
        sheet->setColumnWidth(60.0f + float(c), c);
    return sheet;
}

TSSheet* sheet()
{
    static Ref<TSSheet> s = makeSheet();
    return s.get();
}

// 10,000 lookups of rows row..row+99 and their rectangles per iteration.
template <typename Layout>
void lookups(benchmark::State& state, Layout& layout)
{
    const int row = int(state.range(0));
    const float y0 = layout.yPointForRow(row);
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) {
            const int r = row + i % 100;
            const float y = layout.yPointForRow(r);
            const float x = layout.xPointForColumn(i % 26);
            benchmark::DoNotOptimize(layout.rowAtPoint({x + 1.0f, y0 + float(i % 100) * 15.0f}, false));
            benchmark::DoNotOptimize(layout.columnAtPoint({x + 1.0f, y}, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}

void BM_NormalLookups(benchmark::State& state)
{
    TSNormalLayout layout;
    layout.setDataSource(sheet());
    lookups(state, layout);
}
BENCHMARK(BM_NormalLookups)->Arg(100)->Arg(Rows - 100)->Unit(benchmark::kMicrosecond);

void BM_PageLayoutLookups(benchmark::State& state)
{
    TSPageLayout layout;
    layout.setDataSource(sheet());
    lookups(state, layout);
}
BENCHMARK(BM_PageLayoutLookups)->Arg(100)->Arg(Rows - 100)->Unit(benchmark::kMicrosecond);

// The page tables after a change of the geometry: one walk over the rows.
void BM_PageLayoutRebuild(benchmark::State& state)
{
    TSPageLayout layout;
    layout.setDataSource(sheet());
    for (auto _ : state) {
        layout.invalidate();
        benchmark::DoNotOptimize(layout.yPointForRow(Rows - 1));
    }
}
BENCHMARK(BM_PageLayoutRebuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
