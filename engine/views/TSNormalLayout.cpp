#include "TSNormalLayout.h"

#include "PrintInfo.h"
#include "TSGeometryStamp.h"
#include "TSTypes.h"
#include "TSViewDataSource.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const PrintInfo& setupOf(const TSViewDataSource& source)
{
    if (const PrintInfo* info = source.printInfo())
        return *info;
    static const Ref<PrintInfo> defaults = makeRef<PrintInfo>();
    return *defaults;
}

// Page tables stop growing here: page numbers from a damaged file must not exhaust memory.
constexpr std::size_t MaximumPages = std::size_t(1) << 22;

} // namespace

void TSNormalLayout::setDataSource(const TSViewDataSource* source)
{
    m_source = source;
    invalidate();
}

void TSNormalLayout::invalidate()
{
    m_columnBands.valid = false;
    m_rowBands.valid = false;
    m_pageEdgesPaper[0] = m_pageEdgesPaper[1] = -1.0f;
}

// Past the last line (the not-found index among them) the grid ends where the sheet does.
float TSNormalLayout::xPointForColumn(int column) const
{
    if (!m_source || column <= 0)
        return 0.0f;
    return m_source->widthFromColumnIndex(0, std::min(column, m_source->maxColumns() + 1) - 1);
}

float TSNormalLayout::yPointForRow(int row) const
{
    if (!m_source || row <= 0)
        return 0.0f;
    return m_source->heightFromRowIndex(0, std::min(row, m_source->maxRows() + 1) - 1);
}

float TSNormalLayout::sumTo(Axis axis, int index) const
{
    return axis == Axis::Columns ? m_source->widthFromColumnIndex(0, index) : m_source->heightFromRowIndex(0, index);
}

// The plain walk adds line sizes from 0 until the running edge passes the offset. The sums
// from 0 grow monotonically (sizes are never negative), so the first line whose end lies
// past the offset is found by searching them.
int TSNormalLayout::lineAtOffset(Axis axis, float offset, bool exactly) const
{
    if (!m_source || !(offset >= 0.0f))
        return exactly ? NSNotFound : -1;
    const int last = axis == Axis::Columns ? m_source->maxColumns() : m_source->maxRows();
    std::int64_t low = 0; // every line before low ends at or before the offset
    std::int64_t high = std::max(last, 0);
    while (!(sumTo(axis, int(high)) > offset)) {
        low = high + 1;
        if (high >= INT_MAX / 2) {
            // Past the slots nothing grows any more (a default size of 0, or sums too large
            // for another addition to change them): nothing lies there.
            return exactly ? NSNotFound : last;
        }
        high = high * 2 + 1;
    }
    while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (sumTo(axis, int(mid)) > offset)
            high = mid;
        else
            low = mid + 1;
    }
    return int(low);
}

int TSNormalLayout::columnAtPoint(TSPointF point, bool exactly) const
{
    return lineAtOffset(Axis::Columns, point.x, exactly);
}

int TSNormalLayout::rowAtPoint(TSPointF point, bool exactly) const
{
    return lineAtOffset(Axis::Rows, point.y, exactly);
}

float TSNormalLayout::printable(Axis axis) const
{
    const PrintInfo& setup = setupOf(*m_source);
    const QSizeF paper = setup.scaledPaperSize();
    return axis == Axis::Columns ? float(paper.width()) - (setup.leftMargin() + setup.rightMargin())
                                 : float(paper.height()) - (setup.topMargin() + setup.bottomMargin());
}

TSNormalLayout::Bands& TSNormalLayout::bands(Axis axis) const
{
    Bands& b = axis == Axis::Columns ? m_columnBands : m_rowBands;
    const std::uint64_t stamp = axis == Axis::Columns ? TSGeometryStamp::columns.load(std::memory_order_relaxed)
                                                      : TSGeometryStamp::rows.load(std::memory_order_relaxed);
    const float page = printable(axis);
    const int last = axis == Axis::Columns ? m_source->maxColumns() : m_source->maxRows();
    if (!b.valid || b.stamp != stamp || b.printable != page || b.last != last) {
        b = Bands();
        b.valid = true;
        b.stamp = stamp;
        b.printable = page;
        b.last = last;
        // Every band up to the last line.
        while (b.nextStart <= last && b.starts.size() < MaximumPages)
            extendBands(axis, b, b.starts.size() + 1);
    }
    return b;
}

void TSNormalLayout::extendBands(Axis axis, Bands& b, std::size_t count) const
{
    count = std::min(count, MaximumPages);
    while (b.starts.size() < count) {
        float extent = 0.0f;
        const int answer = axis == Axis::Columns
            ? m_source->columnForWidth(b.printable, b.nextStart, true, true, &extent)
            : m_source->rowForHeight(b.printable, b.nextStart, true, true, &extent);
        const float edge = b.ends.empty() ? 0.0f : b.ends.back();
        b.starts.push_back(b.nextStart);
        b.edges.push_back(edge);
        b.extents.push_back(extent);
        b.ends.push_back(edge + extent);
        b.nextStart = std::max(answer, b.nextStart) + 1;
    }
}

