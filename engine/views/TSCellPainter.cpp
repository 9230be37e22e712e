// The five passes of painting a block of a sheet: grid, column backgrounds, row backgrounds,
// cell backgrounds with merged blocks and tints, and content (lines, markers, texts, handles).

#include "TSCellPainter.h"

#include "TSCell.h"
#include "TSColor.h"
#include "TSColumn.h"
#include "TSDrawingDelegate.h"
#include "TSMergedCell.h"
#include "TSPixelSpace.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSheetBorders.h"
#include "TSStyle.h"
#include "UserDefaults.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <array>
#include <cmath>
#include <unordered_set>

namespace {

const QColor& gridColor()
{
    static const QColor grey = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
    return grey;
}

// What one call of the painter works with.
struct Block {
    // Aggregate shared by all five passes; drawCellsInRect fills it once.
    QPainter& painter;
    TSSheet& sheet;
    // In view units; the passes shift their rectangles by 0.5 to the left and up so that they
    // begin on a grid line.
    QRectF rect;
    int topRow, bottomRow, leftColumn, rightColumn;
    float scale;
    bool regardPageMargins;
    bool print;
    TSDrawingDelegate* delegate;
    bool screen;
    bool grid;
    bool numberFitHint;
    float defaultWidth;
    float defaultHeight;
    // Texts are clipped to the block's area, since their cells may lie partly or wholly outside
    // it.
    QRectF textClip;
    // Hash ids of the merged blocks already handled in the running pass, so that a block met at
    // several positions is painted once. Passes 4 and 5 share the set.
    std::unordered_set<std::int64_t> merged;
};

// Device pixels of a view coordinate on screen: an edge lands on the pixel whose centre
// follows it, so a fill and the grid line at its top and left edges share one pixel row.
int devicePixel(qreal v, float scale)
{
    // Floor rather than a plain cast, so that coordinates below zero round the same way: -0.5 at
    // scale 1 gives -1, where a cast gives 0. The small addend catches products that floating
    // point leaves just under a whole number: 198.9999999 still gives 199.
    return int(std::floor(v * scale + 1e-6));
}

// A rectangle in view units filled on screen in whole device pixels, on paper as it is.
void fill(Block& b, const QRectF& r, const QColor& color)
{
    if (!color.isValid() || r.width() <= 0.0 || r.height() <= 0.0)
        return;
    if (!b.screen) {
        b.painter.fillRect(r, color);
        return;
    }
    TSPixelSpace pixels(b.painter);
    // The edges are rounded, not the width, so that neighbours meet without gap or overlap. At
    // scale 1 a cell from -0.5 to 9.8 fills pixels -1 to 8, and the next one begins at pixel 9.
    const int x0 = devicePixel(r.left(), b.scale), x1 = devicePixel(r.right(), b.scale);
    const int y0 = devicePixel(r.top(), b.scale), y1 = devicePixel(r.bottom(), b.scale);
    if (x1 > x0 && y1 > y0)
        b.painter.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), color);
}

// One-device-pixel hairlines in pixel space, from and to view coordinates.
void horizontalHairline(QPainter& painter, qreal x0, qreal x1, qreal y, float scale)
{
    // The end pixel is included, hence the + 1: from pixel 0 to pixel 10 the line is 11 long and
    // fills the corner where two lines meet.
    const int px0 = devicePixel(x0, scale), px1 = devicePixel(x1, scale);
    painter.fillRect(QRect(px0, devicePixel(y, scale), px1 - px0 + 1, 1), gridColor());
}

void verticalHairline(QPainter& painter, qreal x, qreal y0, qreal y1, float scale)
{
    const int py0 = devicePixel(y0, scale), py1 = devicePixel(y1, scale);
    painter.fillRect(QRect(devicePixel(x, scale), py0, 1, py1 - py0 + 1), gridColor());
}

// The grid lines a white fill covered, on the sides asked for.
void redrawGridEdges(Block& b, const QRectF& r, bool left = true, bool right = true)
{
    // A fill covers its top and left lines and ends just before the right and bottom ones. A
    // merged block cut off at the side of the painted area has no edge there, so left and right
    // can be switched off.
    TSPixelSpace pixels(b.painter);
    horizontalHairline(b.painter, r.left(), r.right(), r.top(), b.scale);
    horizontalHairline(b.painter, r.left(), r.right(), r.bottom(), b.scale);
    if (left)
        verticalHairline(b.painter, r.left(), r.top(), r.bottom(), b.scale);
    if (right)
        verticalHairline(b.painter, r.right(), r.top(), r.bottom(), b.scale);
}

