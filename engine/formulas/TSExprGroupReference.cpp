/*
 * Lets one shared formula node answer for many cells. Every typed reading goes through source(),
 * which takes the current anchor cell, works out the target position, looks it up in the sheet and
 * hands back a description of what lies there. Nothing is cached in the node, so the answer
 * follows the anchor, and the anchor must stay the same between a type test and the reading of the
 * value. Only the description can do without an anchor.
 */
#include "TSExprGroupReference.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprEmptyCell.h"
#include "TSExprError.h"
#include "TSExprReference.h"
#include "TSFormulaGroup.h"
#include "TSLocaleEntry.h"
#include "TSMergedCell.h"
#include "TSReferenceSource.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <limits>

namespace {

// Added in 64 bits so that a large offset cannot overflow before the range test. For a cell at
// index 4, offset 3 gives 7 and offset -6 gives -2, which becomes -1; a fixed axis with index 2
// gives 2 for every cell.
int along(const TSArchivedAxis& axis, int index)
{
    const qint64 target = axis.fixed ? qint64(axis.index) : qint64(index) + axis.offset;
    return target < 0 || target > std::numeric_limits<int>::max() ? -1 : int(target);
}

// The attribute is a promise to the compiler: raiseException() has to throw, because source() goes
// on to dereference the anchor and the sheet after this call.
[[noreturn]] void raiseBroken()
{
    TSExprBrokenReference::sharedInstance()->raiseException();
}

} // namespace

int TSExprGroupReference::targetColumn(int column) const
{
    return along(columnAxis(), column);
}

int TSExprGroupReference::targetRow(int row) const
{
    return along(rowAxis(), row);
}

TSReferenceSource TSExprGroupReference::source() const
{
    const _TSPoint* anchor = TSFormulaGroup::anchor();
    TSSheet* s = sheet();
    if (!anchor || !s || !s->document())
        raiseBroken();
    const _TSPoint at = *anchor;
    const int columnIndex = targetColumn(at.column);
    const int rowIndex = targetRow(at.row);
    // A position off the sheet leaves the line null without asking the sheet for index -1, and so
    // ends as an empty cell, not as an error.
    TSRow* row = rowIndex >= 0 ? s->rowAtIndex(rowIndex) : nullptr;
    TSColumn* column = columnIndex >= 0 ? s->columnAtIndex(columnIndex) : nullptr;
    // Cells are found by the column's hashId, not by its index, and a row is asked for its cells
    // only once hasCells() confirms it has some.
    const TSRowCells::Entry* entry = row && column && row->hasCells() ? row->cells().find(column->hashId()) : nullptr;
    // A position without a cell reads as the empty cell a reference would have made there.
    if (!entry)
        return TSReferenceSource::ofEmptyCell();
    // An entry that holds parts is read from them directly; cell() is asked only when there are
    // none.
    if (const TSRowCells::Parts* parts = entry->parts())
        return TSReferenceSource::ofParts(parts);
    const TSCell* target = entry->cell();
    // Only the top-left position of a merged block reads the block itself. With a block starting
    // at column 1, row 2, a target at column 1, row 2 gets its value, while column 2, row 2 reads
    // as an empty merged cell.
    if (target->isMergedCell()) {
        const auto* block = static_cast<const TSMergedCell*>(target);
        const int firstRow = block->fromRow() ? block->fromRow()->index() : NSNotFound;
        const int firstColumn = block->fromColumn() ? block->fromColumn()->index() : NSNotFound;
        if (rowIndex != firstRow || columnIndex != firstColumn)
            return TSReferenceSource::ofNode(TSExprEmptyMergedCell::emptyMergedCellExpression());
    }
    return TSReferenceSource::ofNode(target);
}

bool TSExprGroupReference::isEmpty() const
{
    return source().isEmpty();
}

bool TSExprGroupReference::isError() const
{
    // The lookup comes first, so without an anchor this raises instead of answering true.
    return source().isError(this);
}

TSExprError* TSExprGroupReference::error() const
{
    return source().error(this);
}

bool TSExprGroupReference::isString() const
{
    return source().isString(this);
}

QString TSExprGroupReference::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return source().stringValueWithLocaleIdentifier(this, localeIdentifier);
}

bool TSExprGroupReference::isBoolean() const
{
    return source().isBoolean(this);
}

bool TSExprGroupReference::booleanValue() const
{
    return source().booleanValue(this);
}

bool TSExprGroupReference::isNumber() const
{
    return source().isNumber(this);
}

double TSExprGroupReference::doubleValue() const
{
    return source().doubleValue(this);
}

bool TSExprGroupReference::isDate() const
{
    return source().isDate(this);
}

bool TSExprGroupReference::isTime() const
{
    return source().isTime(this);
}

bool TSExprGroupReference::plainNumber(double& value) const
{
    // A reference that cannot be read raises through the typed values, which say how.
    try {
        return source().plainNumber(value);
    } catch (const Exception&) {
        // Only Exception turns into false; anything else thrown passes through to the caller.
        return false;
    }
}

QDateTime TSExprGroupReference::dateValue() const
{
    return source().dateValue(this);
}

QString TSExprGroupReference::descriptionWithLocale(const QVariantMap& locale) const
{
    const _TSPoint* anchor = TSFormulaGroup::anchor();
    TSSheet* s = sheet();
    // Unlike source(), a missing anchor or sheet does not raise here, so the node can still be
    // described outside an evaluation. An axis that leaves the sheet is passed on as a null line.
    if (!anchor || !s)
        return TSExprArchivedReference::descriptionWithLocale(locale);
    const _TSPoint at = *anchor;
    const int columnIndex = targetColumn(at.column);
    const int rowIndex = targetRow(at.row);
    return TSExprReference::cornerDescription(columnIndex >= 0 ? s->columnAtIndex(columnIndex) : nullptr,
                                              isFixedColumn(), rowIndex >= 0 ? s->rowAtIndex(rowIndex) : nullptr,
                                              isFixedRow(), false, isUniversalAccessLocale(locale));
}