TSRectF TSNormalLayout::pageRectAtPoint(TSPointF point, TSSizeF* page) const
{
    if (page)
        *page = {TSNoPage, TSNoPage};
    if (!m_source || !(point.x >= 0.0f) || !(point.y >= 0.0f))
        return {};
    // The first band whose end reaches the point (a point on a boundary belongs to the band
    // before it), among the bands that start within the grid.
    auto find = [&](Axis axis, float offset, float& edge, float& extent) {
        const Bands& b = bands(axis);
        const int last = b.last;
        const auto inGrid = std::upper_bound(b.starts.begin(), b.starts.end(), last) - b.starts.begin();
        const auto end = b.ends.begin() + inGrid;
        const auto it = std::lower_bound(b.ends.begin(), end, offset);
        if (it == end)
            return -1;
        const auto k = it - b.ends.begin();
        edge = b.edges[std::size_t(k)];
        extent = b.extents[std::size_t(k)];
        return int(k);
    };
    float x = 0.0f, w = 0.0f, y = 0.0f, h = 0.0f;
    const int column = find(Axis::Columns, point.x, x, w);
    if (column < 0)
        return {};
    const int row = find(Axis::Rows, point.y, y, h);
    if (row < 0)
        return {};
    if (page)
        *page = {float(column), float(row)};
    return {x, y, w, h};
}

TSRectF TSNormalLayout::pageRectForPage(TSSizeF page, TSPointF* offset) const
{
    if (!m_source)
        return {};
    const PrintInfo& setup = setupOf(*m_source);
    // In normal mode the margins are not shown, but a graphic's frame is kept relative to
    // the paper's corner.
    if (offset)
        *offset = {-setup.leftMargin(), -setup.topMargin()};
    auto span = [&](Axis axis, float number, float& edge, float& extent) {
        edge = 0.0f;
        extent = printable(axis);
        if (!(number >= 0.0f))
            return;
        // The walk advances once per whole page below the number and then takes that band.
        const std::size_t k = std::size_t(std::min<double>(std::floor(double(number)), double(MaximumPages - 1)));
        Bands& b = bands(axis);
        extendBands(axis, b, k + 1);
        const std::size_t i = std::min(k, b.starts.size() - 1);
        edge = b.edges[i];
        extent = b.extents[i];
    };
    TSRectF r;
    span(Axis::Columns, page.width, r.x, r.width);
    span(Axis::Rows, page.height, r.y, r.height);
    return r;
}

float TSNormalLayout::pageEdge(Axis axis, float page) const
{
    if (!m_source)
        return 0.0f;
    const QSizeF paper = setupOf(*m_source).scaledPaperSize();
    const float extent = float(axis == Axis::Columns ? paper.width() : paper.height());
    std::vector<float>& edges = m_pageEdges[axis == Axis::Columns ? 0 : 1];
    float& kept = m_pageEdgesPaper[axis == Axis::Columns ? 0 : 1];
    if (kept != extent) {
        edges.assign(1, 0.0f);
        kept = extent;
    }
    const double steps = page > 0.0f ? std::ceil(double(page)) : 0.0;
    const std::size_t n = std::size_t(std::min<double>(steps, double(MaximumPages - 1)));
    while (edges.size() <= n)
        edges.push_back(std::trunc(edges.back() + extent + 8.0f));
    return edges[n];
}

float TSNormalLayout::xPointForPage(TSSizeF page) const
{
    return pageEdge(Axis::Columns, page.width);
}

float TSNormalLayout::yPointForPage(TSSizeF page) const
{
    return pageEdge(Axis::Rows, page.height);
}

TSRectF TSNormalLayout::rectFromPoint(int fromColumn, int fromRow, int toColumn, int toRow) const
{
    if ((fromColumn == NSNotFound && fromRow == NSNotFound) || (toColumn == NSNotFound && toRow == NSNotFound))
        return {};
    TSRectF r;
    r.x = xPointForColumn(fromColumn);
    r.y = yPointForRow(fromRow);
    r.width = m_source ? m_source->columnWidthAtIndex(toColumn) : 0.0f;
    r.height = m_source ? m_source->rowHeightAtIndex(toRow) : 0.0f;
    if (fromColumn != toColumn)
        r.width = xPointForColumn(toColumn) - r.x + r.width;
    if (fromRow != toRow)
        r.height = yPointForRow(toRow) - r.y + r.height;
    return r;
}

TSRectF TSNormalLayout::adjustScroll(TSRectF proposed) const
{
    if (!m_source)
        return {};
    // Left of or above the grid there is no cell to snap to: the grid's corner is.
    int column = columnAtPoint(proposed.origin(), true);
    int row = rowAtPoint(proposed.origin(), true);
    if (column == NSNotFound)
        column = 0;
    if (row == NSNotFound)
        row = 0;
    return rectFromPoint(column, row, column, row);
}
