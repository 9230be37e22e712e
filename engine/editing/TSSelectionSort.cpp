// Sorting the rows or columns of the selection: the order is worked out on keys read once per
// cell, then every line that moves is written at its new place: formulas rebuilt there the
// way a copy rebuilds them, styles and comments carried, and, for whole rows or columns,
// their attributes. One recalculation at the end, one undo step.

#include "TSSelection.h"

#include "TSCell.h"
#include "TSCellWrites.h"
#include "TSColumn.h"
#include "TSExpressionArchiver.h"
#include "TSExpressionUnarchiver.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "TSSortKey.h"
#include "TSStyle.h"

#include <algorithm>
#include <numeric>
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

// What one position of a moved line carries, read before anything is written.
struct Carried {
    Ref<TSExpression> archived;
    Ref<TSStyle> style;
    QString comment;
    bool exists = false;
};

Carried carriedAt(TSSheet* sheet, int column, int row)
{
    Carried carried;
    if (TSCell* cell = sheet->cellAtColumnIndex(column, row)) {
        carried.exists = true;
        if (cell->expression())
            carried.archived = TSExpressionArchiver::archivedExpression(cell->expression());
        carried.style = cell->style();
        carried.comment = cell->comment();
    }
    return carried;
}

void writeCarried(TSSheet* sheet, const Carried& carried, int column, int row, TSCellWrites& writes)
{
    if (carried.archived) {
        Ref<TSCell> cell = sheet->createCellAtColumnIndex(column, row);
        if (!cell)
            return;
        const _TSPoint target{column, row};
        Ref<TSExpression> rebuilt = TSExpressionUnarchiver::unarchivedExpression(carried.archived.get(), cell.get(), 0,
                                                                                {target, target});
        writes.write(cell.get(), rebuilt.get());
    } else if (TSCell* cell = sheet->cellAtColumnIndex(column, row)) {
        if (cell->expression())
            writes.write(cell, nullptr);
    }
    TSCell* cell = sheet->cellAtColumnIndex(column, row);
    if (!cell)
        return;
    if (carried.style && !carried.style->isEqual(cell->style()))
        sheet->setStyle(carried.style.get(), column, row, false);
    else if (!carried.exists)
        sheet->removeStyleAtColumnIndex(column, row, false);
    if (carried.comment != cell->comment())
        sheet->setCellComment(carried.comment, column, row);
}

} // namespace

void TSSelection::sortRowsBySortDescriptors(const QList<TSSortDescriptor>& descriptors)
{
    TSSheet* sheet = m_sheet.get();
    const int r0 = std::max(m_from.row, 0);
    const int c0 = std::max(m_from.column, 0);
    const int lastColumn = std::min(m_to.column, int(sheet->columns().size()) - 1);
    if (lastColumn < c0 || r0 > m_to.row)
        return;
    const int count = m_to.row - r0 + 1;
    const int width = lastColumn - c0 + 1;
    const std::vector<int> order = sortedOrder(count, descriptors, c0, lastColumn, [&](int column, int i) {
        return sheet->cellAtColumnIndex(column, r0 + i);
    });
    const bool wholeRows = m_from.column < 0;
    std::vector<Carried> carried(std::size_t(count) * width);
    std::vector<Ref<TSRow>> attributes(wholeRows ? count : 0);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int c = 0; c < width; ++c)
            carried[std::size_t(from) * width + c] = carriedAt(sheet, c0 + c, r0 + from);
        if (wholeRows) {
            const TSRow* row = sheet->rowAtIndex(r0 + from);
            auto copy = makeRef<TSRow>(row ? row : sheet->defaultRow());
            copy->copyAttributesFromRow(row ? row : sheet->defaultRow());
            attributes[from] = copy;
        }
    }
    TSCellWrites writes(sheet);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int c = 0; c < width; ++c)
            writeCarried(sheet, carried[std::size_t(from) * width + c], c0 + c, r0 + i, writes);
        if (wholeRows)
            sheet->setRowAttributes(attributes[from].get(), r0 + i);
    }
    writes.finish();
    refreshCursor();
}

void TSSelection::sortColumnsBySortDescriptors(const QList<TSSortDescriptor>& descriptors)
{
    TSSheet* sheet = m_sheet.get();
    const int c0 = std::max(m_from.column, 0);
    const int r0 = std::max(m_from.row, 0);
    const int lastRow = std::min(m_to.row, int(sheet->rows().size()) - 1);
    if (c0 > m_to.column || lastRow < r0)
        return;
    const int count = m_to.column - c0 + 1;
    const int height = lastRow - r0 + 1;
    const std::vector<int> order = sortedOrder(count, descriptors, r0, lastRow, [&](int row, int i) {
        return sheet->cellAtColumnIndex(c0 + i, row);
    });
    const bool wholeColumns = m_from.row < 0;
    std::vector<Carried> carried(std::size_t(count) * height);
    std::vector<Ref<TSColumn>> attributes(wholeColumns ? count : 0);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int r = 0; r < height; ++r)
            carried[std::size_t(from) * height + r] = carriedAt(sheet, c0 + from, r0 + r);
        if (wholeColumns) {
            const TSColumn* column = sheet->columnAtIndex(c0 + from);
            auto copy = makeRef<TSColumn>(column ? column : sheet->defaultColumn());
            copy->copyAttributesFromColumn(column ? column : sheet->defaultColumn());
            attributes[from] = copy;
        }
    }
    TSCellWrites writes(sheet);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int r = 0; r < height; ++r)
            writeCarried(sheet, carried[std::size_t(from) * height + r], c0 + i, r0 + r, writes);
        if (wholeColumns)
            sheet->setColumnAttributes(attributes[from].get(), c0 + i);
    }
    writes.finish();
    refreshCursor();
}
