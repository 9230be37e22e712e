// Sorting the rows or columns of the selection: the order is worked out on keys read once per
// cell, then the lines that move are written at their new places by the paste engine:
// formulas rebuilt there the way a copy rebuilds them, styles and comments carried, and, for
// whole rows or columns, their attributes. One recalculation at the end, one undo step.

#include "TSSelection.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardData.h"
#include "TSPasteboardMergedCell.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "TSSortKey.h"
#include "TSStyle.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The stable order of `count` lines by the key lines that lie between first and last;
// `keyAt(keyLine, i)` gives the value of line i there. The keys are a total order of cell
// values (texts first, then numbers and dates, then everything else), so the result is well
// defined for any mixture of kinds.
template <typename KeyAt>
std::vector<int> sortedOrder(int count, const QList<TSSortDescriptor>& descriptors, int first, int last, KeyAt&& keyAt)
{
    std::vector<int> keyLines;
    std::vector<bool> ascending;
    for (const TSSortDescriptor& d : descriptors)
        if (d.keyIndex() >= first && d.keyIndex() <= last) {
            keyLines.push_back(d.keyIndex());
            ascending.push_back(d.isAscending());
        }
    const std::size_t k = keyLines.size();
    std::vector<TSSortKey> keys(std::size_t(count) * k);
    for (int i = 0; i < count; ++i)
        for (std::size_t j = 0; j < k; ++j)
            keys[std::size_t(i) * k + j] = TSSortKey(keyAt(keyLines[j], i));
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (std::size_t j = 0; j < k; ++j) {
            int c = TSSortKey::compare(keys[std::size_t(a) * k + j], keys[std::size_t(b) * k + j]);
            if (!ascending[j])
                c = -c;
            if (c)
                return c < 0;
        }
        return false;
    });
    return order;
}

// What (column, row) holds, as the element that carries it to its new place.
Ref<TSPasteboardCell> carriedAt(TSSheet* sheet, int column, int row)
{
    TSCell* cell = sheet->cellAtColumnIndex(column, row);
    if (!cell)
        return Ref<TSPasteboardCell>(TSPasteboardCell::emptyPasteboardCell());
    if (cell->isMergedCell()) {
        auto* block = static_cast<TSMergedCell*>(cell);
        if (block->fromColumn()->index() == column && block->fromRow()->index() == row)
            return TSPasteboardMergedCell::pasteboardMergedCellWithMergedCell(block);
        return Ref<TSPasteboardCell>(TSPasteboardMergedCell::emptyPasteboardMergedCell());
    }
    // The engine writes the formula here, so no value snapshot is taken.
    auto element = makeRef<TSPasteboardCell>();
    element->setExpression(cell->expression());
    element->setStyle(cell->style());
    element->setComment(cell->comment());
    return element;
}

// Copies of the attributes of the lines that move, each with the index it moves to.
template <typename Line, typename LineAt>
std::vector<std::pair<int, Ref<Line>>> movedAttributes(const std::vector<int>& order, int first, LineAt lineAt)
{
    std::vector<std::pair<int, Ref<Line>>> moved;
    for (int i = 0; i < int(order.size()); ++i) {
        if (order[i] == i)
            continue;
        const Line* line = lineAt(first + order[i]);
        auto copy = makeRef<Line>(line);
        if constexpr (std::is_same_v<Line, TSRow>)
            copy->copyAttributesFromRow(line);
        else
            copy->copyAttributesFromColumn(line);
        moved.emplace_back(first + i, std::move(copy));
    }
    return moved;
}

// The last row from `first` to `last` holding a cell in one of the columns `fromColumn` to
// `toColumn`, walked from the end; `first` when none does.
int lastRowWithCells(const TSSheet* sheet, int first, int last, int fromColumn, int toColumn)
{
    const auto& rows = sheet->rows();
    const auto& columns = sheet->columns();
    last = std::min(last, int(rows.size()) - 1);
    toColumn = std::min(toColumn, int(columns.size()) - 1);
    if (last <= first || toColumn < fromColumn)
        return first;
    // Every column the sheet has: any cell of a row counts.
    const bool allColumns = fromColumn == 0 && toColumn == int(columns.size()) - 1;
    std::unordered_set<std::int64_t> ids;
    if (!allColumns)
        for (int c = fromColumn; c <= toColumn; ++c)
            if (const TSColumn* column = columns[c].get())
                ids.insert(column->hashId());
    for (int r = last; r > first; --r) {
        const TSRow* row = rows[r].get();
        if (!row || !row->hasCells())
            continue;
        if (allColumns)
            return r;
        // Probe whichever is fewer: the row's cells or the selected columns.
        if (qsizetype(ids.size()) < row->cells().size()) {
            for (std::int64_t id : ids)
                if (row->cellAtColumnWithId(id))
                    return r;
        } else {
            for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
                if (ids.contains(it.key()))
                    return r;
        }
    }
    return first;
}

