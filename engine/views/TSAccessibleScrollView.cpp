/*
 * Builds the child list of a scroll view from its widget tree, replacing plain containers with
 * what they hold. Counting, indexing and reverse lookup share that list, so they agree as long as
 * the widgets do not change in between. The description is derived from the sheet's name on
 * request and is not stored.
 */
#include "TSAccessibleScrollView.h"

#include "TSClipView.h"
#include "TSScrollView.h"
#include "TSView.h"
#include "TSViewDataSource.h"

namespace {

// A widget a reader meets, or the widgets it stands for when it is only a container.
void collect(QWidget* widget, QList<QWidget*>& into)
{
    // isHidden looks at the widget's own state, so one that is merely inside an invisible parent
    // is still listed. Child widgets that are windows of their own, such as dialogs, are not part
    // of this pane.
    if (!widget || widget->isWindow() || widget->isHidden())
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    const bool container = !face || face->role() == QAccessible::Client || face->role() == QAccessible::NoRole;
    // The search stops here, because what lies inside belongs to this widget's own interface and
    // would otherwise appear twice.
    if (!container) {
        into.append(widget);
        return;
    }
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            collect(static_cast<QWidget*>(child), into);
}

// Collects from below `parent` without testing `parent` itself. The exceptions apply to direct
// children only, not deeper down.
void collectChildrenOf(QWidget* parent, const QList<QWidget*>& except, QList<QWidget*>& into)
{
    if (!parent)
        return;
    for (QObject* child : parent->children())
        if (child->isWidgetType() && !except.contains(static_cast<QWidget*>(child)))
            collect(static_cast<QWidget*>(child), into);
}

} // namespace

TSAccessibleScrollView::TSAccessibleScrollView(TSScrollView* scrollView) : QAccessibleWidget(scrollView, QAccessible::Pane) {}

TSScrollView* TSAccessibleScrollView::scrollView() const
{
    return static_cast<TSScrollView*>(widget());
}

QString TSAccessibleScrollView::descriptionForSheetName(const QString& name)
{
    // Only the first five letters count: "Sheet1" stays as it is, and so does "Sheetrock", while
    // "Budget" becomes "sheet Budget".
    if (name.toLower().startsWith(QLatin1String("sheet")))
        return name;
    return QStringLiteral("sheet %1").arg(name);
}

QList<QWidget*> TSAccessibleScrollView::children() const
{
    TSScrollView* scroll = scrollView();
    QWidget* columnHeaders = scroll->columnHeaderClipView();
    QWidget* rowHeaders = scroll->rowHeaderClipView();
    QList<QWidget*> found;
    // The two header clips are held back here, or their headers would turn up among the other
    // widgets in child order and again below.
    collectChildrenOf(scroll, {columnHeaders, rowHeaders}, found);
    // The headers come last, the columns' before the rows'.
    for (QWidget* clip : {columnHeaders, rowHeaders})
        if (clip && !clip->isHidden())
            collectChildrenOf(clip, {}, found);
    return found;
}

int TSAccessibleScrollView::childCount() const
{
    return int(children().size());
}

QAccessibleInterface* TSAccessibleScrollView::child(int index) const
{
    const QList<QWidget*> all = children();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
}

int TSAccessibleScrollView::indexOfChild(const QAccessibleInterface* child) const
{
    // Grid node interfaces have no object behind them, so they are never children of this pane.
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(children().indexOf(static_cast<QWidget*>(child->object())));
}

QAccessibleInterface* TSAccessibleScrollView::focusChild() const
{
    return nullptr;
}

QString TSAccessibleScrollView::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description) {
        const TSView* view = scrollView()->documentView();
        // With no document view or no data source, the base class answers below.
        if (const TSViewDataSource* sheet = view ? view->dataSource() : nullptr)
            return descriptionForSheetName(sheet->name());
    }
    return QAccessibleWidget::text(t);
}

void TSAccessibleScrollView::setText(QAccessible::Text t, const QString& text)
{
    // The description follows the sheet; it is not for a reader to set.
    if (t != QAccessible::Description)
        QAccessibleWidget::setText(t, text);
}
