#include "TSMergedCell.h"

#include "TSColumn.h"
#include "TSRow.h"
#include "TSTypes.h"

TSMergedCell::TSMergedCell(TSCell* anchor, TSSheet*)
    : TSCell(anchor->style())
    , m_hashId(nextObjectIdentity())
{
    setStyle(anchor->style());
    setColumn(anchor->column());
    setRow(anchor->row());
}

TSMergedCell::~TSMergedCell() = default;

int TSMergedCell::numberOfColumns() const
{
    return m_toColumn && m_fromColumn ? m_toColumn->index() - m_fromColumn->index() + 1 : 0;
}

int TSMergedCell::numberOfRows() const
{
    return m_toRow && m_fromRow ? m_toRow->index() - m_fromRow->index() + 1 : 0;
}

_TSPointRange TSMergedCell::pointRange() const
{
    return {{m_fromColumn ? m_fromColumn->index() : NSNotFound, m_fromRow ? m_fromRow->index() : NSNotFound},
            {m_toColumn ? m_toColumn->index() : NSNotFound, m_toRow ? m_toRow->index() : NSNotFound}};
}

QStringList TSMergedCell::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSMergedCell")} + TSCell::archiveClassChain();
}
