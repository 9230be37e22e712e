/*
 * Paints the row or column header strip of a sheet view: background, hairlines, selection
 * highlight, labels and page breaks. paintEvent moves the painter by the scroll origin, and
 * drawRect picks the normal or the page layout walk. Both walks begin with beginWalk, which paints
 * the background and fills a Walk, then pass visible lines to drawLine and hidden ones to
 * skipHidden. The Walk's flags carry over from line to line, so lines have to be visited in
 * ascending order. Rows and columns share the code, with coordinates given along and across the
 * strip.
 */
#include "TSHeaderView.h"

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSClipView.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPageBreaks.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSShading.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QColor grey(float level)
{
    return QColor::fromRgbF(level, level, level);
}

// The point sizes of the text system's default font and of the system font: a 15-point row
// holds a label of the default font.
constexpr qreal DefaultFontSize = 12.0;
constexpr qreal SystemFontSize = 13.0;

} // namespace

// Colours, fonts and offsets of one redraw.
struct TSHeaderView::Setup {
    bool active = false;
    // One plain fill replaces the gradients.
    bool flat = false;
    // An active row header runs from c1 to c2 over the first 60 percent of its depth and from c2
    // to c3 over the rest; a column header runs from c1 to c2 only.
    QColor c1, c2, c3, line;
    // The second colour is for labels next to hidden lines.
    QColor plain, marked;
    QFont font;
    // Pixels by which a label is moved off the centre, down for rows and up for columns.
    qreal offset = 0.0;
};

// The running state of a walk over the lines of one rectangle.
struct TSHeaderView::Walk {
    Setup setup;
    TSViewDataSource& source;
    // The rectangle's extent along the axis, and the last line.
    qreal low = 0.0;
    qreal high = 0.0;
    int last = -1;
    // An inclusive span; 0 to -1 selects nothing and stays so when the view has no selection.
    int selectedFrom = 0;
    int selectedTo = -1;
    // While set, the next line also draws its leading hairline; otherwise each line draws only its
    // trailing one. The layout walk sets it again on every new page.
    bool firstLine = true;
    bool firstSelected = true;
    bool previousHidden = false;
};

