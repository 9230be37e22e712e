#pragma once

#include "TSAccessibilityElement.h"

// One sheet column as a table column: its band runs down from the column header.
class TSAccessibilityColumn final : public TSAccessibilityElement {
public:
    TSAccessibilityColumn(int column, TSView* view);

    Kind kind() const override { return Kind::Column; }
    int column() const { return m_column; }

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* hitTest(QPointF) override { return this; }
    TSAccessibilityElement* parentElement() const override;

private:
    int m_column;
};
