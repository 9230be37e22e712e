/*
 * Presents one sheet row as a table row and owns the nodes of its cells. Cell nodes are made on
 * first request and kept by column, so repeated requests return the same pointer for as long as
 * the row keeps it. Hit tests, child navigation and the Children attribute all go through
 * accessibilityCellAtIndex, which alone creates cells. Selection and geometry are left to the grid
 * node.
 */
#include "TSAccessibilityRow.h"

#include "TSAccessibilityCell.h"
#include "TSAccessibilityKeys.h"
#include "TSGridAccessibility.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibilityRow::TSAccessibilityRow(int row, TSView* view) : TSAccessibilityElement(view), m_row(row) {}

// Defaulted here, where TSAccessibilityCell is a complete type, because destroying the row deletes
// the cells it owns.
TSAccessibilityRow::~TSAccessibilityRow() = default;

TSAccessibilityCell* TSAccessibilityRow::accessibilityCellAtIndex(int column)
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    // The highest valid column is maxColumns() itself. Outside the range, or without a data
    // source, no node is made, but one made earlier is still returned; otherwise the result is
    // null.
    if (!source || column < 0 || column > source->maxColumns())
        return existingCellAtIndex(column);
    // Indexing the map adds an empty slot, which is why the range check has to come first.
    std::unique_ptr<TSAccessibilityCell>& slot = m_cells[column];
    if (!slot)
        slot = std::make_unique<TSAccessibilityCell>(column, m_row, m_view, this);
    return slot.get();
}

TSAccessibilityCell* TSAccessibilityRow::existingCellAtIndex(int column) const
{
    const auto it = m_cells.find(column);
    return it == m_cells.end() ? nullptr : it->second.get();
}

TSAccessibilityElementList TSAccessibilityRow::existingCells() const
{
    TSAccessibilityElementList cells;
    cells.reserve(qsizetype(m_cells.size()));
    for (const auto& [column, cell] : m_cells)
        cells.append(cell.get());
    return cells;
}

QStringList TSAccessibilityRow::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,   RoleDescription,   Subrole,  Parent, Children, VisibleChildren,
                                   Window, TopLevelUIElement, Position, Size,   Selected, Index};
    return names;
}

QVariant TSAccessibilityRow::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXRow");
    if (name == RoleDescription)
        return QStringLiteral("table row");
    if (name == Subrole)
        return TableRowSubrole;
    if (name == Help)
        return QStringLiteral("row:%1").arg(m_row + 1);
    if (name == Index)
        return m_row;
    if (!m_view)
        return {};
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(&m_view->accessibility());
    if (name == Children) {
        TSAccessibilityElementList cells;
        // Listing the children makes the missing cell nodes, which a const method could not do
        // otherwise. A client asking for this gets a node for each column, while childAt makes
        // just one.
        auto* self = const_cast<TSAccessibilityRow*>(this);
        for (int c = 0, n = childCount(); c < n; ++c)
            cells.append(self->accessibilityCellAtIndex(c));
        return QVariant::fromValue(cells);
    }
    if (name == Selected) {
        const TSSelection* selection = m_view->selection();
        // Both ends count: a selection from row 2 to 4 makes rows 2, 3 and 4 answer true.
        return selection && !selection->isEmpty() && selection->from().row <= m_row && m_row <= selection->to().row;
    }
    if (name == Position || name == Size)
        return m_view->accessibility().rowBand(m_row, name);
    return {};
}

bool TSAccessibilityRow::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Selected;
}

void TSAccessibilityRow::setAttributeValue(const QVariant&, const QString& name)
{
    if (name == TSAccessibilityKey::Selected && m_view)
        m_view->accessibility().selectRow(m_row);
}

TSAccessibilityElement* TSAccessibilityRow::hitTest(QPointF screenPoint)
{
    if (!m_view)
        return this;
    const QPointF p = screenToViewPoint(m_view, screenPoint);
    // Only the column is looked up; whether the point lies in this row is not checked, so the
    // caller must have picked the row already. A point on no column gives the row itself.
    const int column = m_view->columnAtPoint({float(p.x()), float(p.y())}, true);
    if (column == NSNotFound)
        return this;
    TSAccessibilityCell* cell = accessibilityCellAtIndex(column);
    return cell ? static_cast<TSAccessibilityElement*>(cell) : this;
}

TSAccessibilityElement* TSAccessibilityRow::parentElement() const
{
    return m_view ? &m_view->accessibility() : nullptr;
}

int TSAccessibilityRow::childCount() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    // The largest column index plus one: with maxColumns() at 9 the children are 0 to 9, ten in
    // all.
    return source ? source->maxColumns() + 1 : 0;
}

TSAccessibilityElement* TSAccessibilityRow::childAt(int index)
{
    return accessibilityCellAtIndex(index);
}

int TSAccessibilityRow::indexOfChild(const TSAccessibilityElement* child) const
{
    // The kind check must precede the cast below, which is unchecked.
    if (!child || child->kind() != Kind::Cell)
        return -1;
    const auto* cell = static_cast<const TSAccessibilityCell*>(child);
    // A child's index is its column, the same number childAt takes. A cell of another row gives -1
    // even if its column matches.
    return cell->parent() == this ? cell->column() : -1;
}
