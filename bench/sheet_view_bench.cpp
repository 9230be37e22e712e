// The sheet view in its scroll view, offscreen at 1280×800: layout, one full repaint of the
// viewport of a 1,000,000-row sheet scrolled to row 0, 500,000 and 999,950. The three
// should differ by little and each stay within a frame (16 ms).

#include "QtBenchMain.h"
#include "TSClipView.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct Window {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSScrollView scroll;
    TSView* view = new TSView;
    QImage image{1280, 800, QImage::Format_ARGB32_Premultiplied};

    Window()
    {
        sheet->setMaxRows(999'999);
        for (int r = 0; r < 1'000'000; r += 7)
            sheet->setRowHeight(15.0f + float(r % 5), r);
        for (int r = 3; r < 1'000'000; r += 997)
            sheet->setRowName(QStringLiteral("Line %1").arg(r), r);
        view->setDataSource(sheet.get());
        scroll.resize(1280, 800);
        scroll.setDocumentView(view);
    }
};

Window& window()
{
    static Window* w = new Window;
    return *w;
}

void BM_Layout(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state)
        w.view->layout();
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

void BM_Repaint(benchmark::State& state)
{
    Window& w = window();
    const int row = int(state.range(0));
    w.view->setMode(int(state.range(1)));
    w.scroll.scrollToPoint({0.0f, w.view->yPointForRow(row)});
    for (auto _ : state) {
        QPainter painter(&w.image);
        w.view->render(&painter);
    }
    w.view->setMode(0);
}
BENCHMARK(BM_Repaint)
    ->Args({0, 0})
    ->Args({500'000, 0})
    ->Args({999'950, 0})
    ->Args({0, 1})
    ->Args({500'000, 1})
    ->Args({999'950, 1})
    ->Unit(benchmark::kMicrosecond);

// The headers alone, with some rows named.
void BM_HeaderRepaint(benchmark::State& state)
{
    Window& w = window();
    const int row = int(state.range(0));
    w.scroll.scrollToPoint({0.0f, w.view->yPointForRow(row)});
    for (auto _ : state) {
        QPainter painter(&w.image);
        w.view->rowHeaderView()->render(&painter);
        w.view->columnHeaderView()->render(&painter);
    }
}
BENCHMARK(BM_HeaderRepaint)->Arg(0)->Arg(500'000)->Arg(999'950)->Unit(benchmark::kMicrosecond);

// The first repaint after a row near the top changed height: every page above the view is
// found again (and the sheet's own size tables are rebuilt).
void BM_RepaintAfterResize(benchmark::State& state)
{
    Window& w = window();
    const int row = int(state.range(0));
    w.scroll.scrollToPoint({0.0f, w.view->yPointForRow(row)});
    float height = 15.0f;
    for (auto _ : state) {
        height = height == 15.0f ? 16.0f : 15.0f;
        w.sheet->setRowHeight(height, 3);
        QPainter painter(&w.image);
        w.view->render(&painter);
    }
    w.sheet->setRowHeight(15.0f, 3);
}
BENCHMARK(BM_RepaintAfterResize)->Arg(0)->Arg(999'950)->Unit(benchmark::kMicrosecond);

// The first repaint after a column changed width, far down the sheet.
void BM_RepaintAfterColumnResize(benchmark::State& state)
{
    Window& w = window();
    const int row = int(state.range(0));
    w.scroll.scrollToPoint({0.0f, w.view->yPointForRow(row)});
    float width = 75.0f;
    for (auto _ : state) {
        width = width == 75.0f ? 90.0f : 75.0f;
        w.sheet->setColumnWidth(width, 2);
        QPainter painter(&w.image);
        w.view->render(&painter);
    }
    w.sheet->setColumnWidth(75.0f, 2);
}
BENCHMARK(BM_RepaintAfterColumnResize)->Arg(0)->Arg(999'950)->Unit(benchmark::kMicrosecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
