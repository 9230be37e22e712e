#include "TSCellAddress.h"

#include "TSColumn.h"
#include "TSRow.h"

bool TSCellAddress::isEqual(const TSCellAddress* other) const
{
    if (other == this)
        return true;
    return other && other->m_column == m_column && other->m_row == m_row;
}

QString TSCellAddress::description() const
{
    return TSColumn::stringForIndex(m_column) + TSRow::stringForIndex(m_row);
}
