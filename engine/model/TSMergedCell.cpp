/*
 * Measures a merged block from its corner objects: counts come from the corners' indexes, sizes
 * from adding up the sheet's columns or rows between them. The constructor copies only the
 * anchor's style and position, so the counts stay 0 until both ends are set.
 */
#include "TSMergedCell.h"

#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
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
    // Both ends belong to the block, hence the plus one: columns 2 to 4 give 4 - 2 + 1 = 3.
    return m_toColumn && m_fromColumn ? m_toColumn->index() - m_fromColumn->index() + 1 : 0;
}

int TSMergedCell::numberOfRows() const
{
    return m_toRow && m_fromRow ? m_toRow->index() - m_fromRow->index() + 1 : 0;
}

float TSMergedCell::width() const
{
    TSSheet* s = sheet();
    if (!s || !m_fromColumn || !m_toColumn)
        return TSCell::width();
    float total = 0.0f;
    for (int c = m_fromColumn->index(); c <= m_toColumn->index(); ++c) {
        TSColumn* column = s->columnAtIndex(c);
        // A position without a column object still takes up space, at the default width.
        total += column ? column->width() : s->defaultColumn()->width();
    }
    return total;
}

float TSMergedCell::height() const
{
    TSSheet* s = sheet();
    if (!s || !m_fromRow || !m_toRow)
        return TSCell::height();
    float total = 0.0f;
    for (int r = m_fromRow->index(); r <= m_toRow->index(); ++r) {
        TSRow* row = s->rowAtIndex(r);
        total += row ? row->height() : s->defaultRow()->height();
    }
    return total;
}

_TSPointRange TSMergedCell::pointRange() const
{
    // Each missing corner coordinate becomes NSNotFound on its own, whatever the others hold.
    return {{m_fromColumn ? m_fromColumn->index() : NSNotFound, m_fromRow ? m_fromRow->index() : NSNotFound},
            {m_toColumn ? m_toColumn->index() : NSNotFound, m_toRow ? m_toRow->index() : NSNotFound}};
}

QStringList TSMergedCell::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSMergedCell")} + TSCell::archiveClassChain();
}
