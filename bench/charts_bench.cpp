// Layout and drawing of large charts: a pie with many labelled slices (the label fit) and a
// stacked area with many series (the stacked range and the running totals).
#include "CKChartData.h"
#include "CKChartView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {
// Fills every cell with a repeatable value from 1 to 17, less 6 in rows 3, 8, 13 and so on, which
// can go down to -5. Column 9 of row 3 gives (63 + 39) % 17 = 0, hence 1 - 6 = -5. A grid of one
// row stays positive.
Ref<CKChartData> grid(int columns, int rows)
{
    auto data = makeRef<CKChartData>(_CKSize{columns, rows});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            data->setValue(1.0 + ((c * 7 + r * 13) % 17) - (r % 5 == 3 ? 6.0 : 0.0), c, r);
    return data;
}

std::unique_ptr<CKChartView> view(int kind)
{
    auto v = std::make_unique<CKChartView>(QRectF(0, 0, 640, 480));
    v->setFlipped(true);
    v->setChartType(kind);
    v->setAxisSteps(4);
    v->setShowValueLabels(true);
    v->setShowCategoryLabels(true);
    v->setShowYGridlines(true);
    v->setShowValues(true);
    v->setShowValuesAsPercentages(true);
    return v;
}

// The view and its data are set up outside the timed loop, so only layoutChart() and reading the
// path count are measured.
void layout(benchmark::State& state, int kind, Ref<CKChartData> data)
{
    auto v = view(kind);
    v->setDataSource(data);
    for (auto _ : state) {
        v->layoutChart();
        benchmark::DoNotOptimize(v->bezierPaths().size());
    }
    // Read after the loop, so it is the radius left by the last layout.
    state.counters["radius"] = v->radius();
}

void draw(benchmark::State& state, int kind, Ref<CKChartData> data)
{
    auto v = view(kind);
    v->setDataSource(data);
    // Has the size of the view's frame and is shared by all iterations; only the painter is made
    // anew each time.
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        v->drawRect(painter);
    }
}

void BM_PieLayout(benchmark::State& state) { layout(state, CKPieChart, grid(int(state.range(0)), 1)); }
void BM_PieDraw(benchmark::State& state) { draw(state, CKPieChart, grid(int(state.range(0)), 1)); }
// The argument is the number of rows over 100 fixed columns, so 25 means 2,500 values and 100
// means 10,000.
void BM_StackedAreaLayout(benchmark::State& state) { layout(state, CKStackedAreaChart, grid(100, int(state.range(0)))); }
void BM_StackedAreaDraw(benchmark::State& state) { draw(state, CKStackedAreaChart, grid(100, int(state.range(0)))); }
} // namespace

BENCHMARK(BM_PieLayout)->Arg(250)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieDraw)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedAreaLayout)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedAreaDraw)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

PLENAR_BENCHMARK_APPLICATION_MAIN()
