#pragma once

#include "TSAccessibilityElement.h"

// An entry of the row or column header, read as a text field with the row's number or the
// column's letters; focusing it selects the whole row or column.
class TSAccessibilityLineHeader : public TSAccessibilityElement {
public:
    Kind kind() const override { return m_column ? Kind::ColumnHeader : Kind::RowHeader; }
    int index() const { return m_index; }
    // "row 1", "column-AB".
    QString text() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* parentElement() const override;

protected:
    TSAccessibilityLineHeader(int index, TSView* view, bool column);

private:
    int m_index;
    bool m_column;
};
