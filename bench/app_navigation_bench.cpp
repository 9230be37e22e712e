// Keyboard navigation in the edit view on large sheets: to the last of 1,000,000 rows of a
// full column, page steps down such a column, Tab on a locked 100,000 × 26 sheet whose few
// unlocked cells lie far apart, and Ctrl+End to the last used cell of full sheets of
// 10,000 and 100,000 rows × 26.

#include "AppBenchView.h"
#include "PLEditView.h"
#include "QtBenchMain.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <map>
#include <memory>

namespace {

// One sheet per size, made once: building a million cells is not what is measured.
TSSheet* fullColumnSheet()
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeRef<TSSheet>(QStringLiteral("Full"));
        s->setMaxRows(999999);
        for (int row = 0; row <= s->maxRows(); ++row)
            s->setCellContent(QString::number(row), 0, row);
        return s;
    }();
    return sheet.get();
}

TSSheet* lockedSheet()
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeRef<TSSheet>(QStringLiteral("Locked"));
        s->setMaxRows(99999);
        s->setMaxColumns(25);
        for (int row = 0; row <= s->maxRows(); ++row)
            for (int column = 0; column <= s->maxColumns(); ++column)
                s->setCellContent(QStringLiteral("1"), column, row);
        for (int row : {10, 50000, 99990}) {
            s->setCellLocked(false, 3, row);
        }
        s->setLocked(true);
        return s;
    }();
    return sheet.get();
}

void BM_ToTheLastRowOfAFullColumn(benchmark::State& state)
{
    auto view = benchViewOn(fullColumnSheet());
    for (auto _ : state) {
        view->setSelectionTo({0, 0});
        view->setModifier(PLEditView::CommandKey);
        view->perform(PLEditView::Action::MoveToEndOfDocument);
        benchmark::DoNotOptimize(view->selection()->current());
    }
    if (view->selection()->current().row != 999999)
        state.SkipWithError("did not reach the last row");
}
BENCHMARK(BM_ToTheLastRowOfAFullColumn)->Unit(benchmark::kMicrosecond);

void BM_PageDownAFullColumn(benchmark::State& state)
{
    auto view = benchViewOn(fullColumnSheet());
    view->setSelectionTo({0, 0});
    for (auto _ : state) {
        view->perform(PLEditView::Action::PageDown);
        if (view->selection()->current().row >= 999000)
            view->setSelectionTo({0, 0});
    }
}
BENCHMARK(BM_PageDownAFullColumn)->Unit(benchmark::kMicrosecond);

void BM_TabOnALockedSheet(benchmark::State& state)
{
    auto view = benchViewOn(lockedSheet());
    view->setSelectionTo({3, 10});
    for (auto _ : state) {
        view->perform(PLEditView::Action::InsertTab);
        benchmark::DoNotOptimize(view->selection()->current());
    }
}
BENCHMARK(BM_TabOnALockedSheet)->Unit(benchmark::kMillisecond);

// A full sheet of that many rows × 26, made once per size.
TSSheet* fullSheet(int rows)
{
    static std::map<int, Ref<TSSheet>> sheets;
    Ref<TSSheet>& sheet = sheets[rows];
    if (!sheet) {
        sheet = makeRef<TSSheet>(QStringLiteral("Full"));
        sheet->setMaxRows(rows - 1);
        sheet->setMaxColumns(25);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column <= 25; ++column)
                sheet->setCellContent(QStringLiteral("1"), column, row);
    }
    return sheet.get();
}

void BM_ToTheLastUsedCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto view = benchViewOn(fullSheet(rows));
    for (auto _ : state) {
        view->setSelectionTo({0, 0});
        view->perform(PLEditView::Action::MoveToLastUsedCell);
        benchmark::DoNotOptimize(view->selection()->current());
    }
    if (view->selection()->current() != _TSPoint{25, rows - 1})
        state.SkipWithError("did not reach the last used cell");
}
BENCHMARK(BM_ToTheLastUsedCell)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN();
