/*
 * Places columns or rows on pages and answers which line or page lies where. The placing rule is
 * in step(); ensure() runs it over all lines and records the state before each line that starts a
 * page. Line lookups call ensure() first, search the recorded starts for a page and then go over
 * that page's lines, with edgeOfLine() and snap() replaying step() from the recorded state. Fresh
 * parameters are compared at each lookup, so changed settings or a new stamp cause a rebuild.
 * Plain page edges need no lines and live in a second table with its own key.
 */
#include "TSPageAxis.h"

#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSGeometryStamp.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSTypes.h"
#include "TSViewDataSource.h"

#include <algorithm>
#include <cmath>

namespace {

const PrintInfo& setupOf(const TSViewDataSource& source)
{
    if (const PrintInfo* info = source.printInfo())
        return *info;
    // Created once and kept, so the returned reference stays valid when the source has no print
    // settings.
    static const Ref<PrintInfo> defaults = makeRef<PrintInfo>();
    return *defaults;
}

// More page edges than this are not kept: a page number from a damaged file must not make
// the table grow without bound.
constexpr std::size_t MaximumPageEdges = std::size_t(1) << 22;

} // namespace

// Collects everything the walk depends on into one comparable value. Anything new that step()
// reads must be added here or be covered by the stamp, or ensure() will keep a stale table.
TSPageAxis::Params TSPageAxis::paramsFor(const TSViewDataSource& source, Orientation orientation, bool print)
{
    const PrintInfo& setup = setupOf(source);
    const QSizeF paper = setup.scaledPaperSize();
    Params p;
    p.source = &source;
    p.firstPage = print ? 0.0f : 5.0f;
    p.gap = print ? 0.0f : 8.0f;
    const TSPrintRange* printRange = source.printRange();
    if (orientation == Orientation::Columns) {
        p.paper = float(paper.width());
        p.margin = setup.leftMargin();
        p.printable = p.paper - (setup.leftMargin() + setup.rightMargin());
        if (printRange && !print && printRange->fromColumnIndex() != 0)
            p.forced = printRange->fromColumnIndex();
        if (const TSColumnRange* repeat = source.repeatColumnHeader()) {
            p.repeatFrom = repeat->fromColumnIndex();
            p.repeatTo = repeat->toColumnIndex();
        }
        p.last = source.maxColumns();
        // The stamp stands for the line sizes, hidden flags and breaks in the comparison, which do
        // not appear in the parameters themselves.
        p.stamp = TSGeometryStamp::columns.load(std::memory_order_relaxed);
    } else {
        p.paper = float(paper.height());
        p.margin = setup.topMargin();
        p.printable = p.paper - (setup.topMargin() + setup.bottomMargin());
        if (printRange && !print && printRange->fromRowIndex() != 0)
            p.forced = printRange->fromRowIndex();
        if (const TSRowRange* repeat = source.repeatRowHeader()) {
            p.repeatFrom = repeat->fromRowIndex();
            p.repeatTo = repeat->toRowIndex();
        }
        p.last = source.maxRows();
        p.stamp = TSGeometryStamp::rows.load(std::memory_order_relaxed);
    }
    // A range with one negative end counts as none, so step() can test repeatTo alone.
    if (p.repeatFrom < 0 || p.repeatTo < 0)
        p.repeatFrom = p.repeatTo = -1;
    return p;
}

TSPageAxis::Line TSPageAxis::lineAt(const TSViewDataSource& source, Orientation orientation, int index)
{
    if (orientation == Orientation::Columns) {
        const TSColumn* column = source.columnAtIndex(index);
        // A line without an object of its own takes all three values from the default line.
        if (!column)
            column = source.defaultColumn();
        return {column->isHidden(), column->isPageBreak(), column->width()};
    }
    const TSRow* row = source.rowAtIndex(index);
    if (!row)
        row = source.defaultRow();
    return {row->isHidden(), row->isPageBreak(), row->height()};
}