// An invalid colour means no tint. drawCellBackgrounds passes column -1 to ask about a row as a
// whole.
QColor tintAt(Block& b, int column, int row)
{
    return b.delegate ? b.delegate->alternateBackgroundColorForColumn(column, row) : QColor();
}

// Pass 1. Answers the x that the column loop reached.
qreal drawGrid(Block& b)
{
    const QRectF& rect = b.rect;
    const float s = b.scale;
    const float W = b.sheet.widthFromColumnIndex(b.leftColumn, b.rightColumn);
    const float H = b.sheet.heightFromRowIndex(b.topRow, b.bottomRow);
    TSPixelSpace pixels(b.painter);
    const qreal left = rect.x() - 0.5, top = rect.y() - 0.5;
    qreal y = rect.y();
    for (int row = b.topRow; y < rect.bottom() && row <= b.bottomRow; ++row) {
        horizontalHairline(b.painter, left, left + W, y - 0.5, s);
        y += b.sheet.rowHeightAtIndex(row);
    }
    horizontalHairline(b.painter, left, left + W, y - 0.5, s);
    qreal x = rect.x();
    for (int column = b.leftColumn; x < rect.right() && column <= b.rightColumn; ++column) {
        verticalHairline(b.painter, x - 0.5, top, top + H, s);
        x += b.sheet.columnWidthAtIndex(column);
    }
    verticalHairline(b.painter, x - 0.5, top, top + H, s);
    // Can lie past the right side of the area, because the last column is counted in full. With
    // columns of 80 from x 0 and a right side at 200 the loop runs for 0, 80 and 160 and answers
    // 240.
    return x;
}

// Pass 2.
void drawColumnBackgrounds(Block& b, float H)
{
    const QColor& clear = TSColor::clearColor();
    const QColor& sheetColor = b.sheet.defaultStyle()->backgroundColor();
    qreal x = b.rect.x();
    for (int column = b.leftColumn; column <= b.rightColumn && x < b.rect.right(); ++column) {
        const TSColumn* c = b.sheet.columnAtIndex(column);
        const float width = c ? c->width() : b.defaultWidth;
        if (width <= 0.0f)
            continue;
        const QColor& color = c && c->style() ? c->style()->backgroundColor() : sheetColor;
        // The clear colour is left out: nothing lies beneath it yet except the grid, which it
        // would cover.
        if (color.isValid() && color != clear)
            fill(b, QRectF(x - 0.5, b.rect.y() - 0.5, width, H), color);
        x += width;
    }
}

// Pass 3: after the columns, so a row colour covers a column colour.
void drawRowBackgrounds(Block& b, float W)
{
    const QColor& clear = TSColor::clearColor();
    // A clear row colour may be skipped only while the sheet's own colour is clear too. On a
    // coloured sheet pass 2 has painted that colour, and the clear row has to cover it.
    const bool sheetClear = b.sheet.defaultStyle()->backgroundColor() == clear;
    qreal y = b.rect.y();
    for (int row = b.topRow; row <= b.bottomRow && y < b.rect.bottom(); ++row) {
        const TSRow* r = b.sheet.rowAtIndex(row);
        if (!r) {
            y += b.defaultHeight;
            continue;
        }
        const float height = r->height();
        if (r->style()) {
            const QColor& color = r->style()->backgroundColor();
            if (color.isValid() && !(color == clear && sheetClear))
                fill(b, QRectF(b.rect.x() - 0.5, y - 0.5, W, height), color);
        }
        y += height;
    }
}

