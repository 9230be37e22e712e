// The sheet's geometry: sizes, defaults, hidden and page-break flags, automatic row
// heights, sums, distance walks and visible steppers.

#include "TSSheet.h"

#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSGeometryStamp.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSSizeIndex.h"
#include "TSStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go up, toward positive infinity; all in single precision.
float roundedSize(float size)
{
    const float scaled = size * 100.0f;
    float whole = std::floor(scaled);
    if (scaled - whole >= 0.5f)
        whole = std::ceil(scaled);
    return whole / 100.0f;
}

// Below this many indexes a sum reads the objects directly, so that short sums (a merged
// block's rows while rows are being fitted) never rebuild the caches in between changes.
constexpr int DirectSumLength = 64;

TSSheet::RowHeightFitter& rowHeightFitter()
{
    static TSSheet::RowHeightFitter fitter;
    return fitter;
}

} // namespace

// Each axis is rebuilt on its first use after anything changed its objects (see
// TSGeometryStamp); the slot count catches a slot dropped without touching an object.
//
// Rows also tell their sheet when their own size or flags change: while every move of the
// row stamp since the last build is such a change of this sheet's rows (the stamp is one
// step ahead of `rowTracked` each time), the index takes them in place instead of reading
// every row again. A command that fits each of n rows posts n changes; a view asking for
// the sheet's height after each, or a repaint after one row changed far up a long sheet,
// then costs the rows after the change, not a new index.
struct TSSheet::GeometryCache {
    TSSizeIndex rows;
    std::uint64_t rowStamp = 0;
    qsizetype rowSlots = -1;
    Ref<TSRow> defaultRow;
    std::uint64_t rowTracked = 0;    // the stamp that the changes in rowPending lead to
    std::vector<int> rowPending;     // rows changed since the index was made, in order

    TSSizeIndex columns;
    std::uint64_t columnStamp = 0;
    qsizetype columnSlots = -1;
    Ref<TSColumn> defaultColumn;
};

void TSSheet::GeometryCacheDeleter::operator()(GeometryCache* cache) const
{
    delete cache;
}

const TSSizeIndex& TSSheet::rowSizes() const
{
    if (!m_geometry)
        m_geometry.reset(new GeometryCache);
    GeometryCache& cache = *m_geometry;
    const std::uint64_t stamp = TSGeometryStamp::rows.load(std::memory_order_relaxed);
    if (cache.rowStamp != stamp && cache.rowTracked == stamp && cache.rowSlots == m_rows.size()
        && cache.defaultRow == m_defRow) {
        const TSRow* fallback = m_defRow.get();
        for (const int i : cache.rowPending) {
            const TSRow* row = m_rows[i] ? m_rows[i].get() : fallback;
            cache.rows.setSlot(i, row->height(), row->isPageBreak(), row->isHidden());
        }
        cache.rowPending.clear();
        cache.rowStamp = stamp;
    }
    if (cache.rowStamp != stamp || cache.rowSlots != m_rows.size() || cache.defaultRow != m_defRow) {
        const float defaultHeight = m_defRow->height();
        std::vector<float> sizes(std::size_t(m_rows.size()), defaultHeight);
        std::vector<TSSizeIndex::Index> breaks;
        std::vector<TSSizeIndex::Index> hidden;
        // An empty slot is the default row, flags and all.
        const TSRow* fallback = m_defRow.get();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const TSRow* row = m_rows[i] ? m_rows[i].get() : fallback;
            sizes[std::size_t(i)] = row->height();
            if (row->isPageBreak())
                breaks.push_back(i);
            if (row->isHidden())
                hidden.push_back(i);
        }
        cache.rows.assign(std::move(sizes), defaultHeight, std::move(breaks), std::move(hidden), m_defRow->isPageBreak(),
                          m_defRow->isHidden());
        cache.rowStamp = stamp;
        cache.rowSlots = m_rows.size();
        cache.defaultRow = m_defRow;
        cache.rowTracked = stamp;
        cache.rowPending.clear();
    }
    return cache.rows;
}

