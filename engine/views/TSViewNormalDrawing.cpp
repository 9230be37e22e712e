// Normal-mode drawing of the sheet view: a sheet draws itself whole; a window onto one (a
// selection) draws its cells through the data source's cell painter over a plain grid.

#include "TSView.h"

#include "TSNormalDrawing.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSViewDataSource.h"

#include <QPainter>
#include <algorithm>

// Draws through one of two paths. A source that is itself a sheet gets a snapshot of this view's
// state handed to the sheet drawing; another source is painted here in layers: white ground, grid
// lines, cells, selection frame, dashed marquee. The order matters, as each layer covers those
// before it.
void TSView::drawRectNormal(QPainter& painter, const TSRectF& rect)
{
    TSViewDataSource* source = dataSource();
    // The cast makes both pointers the same base type before comparing. A selection used as the
    // source answers the sheet behind it, a different object, and so takes the path below.
    if (TSSheet* sheet = source->viewSheet(); sheet && static_cast<TSViewDataSource*>(sheet) == source) {
        TSNormalDrawing::View view;
        if (const TSSelection* s = selection()) {
            view.current = s->current();
            view.from = s->from();
            view.to = s->to();
            view.isRange = s->isRange();
            view.isSingleMergedCell = s->isSingleMergedCell();
        }
        view.hideSelection = hideSelection();
        view.handle = handle();
        view.sheetWidth = sheetWidth();
        view.sheetHeight = sheetHeight();
        view.scaleFactor = scaleFactor();
        view.print = print();
        view.regardPageMargins = regardPageMargins();
        view.isActiveEditView = isActiveEditView();
        view.delegate = drawingDelegate();
        view.columnBreaks = &columnPageBreaks();
        view.rowBreaks = &rowPageBreaks();
        TSNormalDrawing::drawRectNormal(painter, *sheet, rect.toQt(), view);
        return;
    }
    const int lastColumn = source->maxColumns();
    const int lastRow = source->maxRows();
    // Negative lookups are raised to 0. Lookups also run on past the last index, so a start beyond
    // it means there is nothing to draw.
    const int left = std::max(0, columnAtPoint(rect.origin(), false));
    const int top = std::max(0, rowAtPoint(rect.origin(), false));
    if (left > lastColumn || top > lastRow)
        return;
    // The inner max keeps the range from turning backwards, the outer min keeps it on the grid.
    // With left 3, a lookup of 12 and a last column of 9, columns 3 to 9 are drawn.
    const int right = std::min(lastColumn, std::max(left, columnAtPoint({rect.right(), rect.y}, false)));
    const int bottom = std::min(lastRow, std::max(top, rowAtPoint({rect.x, rect.bottom()}, false)));
    const float x0 = xPointForColumn(left);
    const float y0 = yPointForRow(top);
    const float x1 = xPointForColumn(right) + source->columnWidthAtIndex(right);
    const float y1 = yPointForRow(bottom) + source->rowHeightAtIndex(bottom);
    painter.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), Qt::white);

    // One device pixel wide at every zoom.
    QPen grid(QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    grid.setWidth(0);
    painter.setPen(grid);
    // Steps over hidden columns: with 2 to 5 in range and 3 hidden, lines go to the right edges of
    // 2, 4 and 5. A next visible column equal to the current one means there is none, and without
    // that test the loop could spin forever.
    for (int c = left;; c = source->indexForNextVisibleColumn(c)) {
        // The line lies half a unit inside the right edge: a column starting at 100 and 60 wide
        // gets its line at 159.5.
        const float x = xPointForColumn(c) + source->columnWidthAtIndex(c) - 0.5f;
        painter.drawLine(QPointF(x, y0), QPointF(x, y1));
        if (c >= right || source->indexForNextVisibleColumn(c) == c)
            break;
    }
    for (int r = top;; r = source->indexForNextVisibleRow(r)) {
        const float y = yPointForRow(r) + source->rowHeightAtIndex(r) - 0.5f;
        painter.drawLine(QPointF(x0, y), QPointF(x1, y));
        if (r >= bottom || source->indexForNextVisibleRow(r) == r)
            break;
    }
    source->drawCellsInRect(painter, {x0, y0, x1 - x0, y1 - y0}, top, bottom, left, right, scaleFactor(),
                            regardPageMargins(), print(), drawingDelegate());

    if (!hideSelection() && selection()) {
        const TSRectF frame = selectionRect();
        if (!frame.isEmpty()) {
            QPen pen(isActiveEditView() ? QColor(56, 117, 215) : QColor(160, 160, 160));
            pen.setWidthF(2.0);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(frame.x - 0.5f, frame.y - 0.5f, frame.width, frame.height));
        }
    }
    // A handle starting at the not-found point means that there is no marquee to draw.
    if (!(handle().from == TSNotFoundPoint)) {
        const TSRectF marquee = getRectFromPoint(handle().from, handle().to);
        QPen pen(QColor(40, 40, 40));
        pen.setWidth(0);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(marquee.x - 0.5f, marquee.y - 0.5f, marquee.width, marquee.height));
    }
}
