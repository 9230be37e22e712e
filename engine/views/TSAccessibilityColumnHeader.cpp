/*
 * Answers for one column's entry in the column header as a text field whose value is the column's
 * name. Answers that need no view come first, so they still work when the view pointer is null,
 * while the geometry also needs the data source for the column width. Setting the focus is turned
 * into a selection made directly on the view.
 */
#include "TSAccessibilityColumnHeader.h"

#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRowHeader.h"
#include "TSColumn.h"
#include "TSColumnHeaderView.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibilityColumnHeader::TSAccessibilityColumnHeader(int column, TSView* view)
    : TSAccessibilityElement(view), m_column(column)
{
}

QString TSAccessibilityColumnHeader::text() const
{
    return QStringLiteral("column-%1").arg(TSColumn::stringForIndex(m_column));
}

QStringList TSAccessibilityColumnHeader::attributeNames() const
{
    // The list is shared with the row header, so a name added there is offered here too and needs
    // an answer in attributeValue.
    return TSAccessibilityRowHeader::headerAttributeNames();
}

QVariant TSAccessibilityColumnHeader::attributeValue(const QString& name) const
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
    const TSViewDataSource* source = m_view->dataSource();
    if (name == Enabled)
        return !(source && source->isLocked());
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(&m_view->accessibility().columnHeaders());
    if ((name == Position || name == Size) && source) {
        const TSColumnHeaderView* header = m_view->columnHeaderView();
        const float s = m_view->scaleFactor();
        const float w = source->columnWidthAtIndex(m_column);
        const double hc = header ? header->height() : 0.0;
        // One unit comes off the width before zooming: a column 64 wide at scale 2 gives (64 - 1)
        // * 2 = 126. The height is taken from the header widget and is not scaled.
        if (name == Size)
            return QSizeF((w - 1.0f) * s, hc - 1.0);
        // This is the lower edge: in a header 20 high, y is 19 and Size is 19 high, so screenRect
        // puts the top back at 0 in header coordinates.
        return headerPointToScreen(header, {s * m_view->xPointForColumn(m_column), hc - 1.0});
    }
    return {};
}

bool TSAccessibilityColumnHeader::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

void TSAccessibilityColumnHeader::setAttributeValue(const QVariant&, const QString& name)
{
    if (name != TSAccessibilityKey::Focused || !m_view || !m_view->dataSource())
        return;
    // The flag must cover both the scroll and the selection and be cleared afterwards; the null
    // checks come first so that the early return cannot leave it set.
    m_view->setIgnoreSelectionChange(true);
    m_view->scrollColumnToVisible(m_column);
    m_view->setSelectionFrom({m_column, -1}, {m_column, m_view->dataSource()->maxRows()});
    m_view->setIgnoreSelectionChange(false);
}

TSAccessibilityElement* TSAccessibilityColumnHeader::parentElement() const
{
    return m_view ? &m_view->accessibility().columnHeaders() : nullptr;
}
