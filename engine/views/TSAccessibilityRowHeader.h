#pragma once

#include "TSAccessibilityElement.h"

// One row number in the row header, read as a text field; focusing it selects the row.
class TSAccessibilityRowHeader final : public TSAccessibilityElement {
public:
    TSAccessibilityRowHeader(int row, TSView* view);

    Kind kind() const override { return Kind::RowHeader; }
    int row() const { return m_row; }
    QString text() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* parentElement() const override;

    // The list the row and column header entries share.
    static const QStringList& headerAttributeNames();

private:
    int m_row;
};
