// Sheet geometry near row 100,000: sums, distance walks and steppers, the rebuild of the
// cached sizes after a change, and column-width changes on a sheet of automatic-height
// rows (with a stand-in for the views' text measuring).

#include "TSExprNumber.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int Rows = 100'000;

// Uniform: every row of one size (one long stretch). Mixed: a different height on every
// row, the worst case for stretches, as rows fitted to varied contents have.
Ref<TSSheet> makeSheet(bool mixed)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxRows(2 * Rows);
    for (int r = 0; r < Rows; ++r)
        sheet->setRowHeight(mixed ? 15.0f + float(r % 13) * 0.37f : 17.13f, r);
    return sheet;
}

Ref<TSSheet>& sheetFor(bool mixed)
{
    static Ref<TSSheet> uniform = makeSheet(false);
    static Ref<TSSheet> varied = makeSheet(true);
    return mixed ? varied : uniform;
}

void BM_HeightFromRow0(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->heightFromRowIndex(0, Rows));
}
BENCHMARK(BM_HeightFromRow0)->ArgName("mixed")->Arg(0)->Arg(1);

// For comparison: the same sum asked index by index, as without the caches.
void BM_PlainLoopFromRow0(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r <= Rows; ++r)
            sum += sheet->rowHeightAtIndex(r);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLoopFromRow0)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_HeightFromRow50000(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->heightFromRowIndex(50'000, Rows));
}
BENCHMARK(BM_HeightFromRow50000)->ArgName("mixed")->Arg(0)->Arg(1);

// Past the row objects: the default height to row 190,000.
void BM_HeightFromRow1PastObjects(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->heightFromRowIndex(1, 190'000));
}
BENCHMARK(BM_HeightFromRow1PastObjects)->ArgName("mixed")->Arg(0)->Arg(1);

// The row at the sheet's y of row 100,000 (the view finding its top row after a scroll).
void BM_RowForHeightFromRow0(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    const float y = sheet->heightFromRowIndex(0, Rows - 1);
    for (auto _ : state) {
        float used = 0.0f;
        benchmark::DoNotOptimize(sheet->rowForHeight(y, 0, false, false, &used));
        benchmark::DoNotOptimize(used);
    }
}
BENCHMARK(BM_RowForHeightFromRow0)->ArgName("mixed")->Arg(0)->Arg(1);

// One page down and one page up at row 100,000.
void BM_PageWalksAtRow100000(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet->rowForHeight(700.0f, Rows, true, true));
        benchmark::DoNotOptimize(sheet->rowForHeight(-700.0f, Rows, true, false));
    }
}
BENCHMARK(BM_PageWalksAtRow100000)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_ColumnWalkTo100000(benchmark::State& state)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxColumns(2 * Rows);
    for (int c = 0; c < Rows; c += 100)
        sheet->setColumnWidth(40.0f, c);
    const float x = sheet->widthFromColumnIndex(0, Rows - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->columnForWidth(x, 0));
}
BENCHMARK(BM_ColumnWalkTo100000);

// The next visible row past 10,000 hidden ones, and the plain neighbour.
void BM_NextVisibleRowAcrossHidden(benchmark::State& state)
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeSheet(false);
        for (int r = 90'000; r < Rows; ++r)
            s->setRowHidden(true, r);
        return s;
    }();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet->indexForNextVisibleRow(89'999));
        benchmark::DoNotOptimize(sheet->indexForPreviousVisibleRow(Rows));
        benchmark::DoNotOptimize(sheet->indexForNextVisibleRow(50'000));
    }
}
BENCHMARK(BM_NextVisibleRowAcrossHidden);

// The first long query after a change rebuilds that axis's cache.
void BM_FirstSumAfterAChange(benchmark::State& state)
{
    TSSheet* sheet = sheetFor(state.range(0)).get();
    TSRow* row = sheet->rowAtIndex(500);
    const float height = row->height();
    for (auto _ : state) {
        row->setHeight(height);
        benchmark::DoNotOptimize(sheet->heightFromRowIndex(0, Rows));
    }
}
BENCHMARK(BM_FirstSumAfterAChange)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100,000 automatic-height rows with a number in column A. The stand-in fitter wraps a
// 100-point text into column A's width. Changing column A re-fits every row (each one
// gets a new height); changing column C, which holds no cell, re-fits none.
struct FittedSheet {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    long fits = 0;

    FittedSheet()
    {
        sheet->setMaxRows(2 * Rows);
        for (int r = 0; r < Rows; ++r)
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r).get(), 0, r, false);
        TSSheet::setRowHeightFitter([this](TSSheet* s, int row) {
            ++fits;
            const float lines = std::ceil(100.0f / std::max(1.0f, s->columnWidthAtIndex(0)));
            s->setRowHeight(15.0f * lines, row);
        });
    }
};

void BM_ColumnWidthChange(benchmark::State& state)
{
    static FittedSheet fitted;
    const int column = int(state.range(0));
    float width = 40.0f;
    fitted.fits = 0;
    for (auto _ : state) {
        width = width == 40.0f ? 60.0f : 40.0f;
        fitted.sheet->setColumnWidth(width, column);
    }
    state.counters["fits"] = benchmark::Counter(double(fitted.fits) / double(state.iterations()));
}
BENCHMARK(BM_ColumnWidthChange)->ArgName("column")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
