#include "TSAccessibilityColumn.h"

#include "TSAccessibilityKeys.h"
#include "TSColumnHeaderView.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewDataSource.h"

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
        if (!m_view->hasColumnHeader())
            return {};
        return elementVariant(grid.columnHeaders().headerAtIndex(m_column));
    }
    if (name == Rows)
        return grid.attributeValue(Rows);
    if (name == Selected) {
        const TSSelection* selection = m_view->selection();
        return selection && !selection->isEmpty() && selection->from().column <= m_column
            && m_column <= selection->to().column;
    }
    const TSViewDataSource* source = m_view->dataSource();
    if ((name == Position || name == Size) && source) {
        const TSColumnHeaderView* header = m_view->columnHeaderView();
        const float s = m_view->scaleFactor();
        const float w = source->columnWidthAtIndex(m_column);
        // The band reaches over the shown height of the grid.
        const double b = m_view->height();
        if (name == Size)
            return QSizeF((w - 1.0f) * s, b - 1.0);
        return headerPointToScreen(header, {s * m_view->xPointForColumn(m_column), b - 1.0});
    }
    return {};
}

bool TSAccessibilityColumn::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Selected;
}

void TSAccessibilityColumn::setAttributeValue(const QVariant&, const QString& name)
{
    if (name != TSAccessibilityKey::Selected || !m_view || !m_view->dataSource())
        return;
    m_view->setIgnoreSelectionChange(true);
    m_view->scrollColumnToVisible(m_column);
    m_view->setSelectionFrom({m_column, -1}, {m_column, m_view->dataSource()->maxRows()});
    m_view->setIgnoreSelectionChange(false);
}

TSAccessibilityElement* TSAccessibilityColumn::parentElement() const
{
    return m_view ? &m_view->accessibility() : nullptr;
}
