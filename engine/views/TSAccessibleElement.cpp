/*
 * Translates Qt accessibility calls into attribute reads and writes on a grid node, so that nodes
 * which are not widgets can stand in the platform's tree. Parent, child, hit-test, header and
 * table lookups go through interfaceFor, which lets a node keep one registered interface from call
 * to call. Roles and actions follow from the node's kind, and names and states from its named
 * attributes as well. A node without a view is reported as invalid, and queries that need the view
 * then give empty answers.
 */
#include "TSAccessibleElement.h"

#include "TSAccessibilityCell.h"
#include "TSAccessibilityElement.h"
#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRow.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSView.h"

#include <QWidget>
#include <QWindow>

// Looks for an interface in order: the widget's own, the one registered under the node's stored
// id, then a new one. A null element gives null, so callers can pass on the result of a failed
// lookup unchecked.
QAccessibleInterface* TSAccessibleElement::interfaceFor(TSAccessibilityElement* element)
{
    if (!element)
        return nullptr;
    if (QWidget* widget = element->widget())
        return QAccessible::queryAccessibleInterface(widget);
    // An id alone is not enough: if the registry no longer knows it, the code falls through, makes
    // a new interface and overwrites the id.
    if (element->accessibleId())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(element->accessibleId()))
            return known;
    auto* made = new TSAccessibleElement(element);
    // Registration hands the object to Qt's registry. The id kept in the node is what lets the
    // next call find this interface instead of making a second one.
    element->setAccessibleId(QAccessible::registerAccessibleInterface(made));
    return made;
}

// Climbs from the hit node until the next step up is `parent`. If a cell is hit and `parent` is
// the table, the result is the cell's row, not the cell. A null hit, a hit on `parent` itself, or
// a hit outside its subtree gives null.
QAccessibleInterface* TSAccessibleElement::childOnPathTo(const TSAccessibilityElement* parent,
                                                         TSAccessibilityElement* hit)
{
    for (TSAccessibilityElement* e = hit; e && e != parent; e = e->parentElement())
        if (e->parentElement() == parent)
            return interfaceFor(e);
    return nullptr;
}

bool TSAccessibleElement::isValid() const
{
    return m_element && m_element->view();
}

QWindow* TSAccessibleElement::window() const
{
    const QWidget* w = isValid() ? m_element->view()->window() : nullptr;
    // A widget's window has no QWindow until its native window is created, so null is possible
    // even for a valid node.
    return w ? w->windowHandle() : nullptr;
}

QAccessibleInterface* TSAccessibleElement::parent() const
{
    return isValid() ? interfaceFor(m_element->parentElement()) : nullptr;
}

QAccessibleInterface* TSAccessibleElement::child(int index) const
{
    return isValid() ? interfaceFor(m_element->childAt(index)) : nullptr;
}

int TSAccessibleElement::childCount() const
{
    return isValid() ? m_element->childCount() : 0;
}

int TSAccessibleElement::indexOfChild(const QAccessibleInterface* child) const
{
    // Only interfaces of this class can be traced back to a node; a widget's own interface gives
    // -1.
    const auto* own = dynamic_cast<const TSAccessibleElement*>(child);
    if (!isValid() || !own)
        return -1;
    return m_element->indexOfChild(own->element());
}

QAccessibleInterface* TSAccessibleElement::childAt(int x, int y) const
{
    if (!isValid())
        return nullptr;
    // x and y are screen coordinates. The hit test may land several levels down, while Qt expects
    // a direct child here, hence the climb.
    return childOnPathTo(m_element, m_element->hitTest(QPointF(x, y)));
}

QString TSAccessibleElement::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    using namespace TSAccessibilityKey;
    switch (t) {
    // The value is read first for each kind, but a row answers with its help text instead.
    case QAccessible::Name: {
        // A cell speaks its text; rows and header entries their number or letters.
        const QString value = m_element->attributeValue(Value).toString();
        return m_element->kind() == TSAccessibilityElement::Kind::Row ? m_element->attributeValue(Help).toString()
                                                                       : value;
    }
    case QAccessible::Description:
        return m_element->attributeValue(Description).toString();
    case QAccessible::Help:
        return m_element->attributeValue(Help).toString();
    case QAccessible::Value:
        return m_element->attributeValue(Value).toString();
    default:
        return {};
    }
}