// Pass 4, a merged block met at (column, row) whose top-left position lies at x, y.
void drawMergedBackground(Block& b, TSMergedCell* m, int column, int row, qreal x, qreal y, qreal rightLimit)
{
    if (!b.merged.insert(m->hashId()).second)
        return;
    const int fromColumn = m->fromColumn()->index(), toColumn = m->toColumn()->index();
    const int fromRow = m->fromRow()->index(), toRow = m->toRow()->index();
    qreal width = b.sheet.widthFromColumnIndex(fromColumn, toColumn);
    const qreal height = b.sheet.heightFromRowIndex(fromRow, toRow);
    // Walks back from the position met to the block's first column. If a block covers columns 2 to
    // 4, each 80 wide, and painting starts at column 3 with x 0, its left edge is -80.
    qreal left = x - (column > fromColumn ? b.sheet.widthFromColumnIndex(fromColumn, column - 1) : 0.0f);
    const qreal top = y - (row > fromRow ? b.sheet.heightFromRowIndex(fromRow, row - 1) : 0.0f);
    bool leftInside = true, rightInside = true;
    // Cut to the painted area. In the same case the width of 240 shrinks to 160 and the left edge
    // moves to 0; that side is then no edge of the block and gets no grid line.
    if (left < b.rect.x()) {
        width -= b.rect.x() - left;
        left = b.rect.x();
        leftInside = false;
    }
    if (left + width > rightLimit) {
        width = rightLimit - left;
        rightInside = false;
    }
    const QColor tint = column == fromColumn && row == fromRow ? tintAt(b, column, row) : QColor();
    const QRectF r(left - 0.5, top - 0.5, width, height);
    const TSStyle* style = m->style();
    const bool sharedClear = tint.isValid() || (style && style->isBackgroundSharedClearColor());
    // A tint is laid over the clear colour instead of the block's own colour, so that a
    // translucent one does not mix with the style.
    const QColor color = tint.isValid() ? TSColor::clearColor() : (style ? style->backgroundColor() : QColor());
    if (color.isValid()) {
        fill(b, r, color);
        // Done before the tint, so that the lines lie beneath it and show through a translucent
        // one.
        if (b.grid && sharedClear)
            redrawGridEdges(b, r, leftInside, rightInside);
    }
    if (tint.isValid())
        fill(b, r, tint);
}

// Works out the colour the position should have, compares it with what passes 2 and 3 left there,
// and fills only on a difference. `cell` is null where a default row or column stands in.
void drawCellBackground(Block& b, const TSRow* r, const TSColumn* c, TSCell* cell, int column, int row, const QRectF& cellRect)
{
    const QColor tint = tintAt(b, column, row);
    // The row's colour wins over the column's, since pass 3 paints after pass 2.
    QColor underlying;
    if (r->style() && r->style()->backgroundColor().isValid())
        underlying = r->style()->backgroundColor();
    else if (c->style() && c->style()->backgroundColor().isValid())
        underlying = c->style()->backgroundColor();
    const TSStyle* style = cell ? cell->style() : nullptr;
    QColor target;
    bool sharedClear = false;
    if (!tint.isValid()) {
        if (!style || !style->backgroundColor().isValid())
            return;
        target = style->backgroundColor();
        sharedClear = style->isBackgroundSharedClearColor();
    } else {
        target = tint;
        // A translucent tint must not mix with the row or column colour, so the position is
        // cleared first: a half transparent yellow on a blue row then mixes with the clear colour
        // and not with the blue.
        if (underlying.isValid() && tint != underlying && tint.alphaF() < 1.0f)
            fill(b, cellRect, TSColor::clearColor());
        else if (!b.print && b.grid)
            redrawGridEdges(b, cellRect);
    }
    if (target == (underlying.isValid() ? underlying : TSColor::clearColor()))
        return;
    fill(b, cellRect, target);
    if (!b.print && b.grid && sharedClear)
        redrawGridEdges(b, cellRect);
}

// Pass 4.
void drawCellBackgrounds(Block& b, qreal rightLimit)
{
    qreal y = b.rect.y();
    for (int row = b.topRow; row <= b.bottomRow && y < b.rect.bottom(); ++row) {
        // Kept apart from `r`: it stays null when the default row stands in, and so no cell is
        // looked up below.
        TSRow* real = b.sheet.rowAtIndex(row);
        const TSRow* r = real;
        if (!r) {
            // A row without an object can show nothing here but a tint, so the delegate is asked
            // about the row as a whole before its columns are walked.
            if (!tintAt(b, -1, row).isValid()) {
                y += b.defaultHeight;
                continue;
            }
            r = b.sheet.defaultRow();
        }
        const float height = r->height();
        if (r->isHidden() || height <= 0.0f)
            continue;
        qreal x = b.rect.x();
        for (int column = b.leftColumn; column <= b.rightColumn && x < b.rect.right(); ++column) {
            TSColumn* realColumn = b.sheet.columnAtIndex(column);
            const TSColumn* c = realColumn;
            if (!c) {
                if (!tintAt(b, column, row).isValid()) {
                    x += b.defaultWidth;
                    continue;
                }
                c = b.sheet.defaultColumn();
            }
            const float width = c->width();
            if (c->isHidden() || width <= 0.0f)
                continue;
            TSCell* cell = real && realColumn ? real->cellAtColumn(realColumn) : nullptr;
            if (cell && cell->isMergedCell())
                drawMergedBackground(b, static_cast<TSMergedCell*>(cell), column, row, x, y, rightLimit);
            else
                drawCellBackground(b, r, c, cell, column, row, QRectF(x - 0.5, y - 0.5, width, height));
            x += width;
        }
        y += height;
    }
}

