// What an assistive client costs on a 1,000,000-row sheet in its scroll view: the first
// question to the table, reading the cursor cell's help, description and rectangle deep in
// the sheet, a cursor move with its notice, and dropping what was made when the sheet's size
// changes.

#include "QtBenchMain.h"
#include "TSAccessibilityCell.h"
#include "TSAccessibilityKeys.h"
#include "TSGridAccessibility.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

struct Window {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSScrollView scroll;
    TSView* view = new TSView;

    Window()
    {
        sheet->setMaxRows(999'999);
        for (int r = 0; r < 1'000'000; r += 7)
            sheet->setRowHeight(15.0f + float(r % 5), r);
        for (int r = 0; r < 1'000'000; r += 97)
            sheet->setCellContent(QStringLiteral("text that runs over its neighbours %1").arg(r), 0, r);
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

void BM_FirstTableQuestion(benchmark::State& state)
{
    // Each round the sheet's size changes (dropping every node with notice) and a client
    // asks again for the table's size and the cursor cell's help.
    Window& w = window();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        w.sheet->setMaxColumns(wide ? 26 : 25);
        TSGridAccessibility& grid = w.view->accessibility();
        benchmark::DoNotOptimize(grid.rowCount());
        benchmark::DoNotOptimize(grid.focusedElement()->attributeValue(TSAccessibilityKey::Help));
    }
}
BENCHMARK(BM_FirstTableQuestion)->Unit(benchmark::kMicrosecond);

void BM_ReadCellDeepInTheSheet(benchmark::State& state)
{
    Window& w = window();
    TSAccessibilityCell* cell = w.view->accessibility().accessibilityCell(0, 970'000 - 970'000 % 97);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cell->attributeValue(TSAccessibilityKey::Help));
        benchmark::DoNotOptimize(cell->attributeValue(TSAccessibilityKey::Description));
        benchmark::DoNotOptimize(cell->screenRect());
    }
}
BENCHMARK(BM_ReadCellDeepInTheSheet)->Unit(benchmark::kMicrosecond);

void BM_CursorMove(benchmark::State& state)
{
    Window& w = window();
    w.view->accessibility().markInUse();
    int row = 500'000;
    for (auto _ : state) {
        w.view->setSelectionTo({1, ++row});
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
