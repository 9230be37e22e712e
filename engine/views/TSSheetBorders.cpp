/*
 * Decides which border lines surround a cell position and hands them to TSLine for drawing.
 * drawCellLinesAtColumn asks outputCellLines for the set, and drawCellLines puts it on screen or
 * paper. For paper, chooseSide settles each shared edge between two styles. In both modes the
 * vertical lines are also subject to the shallDraw tests, which measure laid-out text in the row.
 * Nothing is cached here: every call reads the sheet again.
 */
#include "TSSheetBorders.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSLine.h"
#include "TSMergedCell.h"
#include "TSPixelSpace.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QPainter>
#include <QRectF>
#include <algorithm>

namespace {

enum class Edge { Top, Bottom, Left, Right };

TSLine* lineOf(const TSStyle* style, Edge edge)
{
    switch (edge) {
    case Edge::Top:
        return style->topLine();
    case Edge::Bottom:
        return style->bottomLine();
    case Edge::Left:
        return style->leftLine();
    case Edge::Right:
        return style->rightLine();
    }
    return nullptr;
}

// Finds the visible neighbour across the edge and compares the cell's own line with the
// neighbour's facing one. For Right that is the Left line of the next visible column.
TSLine* chooseSide(const TSSheet& sheet, int column, int row, Edge edge)
{
    TSLine* own = lineOf(sheet.styleAtColumnIndex(column, row), edge);
    int nc = column, nr = row;
    Edge facing = edge;
    switch (edge) {
    case Edge::Top:
        nr = sheet.indexForPreviousVisibleRow(row);
        facing = Edge::Bottom;
        break;
    case Edge::Bottom:
        nr = sheet.indexForNextVisibleRow(row);
        facing = Edge::Top;
        break;
    case Edge::Left:
        nc = sheet.indexForPreviousVisibleColumn(column);
        facing = Edge::Right;
        break;
    case Edge::Right:
        nc = sheet.indexForNextVisibleColumn(column);
        facing = Edge::Left;
        break;
    }
    // The index lookups return the index they were given when there is no further visible row or
    // column, so an unchanged position means no neighbour.
    if (nc == column && nr == row)
        return own;
    TSLine* other = lineOf(sheet.styleAtColumnIndex(nc, nr), facing);
    if (!own)
        return other;
    if (!other)
        return own;
    // The neighbour wins only if its line compares as greater; on a tie the cell keeps its own.
    return own->compare(other) < 0 ? other : own;
}

// The laid-out text of a non-empty cell, else a zero rectangle.
QRectF layoutOf(TSCell* cell)
{
    return cell && !cell->isEmpty() ? cell->stringLayoutRect() : QRectF();
}

TSCell* cellAt(const TSRow* row, const TSColumn* column)
{
    return row && column ? row->cellAtColumn(column) : nullptr;
}

float defaultWidth(const TSSheet& sheet)
{
    return sheet.defaultColumn() ? sheet.defaultColumn()->width() : TSColumn::DefaultWidth;
}

// Walks the columns on either side of a cell for a display text that crosses the vertical
// edge at `edge` (measured from the cell's left edge). Left of the cell, the first laid-out
// text decides; right of it likewise. Neither: the border may be drawn.
bool textCrossesEdge(const TSSheet& sheet, int column, int row, float edge, float ownWidth)
{
    const TSRow* r = sheet.rowAtIndex(row);
    const auto& columns = sheet.columns();
    const int slotCount = int(columns.size());
    const float fallback = defaultWidth(sheet);

    // offset is the left side of the column being looked at, measured from the edge, so the edge
    // itself is at 0. With edge 0, a left neighbour 100 wide starts at -100; its text at x 0 and
    // 130 wide ends at 30 and crosses.
    float offset = -(edge);
    for (int k = std::min(column - 1, slotCount - 1); k >= 0; --k) {
        const TSColumn* c = columns[k].get();
        // An empty slot still takes up space, at the default width. Hidden and zero-width columns
        // take none and are passed over.
        if (!c) {
            offset -= fallback;
            continue;
        }
        if (c->isHidden() || c->width() <= 0.0f)
            continue;
        offset -= c->width();
        const QRectF l = layoutOf(cellAt(r, c));
        if (l.width() > 0.0) {
            if (l.x() + l.width() + offset > 0.0)
                return true;
            // A text that ends short of the edge stops only the walk to the left; one from the
            // right can still cross.
            break;
        }
    }
    // Now offset starts at the cell's right side. Each column is tested before its width is added,
    // since offset has to be that column's left side. A text at x -20 in the next column crosses
    // the cell's right edge, where offset is 0, but not the left edge of a cell 100 wide, where it
    // is 100.
    offset = ownWidth - edge;
    for (int k = column + 1; k < slotCount; ++k) {
        const TSColumn* c = columns[k].get();
        if (!c) {
            offset += fallback;
            continue;
        }
        if (c->isHidden() || c->width() <= 0.0f)
            continue;
        const QRectF l = layoutOf(cellAt(r, c));
        if (l.width() > 0.0)
            return l.x() + offset < 0.0;
        offset += c->width();
    }
    return false;
}

float cellWidthForWalk(const TSSheet& sheet, TSCell* cell)
{
    return cell ? cell->width() : defaultWidth(sheet);
}

} // namespace