// A triangle in device pixels, clipped to the cell, antialiased: filled, then outlined when
// a pen is given (the handle is outlined first, beneath its fill).
void drawPixelTriangle(Block& b, const QRectF& cellRect, const std::array<QPointF, 3>& corners, const QColor& fillColor,
                       const QPen* outline, bool outlineFirst)
{
    const float s = b.scale;
    TSPixelSpace pixels(b.painter);
    b.painter.setRenderHint(QPainter::Antialiasing, true);
    b.painter.setClipRect(QRectF(cellRect.left() * s, cellRect.top() * s, cellRect.width() * s, cellRect.height() * s),
                          Qt::IntersectClip);
    QPainterPath path;
    path.moveTo(corners[0]);
    path.lineTo(corners[1]);
    path.lineTo(corners[2]);
    path.closeSubpath();
    // A stroke runs along the middle of the path, so with the handle's pen of 2 the fill hides the
    // inner half and a rim of one pixel stays outside.
    if (outline && outlineFirst)
        b.painter.strokePath(path, *outline);
    b.painter.fillPath(path, fillColor);
    if (outline && !outlineFirst)
        b.painter.strokePath(path, *outline);
}

void drawCommentMarker(Block& b, const TSCell* cell, const QRectF& cellRect)
{
    const TSStyle* style = cell->style();
    const bool hasBackground = style && style->backgroundColor().isValid();
    const qreal n = hasBackground ? 6.0 : 5.0;
    const qreal xe = cellRect.right() * b.scale, ys = cellRect.top() * b.scale;
    const QPen outline(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.4f), 1.0);
    drawPixelTriangle(b, cellRect, {QPointF(xe, ys), QPointF(xe - n, ys), QPointF(xe, ys + n)},
                      QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.75f), hasBackground ? &outline : nullptr, false);
}

void drawPopUpHandle(Block& b, int column, int row, const QRectF& cellRect)
{
    if (!b.delegate || !b.delegate->showPopUpHandleAtColumn(column, row))
        return;
    const QColor color = b.delegate->colorForPopUpHandleAtColumn(column, row);
    // Six pixels wide and high, three pixels off the right and bottom edges, pointing down, at any
    // zoom. For a cell corner at (160, 40) the points are (151, 31), (157, 31) and (154, 37).
    const qreal xe = cellRect.right() * b.scale, ye = cellRect.bottom() * b.scale;
    const QPen outline(Qt::white, 2.0);
    drawPixelTriangle(b, cellRect, {QPointF(xe - 9, ye - 9), QPointF(xe - 3, ye - 9), QPointF(xe - 6, ye - 3)},
                      color.isValid() ? color : QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3), &outline, true);
}

// drawCell may grow the text's frame over its neighbours, even past the block, where the clip ends
// it. Saving and restoring keeps that clip from the next cell.
void drawClippedText(Block& b, TSCell* cell, const QRectF& rect)
{
    b.painter.save();
    b.painter.setClipRect(b.textClip, Qt::IntersectClip);
    TSCellPainter::drawCell(b.painter, b.sheet, cell, rect, b.regardPageMargins, b.print, b.numberFitHint);
    b.painter.restore();
}

// Tests for null and not for emptiness: an empty display text counts as a text and stops those of
// its neighbours, as in roomOf.
bool hasText(const TSCell* cell)
{
    return cell && !cell->stringValue().isNull();
}

