#pragma once

#include "TSCell.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// The cells that exist in a rectangle of a sheet, rows outer and columns inner, in
// increasing order; negative starts count from 0. A position without row object, column
// object or cell costs nothing, so whole columns of a long sheet are walked in the time
// their cells take. A merged block is met at every position it covers.
class TSCellWalk {
public:
    // visit(int column, int row, TSCell* cell); the walk works on a copy of each row's
    // cells, so a visit may change the cells of the sheet.
    template <typename Visit>
    static void forEachCell(const TSSheet* sheet, int fromColumn, int fromRow, int toColumn, int toRow, Visit&& visit)
    {
        Rows rows(sheet, fromColumn, fromRow, toColumn, toRow);
        if (rows.isEmpty())
            return;
        std::vector<std::pair<int, Ref<TSCell>>> found;
        for (int r = rows.firstRow; r <= rows.lastRow; ++r) {
            rows.cellsOfRow(r, rows.firstColumn, rows.lastColumn, found);
            for (auto& [c, cell] : found)
                visit(c, r, cell.get());
        }
    }

    // The first position, walking from `start` (within the rectangle) to its end, or back to
    // its beginning, whose cell passes `test(int column, int row, TSCell*)`. The start row is
    // walked from the start column on; every later one whole. {-1, -1} when none passes.
    template <typename Test>
    static _TSPoint findCell(const TSSheet* sheet, int fromColumn, int fromRow, int toColumn, int toRow,
                             _TSPoint start, bool backwards, Test&& test)
    {
        Rows rows(sheet, fromColumn, fromRow, toColumn, toRow);
        if (rows.isEmpty())
            return {-1, -1};
        std::vector<std::pair<int, Ref<TSCell>>> found;
        const int step = backwards ? -1 : 1;
        int r = backwards ? std::min(start.row, rows.lastRow) : std::max(start.row, rows.firstRow);
        for (; backwards ? r >= rows.firstRow : r <= rows.lastRow; r += step) {
            int first = rows.firstColumn;
            int last = rows.lastColumn;
            if (r == start.row) {
                if (backwards)
                    last = std::min(last, start.column);
                else
                    first = std::max(first, start.column);
            }
            if (first > last)
                continue;
            rows.cellsOfRow(r, first, last, found);
            if (backwards)
                std::reverse(found.begin(), found.end());
            for (auto& [c, cell] : found)
                if (test(c, r, cell.get()))
                    return {c, r};
        }
        return {-1, -1};
    }

private:
    // The rectangle clamped to the row and column arrays, with its columns by hash id.
    struct Rows {
        Rows(const TSSheet* sheet, int fromColumn, int fromRow, int toColumn, int toRow)
            : rows(sheet->rows())
            , columns(sheet->columns())
            , firstRow(std::max(fromRow, 0))
            , firstColumn(std::max(fromColumn, 0))
            , lastRow(int(std::min<qint64>(toRow, rows.size() - 1)))
            , lastColumn(int(std::min<qint64>(toColumn, columns.size() - 1)))
        {
            if (lastRow < firstRow || lastColumn < firstColumn)
                return;
            for (int c = firstColumn; c <= lastColumn; ++c)
                if (const TSColumn* column = columns[c].get())
                    indexOfId.emplace(column->hashId(), c);
        }
        bool isEmpty() const { return indexOfId.empty(); }

        // The cells of row r in columns first..last, by increasing column.
        void cellsOfRow(int r, int first, int last, std::vector<std::pair<int, Ref<TSCell>>>& found) const
        {
            found.clear();
            const TSRow* row = rows[r].get();
            if (!row || !row->hasCells())
                return;
            if (row->cellCount() < last - first + 1) {
                for (auto it = row->cells().begin(); it != row->cells().end(); ++it) {
                    auto index = indexOfId.find(it.key());
                    if (index != indexOfId.end() && index->second >= first && index->second <= last)
                        found.emplace_back(index->second, it.value());
                }
                std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            } else {
                for (int c = first; c <= last; ++c)
                    if (const TSColumn* column = columns[c].get())
                        if (TSCell* cell = row->cellAtColumn(column))
                            found.emplace_back(c, cell);
            }
        }

        const QList<Ref<TSRow>>& rows;
        const QList<Ref<TSColumn>>& columns;
        int firstRow, firstColumn, lastRow, lastColumn;
        std::unordered_map<std::int64_t, int> indexOfId;
    };
};
