/*
 * Supplies two converters to the shared tree walk. Rebinder turns archived references into live
 * ones for one target cell, choosing for each between the stored index and the stored offset;
 * Relocator takes references that are already live and shifts those pointing into a moved block.
 * Both are built for a single call, hold their cell or sheet by plain pointer, and produce new
 * reference objects without altering the old ones. Both walks also renew the functions that are
 * not reusable.
 */
#include "TSExpressionUnarchiver.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprArchivedReference.h"
#include "TSExprDate.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExpressionTreeWalk.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <limits>

namespace {

// An index beyond what a sheet can hold becomes -1, which makes a reference without target.
int clampedIndex(std::int64_t index)
{
    if (index < 0 || index > std::numeric_limits<int>::max())
        return -1;
    return int(index);
}

bool contains(const _TSPointRange& range, int column, int row)
{
    // Both corners belong to the range: columns 2 to 4 contain 2 and 4 but not 5.
    return range.from.column <= column && column <= range.to.column && range.from.row <= row && row <= range.to.row;
}

// Rebuilds the references of an archived tree for one target cell.
class Rebinder {
public:
    // Dereferences the cell at once, so it must not be null. The range is consulted only when the
    // mode is a cut.
    Rebinder(TSCell* cell, int mode, _TSPointRange range)
        : m_cell(cell), m_cellSheet(cell->sheet()), m_cut(mode == TSExpressionUnarchiver::CutMode), m_range(range)
    {
        const _TSPoint point = cell->point();
        m_column = point.column;
        m_row = point.row;
    }

    Ref<TSExpression> convert(TSExpression* node) const
    {
        // Matches subclasses too: a TSExprGroupReference of a shared formula also becomes a live
        // reference of this cell, by the same axes.
        if (auto* archived = dynamic_cast<TSExprArchivedReference*>(node)) {
            TSSheet* sheet = sheetNamed(archived->sheetName());
            const bool moves = movesWithBlock(sheet, archived->columnAxis(), archived->rowAxis());
            return reference(sheet, archived->columnAxis(), archived->rowAxis(), moves);
        }
        if (auto* archived = dynamic_cast<TSExprArchivedRangeReference*>(node)) {
            TSSheet* sheet = sheetNamed(archived->sheetName());
            // In a cut each corner is tested against the block by itself.
            Ref<TSExprReference> from =
                reference(sheet, archived->fromColumnAxis(), archived->fromRowAxis(),
                          movesWithBlock(sheet, archived->fromColumnAxis(), archived->fromRowAxis()));
            Ref<TSExprReference> to = reference(sheet, archived->toColumnAxis(), archived->toRowAxis(),
                                                movesWithBlock(sheet, archived->toColumnAxis(), archived->toRowAxis()));
            return TSExprRangeReference::createFromReferenz(from.get(), to.get());
        }
        // A time is bound to a cell, so each target gets its own copy and the archived node keeps
        // its binding. The milliseconds flag is carried over separately from the date value.
        if (auto* time = dynamic_cast<TSExprTime*>(node)) {
            Ref<TSExprTime> copy = TSExprTime::dateWithCalendarDate(time->dateValue());
            copy->setHasMilliseconds(time->hasMilliseconds());
            copy->setCell(m_cell);
            return copy;
        }
        return nullptr;
    }

private:
    // A name the target workbook does not know falls back to the cell's own sheet.
    TSSheet* sheetNamed(const QString& name) const
    {
        // A null name means the reference was archived without a sheet of its own. Without a
        // document there is nowhere to look a name up, so the cell's sheet serves again.
        if (name.isNull() || !m_cellSheet || !m_cellSheet->document())
            return m_cellSheet;
        TSSheet* named = m_cellSheet->document()->sheetWithName(name);
        return named ? named : m_cellSheet;
    }

    bool movesWithBlock(TSSheet* sheet, const TSArchivedAxis& column, const TSArchivedAxis& row) const
    {
        // Tests the stored indexes, which say where the target lay when it was archived, not where
        // it would land now. A target on another sheet never moves, even at coordinates inside the
        // block.
        return m_cut && sheet == m_cellSheet && contains(m_range, column.index, row.index);
    }

    int axisIndex(const TSArchivedAxis& axis, int cellIndex, bool moves) const
    {
        // Take index 5 and offset 2, archived from column 3, with the new cell in column 6. A copy
        // gives 8 if the axis is relative and 5 if it is fixed. A cut gives 8 if the target was
        // inside the block, even when fixed, and 5 if it was outside, even when relative.
        const bool follows = m_cut ? moves : !axis.fixed;
        return follows ? clampedIndex(std::int64_t(cellIndex) + axis.offset) : axis.index;
    }

    Ref<TSExprReference> reference(TSSheet* sheet, const TSArchivedAxis& column, const TSArchivedAxis& row,
                                   bool moves) const
    {
        // Both axes share one decision about moving, since it is the target cell as a whole that
        // lies inside the block or not. The fixed flags are carried over whichever way the index
        // was chosen.
        auto made = makeRef<TSExprReference>(sheet, axisIndex(column, m_column, moves), column.fixed,
                                             axisIndex(row, m_row, moves), row.fixed);
        // The mark matters for the next archiving, which stores a sheet name only for marked
        // references; without it the target would fall back to the owner's sheet.
        if (sheet != m_cellSheet)
            made->setSheetReference(true);
        return made;
    }

