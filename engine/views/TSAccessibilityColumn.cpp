/*
 * Describes one sheet column of the table to assistive clients, working out its answers from the
 * sheet view and the grid node when asked. Role, role description and index need no view; the rest
 * come after the view check and are invalid without one. Selecting the column is handed to the
 * grid node, which is also the parent.
 */
#include "TSAccessibilityColumn.h"

#include "TSAccessibilityKeys.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSSelection.h"
#include "TSView.h"

TSAccessibilityColumn::TSAccessibilityColumn(int column, TSView* view)
    : TSAccessibilityElement(view), m_column(column)
{
}

QStringList TSAccessibilityColumn::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role, RoleDescription, Parent, Window, TopLevelUIElement, Position,
                                   Size, Header,          Rows,   Selected, Index};
    return names;
}

QVariant TSAccessibilityColumn::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXColumn");
    if (name == RoleDescription)
        return QStringLiteral("column");
    if (name == Index)
        return m_column;
    if (!m_view)
        return {};
    TSGridAccessibility& grid = m_view->accessibility();
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(&grid);
    if (name == Header) {
        // Without a column header there is no entry to refer to, so the answer is nothing.
        if (!m_view->hasColumnHeader())
            return {};
        return elementVariant(grid.columnHeaders().headerAtIndex(m_column));
    }
    if (name == Rows)
        return grid.attributeValue(Rows);
    if (name == Selected) {
        const TSSelection* selection = m_view->selection();
        // Both ends count: a selection from column 2 to 4 makes columns 2, 3 and 4 answer true,
        // whichever rows it covers. A missing or empty selection gives false.
        return selection && !selection->isEmpty() && selection->from().column <= m_column
            && m_column <= selection->to().column;
    }
    // The band reaches over the shown height of the grid.
    if (name == Position || name == Size)
        return grid.columnBand(m_column, m_view->height(), name);
    return {};
}

bool TSAccessibilityColumn::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Selected;
}

// The value is ignored, so setting false selects the column as well.
void TSAccessibilityColumn::setAttributeValue(const QVariant&, const QString& name)
{
    if (name == TSAccessibilityKey::Selected && m_view)
        m_view->accessibility().selectColumn(m_column);
}

TSAccessibilityElement* TSAccessibilityColumn::parentElement() const
{
    return m_view ? &m_view->accessibility() : nullptr;
}
