/*
 * Serves a consecutive run of row or column names as a flat list, working out a name from its
 * position when a view asks.
 */
#include "PLSortKeyModel.h"

#include "TSColumn.h"
#include "TSRow.h"

void PLSortKeyModel::setLines(bool rows, int first, int count)
{
    // Clamped before the comparison, so a negative count equals an empty list and causes no
    // needless reset.
    count = std::max(count, 0);
    if (rows == m_rows && first == m_first && count == m_count)
        return;
    beginResetModel();
    m_rows = rows;
    m_first = first;
    m_count = count;
    endResetModel();
}

int PLSortKeyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant PLSortKeyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return name(index.row());
}

QString PLSortKeyModel::name(int position) const
{
    return m_rows ? TSRow::stringForIndex(m_first + position) : TSColumn::stringForIndex(m_first + position);
}