QRect TSAccessibleElement::rect() const
{
    // The node's rectangle has fractional edges once the sheet is scaled; toRect rounds them to
    // whole pixels.
    return isValid() ? m_element->screenRect().toRect() : QRect();
}

// Asks for the element but not for its view, so the role stays the same after the view is gone.
// With no default case, a compiler that checks switches can point out a kind added later; such a
// kind reports NoRole.
QAccessible::Role TSAccessibleElement::role() const
{
    if (!m_element)
        return QAccessible::NoRole;
    switch (m_element->kind()) {
    case TSAccessibilityElement::Kind::Table:
        return QAccessible::Table;
    case TSAccessibilityElement::Kind::Row:
        return QAccessible::Row;
    case TSAccessibilityElement::Kind::Column:
        return QAccessible::Column;
    case TSAccessibilityElement::Kind::Cell:
        return QAccessible::Cell;
    case TSAccessibilityElement::Kind::HeaderGroup:
        return QAccessible::Grouping;
    case TSAccessibilityElement::Kind::RowHeader:
        return QAccessible::RowHeader;
    case TSAccessibilityElement::Kind::ColumnHeader:
        return QAccessible::ColumnHeader;
    case TSAccessibilityElement::Kind::PageHeader:
    case TSAccessibilityElement::Kind::PageFooter:
        return QAccessible::EditableText;
    }
    return QAccessible::NoRole;
}

QAccessible::State TSAccessibleElement::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    using namespace TSAccessibilityKey;
    const QVariant enabled = m_element->attributeValue(Enabled);
    // A node that gives no answer for Enabled counts as enabled; only an explicit false disables
    // it.
    s.disabled = enabled.isValid() && !enabled.toBool();
    switch (m_element->kind()) {
    case TSAccessibilityElement::Kind::Cell:
        s.focusable = true;
        s.focused = m_element->attributeValue(Focused).toBool();
        s.selectable = true;
        s.selected = isSelected();
        // Relies on `disabled` having been worked out above: a cell in a locked state is
        // selectable but not editable.
        s.editable = !s.disabled;
        break;
    case TSAccessibilityElement::Kind::Row:
    case TSAccessibilityElement::Kind::Column:
        s.selectable = true;
        s.selected = m_element->attributeValue(Selected).toBool();
        break;
    case TSAccessibilityElement::Kind::RowHeader:
    case TSAccessibilityElement::Kind::ColumnHeader:
        s.focusable = true;
        s.readOnly = true;
        break;
    case TSAccessibilityElement::Kind::PageHeader:
    case TSAccessibilityElement::Kind::PageFooter:
        s.multiLine = true;
        s.readOnly = true;
        break;
    default:
        break;
    }
    return s;
}

