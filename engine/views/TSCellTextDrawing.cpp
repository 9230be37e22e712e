// One cell's display text: clearance from thick borders, spilling into empty neighbours,
// and the marks of numbers that do not fit.

#include "TSCell.h"
#include "TSCellPainter.h"
#include "TSColumn.h"
#include "TSLine.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSheetBorders.h"
#include "TSStyle.h"
#include "UserDefaults.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

namespace {

// The width a neighbouring column adds to a text's frame, or -1 when the column holds a
// text of its own (an empty one too), which stops the growth.
float roomOf(const TSSheet& sheet, const TSRow* row, int k, float defaultWidth)
{
    // A column without an object holds no cell, so its default width is free room. The stop signal
    // is negative because 0 is a possible width and must let the search go on.
    const TSColumn* c = sheet.columnAtIndex(k);
    if (!c)
        return defaultWidth;
    const TSCell* neighbour = row ? row->cellAtColumn(c) : nullptr;
    if (neighbour && !neighbour->stringValue().isNull())
        return -1.0f;
    return c->width();
}

void drawMarker(QPainter& painter, const QRectF& frame, const QPointF& a, const QPointF& b, const QPointF& c,
                bool outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(frame, Qt::IntersectClip);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    painter.fillPath(path, QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.75f));
    if (outline)
        painter.strokePath(path, QPen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.4f), 1.0));
    painter.restore();
}

} // namespace

// drawCellsInRect reads the hint once per block and calls the longer form; this one looks it up on
// each call.
void TSCellPainter::drawCell(QPainter& painter, TSSheet& sheet, TSCell* cell, const QRectF& rect,
                             bool regardPageMargins, bool print)
{
    drawCell(painter, sheet, cell, rect, regardPageMargins, print,
             !print && UserDefaults::standard().boolForKey(TSShowNumberFitHint));
}

void TSCellPainter::drawCell(QPainter& painter, TSSheet& sheet, TSCell* cell, const QRectF& rect,
                             bool regardPageMargins, bool print, bool numberFitHint)
{
    if (!cell || cell->stringValue().isEmpty() || !cell->row() || !cell->column())
        return;
    const TSStyle* style = cell->style();
    const int column = cell->column()->index();
    const _TSCellLines lines = TSSheetBorders::outputCellLines(sheet, column, cell->row()->index(), regardPageMargins, print);

    qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // A line of type 2 costs room at the bottom only. In a rectangle from y 0 with height 20, type
    // 3 on both sides leaves y 1 and height 18, type 2 on both leaves y 0 and height 19.
    if (lines.topLine && lines.topLine->lineType() > 2) {
        y += 1.0;
        h -= 1.0;
    }
    if (lines.bottomLine && lines.bottomLine->lineType() > 1)
        h -= 1.0;

    int a = style ? style->horizontalAlignment() : TSStyle::General;
    const qreal tw = cell->stringLayoutRect().width();
    qreal fx = x, fw = w;
    if (tw > w) {
        // General is settled only for a text wider than its cell; the uses of `a` further down sit
        // behind that same condition.
        if (a == TSStyle::General)
            a = cell->isBoolean() ? TSStyle::Center : (cell->isNumber() || cell->isDate()) ? TSStyle::Right : TSStyle::Left;
        const bool wraps = style && style->isAutomaticLineBreak();
        const bool centred = a == TSStyle::Center;
        // A centred text spreads to both sides, so each side is measured against half of it. A
        // text of 200 in a cell of 80 needs 100 per side and has 40; a free neighbour of 80 on
        // each side raises that to 120, and the frame grows to 240, starting 80 further left.
        const qreal need = centred ? tw * 0.5 : tw;
        const float defaultWidth = sheet.defaultColumn()->width();
        const TSRow* row = cell->row();
        int firstColumn = column, lastColumn = column;
        if (cell->isMergedCell()) {
            auto* m = static_cast<const TSMergedCell*>(cell);
            firstColumn = m->fromColumn()->index();
            lastColumn = m->toColumn()->index();
        }
        if (!wraps && (a == TSStyle::Left || centred)) {
            qreal room = centred ? w * 0.5 : w;
            for (int k = lastColumn + 1; need > room && k <= sheet.maxColumns(); ++k) {
                const float more = roomOf(sheet, row, k, defaultWidth);
                if (more < 0.0f)
                    break;
                room += more;
                fw += more;
            }
        }
        if (!wraps && (a == TSStyle::Right || centred)) {
            qreal room = centred ? w * 0.5 : w;
            // Growing to the left also moves the start of the frame, and stops once that start is
            // at zero or before it.
            for (int k = firstColumn - 1; k >= 0 && fx > 0.0 && need > room; --k) {
                const float more = roomOf(sheet, row, k, defaultWidth);
                if (more < 0.0f)
                    break;
                room += more;
                fw += more;
                fx -= more;
            }
        }
    }
    // The whole frame lies left of zero, so there is nothing to show.
    if (fx + fw < 0.0)
        return;

    // What does not fit even the grown frame never reads as something else: a number shows
    // fewer decimals or "#", a text loses its end rather than its beginning.
    QString shown;
    bool fromStart = false;
    if (tw > fw) {
        if (cell->isNumber() || cell->isDate())
            shown = cell->fittedNumberText(fw);
        else
            fromStart = a != TSStyle::Left && !(style && style->isAutomaticLineBreak());
    }
    const QRectF frame(fx, y, fw, h);
    if (!print && numberFitHint && cell->isNumber() && tw > w) {
        const bool outline = style && style->backgroundColor().isValid();
        // A mark goes to a side on which the number wanted room but the frame did not grow. With h
        // at 18 the triangle is 6 deep, its tip at half the height.
        if ((a == TSStyle::Right || a == TSStyle::Center) && fx >= x)
            drawMarker(painter, frame, QPointF(fx, y), QPointF(fx + h / 3.0, y + h * 0.5), QPointF(fx, y + h), outline);
        if ((a == TSStyle::Left || a == TSStyle::Center) && x + w >= fx + fw) {
            const qreal r = fx + fw;
            drawMarker(painter, frame, QPointF(r, y), QPointF(r - h / 3.0, y + h * 0.5), QPointF(r, y + h), outline);
        }
    }
    // The cell gets both rectangles: its own area after the clearance, and the frame grown over
    // the neighbours.
    cell->drawCell(painter, QRectF(x, y, w, h), frame, print, shown, fromStart);
}