void TSSheet::rowGeometryChanged(const TSRow* row)
{
    if (!m_geometry)
        return;
    GeometryCache& cache = *m_geometry;
    const std::uint64_t stamp = TSGeometryStamp::rows.load(std::memory_order_relaxed);
    const int index = row->index();
    // Anything else moved the stamp in between (another sheet, an index, a default row), or
    // so many rows changed that reading them all is as cheap: the index is made anew.
    constexpr std::size_t MostPending = 1024;
    if (cache.rowTracked + 1 != stamp || index < 0 || index >= m_rows.size() || m_rows[index].get() != row
        || cache.rowPending.size() >= MostPending) {
        cache.rowPending.clear();
        return;
    }
    cache.rowTracked = stamp;
    cache.rowPending.push_back(index);
}

const TSSizeIndex& TSSheet::columnSizes() const
{
    if (!m_geometry)
        m_geometry.reset(new GeometryCache);
    GeometryCache& cache = *m_geometry;
    const std::uint64_t stamp = TSGeometryStamp::columns.load(std::memory_order_relaxed);
    if (cache.columnStamp != stamp || cache.columnSlots != m_columns.size() || cache.defaultColumn != m_defColumn) {
        const float defaultWidth = m_defColumn->width();
        std::vector<float> sizes(std::size_t(m_columns.size()), defaultWidth);
        std::vector<TSSizeIndex::Index> breaks;
        std::vector<TSSizeIndex::Index> invisible;
        const TSColumn* fallback = m_defColumn.get();
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const TSColumn* column = m_columns[i] ? m_columns[i].get() : fallback;
            sizes[std::size_t(i)] = column->width();
            if (column->isPageBreak())
                breaks.push_back(i);
            // A column shows when it has a width; a row only has to be not hidden.
            if (!(column->width() > 0.0f))
                invisible.push_back(i);
        }
        cache.columns.assign(std::move(sizes), defaultWidth, std::move(breaks), std::move(invisible),
                             m_defColumn->isPageBreak(), !(defaultWidth > 0.0f));
        cache.columnStamp = stamp;
        cache.columnSlots = m_columns.size();
        cache.defaultColumn = m_defColumn;
    }
    return cache.columns;
}

// --- Sizes

float TSSheet::columnWidthAtIndex(int column) const
{
    const TSColumn* c = columnAtIndex(column);
    return c ? c->width() : m_defColumn->width();
}

float TSSheet::rowHeightAtIndex(int row) const
{
    const TSRow* r = rowAtIndex(row);
    return r ? r->height() : m_defRow->height();
}

float TSSheet::widthFromColumnIndex(int a, int b) const
{
    const int from = std::min(a, b);
    const int to = std::max(a, b);
    if (qint64(to) - from < DirectSumLength) {
        // A wide index: up to the largest one (the not-found index) the step must not wrap.
        float sum = 0.0f;
        for (qint64 i = from; i <= to; ++i)
            sum += columnWidthAtIndex(int(i));
        return sum;
    }
    return columnSizes().sum(from, to);
}

float TSSheet::heightFromRowIndex(int a, int b) const
{
    const int from = std::min(a, b);
    const int to = std::max(a, b);
    if (qint64(to) - from < DirectSumLength) {
        float sum = 0.0f;
        for (qint64 i = from; i <= to; ++i)
            sum += rowHeightAtIndex(int(i));
        return sum;
    }
    return rowSizes().sum(from, to);
}

void TSSheet::setColumnWidth(float width, int column)
{
    const float rounded = roundedSize(width);
    // A slot without an object shows the default's own width, hidden or not.
    Ref<TSColumn> object = rounded == m_defColumn->realWidth() ? columnAtIndex(column) : createColumnAtIndex(column);
    if (!object)
        return;
    const float reported = object->width();
    if (reported == rounded)
        return;
    registerUndo([this, reported, column] { setColumnWidth(reported, column); });
    object->setWidth(rounded);
    // Only rows holding a cell in this column (a merged block crossing it is stored under
    // the column too) lay out differently now.
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        Ref<TSRow> row = m_rows[r];
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(object.get()) : nullptr;
        if (!cell)
            continue;
        cell->setTextSystemInvalid();
        if (row->isAutomaticHeight())
            setOptimalRowHeightAtIndex(int(r));
    }
    postSheetChanged(QStringLiteral("columnWidth"), {{TSUserInfo::Column, objectVariant(object.get())}});
}

void TSSheet::setRowHeight(float height, int row)
{
    const float rounded = roundedSize(height);
    Ref<TSRow> object = rounded == m_defRow->realHeight() ? rowAtIndex(row) : createRowAtIndex(row);
    if (!object)
        return;
    const float reported = object->height();
    if (reported == rounded)
        return;
    registerUndo([this, reported, row] { setRowHeight(reported, row); });
    object->setHeight(rounded);
    postSheetChanged(QStringLiteral("rowHeight"), {{TSUserInfo::Row, objectVariant(object.get())}});
}

