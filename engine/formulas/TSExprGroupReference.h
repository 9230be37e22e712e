#pragma once

#include "TSExprArchivedReference.h"

struct TSReferenceSource;

// A cell reference of a formula that a group of cells shares (TSFormulaGroup): the archived
// form of a reference into the group's own sheet, which reads and describes its target for
// the cell the formula is evaluated for (TSFormulaGroup::Anchor), as that cell's own
// reference would. A relative axis lies at its offset from that cell, a fixed one at its index.
class TSExprGroupReference : public TSExprArchivedReference {
public:
    using TSExprArchivedReference::TSExprArchivedReference;

    // The target's column and row for a cell at (column, row); -1 where the axis leaves the
    // sheet's indexes.
    int targetColumn(int column) const;
    int targetRow(int row) const;

    bool isEmpty() const override;
    bool isError() const override;
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isDate() const override;
    bool isTime() const override;
    bool plainNumber(double& value) const override;
    QDateTime dateValue() const override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;

private:
    TSReferenceSource source() const;
};
