#pragma once

#include "TSAccessibilityElement.h"

#include <memory>
#include <unordered_map>

class TSAccessibilityCell;

// One sheet row as a table row. Its cell nodes are made one by one, when a client first asks
// for the cell at a column, and live as long as the row node.
class TSAccessibilityRow final : public TSAccessibilityElement {
public:
    TSAccessibilityRow(int row, TSView* view);
    ~TSAccessibilityRow() override;

    Kind kind() const override { return Kind::Row; }
    int row() const { return m_row; }

    // Null for a column outside the data source.
    TSAccessibilityCell* accessibilityCellAtIndex(int column);
    // Only the cell node already made, or null.
    TSAccessibilityCell* existingCellAtIndex(int column) const;
    // Every cell node made so far, in no order.
    TSAccessibilityElementList existingCells() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* hitTest(QPointF screenPoint) override;
    TSAccessibilityElement* parentElement() const override;
    int childCount() const override;
    TSAccessibilityElement* childAt(int index) override;
    int indexOfChild(const TSAccessibilityElement* child) const override;

private:
    int m_row;
    std::unordered_map<int, std::unique_ptr<TSAccessibilityCell>> m_cells;
};
