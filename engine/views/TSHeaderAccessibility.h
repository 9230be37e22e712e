#pragma once

#include "TSAccessibilityElement.h"

#include <memory>
#include <unordered_map>

class TSHeaderView;

// The row or the column header view as a group of one entry per row (column). Entries are
// made when a client first asks for one and dropped with notice when the sheet's size or
// data source changes.
class TSHeaderAccessibility final : public TSAccessibilityElement {
public:
    TSHeaderAccessibility(TSView* view, bool columns);
    ~TSHeaderAccessibility() override;

    Kind kind() const override { return Kind::HeaderGroup; }
    bool isColumnHeader() const { return m_columns; }
    TSHeaderView* headerView() const;

    // A TSAccessibilityRowHeader or TSAccessibilityColumnHeader; null outside the sheet.
    TSAccessibilityElement* headerAtIndex(int index);
    TSAccessibilityElement* existingHeaderAtIndex(int index) const;
    int existingCount() const { return int(m_entries.size()); }
    // Posts the destruction of every entry made, then forgets them.
    void clearAccessibilityObjects();

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    TSAccessibilityElement* hitTest(QPointF screenPoint) override;
    TSAccessibilityElement* focusedElement() override { return this; }
    int childCount() const override;
    TSAccessibilityElement* childAt(int index) override { return headerAtIndex(index); }
    int indexOfChild(const TSAccessibilityElement* child) const override;
    QWidget* widget() const override;

private:
    bool m_columns;
    std::unordered_map<int, std::unique_ptr<TSAccessibilityElement>> m_entries;
};
