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
        const QList<Ref<TSRow>>& rows = sheet->rows();
        const QList<Ref<TSColumn>>& columns = sheet->columns();
        const int firstRow = std::max(fromRow, 0);
        const int firstColumn = std::max(fromColumn, 0);
        const int lastRow = std::min<qint64>(toRow, rows.size() - 1);
        const int lastColumn = std::min<qint64>(toColumn, columns.size() - 1);
        if (lastRow < firstRow || lastColumn < firstColumn)
            return;
        std::unordered_map<std::int64_t, int> indexOfId;
        for (int c = firstColumn; c <= lastColumn; ++c)
            if (const TSColumn* column = columns[c].get())
                indexOfId.emplace(column->hashId(), c);
        if (indexOfId.empty())
            return;
        const qsizetype span = lastColumn - firstColumn + 1;
        std::vector<std::pair<int, Ref<TSCell>>> found;
        for (int r = firstRow; r <= lastRow; ++r) {
            const TSRow* row = r < rows.size() ? rows[r].get() : nullptr;
            if (!row || !row->hasCells())
                continue;
            found.clear();
            if (row->cellCount() < span) {
                for (auto it = row->cells().begin(); it != row->cells().end(); ++it) {
                    auto index = indexOfId.find(it.key());
                    if (index != indexOfId.end())
                        found.emplace_back(index->second, it.value());
                }
                std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            } else {
                for (int c = firstColumn; c <= lastColumn; ++c)
                    if (const TSColumn* column = columns[c].get())
                        if (TSCell* cell = row->cellAtColumn(column))
                            found.emplace_back(c, cell);
            }
            for (auto& [c, cell] : found)
                visit(c, r, cell.get());
        }
    }
};