TSLine* TSSheetBorders::outputTopLine(const TSSheet& sheet, int column, int row)
{
    return chooseSide(sheet, column, row, Edge::Top);
}

TSLine* TSSheetBorders::outputBottomLine(const TSSheet& sheet, int column, int row)
{
    return chooseSide(sheet, column, row, Edge::Bottom);
}

TSLine* TSSheetBorders::outputLeftLine(const TSSheet& sheet, int column, int row)
{
    return chooseSide(sheet, column, row, Edge::Left);
}

TSLine* TSSheetBorders::outputRightLine(const TSSheet& sheet, int column, int row)
{
    return chooseSide(sheet, column, row, Edge::Right);
}

bool TSSheetBorders::shallDrawLeftBorder(const TSSheet& sheet, int column, int row)
{
    const TSRow* r = sheet.rowAtIndex(row);
    // Without a row there is no text that could cross.
    if (!r)
        return true;
    TSCell* cell = cellAt(r, sheet.columnAtIndex(column));
    const QRectF own = layoutOf(cell);
    // A cell with text of its own is judged by that text alone; a negative x means it runs out to
    // the left. Only a cell without text looks at its neighbours.
    if (own.width() > 0.0)
        return own.x() >= 0.0;
    return !textCrossesEdge(sheet, column, row, 0.0f, cellWidthForWalk(sheet, cell));
}

bool TSSheetBorders::shallDrawRightBorder(const TSSheet& sheet, int column, int row)
{
    const TSRow* r = sheet.rowAtIndex(row);
    if (!r)
        return true;
    TSCell* cell = cellAt(r, sheet.columnAtIndex(column));
    const QRectF own = layoutOf(cell);
    // A positive width means layoutOf had a cell, so cell is not null here. Text at x 0 and 130
    // wide in a cell 100 wide suppresses the border.
    if (own.width() > 0.0)
        return !(own.x() + own.width() > cell->width());
    const float width = cellWidthForWalk(sheet, cell);
    // The edge equals the cell's width, so the walk to the right starts at offset 0.
    return !textCrossesEdge(sheet, column, row, width, width);
}