TSHeaderView::TSHeaderView(Axis axis, QWidget* parent) : QWidget(parent), m_axis(axis)
{
    // Qt does not erase the widget before a paint, so drawBackground has to fill the strip across
    // its whole width or height.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSHeaderView::setScaleFactor(float factor)
{
    if (factor == m_scaleFactor)
        return;
    m_scaleFactor = factor;
    update();
}

void TSHeaderView::setScreenScale(float scale)
{
    // The negated comparison turns away NaN as well as zero and negative scales.
    if (scale == m_screenScale || !(scale > 0.0f))
        return;
    m_screenScale = scale;
    update();
}

TSView* TSHeaderView::currentEditView() const
{
    return m_view ? m_view->currentEditView() : nullptr;
}

bool TSHeaderView::isActiveEditView() const
{
    return m_view && m_view->isActiveEditView();
}

QFont TSHeaderView::labelFont(float zoom) const
{
    QFont f = font();
    // The size is 12 at zoom 1 and above, 11 above one half and 8.5 from one half down. Qt
    // multiplies points by the logical resolution over 72, which the factor below undoes: 12 at
    // screen scale 2 and 96 dpi becomes 18 points, which is 24 pixels.
    const qreal points = zoom >= 1.0f ? DefaultFontSize : zoom > 0.5f ? SystemFontSize - 2.0 : SystemFontSize - 4.5;
    // A point of the sheet is screenScale pixels: the size goes in as pixels, fractions kept,
    // so the labels keep their size against the cells whatever the screen says.
    f.setPointSizeF(points * m_screenScale * 72.0 / qreal(logicalDpiY() > 0 ? logicalDpiY() : 96));
    return f;
}

QColor TSHeaderView::highlightColor(bool active, qreal alpha)
{
    // A fixed highlight, so that every desktop theme draws the same header.
    QColor c = active ? QColor::fromRgbF(0.02f, 0.46f, 0.84f) : grey(0.5f);
    c.setAlphaF(float(alpha));
    return c;
}

// Gathers everything that stays the same for one redraw, so that drawLine need not work it out for
// each line. An inactive view gets three equal shades and the flat fill.
TSHeaderView::Setup TSHeaderView::setUp(float zoom) const
{
    Setup setup;
    setup.font = labelFont(zoom);
    if (m_axis == Axis::Rows)
        setup.offset = zoom > 0.5f ? 0.5 : 0.0;
    else
        setup.offset = zoom >= 1.0f ? 1.0 : zoom > 0.5f ? 0.5 : 0.0;
    // The offsets are in sheet points, so a column label at zoom 1 on a screen of scale 2 moves by
    // 2 pixels.
    setup.offset *= m_screenScale;
    setup.active = isActiveEditView();
    setup.plain = grey(0.32f);
    setup.marked = setup.active ? QColor::fromRgbF(0.0f, 0.0f, 1.0f) : grey(0.5f);
    if (setup.active) {
        setup.c1 = grey(0.925f);
        setup.c2 = m_axis == Axis::Rows ? grey(0.902f) : grey(0.83f);
        setup.c3 = grey(0.83f);
        setup.line = grey(0.702f);
    } else {
        setup.flat = true;
        setup.c1 = setup.c2 = setup.c3 = grey(0.964f);
        setup.line = grey(0.82f);
    }
    return setup;
}

// Only the extent of the rectangle along the strip is used; across it the full depth is painted
// each time.
void TSHeaderView::drawBackground(QPainter& painter, const QRectF& r, const Setup& setup) const
{
    const qreal depth = thickness();
    QPainterPath strip;
    if (m_axis == Axis::Rows) {
        if (setup.flat) {
            painter.fillRect(QRectF(0.0, r.y(), depth, r.height()), setup.c1);
        } else {
            QPainterPath left, right;
            // At a thickness of 50 the first gradient covers 0 to 30, the second 30 to 49, and the
            // edge line takes the last pixel.
            left.addRect(QRectF(0.0, r.y(), 0.6 * depth, r.height()));
            right.addRect(QRectF(0.6 * depth, r.y(), depth - 1.0 - 0.6 * depth, r.height()));
            TSShading::linearGradientFill(painter, left, setup.c1, setup.c2, 1);
            TSShading::linearGradientFill(painter, right, setup.c2, setup.c3, 1);
        }
        painter.fillRect(QRectF(depth - 1.0, r.y(), 1.0, r.height()), setup.line);
        // The clip is a whole number of pixels wide: the edge takes the pixel past a fractional
        // thickness too, which would otherwise keep whatever was drawn there before (the view
        // paints opaquely), such as the formula bar that stood there before the toolbar hid.
        if (width() > depth)
            painter.fillRect(QRectF(depth, r.y(), width() - depth, r.height()), setup.line);
        return;
    }
    if (setup.flat) {
        painter.fillRect(QRectF(r.x(), 0.0, r.width(), depth), setup.c1);
    } else {
        strip.addRect(QRectF(r.x(), 0.0, r.width(), depth));
        TSShading::linearGradientFill(painter, strip, setup.c1, setup.c2, 0);
    }
    // Has to follow the fill, which runs over the full depth and would cover the line.
    painter.fillRect(QRectF(r.x(), depth - 1.0, r.width(), 1.0), setup.line);
    if (height() > depth)
        painter.fillRect(QRectF(r.x(), depth, r.width(), height() - depth), setup.line);
}

void TSHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const auto* clip = qobject_cast<const TSClipView*>(parentWidget());
    const TSPointF origin = clip ? clip->drawingOrigin() : TSPointF{};
    // The painter moves back by the origin while the exposed rectangle moves forward, so the
    // drawing code does not deal with scrolling. At a horizontal origin of 300, exposed pixels 0
    // to 100 are drawn as 300 to 400.
    painter.translate(-origin.x, -origin.y);
    drawRect(painter, QRectF(event->rect()).translated(origin.x, origin.y));
}

void TSHeaderView::drawRect(QPainter& painter, const QRectF& rect)
{
    // beginWalk uses the view and its source without checking them and relies on this test.
    if (!m_view || !m_view->dataSource())
        return;
    if (m_view->mode() == 1)
        drawRectLayout(painter, rect);
    else
        drawRectNormal(painter, rect);
}

