/*
 * Presents the sheet as a Qt table by forwarding queries to the grid node and wrapping the nodes
 * it returns. Counts, lists and tests of the selection derive from the grid's row and column
 * spans, whose two ends are both included. A span whose end lies before its start is empty.
 * Selecting a row or column is a write of the Selected attribute on its node.
 */
#include "TSAccessibleView.h"

#include "TSAccessibilityCell.h"
#include "TSAccessibilityColumn.h"
#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRow.h"
#include "TSAccessibleElement.h"
#include "TSColumn.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibleView::TSAccessibleView(TSView* view) : QAccessibleWidget(view, QAccessible::Table) {}

TSView* TSAccessibleView::view() const
{
    return static_cast<TSView*>(widget());
}

// Methods here take the grid from this accessor rather than from the view, because it also marks
// the grid as in use on each access.
TSGridAccessibility& TSAccessibleView::grid() const
{
    TSGridAccessibility& grid = view()->accessibility();
    grid.markInUse();
    return grid;
}

int TSAccessibleView::childCount() const
{
    return grid().childCount();
}

QAccessibleInterface* TSAccessibleView::child(int index) const
{
    return TSAccessibleElement::interfaceFor(grid().childAt(index));
}

int TSAccessibleView::indexOfChild(const QAccessibleInterface* child) const
{
    if (const auto* own = dynamic_cast<const TSAccessibleElement*>(child))
        return grid().indexOfChild(own->element());
    // The column header is a child of the grid but has a widget interface, so it is recognised by
    // its widget and translated to its group node.
    if (child && child->object() && child->object() == grid().columnHeaders().widget())
        return grid().indexOfChild(&grid().columnHeaders());
    return -1;
}

QAccessibleInterface* TSAccessibleView::childAt(int x, int y) const
{
    TSGridAccessibility& g = grid();
    return TSAccessibleElement::childOnPathTo(&g, g.hitTest(QPointF(x, y)));
}

QAccessibleInterface* TSAccessibleView::focusChild() const
{
    TSGridAccessibility& g = grid();
    TSAccessibilityElement* focused = g.focusedElement();
    // The table cannot be its own focused child, so focus on the grid itself is reported as null.
    return focused == &g ? nullptr : TSAccessibleElement::interfaceFor(focused);
}

QString TSAccessibleView::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name || t == QAccessible::Help)
        return grid().attributeValue(TSAccessibilityKey::Help).toString();
    return QAccessibleWidget::text(t);
}

QAccessible::State TSAccessibleView::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

void* TSAccessibleView::interface_cast(QAccessible::InterfaceType type)
{
    // The table interface is a second base at its own address, so the cast has to name it; other
    // requests go to the base class.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TSAccessibleView::cellAt(int row, int column) const
{
    // Qt passes row before column, while the grid takes column before row.
    return TSAccessibleElement::interfaceFor(grid().accessibilityCell(column, row));
}

int TSAccessibleView::selectedCellCount() const
{
    const auto [fromRow, toRow] = grid().selectedRowSpan();
    const auto [fromColumn, toColumn] = grid().selectedColumnSpan();
    // Rows 2 to 4 and columns 1 to 2 give 3 * 2 = 6. Each length is clamped before multiplying,
    // since two negative lengths would otherwise make a positive count.
    return std::max(0, toRow - fromRow + 1) * std::max(0, toColumn - fromColumn + 1);
}

// Goes row by row and asks for an interface for each cell, so a selection of 1000 rows by 10
// columns costs 10000 lookups. Use selectedCellCount when only the number matters.
QList<QAccessibleInterface*> TSAccessibleView::selectedCells() const
{
    TSGridAccessibility& g = grid();
    const auto [fromRow, toRow] = g.selectedRowSpan();
    const auto [fromColumn, toColumn] = g.selectedColumnSpan();
    QList<QAccessibleInterface*> cells;
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = fromColumn; c <= toColumn; ++c)
            cells.append(cellAt(r, c));
    return cells;
}

QString TSAccessibleView::columnDescription(int column) const
{
    return TSColumn::stringForIndex(column);
}

QString TSAccessibleView::rowDescription(int row) const
{
    // Row 0 is announced as "1".
    return QString::number(row + 1);
}

int TSAccessibleView::columnCount() const
{
    return grid().columnCount();
}

int TSAccessibleView::rowCount() const
{
    return grid().rowCount();
}

int TSAccessibleView::selectedColumnCount() const
{
    const auto [from, to] = grid().selectedColumnSpan();
    // The ends are inclusive: 3 to 3 is one column, and a span from 0 to -1 is none.
    return std::max(0, to - from + 1);
}

int TSAccessibleView::selectedRowCount() const
{
    const auto [from, to] = grid().selectedRowSpan();
    return std::max(0, to - from + 1);
}

// Indexes come in ascending order; an empty span never enters the loop.
QList<int> TSAccessibleView::selectedColumns() const
{
    const auto [from, to] = grid().selectedColumnSpan();
    QList<int> columns;
    for (int c = from; c <= to; ++c)
        columns.append(c);
    return columns;
}

QList<int> TSAccessibleView::selectedRows() const
{
    const auto [from, to] = grid().selectedRowSpan();
    QList<int> rows;
    for (int r = from; r <= to; ++r)
        rows.append(r);
    return rows;
}

// An empty span needs no special case, as no column can satisfy both comparisons.
bool TSAccessibleView::isColumnSelected(int column) const
{
    const auto [from, to] = grid().selectedColumnSpan();
    return from <= column && column <= to;
}

bool TSAccessibleView::isRowSelected(int row) const
{
    const auto [from, to] = grid().selectedRowSpan();
    return from <= row && row <= to;
}

// True means that a node existed and was asked to select itself, not that the selection was seen
// to change. A row without a node gives false and changes nothing.
bool TSAccessibleView::selectRow(int row)
{
    TSAccessibilityRow* element = grid().accessibilityRow(row);
    if (!element)
        return false;
    element->setAttributeValue(true, TSAccessibilityKey::Selected);
    return true;
}

// The same contract as selectRow, for a column.
bool TSAccessibleView::selectColumn(int column)
{
    TSAccessibilityColumn* element = grid().accessibilityColumn(column);
    if (!element)
        return false;
    element->setAttributeValue(true, TSAccessibilityKey::Selected);
    return true;
}