TSPageAxis::State TSPageAxis::initialState(const Params& params)
{
    State s;
    s.page = params.firstPage;
    // When printing, the first page too places its first line at its margin, like every
    // later page: the print views cut whole papers from 0 without gaps.
    s.edge = s.page + params.margin;
    s.room = params.printable;
    s.available = params.printable;
    return s;
}

bool TSPageAxis::step(const TSViewDataSource& source, Orientation orientation, const Params& params, State& s,
                      int index)
{
    if (params.repeatTo >= 0 && s.repeated < 0.0f && index > params.repeatTo) {
        s.repeated = orientation == Orientation::Columns
            ? source.widthFromColumnIndex(params.repeatFrom, params.repeatTo)
            : source.heightFromRowIndex(params.repeatFrom, params.repeatTo);
        s.available = params.printable - s.repeated;
    }
    const Line line = lineAt(source, orientation, index);
    // A hidden line takes no room and starts no page, even with a page break or as the forced
    // line.
    if (line.hidden) {
        s.size = 0.0f;
        return false;
    }
    s.size = line.size;
    s.room = s.room - s.size;
    // A line that fills the room exactly still fits, as room is then 0.
    if (s.room < 0.0f || index == params.forced || line.pageBreak) {
        s.page = std::trunc(s.page + params.paper + params.gap);
        s.edge = s.page + params.margin + s.size;
        if (s.repeated > 0.0f)
            s.edge = s.edge + s.repeated;
        // Negative for a line larger than the page's room, which makes the next visible line start
        // another page.
        s.room = s.available - s.size;
        return true;
    }
    s.edge = s.edge + s.size;
    return false;
}

void TSPageAxis::ensure(const TSViewDataSource& source)
{
    // Computed at every call, but the walk over all lines is repeated only when something differs.
    const Params params = paramsFor(source, m_orientation, m_print);
    if (m_valid && params == m_params)
        return;
    m_params = params;
    m_starts.clear();
    State s = initialState(params);
    float reach = s.edge;
    for (int i = 0; i <= params.last; ++i) {
        // The state is saved before the step, so replaying the starting line from it makes the
        // same jump to the new page again.
        const State before = s;
        if (step(source, m_orientation, params, s, i)) {
            float jump = s.page + params.margin;
            if (s.repeated > 0.0f)
                jump = jump + s.repeated;
            m_starts.push_back({i, before, jump, s.edge - s.size, s.page, reach});
        }
        // Updated after the page start is recorded, so reachBefore leaves out the starting line.
        // As a running maximum it never decreases, which the binary search in snap() relies on.
        reach = std::max(reach, s.edge);
    }
    m_valid = true;
}

int TSPageAxis::pageOfLine(int index) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index,
                                     [](int i, const PageStart& start) { return i < start.index; });
    return int(it - m_starts.begin()) - 1;
}

float TSPageAxis::edgeOfLine(const TSViewDataSource& source, int index)
{
    if (index < 0)
        return 0.0f;
    ensure(source);
    // Past the last line (the not-found index among them) the axis ends: no step runs
    // beyond the line after the last.
    index = std::min(index, m_params.last + 1);
    const int k = pageOfLine(index);
    State s = k < 0 ? initialState(m_params) : m_starts[std::size_t(k)].before;
    const int from = k < 0 ? 0 : m_starts[std::size_t(k)].index;
    for (int i = from; i <= index; ++i)
        step(source, m_orientation, m_params, s, i);
    return s.edge - s.size;
}