namespace {

// What the walk reads of one row or column.
struct Line {
    bool hidden = false;
    bool pageBreak = false;
    float size = 0.0f;
    QString name;
};

// A line without an object of its own takes size and flags from the default row or column, which
// therefore must exist. Its name stays empty, and drawLine then makes the label from the index.
Line lineAt(const TSViewDataSource& source, TSHeaderView::Axis axis, int index)
{
    Line line;
    if (axis == TSHeaderView::Axis::Rows) {
        const TSRow* row = source.rowAtIndex(index);
        const TSRow* r = row ? row : source.defaultRow();
        line = {r->isHidden(), r->isPageBreak(), r->height(), row ? row->name() : QString()};
    } else {
        const TSColumn* column = source.columnAtIndex(index);
        const TSColumn* c = column ? column : source.defaultColumn();
        line = {c->isHidden(), c->isPageBreak(), c->width(), column ? column->name() : QString()};
    }
    return line;
}

// Reads the one flag without copying a name, for looking at the neighbours of a line.
bool isLineHidden(const TSViewDataSource& source, TSHeaderView::Axis axis, int index)
{
    if (axis == TSHeaderView::Axis::Rows) {
        const TSRow* row = source.rowAtIndex(index);
        return (row ? row : source.defaultRow())->isHidden();
    }
    const TSColumn* column = source.columnAtIndex(index);
    return (column ? column : source.defaultColumn())->isHidden();
}

// A rectangle given along the axis (u) and across it (v).
QRectF oriented(TSHeaderView::Axis axis, qreal u, qreal v, qreal du, qreal dv)
{
    // For rows the pairs swap: u 40, v 0, du 20 and dv 50 become a rectangle at (0, 40), 50 wide
    // and 20 high.
    return axis == TSHeaderView::Axis::Rows ? QRectF(v, u, dv, du) : QRectF(u, v, du, dv);
}

// The selected lines; a single merged block highlights all of its lines.
void selectedSpan(const TSView& view, TSHeaderView::Axis axis, int& from, int& to)
{
    const TSSelection* selection = view.selection();
    // The caller's values stay untouched, which in a fresh Walk means that nothing is selected.
    if (!selection)
        return;
    _TSPoint a = selection->from(), b = selection->to();
    if (selection->isSingleMergedCell())
        if (const TSCell* cell = selection->cellAtColumnIndex(0, 0); cell && cell->isMergedCell()) {
            const auto* merged = static_cast<const TSMergedCell*>(cell);
            a = {merged->fromColumn()->index(), merged->fromRow()->index()};
            b = {merged->toColumn()->index(), merged->toRow()->index()};
        }
    const bool rows = axis == TSHeaderView::Axis::Rows;
    from = rows ? a.row : a.column;
    to = rows ? b.row : b.column;
}

} // namespace

// t and b are the leading and trailing edges in scaled pixels along the strip. Hairlines come
// first, the highlight goes over them and the label on top, so the order of the steps shows in the
// result.
void TSHeaderView::drawLine(QPainter& painter, Walk& walk, int index, qreal t, qreal b) const
{
    const Setup& setup = walk.setup;
    const qreal depth = thickness();
    const qreal extent = b - t;
    // Hairlines sit on the pixel that holds their coordinate, like the grid's.
    if (walk.firstLine) {
        painter.fillRect(oriented(m_axis, std::floor(t), 0.0, 1.0, depth - (m_axis == Axis::Rows ? 1.0 : 0.0)), setup.line);
        walk.firstLine = false;
    }
    // A line from 40 to 60 at scale 1 arrives as 39.5 to 59.5, so its hairlines take pixels 39 and
    // 59. In a row header they stop one pixel short and leave the edge line whole.
    painter.fillRect(oriented(m_axis, std::floor(b), 0.0, 1.0, depth - (m_axis == Axis::Rows ? 1.0 : 0.0)), setup.line);

    if (extent > 0.0 && index >= walk.selectedFrom && index <= walk.selectedTo) {
        const QColor highlight = highlightColor(setup.active);
        if (walk.firstSelected) {
            painter.fillRect(oriented(m_axis, t, 0.0, extent, depth), highlight);
            walk.firstSelected = false;
        } else {
            // Neighbouring highlights do not overlap.
            painter.fillRect(oriented(m_axis, t + 0.9, 0.0, extent - 0.9, depth), highlight);
        }
    }
    // Lines of one pixel or less keep their hairline but get no label; the negated test also
    // catches NaN.
    if (!(extent > 1.0))
        return;
    const Line line = lineAt(walk.source, m_axis, index);
    QString label = line.name;
    if (label.isEmpty())
        label = m_axis == Axis::Rows ? TSRow::stringForIndex(index) : TSColumn::stringForIndex(index);
    // A label is marked when a hidden line comes directly before or after it, which shows where
    // lines are missing.
    const bool marked = walk.previousHidden || isLineHidden(walk.source, m_axis, index + 1);
    // The clip and the antialiasing are for the label alone. Left on, they would cut off or blur
    // the hairlines of the next line.
    painter.save();
    // Keeps a long label off the hairlines and its neighbours. The lower limit of 0 matters for an
    // extent between 1 and 2, where the subtraction would go negative.
    painter.setClipRect(oriented(m_axis, t + 1.0, 1.0, std::max<qreal>(0.0, extent - 2.0), depth - 2.0), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(setup.font);
    painter.setPen(marked ? setup.marked : setup.plain);
    const QFontMetricsF metrics(setup.font, const_cast<TSHeaderView*>(this));
    const qreal w = metrics.horizontalAdvance(label);
    const qreal h = metrics.height();
    // The label's box is centred both ways: at a depth of 50, a row label 20 wide starts at 25 -
    // 10 = 15.
    QPointF at;
    if (m_axis == Axis::Rows)
        at = QPointF(depth / 2.0 - w / 2.0, t + extent / 2.0 - h / 2.0 + setup.offset);
    else
        at = QPointF(t + extent / 2.0 - w / 2.0, depth / 2.0 - h / 2.0 - setup.offset);
    // drawText places the baseline, not the top, so the ascent is added.
    painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), label);
    painter.restore();
}

