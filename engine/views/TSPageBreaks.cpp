#include "TSPageBreaks.h"

#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSGeometryStamp.h"
#include "TSRange.h"
#include "TSSheet.h"

#include <algorithm>

QPen TSPageBreaks::linePen()
{
    // A cosmetic pen counts its dashes in pixels.
    QPen pen(Qt::black, 0.0);
    pen.setCosmetic(true);
    pen.setDashPattern({5.0, 3.0});
    pen.setDashOffset(3.0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

TSPageBreaks::Area TSPageBreaks::area(const TSSheet& sheet) const
{
    const bool columns = m_axis == Axis::Columns;
    Area a{0, columns ? sheet.maxColumns() : sheet.maxRows()};
    if (const TSPrintRange* range = sheet.printRange()) {
        a.first = std::max(columns ? range->fromColumnIndex() : range->fromRowIndex(), 0);
        a.last = std::max(columns ? range->toColumnIndex() : range->toRowIndex(), a.first);
    }
    return a;
}

TSPageBreaks::Key TSPageBreaks::keyFor(const TSSheet& sheet) const
{
    const bool columns = m_axis == Axis::Columns;
    const PrintInfo& info = sheet.printInfo() ? *sheet.printInfo() : *PrintInfo::sharedPrintInfo();
    const QSizeF paper = info.scaledPaperSize();
    Key key;
    key.sheet = &sheet;
    key.defaultLine = columns ? static_cast<const void*>(sheet.defaultColumn()) : sheet.defaultRow();
    key.stamp = columns ? TSGeometryStamp::columns.load(std::memory_order_relaxed)
                        : TSGeometryStamp::rows.load(std::memory_order_relaxed);
    key.page = columns ? float(paper.width()) - (info.leftMargin() + info.rightMargin())
                       : float(paper.height()) - (info.topMargin() + info.bottomMargin());
    key.narrowed = key.page;
    const Area a = area(sheet);
    key.first = a.first;
    key.last = a.last;
    const TSRange* repeat = columns ? static_cast<const TSRange*>(sheet.repeatColumnHeader()) : sheet.repeatRowHeader();
    if (repeat) {
        const int from = std::max(columns ? repeat->fromColumnIndex() : repeat->fromRowIndex(), 0);
        key.repeatTo = columns ? repeat->toColumnIndex() : repeat->toRowIndex();
        if (key.repeatTo >= 0)
            key.narrowed = key.page
                - (columns ? sheet.widthFromColumnIndex(from, key.repeatTo) : sheet.heightFromRowIndex(from, key.repeatTo));
        else
            key.repeatTo = -1;
    }
    return key;
}

void TSPageBreaks::reset(const TSSheet& sheet, const Key& key)
{
    m_key = key;
    m_breaks.clear();
    m_flagged.clear();
    if (m_axis == Axis::Columns) {
        // Columns without an object carry the default column's flag.
        const auto& lines = sheet.columns();
        const TSColumn* fallback = sheet.defaultColumn();
        const qsizetype end = std::min<qsizetype>(lines.size(), qsizetype(key.last) + 1);
        for (qsizetype i = key.first; i < end; ++i)
            if (const TSColumn* line = lines[i] ? lines[i].get() : fallback; line->isPageBreak() && !line->isHidden())
                m_flagged.push_back(int(i));
        if (fallback->isPageBreak() && !fallback->isHidden())
            for (qsizetype i = std::max<qsizetype>(lines.size(), key.first); i <= qsizetype(key.last); ++i)
                m_flagged.push_back(int(i));
    } else {
        // A long sheet has far more rows than breaks: the size index lists the flagged ones,
        // and a hidden row is a blocked one there.
        sheet.shownRowPageBreaks(key.first, key.last, m_flagged);
    }
    // The first page is never narrowed, even when the area starts past the repeated lines.
    m_start = key.first;
    m_startEdge = edgeOf(sheet, key.first);
    m_extent = key.page;
    m_next = key.first;
    m_span = 0;
}

float TSPageBreaks::endOf(const TSSheet& sheet, int index) const
{
    return m_axis == Axis::Columns ? sheet.widthFromColumnIndex(0, index) : sheet.heightFromRowIndex(0, index);
}

bool TSPageBreaks::isHidden(const TSSheet& sheet, int index) const
{
    const TSColumn* c = sheet.columnAtIndex(index);
    return (c ? c : sheet.defaultColumn())->isHidden();
}

// The first shown line at or after `index` within the area, or -1.
int TSPageBreaks::nextShown(const TSSheet& sheet, int index) const
{
    if (m_axis == Axis::Rows) {
        // From the size index: reading the row objects costs a cache miss per page.
        const qint64 shown = sheet.firstShownRowFrom(index);
        return shown <= m_key.last ? int(shown) : -1;
    }
    while (index <= m_key.last && isHidden(sheet, index)) {
        const int next = sheet.indexForNextVisibleColumn(index);
        if (next <= index)
            return -1;
        index = next;
    }
    return index <= m_key.last ? index : -1;
}

void TSPageBreaks::extendTo(const TSSheet& sheet, int to)
{
    to = std::min(to, m_key.last);
    while (m_next <= to) {
        // The first line from m_next on that no longer fits on the page: the sums only grow,
        // so gallop to a line past the limit, then bisect.
        const float limit = m_extent;
        auto overflows = [&](int i) { return endOf(sheet, i) - m_startEdge > limit; };
        int overflow = -1;
        if (overflows(m_next)) {
            overflow = m_next;
        } else {
            std::int64_t low = m_next; // fits
            std::int64_t high = -1;    // overflows
            // Pages tend to hold as many lines as the one before: try there first.
            if (const std::int64_t guess = std::min<std::int64_t>(std::int64_t(m_start) + m_span, m_key.last);
                m_span > 1 && guess > low) {
                if (overflows(int(guess))) {
                    high = guess;
                    if (guess - 1 > low && !overflows(int(guess - 1)))
                        low = guess - 1;
                } else {
                    low = guess;
                }
            }
            for (std::int64_t step = 1; high < 0 && low < m_key.last; step *= 2) {
                const std::int64_t probe = std::min<std::int64_t>(low + step, m_key.last);
                if (overflows(int(probe)))
                    high = probe;
                else
                    low = probe;
            }
            if (high >= 0) {
                while (high - low > 1) {
                    const std::int64_t mid = low + (high - low) / 2;
                    (overflows(int(mid)) ? high : low) = mid;
                }
                overflow = int(high);
            }
        }
        // A hidden line takes no room and starts no page: the break goes to the next shown one.
        if (overflow >= 0)
            overflow = nextShown(sheet, overflow);
        const auto flag = std::lower_bound(m_flagged.begin(), m_flagged.end(), m_next);
        int next = flag == m_flagged.end() ? -1 : *flag;
        if (overflow >= 0 && (next < 0 || overflow < next))
            next = overflow;
        if (next < 0) {
            m_next = m_key.last + 1;
            return;
        }
        m_breaks.push_back(next);
        m_span = next - m_start;
        m_start = next;
        m_startEdge = edgeOf(sheet, next);
        m_extent = m_key.repeatTo >= 0 && next > m_key.repeatTo ? m_key.narrowed : m_key.page;
        m_next = next + 1;
    }
}

void TSPageBreaks::breaksBetween(const TSSheet& sheet, int from, int to, std::vector<int>& out)
{
    out.clear();
    const Key key = keyFor(sheet);
    if (!(key == m_key))
        reset(sheet, key);
    from = std::max(from, key.first);
    to = std::min(to, key.last);
    if (from > to)
        return;
    extendTo(sheet, to);
    auto begin = std::lower_bound(m_breaks.begin(), m_breaks.end(), from);
    auto end = std::upper_bound(begin, m_breaks.end(), to);
    out.assign(begin, end);
}