// The nearest position left of (right of) `column` in the row that holds a display text, or
// -1. A text further away cannot reach past it: its frame stops at the first neighbour with
// a text. Walking the columns or the row's few cells, whichever is shorter, finds the same.
int nearestTextColumn(const TSSheet& sheet, const TSRow* row, int column, int step, int limit)
{
    // The number of positions left to search. At column 50 in a row with three cells, looking at
    // the three cells is shorter than walking 50 columns.
    const int distance = step < 0 ? column : limit - column;
    if (distance <= 0 || !row->hasCells())
        return -1;
    if (distance <= row->cellCount()) {
        for (int k = column + step; step < 0 ? k >= 0 : k <= limit; k += step) {
            const TSColumn* c = sheet.columnAtIndex(k);
            if (c && !c->isHidden() && c->width() > 0.0f && hasText(row->cellAtColumn(c)))
                return k;
        }
        return -1;
    }
    int best = -1;
    for (const Ref<TSCell>& cell : row->cells()) {
        if (!hasText(cell.get()))
            continue;
        int from, to;
        if (cell->isMergedCell()) {
            auto* m = static_cast<const TSMergedCell*>(cell.get());
            from = m->fromColumn()->index();
            to = m->toColumn()->index();
        } else if (cell->column()) {
            from = to = cell->column()->index();
        } else {
            continue;
        }
        // The block's position closest to `column`. For a block over columns 3 to 5 a search to
        // the left from 9 gives 5, and from 5 gives 4. A block on the other side fails the test
        // below.
        const int k = step < 0 ? std::min(to, column - 1) : std::max(from, column + 1);
        if (k < from || k > to || k < 0 || k > limit)
            continue;
        const TSColumn* c = sheet.columnAtIndex(k);
        if (!c || c->isHidden() || c->width() <= 0.0f)
            continue;
        if (best < 0 || (step < 0 ? k > best : k < best))
            best = k;
    }
    return best;
}

// Texts that reach into the block from cells left or right of it.
void drawOverflow(Block& b, const TSRow* r, int column, qreal x, qreal y, float width, float height)
{
    // Only the outermost columns look beyond the block; texts of cells inside it spill when their
    // own cell is drawn.
    if (column == b.leftColumn) {
        const int k = nearestTextColumn(b.sheet, r, b.leftColumn, -1, b.leftColumn - 1);
        if (k < 0)
            return;
        TSColumn* c = b.sheet.columnAtIndex(k);
        TSCell* cell = r->cellAtColumn(c);
        int first = k;
        if (cell->isMergedCell())
            first = std::min(k, static_cast<TSMergedCell*>(cell)->fromColumn()->index());
        // The text's left edge in the block's coordinates: for a text in column 1, a block
        // starting at column 3 with x 0 and widths of 80, X is -160.
        const qreal X = x - b.sheet.widthFromColumnIndex(first, b.leftColumn - 1);
        const float textWidth = b.sheet.widthFromColumnIndex(first, k);
        if (cell->stringValue().isEmpty())
            return;
        const QRectF l = cell->stringLayoutRect();
        if (X + l.x() + l.width() < x)
            return;
        drawClippedText(b, cell, QRectF(X - 0.5, y - 0.5, textWidth, height));
    } else if (column == b.rightColumn) {
        const int last = int(b.sheet.columns().size()) - 1;
        const int k = nearestTextColumn(b.sheet, r, b.rightColumn, 1, last);
        if (k < 0)
            return;
        TSCell* cell = r->cellAtColumn(b.sheet.columnAtIndex(k));
        const qreal X = x + width + (k > b.rightColumn + 1 ? b.sheet.widthFromColumnIndex(b.rightColumn + 1, k - 1) : 0.0f);
        if (cell->stringValue().isEmpty())
            return;
        const QRectF l = cell->stringLayoutRect();
        if (X + l.x() > x + width)
            return;
        drawClippedText(b, cell, QRectF(X - 0.5, y - 0.5, cell->width(), height));
    }
}

bool anyStyleHasLines(const Block& b, const TSRow* r, const TSColumn* c)
{
    if (b.print && b.sheet.printGridLine())
        return true;
    return (r && r->style() && r->style()->hasLines()) || (c && c->style() && c->style()->hasLines())
        || b.sheet.defaultStyle()->hasLines();
}

