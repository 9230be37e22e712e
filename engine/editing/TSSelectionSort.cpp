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

// Writes the lines (rows or columns) into `order`: line i takes what line order[i] held.
// `at(line, k)` is the sheet point of the k-th of the `across` cells of a line; with `whole`
// lines their attributes travel too.
template <typename Attributes, typename At, typename CopyAttributes, typename ApplyAttributes>
void writeLinesInOrder(TSSheet* sheet, const std::vector<int>& order, int across, bool whole, At at,
                       CopyAttributes copyAttributes, ApplyAttributes applyAttributes)
{
    const int count = int(order.size());
    std::vector<Carried> carried(std::size_t(count) * across);
    std::vector<Ref<Attributes>> attributes(whole ? count : 0);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int k = 0; k < across; ++k) {
            const _TSPoint p = at(from, k);
            carried[std::size_t(from) * across + k] = carriedAt(sheet, p.column, p.row);
        }
        if (whole)
            attributes[from] = copyAttributes(from);
    }
    TSCellWrites writes(sheet);
    for (int i = 0; i < count; ++i) {
        if (order[i] == i)
            continue;
        const int from = order[i];
        for (int k = 0; k < across; ++k) {
            const _TSPoint p = at(i, k);
            writeCarried(sheet, carried[std::size_t(from) * across + k], p.column, p.row, writes);
        }
        if (whole)
            applyAttributes(attributes[from].get(), i);
    }
    writes.finish();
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
    const std::vector<int> order = sortedOrder(count, descriptors, c0, lastColumn, [&](int column, int i) {
        return sheet->cellAtColumnIndex(column, r0 + i);
    });
    writeLinesInOrder<TSRow>(
        sheet, order, lastColumn - c0 + 1, m_from.column < 0, [&](int i, int k) { return _TSPoint{c0 + k, r0 + i}; },
        [&](int i) {
            const TSRow* row = sheet->rowAtIndex(r0 + i);
            auto copy = makeRef<TSRow>(row ? row : sheet->defaultRow());
            copy->copyAttributesFromRow(row ? row : sheet->defaultRow());
            return copy;
        },
        [&](TSRow* attributes, int i) { sheet->setRowAttributes(attributes, r0 + i); });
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
    const std::vector<int> order = sortedOrder(count, descriptors, r0, lastRow, [&](int row, int i) {
        return sheet->cellAtColumnIndex(c0 + i, row);
    });
    writeLinesInOrder<TSColumn>(
        sheet, order, lastRow - r0 + 1, m_from.row < 0, [&](int i, int k) { return _TSPoint{c0 + i, r0 + k}; },
        [&](int i) {
            const TSColumn* column = sheet->columnAtIndex(c0 + i);
            auto copy = makeRef<TSColumn>(column ? column : sheet->defaultColumn());
            copy->copyAttributesFromColumn(column ? column : sheet->defaultColumn());
            return copy;
        },
        [&](TSColumn* attributes, int i) { sheet->setColumnAttributes(attributes, c0 + i); });
    refreshCursor();
}
