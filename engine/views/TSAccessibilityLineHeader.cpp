/*
 * Serves row and column header entries with one class, where a flag fixed at construction chooses
 * the text, the geometry, the parent and what a set selects. Fixed answers and the text need no
 * view and come before the view check. Geometry and selection are delegated to the grid node, so
 * header entries follow the same bands as the rows and columns of the table.
 */
#include "TSAccessibilityLineHeader.h"

#include "TSAccessibilityKeys.h"
#include "TSColumn.h"
#include "TSColumnHeaderView.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibilityLineHeader::TSAccessibilityLineHeader(int index, TSView* view, bool column)
    : TSAccessibilityElement(view), m_index(index), m_column(column)
{
}

QString TSAccessibilityLineHeader::text() const
{
    if (m_column)
        return QStringLiteral("column-%1").arg(TSColumn::stringForIndex(m_index));
    // The index counts from 0 and the spoken number from 1, so index 0 reads "row 1".
    return QStringLiteral("row %1").arg(m_index + 1);
}

QStringList TSAccessibilityLineHeader::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,   RoleDescription,   Help,     Value, Enabled, Focused, Parent, Children,
                                   Window, TopLevelUIElement, Position, Size};
    return names;
}

QVariant TSAccessibilityLineHeader::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXTextField");
    if (name == Subrole)
        return UnknownSubrole;
    if (name == RoleDescription)
        return QStringLiteral("text field");
    if (name == Help || name == Value)
        return text();
    if (name == NumberOfCharacters)
        return int(text().size());
    if (name == Focused)
        return false;
    if (name == Children)
        return QVariant::fromValue(TSAccessibilityElementList{});
    if (!m_view)
        return {};
    if (name == Enabled) {
        const TSViewDataSource* source = m_view->dataSource();
        // Without a data source nothing is locked, so the entry counts as enabled.
        return !(source && source->isLocked());
    }
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(parentElement());
    if (name == Position || name == Size) {
        const TSGridAccessibility& grid = m_view->accessibility();
        if (!m_column)
            return grid.rowBand(m_index, name);
        const TSColumnHeaderView* header = m_view->columnHeaderView();
        // The height passed in limits the band to the header strip; a column node makes the same
        // call with the sheet view's height. With no header view the height is 0.
        return grid.columnBand(m_index, header ? header->height() : 0.0, name);
    }
    return {};
}

bool TSAccessibilityLineHeader::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

void TSAccessibilityLineHeader::setAttributeValue(const QVariant&, const QString& name)
{
    // The value is not looked at, so setting false selects the line too. Other names, or a missing
    // view, are silently ignored.
    if (name != TSAccessibilityKey::Focused || !m_view)
        return;
    TSGridAccessibility& grid = m_view->accessibility();
    if (m_column)
        grid.selectColumn(m_index);
    else
        grid.selectRow(m_index);
}

TSAccessibilityElement* TSAccessibilityLineHeader::parentElement() const
{
    if (!m_view)
        return nullptr;
    TSGridAccessibility& grid = m_view->accessibility();
    return m_column ? &grid.columnHeaders() : &grid.rowHeaders();
}
