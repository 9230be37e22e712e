/*
 * Exposes a header view as a group whose children are the grid's header entries rather than
 * widgets. Each query looks up the matching group afresh through the header's sheet view, then
 * asks it for counts, entries and hits. While there is no sheet view, the group is empty and the
 * base class supplies the texts.
 */
#include "TSAccessibleHeaderView.h"

#include "TSAccessibilityKeys.h"
#include "TSAccessibleElement.h"
#include "TSColumnHeaderView.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSView.h"

TSAccessibleHeaderView::TSAccessibleHeaderView(TSHeaderView* header) : QAccessibleWidget(header, QAccessible::Grouping)
{
}

TSHeaderAccessibility* TSAccessibleHeaderView::group() const
{
    auto* header = static_cast<TSHeaderView*>(widget());
    TSView* view = header->spreadsheetView();
    if (!view)
        return nullptr;
    TSGridAccessibility& grid = view->accessibility();
    // One class serves both headers; the widget's dynamic type picks the group, and whatever is
    // not a column header is treated as the row header.
    return qobject_cast<TSColumnHeaderView*>(header) ? &grid.columnHeaders() : &grid.rowHeaders();
}

int TSAccessibleHeaderView::childCount() const
{
    const TSHeaderAccessibility* g = group();
    return g ? g->childCount() : 0;
}

QAccessibleInterface* TSAccessibleHeaderView::child(int index) const
{
    TSHeaderAccessibility* g = group();
    return g ? TSAccessibleElement::interfaceFor(g->headerAtIndex(index)) : nullptr;
}

int TSAccessibleHeaderView::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* own = dynamic_cast<const TSAccessibleElement*>(child);
    const TSHeaderAccessibility* g = group();
    // An interface of another class, or a missing group, gives -1.
    return own && g ? g->indexOfChild(own->element()) : -1;
}

QAccessibleInterface* TSAccessibleHeaderView::childAt(int x, int y) const
{
    TSHeaderAccessibility* g = group();
    // The hit is reduced to the group's direct child, as Qt expects from childAt.
    return g ? TSAccessibleElement::childOnPathTo(g, g->hitTest(QPointF(x, y))) : nullptr;
}

QString TSAccessibleHeaderView::text(QAccessible::Text t) const
{
    const TSHeaderAccessibility* g = group();
    // Name and help share one text, so the group is announced by its help text.
    if (g && (t == QAccessible::Name || t == QAccessible::Help))
        return g->attributeValue(TSAccessibilityKey::Help).toString();
    return QAccessibleWidget::text(t);
}
