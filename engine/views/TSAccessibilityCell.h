#pragma once

#include "TSAccessibilityElement.h"

class TSAccessibilityRow;
class TSCell;

// One grid position, the node a screen reader speaks: its address, display text, the kind
// of value or formula in spoken words, how its text runs into its neighbours, its comment.
// The cell object is looked up by position on every request, so clearing or deleting cells
// never leaves the node pointing at a freed one.
class TSAccessibilityCell final : public TSAccessibilityElement {
public:
    TSAccessibilityCell(int column, int row, TSView* view, TSAccessibilityRow* parent);

    Kind kind() const override { return Kind::Cell; }
    int column() const { return m_column; }
    int row() const { return m_row; }
    TSAccessibilityRow* parent() const { return m_parent; }
    // The cell object at the position now (a merged block's shared cell), or null.
    TSCell* cell() const;

    // "B3", or "merged from B2 to C3" for a position in a merged block.
    QString address() const;
    QString helpText() const;
    QString descriptionText() const;
    // The merged block's first position, or this one.
    int firstColumn() const;
    int firstRow() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    void setAttributeValue(const QVariant& value, const QString& name) override;
    TSAccessibilityElement* parentElement() const override;

private:
    // The phrases of text sticking out by `overhang` points on the left (step -1) or the
    // right (step +1): the neighbours it runs over and what stops it.
    QString overlap(TSCell* cell, float overhang, int step) const;

    int m_column;
    int m_row;
    TSAccessibilityRow* m_parent;
};