void TSSheet::setDefaultColumnWidth(float width)
{
    const float rounded = roundedSize(width);
    // The default's own size: hidden everywhere it still has one, which undo brings back.
    const float old = m_defColumn->realWidth();
    if (rounded == old)
        return;
    registerUndo([this, old] { setDefaultColumnWidth(old); });
    m_defColumn->setWidth(rounded);
    postSheetChanged(QStringLiteral("defaultColumnWidth"), {{TSUserInfo::DefColumn, objectVariant(m_defColumn.get())}});
}

void TSSheet::setDefaultRowHeight(float height)
{
    const float rounded = roundedSize(height);
    const float old = m_defRow->realHeight();
    if (rounded == old)
        return;
    registerUndo([this, old] { setDefaultRowHeight(old); });
    m_defRow->setHeight(rounded);
    postSheetChanged(QStringLiteral("defaultRowHeight"), {{TSUserInfo::DefRow, objectVariant(m_defRow.get())}});
}

// --- Hidden and page-break flags: a line takes an object of its own only where its flag
// differs from the default line's.

void TSSheet::setColumnHidden(bool hidden, int column)
{
    Ref<TSColumn> object = hidden != m_defColumn->isHidden() ? createColumnAtIndex(column) : columnAtIndex(column);
    if (!object || object->isHidden() == hidden)
        return;
    registerUndo([this, hidden, column] { setColumnHidden(!hidden, column); });
    object->setHidden(hidden);
    if (!hidden && object->realWidth() == 0.0f)
        setColumnWidth(m_defColumn->width(), column);
    postSheetChanged(QStringLiteral("columnWidth"), {{TSUserInfo::Column, objectVariant(object.get())}});
}

void TSSheet::setRowHidden(bool hidden, int row)
{
    Ref<TSRow> object = hidden != m_defRow->isHidden() ? createRowAtIndex(row) : rowAtIndex(row);
    if (!object || object->isHidden() == hidden)
        return;
    registerUndo([this, hidden, row] { setRowHidden(!hidden, row); });
    object->setHidden(hidden);
    postSheetChanged(QStringLiteral("rowHeight"), {{TSUserInfo::Row, objectVariant(object.get())}});
}

void TSSheet::setRowsHidden(const std::vector<std::pair<int, bool>>& rows)
{
    std::vector<std::pair<int, bool>> before;
    for (const auto& [index, hidden] : rows) {
        TSRow* object = hidden ? createRowAtIndex(index) : rowAtIndex(index);
        if (!object || object->isHidden() == hidden)
            continue;
        object->setHidden(hidden);
        before.emplace_back(index, !hidden);
    }
    if (before.empty())
        return;
    registerUndo([this, before = std::move(before)] { setRowsHidden(before); });
    postSheetChanged(QStringLiteral("rowHeight"));
}

void TSSheet::setColumnPageBreak(bool pageBreak, int column)
{
    Ref<TSColumn> object = pageBreak != m_defColumn->isPageBreak() ? createColumnAtIndex(column) : columnAtIndex(column);
    if (!object || object->isPageBreak() == pageBreak)
        return;
    registerUndo([this, pageBreak, column] { setColumnPageBreak(!pageBreak, column); });
    object->setPageBreak(pageBreak);
    postSheetChanged(QStringLiteral("pagebreak"), {{TSUserInfo::Column, objectVariant(object.get())}});
}

void TSSheet::setRowPageBreak(bool pageBreak, int row)
{
    Ref<TSRow> object = pageBreak != m_defRow->isPageBreak() ? createRowAtIndex(row) : rowAtIndex(row);
    if (!object || object->isPageBreak() == pageBreak)
        return;
    registerUndo([this, pageBreak, row] { setRowPageBreak(!pageBreak, row); });
    object->setPageBreak(pageBreak);
    postSheetChanged(QStringLiteral("pagebreak"), {{TSUserInfo::Row, objectVariant(object.get())}});
}