    TSCell* m_cell;
    TSSheet* m_cellSheet;
    bool m_cut;
    _TSPointRange m_range;
    int m_column = 0;
    int m_row = 0;
};

template <typename Line>
int lineIndex(const Line* line)
{
    return line ? line->index() : -1;
}

// Shifts the references that point into a moved block of one sheet.
class Relocator {
public:
    // Only the top-left corners set the shift; the far corner of the destination is not read. A
    // block moved from column 2, row 3 to column 5, row 1 shifts by +3 columns and -2 rows.
    Relocator(_TSPointRange from, _TSPointRange to, TSSheet* sheet)
        : m_from(from), m_sheet(sheet), m_columnShift(std::int64_t(to.from.column) - from.from.column),
          m_rowShift(std::int64_t(to.from.row) - from.from.row)
    {
    }

    Ref<TSExpression> convert(TSExpression* node) const
    {
        if (auto* reference = dynamic_cast<TSExprReference*>(node)) {
            const int column = lineIndex(reference->column());
            const int row = lineIndex(reference->row());
            // Answering the node itself tells the walk that nothing changed, so the parents can be
            // kept as well.
            if (!inBlock(reference, column, row))
                return Ref<TSExpression>(node);
            return shifted(reference, column, reference->isFixedColumn(), row, reference->isFixedRow());
        }
        if (auto* range = dynamic_cast<TSExprRangeReference*>(node)) {
            const int fromColumn = lineIndex(range->fromColumn());
            const int fromRow = lineIndex(range->fromRow());
            const int toColumn = lineIndex(range->toColumn());
            const int toRow = lineIndex(range->toRow());
            // A range moves only when both corners lie in the block. With rows 2 to 4 moved, a
            // range over rows 3 to 6 of the same columns stays as it is. This differs from a cut
            // in Rebinder, where each corner decides alone.
            if (!inBlock(range, fromColumn, fromRow) || !inBlock(range, toColumn, toRow))
                return Ref<TSExpression>(node);
            Ref<TSExprReference> first =
                shifted(range, fromColumn, range->isFromFixedColumn(), fromRow, range->isFromFixedRow());
            Ref<TSExprReference> last = shifted(range, toColumn, range->isToFixedColumn(), toRow, range->isToFixedRow());
            return TSExprRangeReference::createFromReferenz(first.get(), last.get());
        }
        return nullptr;
    }

private:
    bool inBlock(const TSExprReferenceBase* reference, int column, int row) const
    {
        // A corner whose line is gone has index -1 and never counts as inside, whatever the
        // block's bounds.
        return reference->sheet() == m_sheet && column >= 0 && row >= 0 && contains(m_from, column, row);
    }

    Ref<TSExprReference> shifted(const TSExprReferenceBase* old, int column, bool fixedColumn, int row,
                                 bool fixedRow) const
    {
        // Fixed axes shift like relative ones, because the target itself has moved. The sum is
        // 64-bit and then clamped: column 1 shifted by -3 gives -2, which becomes -1.
        auto made = makeRef<TSExprReference>(old->sheet(), clampedIndex(column + m_columnShift), fixedColumn,
                                             clampedIndex(row + m_rowShift), fixedRow);
        // A new reference does not know how the old one was written, so the sheet mark is copied
        // to keep it.
        made->setSheetReference(old->isSheetReference());
        return made;
    }

    _TSPointRange m_from;
    TSSheet* m_sheet;
    std::int64_t m_columnShift;
    std::int64_t m_rowShift;
};

} // namespace

Ref<TSExpression> TSExpressionUnarchiver::unarchivedExpression(TSExpression* expression, TSCell* cell,
                                                               int pasteboardMode, _TSPointRange pasteboardRange)
{
    // Returns the input itself, not a copy. The cell test has to come before Rebinder is built,
    // and a plain constant needs no walk.
    if (!expression || !cell || expression->isPlainConstant())
        return Ref<TSExpression>(expression);
    const Rebinder rebinder(cell, pasteboardMode, pasteboardRange);
    // Renewal is on so that cells unarchived from one tree do not share function nodes, apart from
    // the reusable ones.
    return TSExpressionTreeWalk::walk(expression, true, [&](TSExpression* node) { return rebinder.convert(node); });
}

Ref<TSExpression> TSExpressionUnarchiver::relocateExpression(TSExpression* expression, _TSPointRange from,
                                                             _TSPointRange to, TSSheet* sheet)
{
    const Relocator relocator(from, to, sheet);
    // Renewal applies here as well, so a tree with a function that is not reusable comes back
    // rebuilt even when no reference was shifted. A null expression is answered with null by the
    // walk.
    return TSExpressionTreeWalk::walk(expression, true, [&](TSExpression* node) { return relocator.convert(node); });
}
