/*
 * Paints one dirty rectangle of a sheet in layers: white ground, cells, page breaks, selection,
 * marquee. Points are first turned into column and row indices by a binary search over running
 * sums, and indices back into sheet coordinates by the same sums. The cell painter receives sheet
 * coordinates and the scale factor, while the overlays run under TSPixelSpace and multiply by the
 * scale themselves. What belongs to the view rather than the sheet, such as extent, selection and
 * cached break tables, comes in through View, which must be filled before drawing.
 */
#include "TSNormalDrawing.h"

#include "TSCell.h"
#include "TSCellPainter.h"
#include "TSControlColors.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPageBreaks.h"
#include "TSPixelSpace.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using Colors = TSControlColors;

// Edges of an overlay rectangle in device pixels. At zoom 2 the frame sits on whole pixels
// inside the grid line; otherwise every edge v lands at (v - 0.5) x zoom.
enum class Placement { General, Frame, Hole };

QRectF placed(const QRectF& r, float s, Placement placement)
{
    // An edge at 10 becomes 19 by the general rule. Here left and right edges at 10 land on 19.5,
    // and top and bottom edges on 18.5 for a frame or 19.5 for a hole.
    if (s == 2.0f && placement != Placement::General) {
        const qreal dy = placement == Placement::Frame ? 1.5 : 0.5;
        return QRectF(QPointF(2.0 * r.left() - 0.5, 2.0 * r.top() - dy), QPointF(2.0 * r.right() - 0.5, 2.0 * r.bottom() - dy));
    }
    return QRectF(QPointF((r.left() - 0.5) * s, (r.top() - 0.5) * s), QPointF((r.right() - 0.5) * s, (r.bottom() - 0.5) * s));
}

// A cosmetic hairline sits on the pixel that holds its coordinate, like the grid.
qreal onPixel(qreal v)
{
    // The small addend absorbs rounding error: 38.9999999 still gives 39.5, where a bare floor
    // would put the line one pixel back at 38.5.
    return std::floor(v + 1e-6) + 0.5;
}

QRectF cellsRect(const TSSheet& sheet, _TSPoint from, _TSPoint to)
{
    // One missing corner is enough to give an empty rectangle.
    if (from == TSNotFoundPoint || to == TSNotFoundPoint)
        return {};
    const int c0 = std::min(from.column, to.column), c1 = std::max(from.column, to.column);
    const int r0 = std::min(from.row, to.row), r1 = std::max(from.row, to.row);
    // A -1 corner names whole rows or columns.
    const int left = std::max(c0, 0), top = std::max(r0, 0);
    // The maximum is itself the last index, and sums include both ends. Corners (-1, 3) and (-1,
    // 5) therefore cover columns 0 to maxColumns in rows 3 to 5.
    const int right = c0 < 0 ? sheet.maxColumns() : c1;
    const int bottom = r0 < 0 ? sheet.maxRows() : r1;
    const qreal x = TSNormalDrawing::xPointForColumn(sheet, left);
    const qreal y = TSNormalDrawing::yPointForRow(sheet, top);
    return QRectF(x, y, sheet.widthFromColumnIndex(left, right), sheet.heightFromRowIndex(top, bottom));
}

QRectF mergedBlockRect(const TSSheet& sheet, const TSCell* cell)
{
    // The cast is unchecked, so callers test isMergedCell() first. The block's own corners are
    // used, so whichever of its cells was looked up gives the whole block.
    auto* m = static_cast<const TSMergedCell*>(cell);
    return cellsRect(sheet, {m->fromColumn()->index(), m->fromRow()->index()}, {m->toColumn()->index(), m->toRow()->index()});
}