void TSSheet::setDefaultColumnHidden(bool hidden)
{
    if (m_defColumn->isHidden() == hidden)
        return;
    registerUndo([this, hidden] { setDefaultColumnHidden(!hidden); });
    m_defColumn->setHidden(hidden);
    if (!hidden && m_defColumn->realWidth() == 0.0f)
        setDefaultColumnWidth(TSColumn::DefaultWidth);
    postSheetChanged(QStringLiteral("defaultColumnWidth"), {{TSUserInfo::DefColumn, objectVariant(m_defColumn.get())}});
}

void TSSheet::setDefaultRowHidden(bool hidden)
{
    if (m_defRow->isHidden() == hidden)
        return;
    registerUndo([this, hidden] { setDefaultRowHidden(!hidden); });
    m_defRow->setHidden(hidden);
    postSheetChanged(QStringLiteral("defaultRowHeight"), {{TSUserInfo::DefRow, objectVariant(m_defRow.get())}});
}

void TSSheet::setDefaultColumnPageBreak(bool pageBreak)
{
    if (m_defColumn->isPageBreak() == pageBreak)
        return;
    registerUndo([this, pageBreak] { setDefaultColumnPageBreak(!pageBreak); });
    m_defColumn->setPageBreak(pageBreak);
    postSheetChanged(QStringLiteral("pagebreak"), {{TSUserInfo::DefColumn, objectVariant(m_defColumn.get())}});
}

void TSSheet::setDefaultRowPageBreak(bool pageBreak)
{
    if (m_defRow->isPageBreak() == pageBreak)
        return;
    registerUndo([this, pageBreak] { setDefaultRowPageBreak(!pageBreak); });
    m_defRow->setPageBreak(pageBreak);
    postSheetChanged(QStringLiteral("pagebreak"), {{TSUserInfo::DefRow, objectVariant(m_defRow.get())}});
}

// --- Automatic row height

void TSSheet::setAutomaticRowHeight(bool automatic, int row)
{
    checkRowIndex(row, "setAutomaticRowHeight: atRowIndex:");
    Ref<TSRow> object = automatic != m_defRow->isAutomaticHeight() ? createRowAtIndex(row) : rowAtIndex(row);
    if (!object || object->isAutomaticHeight() == automatic)
        return;
    registerUndo([this, automatic, row] { setAutomaticRowHeight(!automatic, row); });
    object->setAutomaticHeight(automatic);
    if (automatic)
        setOptimalRowHeightAtIndex(row);
}

void TSSheet::setDefaultAutomaticRowHeight(bool automatic)
{
    if (m_defRow->isAutomaticHeight() == automatic)
        return;
    registerUndo([this, automatic] { setDefaultAutomaticRowHeight(!automatic); });
    m_defRow->setAutomaticHeight(automatic);
    if (!automatic || !m_defaultStyle)
        return;
    const float styleHeight = m_defaultStyle->defaultHeight();
    if (styleHeight > 0.0f && styleHeight != m_defRow->height())
        setDefaultRowHeight(std::min(std::trunc(maxRowHeight()), std::trunc(styleHeight)));
}

void TSSheet::setRowHeightFitter(RowHeightFitter fitter)
{
    rowHeightFitter() = std::move(fitter);
}

void TSSheet::setOptimalRowHeightAtIndex(int row)
{
    if (rowHeightFitter())
        rowHeightFitter()(this, row);
    else
        fitRowHeightToCells(row);
}

// --- Distance walks

int TSSheet::columnForWidth(float width, int fromColumn, bool completeColumns, bool stopOnPageBreaks,
                            float* usedWidth) const
{
    TSSizeIndex::Walk walk{fromColumn, 0.0f};
    if (width > 0.0f)
        walk = columnSizes().walkForward(width, fromColumn, m_maxColumns, completeColumns, stopOnPageBreaks);
    else if (width < 0.0f)
        walk = columnSizes().walkBackward(width, fromColumn, completeColumns);
    if (usedWidth)
        *usedWidth = walk.used;
    return int(walk.index);
}

int TSSheet::rowForHeight(float height, int fromRow, bool completeRows, bool stopOnPageBreaks, float* usedHeight) const
{
    TSSizeIndex::Walk walk{fromRow, 0.0f};
    if (height > 0.0f)
        walk = rowSizes().walkForward(height, fromRow, m_maxRows, completeRows, stopOnPageBreaks);
    else if (height < 0.0f)
        walk = rowSizes().walkBackwardCountingStart(height, fromRow, completeRows, stopOnPageBreaks);
    if (usedHeight)
        *usedHeight = walk.used;
    return int(walk.index);
}

