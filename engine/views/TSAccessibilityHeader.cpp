/*
 * Serves both the page header and the page footer; one flag picks the text and the description.
 * The text is read from the data source on each request, so the node keeps no copy that could go
 * stale. It reports a place without an extent, has no children, answers false for focus, and has
 * the grid node as its parent.
 */
#include "TSAccessibilityHeader.h"

#include "AttributedString.h"
#include "TSAccessibilityKeys.h"
#include "TSGridAccessibility.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSAccessibilityHeader::TSAccessibilityHeader(TSSizeF page, TSView* view, bool footer)
    : TSAccessibilityElement(view), m_page(page), m_footer(footer)
{
}

// Without a view or a data source the text is empty, so Value is an empty string and
// NumberOfCharacters is 0.
QString TSAccessibilityHeader::text() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return {};
    return m_footer ? source->footer().string() : source->header().string();
}

QStringList TSAccessibilityHeader::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,     RoleDescription, Help,   Value,    Enabled, Focused,
                                   Parent,   Children,        Window, Position, Size};
    return names;
}

QVariant TSAccessibilityHeader::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXTextArea");
    if (name == Subrole)
        return UnknownSubrole;
    if (name == RoleDescription)
        return QStringLiteral("text entry area");
    if (name == Help || name == Description)
        return m_footer ? QStringLiteral("page footer") : QStringLiteral("page header");
    if (name == Value)
        return text();
    if (name == NumberOfCharacters)
        return int(text().size());
    if (name == Focused)
        return false;
    if (name == Children)
        return QVariant::fromValue(TSAccessibilityElementList{});
    // A zero size is still a valid answer, so with a view screenRect gives an empty rectangle at
    // the view's corner. Without a view Position is invalid and the rectangle is null.
    if (name == Size)
        return QSizeF(0.0, 0.0);
    if (!m_view)
        return {};
    if (name == Enabled) {
        const TSViewDataSource* source = m_view->dataSource();
        return !(source && source->isLocked());
    }
    if (name == Window)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(&m_view->accessibility());
    // The sheet view's own corner on the screen.
    if (name == Position)
        return QPointF(m_view->mapToGlobal(QPoint(0, 0)));
    return {};
}

TSAccessibilityElement* TSAccessibilityHeader::parentElement() const
{
    return m_view ? &m_view->accessibility() : nullptr;
}