void drawPageBreaks(QPainter& painter, TSSheet& sheet, const QRectF& rect, int leftColumn, int rightColumn,
                    int topRow, int bottomRow, const TSNormalDrawing::View& view)
{
    const float s = view.scaleFactor;
    QPainterPath path;
    // Both helpers take sheet coordinates and only add to the path, which is stroked once at the
    // end. Just the coordinate across the line is snapped to a pixel; the two ends are merely
    // scaled.
    auto vertical = [&](qreal x, qreal y0, qreal y1) {
        path.moveTo(onPixel((x - 0.5) * s), (y0 - 0.5) * s);
        path.lineTo(onPixel((x - 0.5) * s), (y1 - 0.5) * s);
    };
    auto horizontal = [&](qreal y, qreal x0, qreal x1) {
        path.moveTo((x0 - 0.5) * s, onPixel((y - 0.5) * s));
        path.lineTo((x1 - 0.5) * s, onPixel((y - 0.5) * s));
    };
    // A view keeps its tables between paints; a drawing on its own walks afresh.
    std::optional<TSPageBreaks> ownColumns, ownRows;
    TSPageBreaks& columns = view.columnBreaks ? *view.columnBreaks : ownColumns.emplace(TSPageBreaks::Axis::Columns);
    TSPageBreaks& rows = view.rowBreaks ? *view.rowBreaks : ownRows.emplace(TSPageBreaks::Axis::Rows);
    const TSPageBreaks::Area across = columns.area(sheet);
    const TSPageBreaks::Area down = rows.area(sheet);

    // Without a print range the break lines run over the whole sheet; with one they are confined
    // to its outline.
    qreal left = 0.0, right = view.sheetWidth, top = 0.0, bottom = view.sheetHeight;
    if (sheet.printRange()) {
        left = TSNormalDrawing::xPointForColumn(sheet, across.first);
        right = TSNormalDrawing::xPointForColumn(sheet, across.last) + sheet.columnWidthAtIndex(across.last);
        top = TSNormalDrawing::yPointForRow(sheet, down.first);
        bottom = TSNormalDrawing::yPointForRow(sheet, down.last) + sheet.rowHeightAtIndex(down.last);
        if (left > 0.0)
            vertical(left, top, bottom);
        // The view's extent is 0.5 short of the full width, so a range ending at the last column
        // gets no line: with a width of 100, 99.5 > 100 is false.
        if (view.sheetWidth > right)
            vertical(right, top, bottom);
        if (top > 0.0)
            horizontal(top, left, right);
        if (view.sheetHeight > bottom)
            horizontal(bottom, left, right);
    }

    // Only the lines that start a page inside the dirty rectangle are looked up.
    std::vector<int> breaks;
    columns.breaksBetween(sheet, leftColumn, rightColumn, breaks);
    for (int column : breaks) {
        const qreal x = TSNormalDrawing::xPointForColumn(sheet, column);
        // The line starts at the top of the area, not of the dirty rectangle, so its dashes keep
        // the same phase whichever part is repainted. Only the far end is cut to the rectangle.
        if (x >= rect.x() && x <= rect.right())
            vertical(x, top, std::min(bottom, rect.bottom()));
    }
    rows.breaksBetween(sheet, topRow, bottomRow, breaks);
    for (int row : breaks) {
        const qreal y = TSNormalDrawing::yPointForRow(sheet, row);
        if (y >= rect.y() && y <= rect.bottom())
            horizontal(y, left, std::min(right, rect.right()));
    }
    if (path.isEmpty())
        return;
    painter.strokePath(path, TSPageBreaks::linePen());
}

void drawSelection(QPainter& painter, const TSSheet& sheet, const TSNormalDrawing::View& view)
{
    // Hiding applies to a single cell only; a range is still drawn, provided there is a cursor
    // cell.
    if ((view.hideSelection && !view.isRange) || view.current == TSNotFoundPoint)
        return;
    const float s = view.scaleFactor;
    QRectF currentRect = cellsRect(sheet, view.current, view.current);
    QRectF frameRect;
    if (view.isRange) {
        frameRect = cellsRect(sheet, view.from, view.to);
        const TSCell* cell = sheet.cellAtColumnIndex(view.current.column, view.current.row);
        // The cursor may stand in a merged block, and then the whole block has to stay unfilled,
        // not just the one cell.
        if (cell && cell->isMergedCell())
            currentRect = mergedBlockRect(sheet, cell);
    } else if (view.isSingleMergedCell) {
        // Corners can be -1 for whole rows or columns, which is no valid index for the lookup. If
        // no merged cell is found there, the cursor cell is framed.
        const TSCell* cell = sheet.cellAtColumnIndex(std::max(view.from.column, 0), std::max(view.from.row, 0));
        frameRect = cell && cell->isMergedCell() ? mergedBlockRect(sheet, cell) : currentRect;
    } else {
        frameRect = currentRect;
    }
    const QRectF frame = placed(frameRect, s, Placement::Frame);
    QPen pen(view.isActiveEditView ? Colors::alternateSelectedControlColor(0.35) : Colors::grayColor(0.35), 2.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    if (!view.isRange)
        return;
    const QRectF inner = frame.adjusted(3.0, 3.0, -3.0, -3.0);
    // The odd-even rule leaves the hole unfilled only where it overlaps the inner rectangle. Any
    // part sticking out would be filled instead, hence the intersection.
    const QRectF hole = placed(currentRect, s, Placement::Hole).intersected(inner);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(inner);
    if (!hole.isEmpty())
        path.addRect(hole);
    painter.fillPath(path, view.isActiveEditView ? Colors::selectedControlColor(0.35) : Colors::lightGrayColor(0.35));
}

void drawMarquee(QPainter& painter, const TSSheet& sheet, const TSNormalDrawing::View& view)
{
    if (view.handle.from == TSNotFoundPoint)
        return;
    const QRectF r = placed(cellsRect(sheet, view.handle.from, view.handle.to), view.scaleFactor, Placement::Frame);
    painter.setBrush(Qt::NoBrush);
    QPen solid(view.isActiveEditView ? Colors::selectedControlColor(0.65) : Colors::lightGrayColor(0.65), 2.0);
    // The solid band goes first, and the dashes are laid over the same rectangle, so the band
    // shows through their gaps.
    painter.setPen(solid);
    painter.drawRect(r);
    QPen dashed(Colors::grayColor(0.35), 2.0);
    // Dashes count in pen widths: 3 on, 5 off.
    dashed.setDashPattern({1.5, 2.5});
    dashed.setDashOffset(0.0);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends, turning
    // 3 on and 5 off into 5 on and 3 off.
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    painter.drawRect(r);
}

} // namespace