// --- Visible steppers. The neighbour is usually visible; the caches are asked only to
// skip a run of hidden ones.

int TSSheet::indexForNextVisibleColumn(int column) const
{
    const qint64 next = qint64(column) + 1;
    if (next > m_maxColumns)
        return column;
    const TSColumn* c = columnAtIndex(int(next));
    if ((c ? c : m_defColumn.get())->width() > 0.0f)
        return int(next);
    const TSSizeIndex::Index found = columnSizes().nextUnblocked(next);
    return found <= m_maxColumns ? int(found) : column;
}

int TSSheet::indexForPreviousVisibleColumn(int column) const
{
    const qint64 previous = qint64(column) - 1;
    if (previous < 0)
        return column;
    const TSColumn* c = columnAtIndex(int(previous));
    if ((c ? c : m_defColumn.get())->width() > 0.0f)
        return int(previous);
    const TSSizeIndex::Index found = columnSizes().previousUnblocked(previous);
    return found >= 0 ? int(found) : column;
}

qint64 TSSheet::firstShownRowFrom(int row) const
{
    return rowSizes().nextUnblocked(row);
}

void TSSheet::shownRowPageBreaks(int from, int to, std::vector<int>& out) const
{
    rowSizes().unblockedPageBreaks(from, to, out);
}

int TSSheet::indexForNextVisibleRow(int row) const
{
    const qint64 next = qint64(row) + 1;
    if (next > m_maxRows)
        return row;
    const TSRow* r = rowAtIndex(int(next));
    if (!(r ? r : m_defRow.get())->isHidden())
        return int(next);
    const TSSizeIndex::Index found = rowSizes().nextUnblocked(next);
    return found <= m_maxRows ? int(found) : row;
}

int TSSheet::indexForPreviousVisibleRow(int row) const
{
    const qint64 previous = qint64(row) - 1;
    if (previous < 0)
        return row;
    const TSRow* r = rowAtIndex(int(previous));
    if (!(r ? r : m_defRow.get())->isHidden())
        return int(previous);
    const TSSizeIndex::Index found = rowSizes().previousUnblocked(previous);
    return found >= 0 ? int(found) : row;
}

// Only positions with both objects can hold a cell, so these look at existing slots only.

namespace {

bool holdsValue(const TSRow* row, const TSColumn* column)
{
    const TSCell* cell = row->hasCells() ? row->cellAtColumn(column) : nullptr;
    return cell && !cell->isEmpty();
}

} // namespace

int TSSheet::indexForNextVisibleColumnWithNonEmptyCell(int column, int row) const
{
    const TSRow* r = rowAtIndex(row);
    if (!r)
        return column;
    const qint64 last = std::min<qint64>(m_maxColumns, m_columns.size() - 1);
    for (qint64 c = qint64(column) + 1; c <= last; ++c) {
        const TSColumn* object = m_columns[c].get();
        if (object && object->width() > 0.0f && holdsValue(r, object))
            return int(c);
    }
    return column;
}

int TSSheet::indexForPreviousVisibleColumnWithNonEmptyCell(int column, int row) const
{
    const TSRow* r = rowAtIndex(row);
    if (!r)
        return column;
    for (qint64 c = std::min<qint64>(qint64(column) - 1, m_columns.size() - 1); c >= 0; --c) {
        const TSColumn* object = m_columns[c].get();
        if (object && object->width() > 0.0f && holdsValue(r, object))
            return int(c);
    }
    return column;
}

int TSSheet::indexForNextVisibleRowWithNonEmptyCell(int row, int column) const
{
    const TSColumn* c = columnAtIndex(column);
    if (!c)
        return row;
    const qint64 last = std::min<qint64>(m_maxRows, m_rows.size() - 1);
    for (qint64 r = qint64(row) + 1; r <= last; ++r) {
        const TSRow* object = m_rows[r].get();
        if (object && !object->isHidden() && holdsValue(object, c))
            return int(r);
    }
    return row;
}

int TSSheet::indexForPreviousVisibleRowWithNonEmptyCell(int row, int column) const
{
    const TSColumn* c = columnAtIndex(column);
    if (!c)
        return row;
    for (qint64 r = std::min<qint64>(qint64(row) - 1, m_rows.size() - 1); r >= 0; --r) {
        const TSRow* object = m_rows[r].get();
        if (object && !object->isHidden() && holdsValue(object, c))
            return int(r);
    }
    return row;
}
