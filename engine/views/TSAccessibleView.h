/*
 * Declares one object that answers both as the sheet widget's accessible interface and as its
 * table interface. It keeps no state of its own: the view is the wrapped widget, and the grid is
 * fetched from it on each call.
 */
#pragma once

#include <QAccessibleWidget>

class TSGridAccessibility;
class TSView;

// The platform's face of a sheet view: a table whose children are the grid's rows, then its
// columns, then the column header, and whose focus is the cursor cell.
class TSAccessibleView final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TSAccessibleView(TSView* view);

    TSView* view() const;
    // Returns a reference without a null check, so it may be called only while the widget exists.
    TSGridAccessibility& grid() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Null when the grid has no node for that place.
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    // Makes interfaces for the whole selection, unlike the count above.
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    // Taking a single row or column out of the selection is not supported, and false tells the
    // client so.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};