// Needs a view with a data source. The background is painted here, so it lies under everything
// that the walk draws afterwards. The returned Walk refers to the source and does not own it.
TSHeaderView::Walk TSHeaderView::beginWalk(QPainter& painter, const QRectF& rect) const
{
    TSViewDataSource& source = *m_view->dataSource();
    Walk walk{setUp(zoom()), source};
    // One-pixel fills have to stay sharp; drawLine turns smoothing on only around its label.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBackground(painter, rect, walk.setup);
    const bool rows = m_axis == Axis::Rows;
    walk.low = rows ? rect.top() : rect.left();
    walk.high = rows ? rect.bottom() : rect.right();
    walk.last = rows ? source.maxRows() : source.maxColumns();
    selectedSpan(*m_view, m_axis, walk.selectedFrom, walk.selectedTo);
    return walk;
}

bool TSHeaderView::skipHidden(Walk& walk, int& index) const
{
    // The labels on either side of hidden lines are marked.
    walk.previousHidden = true;
    const int next = m_axis == Axis::Rows ? walk.source.indexForNextVisibleRow(index)
                                          : walk.source.indexForNextVisibleColumn(index);
    // No later visible line was found. Returning false ends the walk, which would otherwise try
    // the same hidden line forever.
    if (next <= index)
        return false;
    index = next;
    return true;
}

// Walks the lines in sheet units, adding up sizes from the first line's position, and scales only
// when drawing. Page breaks are stroked last, over the finished strip.
void TSHeaderView::drawRectNormal(QPainter& painter, const QRectF& rect)
{
    Walk walk = beginWalk(painter, rect);
    TSViewDataSource& source = walk.source;
    const float s = m_scaleFactor;
    const bool rows = m_axis == Axis::Rows;
    const qreal low = walk.low, high = walk.high;
    const int last = walk.last;

    // The walk starts at the first line whose trailing edge reaches into the rectangle,
    // found by the geometry's lookup rather than by a walk from line 0.
    const float start = float(low / s);
    int index = std::max(0, rows ? m_view->rowAtPoint({0.0f, start}, false) : m_view->columnAtPoint({start, 0.0f}, false));
    const int first = index;
    // The line before the first one is not visited, so its state is looked up; otherwise the first
    // label would miss its mark.
    walk.previousHidden = index > 0 && isLineHidden(source, m_axis, index - 1);
    float edge = rows ? m_view->yPointForRow(index) : m_view->xPointForColumn(index);
    while (index <= last && qreal(edge) * s <= high) {
        const Line line = lineAt(source, m_axis, index);
        if (line.hidden) {
            // Hidden lines take no room: the edge stays as it is while the index jumps, and the
            // loop then tests the new line.
            if (!skipHidden(walk, index))
                break;
            continue;
        }
        // A line that ends before the rectangle is not drawn but still moves the edge on. The half
        // unit is taken off before scaling, so an edge at 40 is drawn at 79 for scale 2.
        if (qreal(edge + line.size) * s > low)
            drawLine(painter, walk, index, (qreal(edge) - 0.5) * s, (qreal(edge + line.size) - 0.5) * s);
        edge += line.size;
        walk.previousHidden = false;
        ++index;
    }
    // The index now stands one past the last line walked, or on a hidden line with nothing visible
    // after it. With a last line of 99 and an index of 100, the end is 99.
    const int end = std::min(index, last + 1) - 1;

    // Page breaks where the grid shows them, from the view's table.
    TSSheet* sheet = source.viewSheet();
    // Breaks are drawn only if the source is the sheet itself. The cast brings both pointers to
    // the same type for the comparison. An end before the first line means that none was walked.
    if (!sheet || static_cast<TSViewDataSource*>(sheet) != &source || !sheet->isShowPageBreaks() || end < first)
        return;
    TSPageBreaks& table = rows ? m_view->rowPageBreaks() : m_view->columnPageBreaks();
    std::vector<int> breaks;
    table.breaksBetween(*sheet, first, end, breaks);
    const TSPageBreaks::Area area = table.area(*sheet);
    auto edgeOf = [&](int i) { return rows ? m_view->yPointForRow(i) : m_view->xPointForColumn(i); };
    std::vector<qreal> at;
    for (int b : breaks)
        at.push_back((qreal(edgeOf(b)) - 0.5) * s);
    // A print range also gets lines at its outer sides: the leading edge of its first line and the
    // trailing edge of its last, each only if that line was walked.
    if (sheet->printRange()) {
        if (area.first >= first && area.first <= end)
            at.push_back((qreal(edgeOf(area.first)) - 0.5) * s);
        if (area.last >= first && area.last <= end)
            at.push_back((qreal(edgeOf(area.last) + lineAt(source, m_axis, area.last).size) - 0.5) * s);
    }
    QPainterPath path;
    const qreal depth = thickness();
    for (qreal u : at) {
        if (u < low)
            continue;
        // The middle of the pixel that holds the coordinate, so the stroke lies on the hairline
        // there: 79 becomes 79.5.
        const qreal pixel = std::floor(u) + 0.5;
        path.moveTo(rows ? QPointF(0.0, pixel) : QPointF(pixel, 0.0));
        path.lineTo(rows ? QPointF(depth, pixel) : QPointF(pixel, depth));
    }
    if (path.isEmpty())
        return;
    painter.strokePath(path, TSPageBreaks::linePen());
}

