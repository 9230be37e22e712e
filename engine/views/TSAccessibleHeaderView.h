#pragma once

#include <QAccessibleWidget>

class TSHeaderAccessibility;
class TSHeaderView;

// The platform's face of a row or column header view: a group of one entry per row (column).
class TSAccessibleHeaderView final : public QAccessibleWidget {
public:
    explicit TSAccessibleHeaderView(TSHeaderView* header);

    // Null while the header belongs to no sheet view.
    TSHeaderAccessibility* group() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
};
