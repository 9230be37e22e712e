#pragma once

#include "TSExpression.h"

// What a range reads at a position without a cell: empty, not a number, no text. Shared by
// every workbook.
class TSExprEmptyCell : public TSExpression {
public:
    static TSExprEmptyCell* emptyCellExpression();

    bool isEmpty() const override { return true; }
    bool isNumber() const override { return false; }
    bool isReusable() const override { return true; }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void setSheet(TSSheet*) override {}

    QStringList archiveClassChain() const override;

protected:
    TSExprEmptyCell() = default;
};

// What a reference reads in the covered part of a merged block: empty, and 0 and NO where a
// number or a truth value is asked for.
class TSExprEmptyMergedCell : public TSExprEmptyCell {
public:
    static TSExprEmptyMergedCell* emptyMergedCellExpression();

    double doubleValue() const override { return 0.0; }
    bool booleanValue() const override { return false; }

    QStringList archiveClassChain() const override;

private:
    TSExprEmptyMergedCell() = default;
};