// Finds the page by its jump edge, then adds up line sizes until one passes the coordinate. On a
// hit, previous and next are left untouched; they are filled in only when the point is on no line.
int TSPageAxis::lineAt(const TSViewDataSource& source, float coordinate, bool exactly, int* previous, int* next)
{
    ensure(source);
    const Params& p = m_params;
    auto notOnLine = [&](int before, int answer) {
        if (next)
            *next = before;
        if (previous)
            *previous = before - 1;
        return exactly ? NSNotFound : answer;
    };
    const State initial = initialState(p);
    // Written as a negation so that a NaN coordinate also counts as before the first line.
    if (!(coordinate >= initial.edge))
        return notOnLine(0, -1);
    // The last page whose first line's room begins at or before the point.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), coordinate,
                                     [](float c, const PageStart& start) { return c < start.jump; });
    // A point in the gap, the margin or the repeated lines of a page lies before its jump, so it
    // belongs to the page before and runs past that page's last line.
    const int k = int(it - m_starts.begin()) - 1;
    const int from = k < 0 ? 0 : m_starts[std::size_t(k)].index;
    const int end = std::size_t(k + 1) < m_starts.size() ? m_starts[std::size_t(k + 1)].index : p.last + 1;
    float edge = k < 0 ? initial.edge : m_starts[std::size_t(k)].jump;
    // An over-wide line is hit-tested as if it ended at the paper's edge.
    const float widest = p.paper - p.margin;
    for (int i = from; i < end; ++i) {
        const Line line = lineAt(source, m_orientation, i);
        if (line.hidden)
            continue;
        const float size = std::min(line.size, widest);
        // A point on the edge between two lines belongs to the second.
        if (coordinate < edge + size)
            return i;
        edge = edge + size;
    }
    // Between two pages: previous is the last line of this page, and next, also the inexact
    // answer, is the first line of the following one.
    if (end <= p.last)
        return notOnLine(end, end);
    return notOnLine(p.last + 1, p.last);
}

float TSPageAxis::snap(const TSViewDataSource& source, float proposed)
{
    ensure(source);
    const Params& p = m_params;
    // Before the first line the view goes back to 0, which keeps the space ahead of page 0
    // visible.
    if (proposed < edgeOfLine(source, 0))
        return 0.0f;
    // The walk stops at the first line whose trailing edge reaches the proposed origin: on
    // the page before the first page start that some earlier line reaches past.
    const auto it = std::lower_bound(m_starts.begin(), m_starts.end(), proposed,
                                     [](const PageStart& start, float c) { return start.reachBefore < c; });
    const int k = int(it - m_starts.begin()) - 1;
    State s = k < 0 ? initialState(p) : m_starts[std::size_t(k)].before;
    const int from = k < 0 ? 0 : m_starts[std::size_t(k)].index;
    const int end = std::size_t(k + 1) < m_starts.size() ? m_starts[std::size_t(k + 1)].index : p.last + 1;
    float left = s.edge;
    for (int i = from; i < end; ++i) {
        const bool newPage = step(source, m_orientation, p, s, i);
        left = s.edge - s.size;
        if (newPage && proposed <= left)
            return s.page - 5.0f;
        if (proposed <= s.edge)
            return left;
    }
    if (end <= p.last)
        return m_starts[std::size_t(k + 1)].pageEdge - 5.0f;
    // Beyond the last line the view stops at that line's leading edge.
    return left;
}

// Line changes leave this table alone, as it depends on paper, gap and first edge. The returned
// reference holds until a later call, which may clear or grow the vector.
const std::vector<float>& TSPageAxis::pageEdges(const TSViewDataSource& source, std::size_t count)
{
    const Params params = paramsFor(source, m_orientation, m_print);
    if (m_edgesSource != &source || params.paper != m_edgesParams.paper || params.gap != m_edgesParams.gap
        || params.firstPage != m_edgesParams.firstPage) {
        m_pageEdges.clear();
        m_edgesSource = &source;
        m_edgesParams = params;
    }
    count = std::min(std::max<std::size_t>(count, 1), MaximumPageEdges);
    if (m_pageEdges.empty())
        m_pageEdges.push_back(params.firstPage);
    // Uses the same truncated sum as step(), so both tables agree. The truncation adds up, so a
    // multiplication will not do: with paper 595.3 and gap 8, page 4 is at 2417, not at 5 + 4 *
    // 603.3 = 2418.2.
    while (m_pageEdges.size() < count)
        m_pageEdges.push_back(std::trunc(m_pageEdges.back() + params.paper + params.gap));
    return m_pageEdges;
}

