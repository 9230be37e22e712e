#pragma once

#include "TSAccessibilityElement.h"

// One column's letters in the column header, read as a text field; focusing it selects the
// column.
class TSAccessibilityColumnHeader final : public TSAccessibilityElement {
public:
    TSAccessibilityColumnHeader(int column, TSView* view);

    Kind kind() const override { return Kind::ColumnHeader; }
    int column() const { return m_column; }
    QString text() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* parentElement() const override;

private:
    int m_column;
};
