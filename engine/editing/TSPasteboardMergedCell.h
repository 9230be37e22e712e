#pragma once

#include "TSPasteboardCell.h"

class TSMergedCell;

// The anchor of a merged block in a clipboard block, with the block's spans; with both
// spans 0 a covered slot of a block, which carries nothing and is never written.
class TSPasteboardMergedCell final : public TSPasteboardCell {
public:
    TSPasteboardMergedCell();
    explicit TSPasteboardMergedCell(TSMergedCell* cell);
    ~TSPasteboardMergedCell() override;
    static TSPasteboardMergedCell* emptyPasteboardMergedCell();
    static Ref<TSPasteboardMergedCell> pasteboardMergedCellWithMergedCell(TSMergedCell* cell);

    int numberOfColumns() const { return m_columns; }
    int numberOfRows() const { return m_rows; }
    bool isCoveredSlot() const { return m_columns == 0 && m_rows == 0; }
    bool isMergedCell() const override { return true; }

    QString archiveClassName() const override { return QStringLiteral("TSPasteboardMergedCell"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    int m_columns = 0;
    int m_rows = 0;
};