// Unlike the normal walk, it asks the view for each line's position instead of adding up sizes,
// because lines on different pages need not adjoin.
void TSHeaderView::drawRectLayout(QPainter& painter, const QRectF& rect)
{
    Walk walk = beginWalk(painter, rect);
    TSViewDataSource& source = walk.source;
    const float s = m_scaleFactor;
    const bool rows = m_axis == Axis::Rows;
    const qreal low = walk.low, high = walk.high;
    const int last = walk.last;
    const PrintInfo& info = source.printInfo() ? *source.printInfo() : *PrintInfo::sharedPrintInfo();
    const float margin = rows ? info.topMargin() : info.leftMargin();
    // Pages are looked up on the first column (row) of papers.
    const float across = rows ? m_view->xPointForPage({0.0f, 0.0f}) + 1.0f : m_view->yPointForPage({0.0f, 0.0f}) + 1.0f;
    const float start = float(low / s);
    int found = rows ? m_view->rowAtPointLayout({across, start}, false) : m_view->columnAtPointLayout({start, across}, false);
    if (found == NSNotFound)
        found = last;
    // Starts one line before the one found, but not below 0. That line is drawn only if it reaches
    // into the rectangle, so the early start does no harm. With nothing found and a last line of
    // 99, the walk starts at 98.
    int index = std::max(0, found - 1);
    walk.previousHidden = index > 0 && isLineHidden(source, m_axis, index - 1);
    float pageTop = -1.0f, paper = 0.0f;
    // A negative value means that no line has been placed yet, so the loop goes on to the first
    // visible line wherever it lies.
    float bottom = -1.0f;
    while (index <= last && (bottom < 0.0f || qreal(bottom) * s <= high)) {
        const Line line = lineAt(source, m_axis, index);
        if (line.hidden) {
            if (!skipHidden(walk, index))
                break;
            continue;
        }
        const float top = rows ? m_view->yPointForRow(index) : m_view->xPointForColumn(index);
        const TSRectF page = m_view->pageRectAtPoint(rows ? TSPointF{across, top} : TSPointF{top, across});
        const float edge = rows ? page.y : page.x;
        // A new page is recognised by its leading edge differing from that of the page before.
        if (!page.isEmpty() && edge != pageTop) {
            // The first line of every page gets its top line again.
            pageTop = edge;
            paper = rows ? page.height : page.width;
            walk.firstLine = true;
            walk.firstSelected = true;
        }
        // A line never takes more than one page.
        const float extent = paper > 0.0f ? std::min(line.size, paper - margin) : line.size;
        // The trailing edge is also held to the end of the page: a page at 100 with a length of
        // 800 ends at 900, or 1800 at scale 2.
        if (qreal(top + extent) * s > low)
            drawLine(painter, walk, index, (qreal(top) - 0.5) * s,
                     std::min((qreal(top + extent) - 0.5) * s, qreal(s) * (qreal(pageTop) + paper)));
        bottom = top + extent;
        walk.previousHidden = false;
        ++index;
    }
}