// Pass 5.
void drawContent(Block& b, bool commentHint)
{
    // Pass 4 left its ids here; without this the merged blocks would count as drawn and lose their
    // lines and text.
    b.merged.clear();
    qreal y = b.rect.y();
    for (int row = b.topRow; row <= b.bottomRow && y < b.rect.bottom(); ++row) {
        TSRow* r = b.sheet.rowAtIndex(row);
        if (r && r->isHidden())
            continue;
        const float height = r ? r->height() : b.defaultHeight;
        qreal x = b.rect.x();
        // Unlike in the background passes, x does not end this loop: the last column has to be
        // reached for drawOverflow to look to the right.
        for (int column = b.leftColumn; column <= b.rightColumn; ++column) {
            TSColumn* c = b.sheet.columnAtIndex(column);
            const float width = c ? c->width() : b.defaultWidth;
            if (!(r && c && width > 0.0f)) {
                if (anyStyleHasLines(b, r, c))
                    TSSheetBorders::drawCellLinesAtColumn(b.painter, b.sheet, column, row,
                                                          QRectF(x - 0.5, y - 0.5, width, height), b.scale,
                                                          b.regardPageMargins, b.print);
                if (r)
                    drawOverflow(b, r, column, x, y, width, height);
                x += width;
                continue;
            }
            TSCell* cell = r->cellAtColumn(c);
            QRectF cellRect(x - 0.5, y - 0.5, width, height);
            if (!cell) {
                drawPopUpHandle(b, column, row, cellRect);
                if (anyStyleHasLines(b, r, c))
                    TSSheetBorders::drawCellLinesAtColumn(b.painter, b.sheet, column, row, cellRect, b.scale,
                                                          b.regardPageMargins, b.print);
                drawOverflow(b, r, column, x, y, width, height);
                x += width;
                continue;
            }
            if (cell->isMergedCell()) {
                auto* m = static_cast<TSMergedCell*>(cell);
                if (!b.merged.insert(m->hashId()).second) {
                    x += width;
                    continue;
                }
                const int fromColumn = m->fromColumn()->index(), fromRow = m->fromRow()->index();
                // The same walk back as in drawMergedBackground, but without cutting: the text
                // needs the whole rectangle for its alignment, and textClip hides what lies
                // outside.
                const qreal left = x - (column > fromColumn ? b.sheet.widthFromColumnIndex(fromColumn, column - 1) : 0.0f);
                const qreal top = y - (row > fromRow ? b.sheet.heightFromRowIndex(fromRow, row - 1) : 0.0f);
                cellRect = QRectF(left - 0.5, top - 0.5, b.sheet.widthFromColumnIndex(fromColumn, m->toColumn()->index()),
                                  b.sheet.heightFromRowIndex(fromRow, m->toRow()->index()));
            }
            // The order decides what lies on top: lines, comment marker, text, handle.
            TSSheetBorders::drawCellLinesAtColumn(b.painter, b.sheet, column, row, cellRect, b.scale,
                                                  b.regardPageMargins, b.print);
            if (commentHint && b.screen && !cell->comment().isEmpty())
                drawCommentMarker(b, cell, cellRect);
            drawClippedText(b, cell, cellRect);
            drawPopUpHandle(b, column, row, cellRect);
            if (!hasText(cell))
                drawOverflow(b, r, column, x, y, width, height);
            x += width;
        }
        y += height;
    }
}

} // namespace

void TSCellPainter::drawCellsInRect(QPainter& painter, TSSheet& sheet, const QRectF& rect, int topRow, int bottomRow,
                                    int leftColumn, int rightColumn, float scaleFactor, bool regardPageMargins,
                                    bool print, TSDrawingDelegate* delegate)
{
    if (topRow > bottomRow || leftColumn > rightColumn)
        return;
    // Filled by position, so the values must keep the order of the fields in Block.
    Block b{painter, sheet, rect, topRow, bottomRow, leftColumn, rightColumn, scaleFactor, regardPageMargins, print,
            delegate, TSPixelSpace::isDrawingToScreen(painter), sheet.isShowGrid() && !print, false,
            sheet.defaultColumn()->width(), sheet.defaultRow()->height(), QRectF(), {}};
    const bool commentHint = !print && UserDefaults::standard().boolForKey(TSShowCommentHint);
    b.numberFitHint = !print && UserDefaults::standard().boolForKey(TSShowNumberFitHint);
    const float W = sheet.widthFromColumnIndex(leftColumn, rightColumn);
    const float H = sheet.heightFromRowIndex(topRow, bottomRow);
    // With rect.x() 0 and W 240 the clip runs from -0.51 to 239.98, which takes in the outer cell
    // edges at -0.5 and 239.5.
    const double cx = rect.x() - 0.51, cy = rect.y() - 0.51;
    b.textClip = QRectF(float(cx), float(cy), float(double(W) + 0.49), float(double(H) + 0.49));
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Where merged blocks are cut off: with a grid at the line that closes its last column,
    // otherwise at the side of the area.
    qreal rightLimit = rect.right();
    if (b.grid)
        rightLimit = drawGrid(b);
    // Later passes paint over earlier ones, so this order must stay.
    drawColumnBackgrounds(b, H);
    drawRowBackgrounds(b, W);
    drawCellBackgrounds(b, rightLimit);
    drawContent(b, commentHint);
}
