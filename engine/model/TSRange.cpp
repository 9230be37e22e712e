#include "TSRange.h"

#include "TSColumn.h"
#include "TSExprReference.h"
#include "TSRow.h"

#include <algorithm>

TSRange::Corners TSRange::cornersFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet)
{
    return {makeRef<TSExprReference>(sheet, std::max(from.column, 0), false, std::max(from.row, 0), false),
            makeRef<TSExprReference>(sheet, to.column, false, to.row, false)};
}

Ref<TSRange> TSRange::rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet)
{
    const Corners corners = cornersFromPoint(from, to, sheet);
    return makeRef<TSRange>(corners.from.get(), corners.to.get());
}

Ref<TSColumnRange> TSColumnRange::rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet)
{
    const Corners corners = cornersFromPoint(from, to, sheet);
    return makeRef<TSColumnRange>(corners.from.get(), corners.to.get());
}

Ref<TSRowRange> TSRowRange::rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet)
{
    const Corners corners = cornersFromPoint(from, to, sheet);
    return makeRef<TSRowRange>(corners.from.get(), corners.to.get());
}

Ref<TSPrintRange> TSPrintRange::rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet)
{
    const Corners corners = cornersFromPoint(from, to, sheet);
    return makeRef<TSPrintRange>(corners.from.get(), corners.to.get());
}

int TSRange::fromColumnIndex() const
{
    return fromColumn() ? fromColumn()->index() : -1;
}

int TSRange::fromRowIndex() const
{
    return fromRow() ? fromRow()->index() : -1;
}

int TSRange::toColumnIndex() const
{
    return toColumn() ? toColumn()->index() : -1;
}

int TSRange::toRowIndex() const
{
    return toRow() ? toRow()->index() : -1;
}

QString TSRange::string() const
{
    return QStringLiteral("%1%2:%3%4")
        .arg(TSColumn::stringForIndex(fromColumnIndex()), TSRow::stringForIndex(fromRowIndex()),
             TSColumn::stringForIndex(toColumnIndex()), TSRow::stringForIndex(toRowIndex()));
}

QString TSColumnRange::string() const
{
    return QStringLiteral("%1:%2").arg(TSColumn::stringForIndex(fromColumnIndex()),
                                       TSColumn::stringForIndex(toColumnIndex()));
}

QString TSRowRange::string() const
{
    return QStringLiteral("%1:%2").arg(TSRow::stringForIndex(fromRowIndex()), TSRow::stringForIndex(toRowIndex()));
}