float TSPageAxis::pageEdge(const TSViewDataSource& source, float page)
{
    // One step per whole page counted down from the number while it stays above 0.
    const double steps = page > 0.0f ? std::ceil(double(page)) : 0.0;
    // Limited while still a double, so a huge page number cannot overflow the conversion. A
    // fraction counts as a whole step: 1.5 gives the edge of page 2.
    const std::size_t n = std::size_t(std::min<double>(steps, double(MaximumPageEdges - 1)));
    return pageEdges(source, n + 1)[n];
}

int TSPageAxis::pageAt(const TSViewDataSource& source, float coordinate, float pages, float* edge)
{
    if (!(pages > 0.0f))
        return -1;
    const double wanted = std::min<double>(std::ceil(double(pages)), double(MaximumPageEdges));
    const std::vector<float>& edges = pageEdges(source, std::size_t(wanted));
    const float paper = m_edgesParams.paper;
    // The table may be longer from an earlier call, so the search is cut off at the requested
    // number of pages.
    const auto end = edges.begin() + std::ptrdiff_t(std::min<std::size_t>(edges.size(), std::size_t(wanted)));
    // The first page whose far edge reaches the point; a point on a leading edge belongs to
    // the page before.
    const auto it = std::lower_bound(edges.begin(), end, coordinate,
                                     [paper](float e, float c) { return e + paper < c; });
    // The page found may still lie wholly after the point, which is then in a gap: with edges 5
    // and 133 and paper 120, 125 is on page 0 but 129 gives -1.
    if (it == end || !(coordinate > *it))
        return -1;
    if (edge)
        *edge = *it;
    return int(it - edges.begin());
}

int TSPageAxis::bandCount(const TSViewDataSource& source)
{
    ensure(source);
    return int(m_starts.size()) + 1;
}

TSPageAxis::Band TSPageAxis::band(const TSViewDataSource& source, int k)
{
    ensure(source);
    const Params& p = m_params;
    Band b;
    if (k <= 0) {
        const State initial = initialState(p);
        b.first = 0;
        b.pageEdge = initial.page;
        b.linesEdge = initial.edge;
    } else {
        const PageStart& start = m_starts[std::size_t(std::min<int>(k, int(m_starts.size())) - 1)];
        b.first = start.index;
        b.pageEdge = start.pageEdge;
        b.linesEdge = start.jump;
        // Recovered from the edges: 183 - 133 - 10 gives 40. A page begun before the repeated
        // lines were measured gives 0, and the maximum keeps rounding from going below that.
        b.repeated = std::max(0.0f, start.jump - start.pageEdge - p.margin);
    }
    b.last = std::size_t(k) < m_starts.size() && k >= 0 ? m_starts[std::size_t(k)].index - 1 : p.last;
    return b;
}

int TSPageAxis::bandOfLine(const TSViewDataSource& source, int index)
{
    ensure(source);
    // pageOfLine() gives -1 for the first page, so adding 1 yields the band number.
    return index < 0 ? 0 : pageOfLine(index) + 1;
}

int TSPageAxis::firstBandEndingAfter(const TSViewDataSource& source, float coordinate)
{
    ensure(source);
    const float paper = m_params.paper;
    // Page edges grow with the page: the band edges are sorted.
    int lo = 0;
    // One past the last band, so the search ends at bandCount() when no page reaches beyond the
    // coordinate. With page edges 5 and 133 and paper 120, 124 gives 0, 125 gives 1 and 300 gives
    // 2.
    int hi = int(m_starts.size()) + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const float edge = mid == 0 ? initialState(m_params).page : m_starts[std::size_t(mid - 1)].pageEdge;
        if (edge + paper > coordinate)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}
