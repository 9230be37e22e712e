#pragma once

#include "TSExprRangeReference.h"

class TSExprArchivedRangeReference;

// The cells a chart draws: a range on one sheet whose cells' changes the chart hears of.
// Archived as its sheet and the position-independent form of the range.
class TSChartDataRange : public TSExprRangeReference {
public:
    TSChartDataRange(TSSheet* sheet, int fromColumnIndex, int fromRowIndex, int toColumnIndex, int toRowIndex);
    // Over the same sheet and corners, every anchor relative.
    static Ref<TSChartDataRange> chartDataRangeWithRangeReference(const TSExprRangeReference* range);
    // A range without corners, for the unarchiver.
    static TSChartDataRange* makeForDecoding();

    QString archiveClassName() const override { return QStringLiteral("TSChartDataRange"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    TSChartDataRange() = default;
    // The archiver knows objects by address: the archived form lives as long as the range.
    mutable Ref<TSExpression> m_archived;
};