// The last column from `first` to `last` holding a cell in one of the rows `fromRow` to
// `toRow`; `first` when none does.
int lastColumnWithCells(const TSSheet* sheet, int first, int last, int fromRow, int toRow)
{
    const auto& rows = sheet->rows();
    const auto& columns = sheet->columns();
    last = std::min(last, int(columns.size()) - 1);
    toRow = std::min(toRow, int(rows.size()) - 1);
    if (last <= first || toRow < fromRow)
        return first;
    std::unordered_map<std::int64_t, int> indexes;
    for (int c = first + 1; c <= last; ++c)
        if (const TSColumn* column = columns[c].get())
            indexes.emplace(column->hashId(), c);
    int found = first;
    // Rows are read until one reaches the last column there can be.
    for (int r = fromRow; r <= toRow && found < last; ++r) {
        const TSRow* row = rows[r].get();
        if (!row || !row->hasCells())
            continue;
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
            if (auto c = indexes.find(it.key()); c != indexes.end())
                found = std::max(found, c->second);
    }
    return found;
}

} // namespace

_TSPoint TSSelection::sortExtent() const
{
    const TSSheet* sheet = m_sheet.get();
    const int c0 = std::max(m_from.column, 0);
    const int r0 = std::max(m_from.row, 0);
    const int row = m_from.row < 0 ? lastRowWithCells(sheet, r0, m_to.row, c0, m_to.column) : m_to.row;
    const int column = m_from.column < 0 ? lastColumnWithCells(sheet, c0, m_to.column, r0, row) : m_to.column;
    return {column, row};
}

void TSSelection::writeSortedLines(const std::vector<int>& order, int across,
                                   const std::function<_TSPoint(int line, int k)>& at,
                                   std::function<void()> lineAttributes)
{
    const int count = int(order.size());
    if (std::all_of(order.begin(), order.end(), [i = 0](int line) mutable { return line == i++; }))
        return;
    const _TSPoint from = at(0, 0);
    const _TSPoint to = at(count - 1, across - 1);
    const int width = to.column - from.column + 1;
    QList<Ref<TSPasteboardCell>> cells(qsizetype(count) * across);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < across; ++k) {
            const _TSPoint target = at(i, k);
            Ref<TSPasteboardCell> element;
            if (order[i] == i) {
                // A line that stays is left as it is.
                element = TSPasteboardMergedCell::emptyPasteboardMergedCell();
            } else {
                const _TSPoint source = at(order[i], k);
                element = carriedAt(m_sheet.get(), source.column, source.row);
            }
            cells[qsizetype(target.row - from.row) * width + (target.column - from.column)] = std::move(element);
        }
    }
    PasteParts parts;
    parts.formulaTextInTextCells = false;
    parts.emptyStyle = EmptyStyle::SheetDefault;
    parts.refitRows = false;
    pasteBlock(blockOf(from, to, std::move(cells)), parts, TSPasteboardData::CopyMode, from, to, false, nullptr,
               std::move(lineAttributes));
}

void TSSelection::sortRowsBySortDescriptors(const QList<TSSortDescriptor>& descriptors)
{
    Ref<TSSheet> sheet = m_sheet;
    const int r0 = std::max(m_from.row, 0);
    const int c0 = std::max(m_from.column, 0);
    const _TSPoint extent = sortExtent();
    const int lastColumn = std::min(extent.column, int(sheet->columns().size()) - 1);
    if (lastColumn < c0 || r0 > extent.row)
        return;
    const int count = extent.row - r0 + 1;
    const std::vector<int> order = sortedOrder(count, descriptors, c0, lastColumn, [&](int column, int i) {
        return sheet->cellAtColumnIndex(column, r0 + i);
    });
    std::function<void()> attributes;
    if (m_from.column < 0)
        attributes = [sheet, moved = movedAttributes<TSRow>(order, r0, [&](int r) {
                          const TSRow* row = sheet->rowAtIndex(r);
                          return row ? row : sheet->defaultRow();
                      })] {
            for (const auto& [index, copy] : moved)
                sheet->setRowAttributes(copy.get(), index);
        };
    writeSortedLines(order, lastColumn - c0 + 1, [&](int i, int k) { return _TSPoint{c0 + k, r0 + i}; },
                     std::move(attributes));
    refreshCursor();
}

void TSSelection::sortColumnsBySortDescriptors(const QList<TSSortDescriptor>& descriptors)
{
    Ref<TSSheet> sheet = m_sheet;
    const int c0 = std::max(m_from.column, 0);
    const int r0 = std::max(m_from.row, 0);
    const _TSPoint extent = sortExtent();
    const int lastRow = std::min(extent.row, int(sheet->rows().size()) - 1);
    if (c0 > extent.column || lastRow < r0)
        return;
    const int count = extent.column - c0 + 1;
    const std::vector<int> order = sortedOrder(count, descriptors, r0, lastRow, [&](int row, int i) {
        return sheet->cellAtColumnIndex(c0 + i, row);
    });
    std::function<void()> attributes;
    if (m_from.row < 0)
        attributes = [sheet, moved = movedAttributes<TSColumn>(order, c0, [&](int c) {
                          const TSColumn* column = sheet->columnAtIndex(c);
                          return column ? column : sheet->defaultColumn();
                      })] {
            for (const auto& [index, copy] : moved)
                sheet->setColumnAttributes(copy.get(), index);
        };
    writeSortedLines(order, lastRow - r0 + 1, [&](int i, int k) { return _TSPoint{c0 + i, r0 + k}; },
                     std::move(attributes));
    refreshCursor();
}
