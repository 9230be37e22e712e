/*
 * Finds the column or row edge that lies under the pointer in a sheet header and picks the
 * header's cursor from it. A widget point becomes a header coordinate by adding the clip view's
 * drawing origin; dividing that by the zoom gives the view position used to look up a line. The
 * edges of at most two candidate lines are then worked out in zoomed units and compared with the
 * coordinate. Nothing is kept between calls: geometry, mode and lock state are read from the view
 * and its data source.
 */
#include "PLHeaderBoundaries.h"

#include "PrintInfo.h"
#include "TSClipView.h"
#include "TSHeaderView.h"
#include "TSTypes.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QPointF>
#include <QWidget>
#include <algorithm>

namespace {

// The strip a boundary offers: one pixel before it and two after.
constexpr qreal StripBefore = 1.0;
constexpr qreal StripAfter = 2.0;

float sizeOf(const TSViewDataSource& source, bool columns, int index)
{
    return columns ? source.columnWidthAtIndex(index) : source.rowHeightAtIndex(index);
}

// An answer that is not before the index counts as no earlier shown line and gives -1.
int previousShown(const TSViewDataSource& source, bool columns, int index)
{
    const int previous = columns ? source.indexForPreviousVisibleColumn(index) : source.indexForPreviousVisibleRow(index);
    return previous < index ? previous : -1;
}

// Pages are looked up on the first paper across the axis, as the header draws them.
float acrossFirstPaper(const TSView& view, bool columns)
{
    return columns ? view.yPointForPage({0.0f, 0.0f}) + 1.0f : view.xPointForPage({0.0f, 0.0f}) + 1.0f;
}

} // namespace

qreal PLHeaderBoundaries::headerCoordinate(const QWidget* header, const QPointF& local, bool columns)
{
    const auto* clip = header ? qobject_cast<const TSClipView*>(header->parentWidget()) : nullptr;
    const TSPointF origin = clip ? clip->drawingOrigin() : TSPointF{};
    return columns ? local.x() + origin.x : local.y() + origin.y;
}

bool PLHeaderBoundaries::edgeOfLine(const TSView& view, bool columns, int index, float s, qreal* edge)
{
    const TSViewDataSource* source = view.dataSource();
    // The maximum is itself a valid index, so only a greater one is refused.
    if (!source || index < 0 || index > (columns ? source->maxColumns() : source->maxRows()))
        return false;
    const float size = sizeOf(*source, columns, index);
    if (!(size > 0.0f))
        return false;
    const float top = columns ? view.xPointForColumn(index) : view.yPointForRow(index);
    // The half unit comes off before zooming: a line at 100 of size 20 at zoom 2 has its edge at
    // 119.5 * 2 = 239.
    if (view.mode() != 1) {
        *edge = (qreal(top) + size - 0.5) * s;
        return true;
    }
    // In page layout a line never reaches past its paper's edge.
    const float across = acrossFirstPaper(view, columns);
    const TSRectF page = view.pageRectAtPoint(columns ? TSPointF{top, across} : TSPointF{across, top});
    const PrintInfo& info = source->printInfo() ? *source->printInfo() : *PrintInfo::sharedPrintInfo();
    const float margin = columns ? info.leftMargin() : info.topMargin();
    const float paper = columns ? page.width : page.height;
    // With paper 600 and margin 50, a line of 700 is cut to 550; without a paper size it keeps its
    // own.
    const float extent = paper > 0.0f ? std::min(size, paper - margin) : size;
    qreal at = (qreal(top) + extent - 0.5) * s;
    if (!page.isEmpty())
        at = std::min(at, qreal(s) * (qreal(columns ? page.x : page.y) + paper));
    *edge = at;
    return true;
}

int PLHeaderBoundaries::lineAtEdge(const TSView& view, bool columns, qreal u, float s)
{
    const TSViewDataSource* source = view.dataSource();
    if (!source || !(s > 0.0f))
        return -1;
    const int last = columns ? source->maxColumns() : source->maxRows();
    const float v = float(u / s);
    // The line under the pointer and the shown one before it: the only two edges a strip
    // can reach from there.
    int under;
    if (view.mode() == 1) {
        const float across = acrossFirstPaper(view, columns);
        int previous = NSNotFound;
        int next = NSNotFound;
        under = columns ? view.columnAtPointLayout({v, across}, true, &previous, &next)
                        : view.rowAtPointLayout({across, v}, true, &previous, &next);
        // Between papers only the edge of the last line before the gap is near.
        if (under == NSNotFound)
            under = previous == NSNotFound ? -1 : previous + 1;
    } else {
        under = columns ? view.columnAtPoint({v, 0.0f}, false) : view.rowAtPoint({0.0f, v}, false);
    }
    if (under < 0)
        return -1;
    // A point past the sheet is pulled back to one after the last line, so that the last line's
    // edge can still be found: with last 99, 250 becomes 100 and only the shown line before 100 is
    // tried.
    under = std::min(under, last + 1);
    // The line under the pointer comes first and wins where both strips overlap. A strip is
    // half-open: an edge at 239 takes 238 up to but not including 241.
    const int candidates[2] = {under <= last ? under : -1, previousShown(*source, columns, under)};
    for (int index : candidates) {
        qreal edge = 0.0;
        if (index >= 0 && edgeOfLine(view, columns, index, s, &edge) && u >= edge - StripBefore && u < edge + StripAfter)
            return index;
    }
    return -1;
}

int PLHeaderBoundaries::lineAtEdge(const TSHeaderView& header, const QPointF& local)
{
    const TSView* view = header.spreadsheetView();
    if (!view || !view->dataSource() || view->dataSource()->isLocked())
        return -1;
    const bool columns = header.axis() == TSHeaderView::Axis::Columns;
    return lineAtEdge(*view, columns, headerCoordinate(&header, local, columns), header.scaleFactor());
}

void PLHeaderBoundaries::updateCursor(TSHeaderView& header, const QPointF& local, bool resizeMode)
{
    const TSView* view = header.spreadsheetView();
    const bool locked = !view || !view->dataSource() || view->dataSource()->isLocked();
    const Qt::CursorShape shape = header.axis() == TSHeaderView::Axis::Columns ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    // The lock wins even over a running resize.
    if (!locked && (resizeMode || lineAtEdge(header, local) >= 0))
        header.setCursor(shape);
    else
        header.unsetCursor();
}
