#pragma once

#include "TSCell.h"

class TSSheet;

// A merged block: one cell object stored in every position of its rectangle. Its corners
// are row and column objects, so the block follows insertions and moves; its own column
// and row name the anchor, whose content and style the block shows.
class TSMergedCell : public TSCell {
public:
    // A block showing the anchor's style and expression, anchored where the anchor is.
    TSMergedCell(TSCell* anchor, TSSheet* sheet);
    ~TSMergedCell() override;

    bool isMergedCell() const override { return true; }

    std::int64_t hashId() const { return m_hashId; }
    void setHashId(std::int64_t hashId) { m_hashId = hashId; }
    TSColumn* fromColumn() const { return m_fromColumn.get(); }
    void setFromColumn(TSColumn* column) { m_fromColumn = column; }
    TSRow* fromRow() const { return m_fromRow.get(); }
    void setFromRow(TSRow* row) { m_fromRow = row; }
    TSColumn* toColumn() const { return m_toColumn.get(); }
    void setToColumn(TSColumn* column) { m_toColumn = column; }
    TSRow* toRow() const { return m_toRow.get(); }
    void setToRow(TSRow* row) { m_toRow = row; }

    int numberOfColumns() const;
    int numberOfRows() const;
    _TSPointRange pointRange() const;
    // The whole block's size.
    float width() const override;
    float height() const override;

    QString archiveClassName() const override { return QStringLiteral("TSMergedCell"); }
    QStringList archiveClassChain() const override;

private:
    std::int64_t m_hashId;
    Ref<TSColumn> m_fromColumn;
    Ref<TSRow> m_fromRow;
    Ref<TSColumn> m_toColumn;
    Ref<TSRow> m_toRow;
};