// Leaves hideSelection, the marquee, the extent and the scale as they are; the caller sets those
// separately.
void TSNormalDrawing::View::showSelection(const TSSelection& selection)
{
    current = selection.current();
    from = selection.from();
    to = selection.to();
    isRange = selection.isRange();
    isSingleMergedCell = selection.isSingleMergedCell();
}

float TSNormalDrawing::sheetWidth(const TSSheet& sheet)
{
    // The 0.5 matches the offset of drawn edges: a sheet 100 wide ends at 99.5 at zoom 1.
    return sheet.widthFromColumnIndex(0, sheet.maxColumns()) - 0.5f;
}

float TSNormalDrawing::sheetHeight(const TSSheet& sheet)
{
    return sheet.heightFromRowIndex(0, sheet.maxRows()) - 0.5f;
}

namespace {

// The first index whose running sum of sizes from 0 passes `v`: a binary search over sums,
// which the sheet answers without walking, where a walk from 0 would visit every index.
template <typename Sum>
int indexPassing(float v, int last, Sum sum)
{
    // Sums must not decrease with the index. With sizes 10, 10, 10 and v = 10, the sum 20 at index
    // 1 passes and 10 at index 0 does not, so the answer is 1: a boundary belongs to the line
    // after it. If nothing passes, the result is the last index, so callers rule out offsets
    // beyond the sheet first.
    int lo = 0, hi = last;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (sum(mid) > v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

int TSNormalDrawing::columnAtPoint(const TSSheet& sheet, qreal x)
{
    if (x < 0.0 || x >= sheet.maxWidth())
        return NSNotFound;
    return indexPassing(float(x), sheet.maxColumns(), [&](int i) { return sheet.widthFromColumnIndex(0, i); });
}

int TSNormalDrawing::rowAtPoint(const TSSheet& sheet, qreal y)
{
    if (y < 0.0 || y >= sheet.maxHeight())
        return NSNotFound;
    return indexPassing(float(y), sheet.maxRows(), [&](int i) { return sheet.heightFromRowIndex(0, i); });
}

qreal TSNormalDrawing::xPointForColumn(const TSSheet& sheet, int column)
{
    // The left edge is the sum of all columns before this one; column 0 and the -1 of whole rows
    // both start at 0.
    return column <= 0 ? 0.0 : sheet.widthFromColumnIndex(0, column - 1);
}

qreal TSNormalDrawing::yPointForRow(const TSSheet& sheet, int row)
{
    return row <= 0 ? 0.0 : sheet.heightFromRowIndex(0, row - 1);
}

void TSNormalDrawing::drawRectNormal(QPainter& painter, TSSheet& sheet, const QRectF& rect, const View& view)
{
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (x > view.sheetWidth || y > view.sheetHeight)
        return;
    // When printing, the background is left untouched.
    if (!view.print) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(x, y, std::min<qreal>(w, view.sheetWidth - x), std::min<qreal>(h, view.sheetHeight - y)),
                         Qt::white);
    }
    // A rectangle may begin left of or above the sheet; without the clamp the lookup would answer
    // NSNotFound and nothing would be drawn.
    const int leftColumn = columnAtPoint(sheet, std::max<qreal>(x, 0.0));
    const int topRow = rowAtPoint(sheet, std::max<qreal>(y, 0.0));
    if (leftColumn == NSNotFound || topRow == NSNotFound)
        return;
    const qreal x0 = xPointForColumn(sheet, leftColumn), y0 = yPointForRow(sheet, topRow);
    // The extent is measured from the start of the first column and row, keeping the far edge in
    // place: with x = 25, w = 50 and a column starting at 20, W is 55 and the edge stays at 75.
    const qreal W = (x - x0) + w, H = (y - y0) + h;
    const int rightColumn = sheet.columnForWidth(float(W), leftColumn, false, false);
    const int bottomRow = sheet.rowForHeight(float(H), topRow, false, false);
    TSCellPainter::drawCellsInRect(painter, sheet, QRectF(x0, y0, W, H), topRow, bottomRow, leftColumn, rightColumn,
                                   view.scaleFactor, view.regardPageMargins, view.print, view.delegate);

    // Must come after the cells, which are drawn in sheet coordinates, and stay alive until the
    // last overlay is painted.
    TSPixelSpace overlay(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (sheet.isShowPageBreaks())
        drawPageBreaks(painter, sheet, rect, leftColumn, rightColumn, topRow, bottomRow, view);
    drawSelection(painter, sheet, view);
    drawMarquee(painter, sheet, view);
}
