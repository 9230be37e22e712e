#pragma once

#include <QAccessibleInterface>

class TSAccessibilityElement;

// The platform's face of one grid node that is not a widget (rows, columns, cells, header
// entries, page areas). Qt owns it through its registry; the node deletes it as it goes.
class TSAccessibleElement final : public QAccessibleInterface,
                                  public QAccessibleTableCellInterface,
                                  public QAccessibleActionInterface {
public:
    explicit TSAccessibleElement(TSAccessibilityElement* element) : m_element(element) {}

    // The interface of a node: a widget's own for the table and the header groups, else
    // one made and registered when first asked for.
    static QAccessibleInterface* interfaceFor(TSAccessibilityElement* element);
    TSAccessibilityElement* element() const { return m_element; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Cells
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

    // Focusing a cell or header entry, selecting a row or column.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The direct child of `parent` on the way down to `hit`, or null.
    static QAccessibleInterface* childOnPathTo(const TSAccessibilityElement* parent, TSAccessibilityElement* hit);

private:
    TSAccessibilityElement* m_element;
};
