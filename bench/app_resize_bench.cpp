// Header edges on large sheets: finding the row edge under the pointer far down a sheet of
// 1,000,000 rows of mixed heights, and one live step of a column resize drag on a sheet of
// 100,000 filled rows.

#include "AppBenchView.h"
#include "PLColumnHeaderEditView.h"
#include "PLEditView.h"
#include "PLHeaderBoundaries.h"
#include "QtBenchMain.h"
#include "TSSheet.h"

#include <memory>

namespace {

TSSheet* tallSheet()
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeRef<TSSheet>(QStringLiteral("Tall"));
        s->setMaxRows(999999);
        for (int row = 0; row <= s->maxRows(); row += 7)
            s->setRowHeight(30.0f, row);
        return s;
    }();
    return sheet.get();
}

TSSheet* filledSheet()
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeRef<TSSheet>(QStringLiteral("Filled"));
        s->setMaxRows(99999);
        for (int row = 0; row <= s->maxRows(); ++row)
            for (int column = 0; column < 4; ++column)
                s->setCellContent(QString::number(row * 4 + column), column, row);
        return s;
    }();
    return sheet.get();
}

void BM_RowEdgeUnderThePointerFarDown(benchmark::State& state)
{
    auto view = benchViewOn(tallSheet());
    qreal edge = 0.0;
    PLHeaderBoundaries::edgeOfLine(*view, false, 900000, 1.0f, &edge);
    for (auto _ : state)
        benchmark::DoNotOptimize(PLHeaderBoundaries::lineAtEdge(*view, false, edge, 1.0f));
}
BENCHMARK(BM_RowEdgeUnderThePointerFarDown);

void BM_LiveColumnResizeStep(benchmark::State& state)
{
    auto view = benchViewOn(filledSheet());
    QWidget* header = view->columnHeaderView();
    qreal edge = 0.0;
    PLHeaderBoundaries::edgeOfLine(*view, true, 1, 1.0f, &edge);
    const QPointF start(edge, 7.0);
    view->resizeColumnIndex(1, header, start);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        view->mouseDraggedInHeader(header->mapToGlobal(start + QPointF(step + 1, 0.0)));
    }
    view->mouseUpInHeader();
}
BENCHMARK(BM_LiveColumnResizeStep);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN();
