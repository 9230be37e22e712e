/*
 * Presents one header strip, of columns or of rows as fixed at construction, as a group of entries
 * for an accessibility client. The Children attribute, childAt and hitTest all end in
 * headerAtIndex, which makes an entry on first use and keeps it in a map that owns it until
 * clearAccessibilityObjects. The data source sets the range of valid indexes, while position, size
 * and focus come from the header widget.
 */
#include "TSHeaderAccessibility.h"

#include "TSAccessibilityColumnHeader.h"
#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRowHeader.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSView.h"
#include "TSViewDataSource.h"

TSHeaderAccessibility::TSHeaderAccessibility(TSView* view, bool columns)
    : TSAccessibilityElement(view), m_columns(columns)
{
}

TSHeaderAccessibility::~TSHeaderAccessibility() = default;

// The view is asked on each call and no widget pointer is kept, so callers have to check for null.
TSHeaderView* TSHeaderAccessibility::headerView() const
{
    if (!m_view)
        return nullptr;
    if (m_columns)
        return m_view->columnHeaderView();
    return m_view->rowHeaderView();
}

QWidget* TSHeaderAccessibility::widget() const
{
    return headerView();
}

// The source gives last indexes: maxColumns() of 25 means 26 entries. Without a source the count
// is 0, so no entry can be made.
int TSHeaderAccessibility::childCount() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return 0;
    return (m_columns ? source->maxColumns() : source->maxRows()) + 1;
}

TSAccessibilityElement* TSHeaderAccessibility::headerAtIndex(int index)
{
    // An index beyond the sheet makes nothing, but still finds an entry left from when the sheet
    // was larger.
    if (index < 0 || index >= childCount())
        return existingHeaderAtIndex(index);
    // The new slot is filled at once, because clearAccessibilityObjects posts through each entry
    // without a null check.
    std::unique_ptr<TSAccessibilityElement>& slot = m_entries[index];
    if (!slot) {
        if (m_columns)
            slot = std::make_unique<TSAccessibilityColumnHeader>(index, m_view);
        else
            slot = std::make_unique<TSAccessibilityRowHeader>(index, m_view);
    }
    return slot.get();
}

TSAccessibilityElement* TSHeaderAccessibility::existingHeaderAtIndex(int index) const
{
    const auto it = m_entries.find(index);
    return it == m_entries.end() ? nullptr : it->second.get();
}

int TSHeaderAccessibility::indexOfChild(const TSAccessibilityElement* child) const
{
    if (!child)
        return -1;
    // The cast is valid only for the kind that headerAtIndex makes on this axis, so the other kind
    // gives -1.
    if (child->kind() == Kind::ColumnHeader && m_columns)
        return static_cast<const TSAccessibilityColumnHeader*>(child)->column();
    if (child->kind() == Kind::RowHeader && !m_columns)
        return static_cast<const TSAccessibilityRowHeader*>(child)->row();
    return -1;
}

void TSHeaderAccessibility::clearAccessibilityObjects()
{
    // The notices need live entries, so the map is emptied afterwards.
    for (auto& [index, entry] : m_entries)
        entry->post(Notification::Destroyed);
    m_entries.clear();
}

QStringList TSHeaderAccessibility::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,   RoleDescription,   Help,     Focused, Parent, Children,
                                   Window, TopLevelUIElement, Position, Size,    Enabled};
    return names;
}

QVariant TSHeaderAccessibility::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXGroup");
    if (name == RoleDescription)
        return QStringLiteral("group");
    if (name == Help)
        return m_columns ? QStringLiteral("column header") : QStringLiteral("row header");
    const TSHeaderView* header = headerView();
    // Children depend on the data source alone and are therefore answered before the test for a
    // missing widget.
    if (name == Children) {
        TSAccessibilityElementList entries;
        // Listing the children makes missing entries, which changes the map behind a const query.
        auto* self = const_cast<TSHeaderAccessibility*>(this);
        for (int i = 0, n = childCount(); i < n; ++i)
            entries.append(self->headerAtIndex(i));
        return QVariant::fromValue(entries);
    }
    if (name == Window || name == TopLevelUIElement)
        return windowOf(header);
    if (!header)
        return {};
    // What any widget answers.
    if (name == Focused)
        return header->hasFocus();
    if (name == Enabled)
        return header->isEnabled();
    if (name == Position)
        return QPointF(header->mapToGlobal(QPoint(0, header->height())));
    if (name == Size)
        return QSizeF(header->size());
    return {};
}

bool TSHeaderAccessibility::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

TSAccessibilityElement* TSHeaderAccessibility::hitTest(QPointF screenPoint)
{
    const TSHeaderView* header = headerView();
    if (!header || !m_view)
        return this;
    const QPointF p = screenToHeaderPoint(header, screenPoint);
    const float s = m_view->scaleFactor();
    // Only the coordinate along the strip matters; the other is passed as 0. Widget pixels are
    // divided by the scale to reach sheet units, so 150 at scale 1.5 looks up 100.
    const int index = m_columns ? m_view->columnAtPoint({float(p.x()) / s, 0.0f}, true)
                                : m_view->rowAtPoint({0.0f, float(p.y()) / s}, true);
    if (index == NSNotFound)
        return this;
    TSAccessibilityElement* entry = headerAtIndex(index);
    return entry ? entry : this;
}
