/*
 * Answers attribute queries about one row number as if it were a text field reading "row N". The
 * text needs only the stored row index, while lock state, window, parent and geometry are read
 * from the view and its data source at the time of the query. Setting the focus attribute becomes
 * a scroll to the row and a selection across it.
 */
#include "TSAccessibilityRowHeader.h"

#include "TSAccessibilityKeys.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSRowHeaderView.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibilityRowHeader::TSAccessibilityRowHeader(int row, TSView* view) : TSAccessibilityElement(view), m_row(row) {}

QString TSAccessibilityRowHeader::text() const
{
    // Rows count from zero inside and from one for the reader: m_row 4 reads "row 5".
    return QStringLiteral("row %1").arg(m_row + 1);
}

const QStringList& TSAccessibilityRowHeader::headerAttributeNames()
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,   RoleDescription, Help,   Value,  Enabled, Focused, Parent, Children,
                                   Window, TopLevelUIElement, Position, Size};
    return names;
}

QStringList TSAccessibilityRowHeader::attributeNames() const
{
    return headerAttributeNames();
}

QVariant TSAccessibilityRowHeader::attributeValue(const QString& name) const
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
    // The answers above do not need the view; from here on a null view gives an invalid value.
    if (!m_view)
        return {};
    const TSViewDataSource* source = m_view->dataSource();
    // Without a data source nothing can be locked, so the entry counts as enabled.
    if (name == Enabled)
        return !(source && source->isLocked());
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(&m_view->accessibility().rowHeaders());
    if ((name == Position || name == Size) && source) {
        const TSRowHeaderView* header = m_view->rowHeaderView();
        const float s = m_view->scaleFactor();
        // The one unit is taken off before scaling. With height 20, yPointForRow 100 and scale
        // 1.5, the height is 19 * 1.5 = 28.5 and the position's y is 119 * 1.5 = 178.5, the row's
        // lower edge.
        const float h = source->rowHeightAtIndex(m_row);
        if (name == Size)
            return QSizeF(header ? header->width() - 1.0 : 0.0, (h - 1.0f) * s);
        return headerPointToScreen(header, {0.0, s * (m_view->yPointForRow(m_row) + h - 1.0f)});
    }
    return {};
}

bool TSAccessibilityRowHeader::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

void TSAccessibilityRowHeader::setAttributeValue(const QVariant&, const QString& name)
{
    if (name != TSAccessibilityKey::Focused || !m_view || !m_view->dataSource())
        return;
    // The flag must be cleared again after the selection is set, so an early return added between
    // the two calls would leave it on.
    m_view->setIgnoreSelectionChange(true);
    m_view->scrollRowToVisible(m_row);
    // Points are {column, row}: the span runs from column -1 to maxColumns on this one row.
    m_view->setSelectionFrom({-1, m_row}, {m_view->dataSource()->maxColumns(), m_row});
    m_view->setIgnoreSelectionChange(false);
}

TSAccessibilityElement* TSAccessibilityRowHeader::parentElement() const
{
    return m_view ? &m_view->accessibility().rowHeaders() : nullptr;
}