_TSCellLines TSSheetBorders::outputCellLines(const TSSheet& sheet, int column, int row, bool regardPageMargins, bool print)
{
    _TSCellLines lines;
    // On screen the neighbours' lines are not filled in and regardPageMargins has no effect.
    if (!print) {
        const TSStyle* style = sheet.styleAtColumnIndex(column, row);
        lines.topLine = style->topLine();
        lines.bottomLine = style->bottomLine();
        if (style->leftLine() && shallDrawLeftBorder(sheet, column, row))
            lines.leftLine = style->leftLine();
        if (style->rightLine() && shallDrawRightBorder(sheet, column, row))
            lines.rightLine = style->rightLine();
        return lines;
    }

    int above = sheet.indexForPreviousVisibleRow(row);
    int below = sheet.indexForNextVisibleRow(row);
    int left = sheet.indexForPreviousVisibleColumn(column);
    int right = sheet.indexForNextVisibleColumn(column);
    // As in chooseSide, an unchanged index means there is no visible neighbour on that side.
    const bool hasAbove0 = above != row, hasBelow0 = below != row, hasLeft0 = left != column, hasRight0 = right != column;
    bool hasAbove = hasAbove0, hasBelow = hasBelow0, hasLeft = hasLeft0, hasRight = hasRight0;
    // Page margins affect only the eight neighbour lines. The cell's own four sides below are
    // still compared with a neighbour across a page break.
    if (regardPageMargins) {
        // The 0 is never compared: it is used only when both flags are false, and then the tests
        // below stop before their page lookup.
        const int rowPage = (hasAbove || hasBelow) ? sheet.pageForRowIndex(row) : 0;
        const int columnPage = (hasLeft || hasRight) ? sheet.pageForColumnIndex(column) : 0;
        hasAbove = hasAbove && sheet.pageForRowIndex(above) == rowPage;
        hasBelow = hasBelow && sheet.pageForRowIndex(below) == rowPage;
        hasLeft = hasLeft && sheet.pageForColumnIndex(left) == columnPage;
        hasRight = hasRight && sheet.pageForColumnIndex(right) == columnPage;
    }
    if (hasAbove) {
        // The neighbour's verticals pass the same text test as the cell's own, evaluated for the
        // neighbour's row. The horizontals taken from left and right need no such test.
        if (shallDrawLeftBorder(sheet, column, above))
            lines.aboveLeftLine = outputLeftLine(sheet, column, above);
        if (shallDrawRightBorder(sheet, column, above))
            lines.aboveRightLine = outputRightLine(sheet, column, above);
    }
    if (hasBelow) {
        if (shallDrawLeftBorder(sheet, column, below))
            lines.belowLeftLine = outputLeftLine(sheet, column, below);
        if (shallDrawRightBorder(sheet, column, below))
            lines.belowRightLine = outputRightLine(sheet, column, below);
    }
    if (hasLeft) {
        lines.leftTopLine = outputTopLine(sheet, left, row);
        lines.leftBottomLine = outputBottomLine(sheet, left, row);
    }
    if (hasRight) {
        lines.rightTopLine = outputTopLine(sheet, right, row);
        lines.rightBottomLine = outputBottomLine(sheet, right, row);
    }
    // The grid line stands in only for the cell's own four sides, not for the neighbours' lines.
    // It may be null, and then a side without a line stays empty.
    TSLine* grid = sheet.printGridLine();
    TSLine* top = outputTopLine(sheet, column, row);
    lines.topLine = top ? top : grid;
    TSLine* bottom = outputBottomLine(sheet, column, row);
    lines.bottomLine = bottom ? bottom : grid;
    TSLine* leftLine = outputLeftLine(sheet, column, row);
    lines.leftLine = leftLine ? leftLine : grid;
    // The test comes after the grid line has stepped in, so a text suppresses grid lines as well.
    // Checking for a line first saves the walk along the row when there is nothing to drop.
    if (lines.leftLine && !shallDrawLeftBorder(sheet, column, row))
        lines.leftLine = nullptr;
    TSLine* rightLine = outputRightLine(sheet, column, row);
    lines.rightLine = rightLine ? rightLine : grid;
    if (lines.rightLine && !shallDrawRightBorder(sheet, column, row))
        lines.rightLine = nullptr;
    return lines;
}

void TSSheetBorders::drawCellLinesAtColumn(QPainter& painter, const TSSheet& sheet, int column, int row,
                                           const QRectF& rect, float scaleFactor, bool regardPageMargins, bool print)
{
    // This cheap test avoids the text walks for plain cells. It asks only the position's own
    // style: without a print grid line, such a position draws nothing even if a neighbour has a
    // line on the shared edge.
    if (!sheet.styleAtColumnIndex(column, row)->hasLines() && !(print && sheet.printGridLine()))
        return;
    drawCellLines(painter, outputCellLines(sheet, column, row, regardPageMargins, print), rect, scaleFactor);
}

void TSSheetBorders::drawCellLines(QPainter& painter, const _TSCellLines& lines, const QRectF& rect, float scaleFactor)
{
    // Off screen the rectangle passes through in view units and scaleFactor is not used.
    if (!TSPixelSpace::isDrawingToScreen(painter)) {
        TSLine::drawCellLines(painter, lines, rect.topLeft(), rect.bottomRight(), false);
        return;
    }
    // The object's lifetime must span the draw call below, whose coordinates are in device pixels:
    // a left side of 10 at scaleFactor 2 becomes 20.
    TSPixelSpace pixels(painter);
    const qreal s = scaleFactor;
    TSLine::drawCellLines(painter, lines, QPointF(rect.left() * s, rect.top() * s),
                          QPointF(rect.right() * s, rect.bottom() * s), true);
}