// The bases sit at different addresses inside the object, and the caller casts the void pointer
// straight to the interface it asked for. Each static_cast must therefore name exactly that
// interface; returning plain `this` would give a wrong pointer.
void* TSAccessibleElement::interface_cast(QAccessible::InterfaceType type)
{
    if (!m_element)
        return nullptr;
    const auto kind = m_element->kind();
    if (type == QAccessible::TableCellInterface && kind == TSAccessibilityElement::Kind::Cell)
        return static_cast<QAccessibleTableCellInterface*>(this);
    // actionNames decides which kinds offer actions, so a kind added there is offered here without
    // a change.
    if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool TSAccessibleElement::isSelected() const
{
    if (!isValid() || m_element->kind() != TSAccessibilityElement::Kind::Cell)
        return false;
    const auto* cell = static_cast<const TSAccessibilityCell*>(m_element);
    const TSSelection* selection = cell->view()->selection();
    if (!selection || selection->isEmpty())
        return false;
    const _TSPoint from = selection->from();
    const _TSPoint to = selection->to();
    // Both ends belong to the selection. From {1, 2} to {3, 4} as {column, row}, the cell at
    // column 3, row 4 is inside and column 4 is outside. The test needs `from` at the top left,
    // since reversed ends match no cell.
    return from.column <= cell->column() && cell->column() <= to.column && from.row <= cell->row()
        && cell->row() <= to.row;
}

// Gives the one header entry above the cell, or an empty list when the view shows no column header
// or has no entry there. The list never holds a null pointer.
QList<QAccessibleInterface*> TSAccessibleElement::columnHeaderCells() const
{
    if (!isValid() || m_element->kind() != TSAccessibilityElement::Kind::Cell || !m_element->view()->hasColumnHeader())
        return {};
    const auto* cell = static_cast<const TSAccessibilityCell*>(m_element);
    QAccessibleInterface* header =
        interfaceFor(cell->view()->accessibility().columnHeaders().headerAtIndex(cell->column()));
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// The row counterpart of columnHeaderCells, with the same empty-list rule.
QList<QAccessibleInterface*> TSAccessibleElement::rowHeaderCells() const
{
    if (!isValid() || m_element->kind() != TSAccessibilityElement::Kind::Cell || !m_element->view()->hasRowHeader())
        return {};
    const auto* cell = static_cast<const TSAccessibilityCell*>(m_element);
    QAccessibleInterface* header = interfaceFor(cell->view()->accessibility().rowHeaders().headerAtIndex(cell->row()));
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// Needs no view, since the cell node keeps its own column. -1 stands for a node that is not a
// cell.
int TSAccessibleElement::columnIndex() const
{
    return m_element && m_element->kind() == TSAccessibilityElement::Kind::Cell
        ? static_cast<const TSAccessibilityCell*>(m_element)->column()
        : -1;
}

int TSAccessibleElement::rowIndex() const
{
    return m_element && m_element->kind() == TSAccessibilityElement::Kind::Cell
        ? static_cast<const TSAccessibilityCell*>(m_element)->row()
        : -1;
}

// A cell node without a stored cell, or with an unmerged one, spans one column. A merged cell of 3
// columns by 2 rows gives 3 here and 2 from rowExtent.
int TSAccessibleElement::columnExtent() const
{
    if (!isValid() || m_element->kind() != TSAccessibilityElement::Kind::Cell)
        return 1;
    const TSCell* c = static_cast<const TSAccessibilityCell*>(m_element)->cell();
    // isMergedCell must be asked first, as the downcast to TSMergedCell is valid only when it says
    // yes.
    return c && c->isMergedCell() ? static_cast<const TSMergedCell*>(c)->numberOfColumns() : 1;
}

int TSAccessibleElement::rowExtent() const
{
    if (!isValid() || m_element->kind() != TSAccessibilityElement::Kind::Cell)
        return 1;
    const TSCell* c = static_cast<const TSAccessibilityCell*>(m_element)->cell();
    return c && c->isMergedCell() ? static_cast<const TSMergedCell*>(c)->numberOfRows() : 1;
}

QAccessibleInterface* TSAccessibleElement::table() const
{
    return isValid() ? interfaceFor(&m_element->view()->accessibility()) : nullptr;
}

// The kinds listed here must be ones whose nodes accept the attribute that doAction writes.
QStringList TSAccessibleElement::actionNames() const
{
    if (!m_element)
        return {};
    switch (m_element->kind()) {
    case TSAccessibilityElement::Kind::Cell:
    case TSAccessibilityElement::Kind::RowHeader:
    case TSAccessibilityElement::Kind::ColumnHeader:
    case TSAccessibilityElement::Kind::Row:
    case TSAccessibilityElement::Kind::Column:
        return {setFocusAction()};
    default:
        return {};
    }
}

void TSAccessibleElement::doAction(const QString& actionName)
{
    if (!isValid() || actionName != setFocusAction())
        return;
    const auto kind = m_element->kind();
    // Rows and columns are acted on by selecting them, other kinds by focusing them, so one action
    // name leads to two attributes.
    const bool line = kind == TSAccessibilityElement::Kind::Row || kind == TSAccessibilityElement::Kind::Column;
    m_element->setAttributeValue(true, line ? TSAccessibilityKey::Selected : TSAccessibilityKey::Focused);
}
