/*
 * Stacks panes vertically, keeps chosen ones at a fixed height and gives their sheet views one
 * common selection. A pane counts as fixed through a setting for its index or, failing that, a
 * property on the widget itself. A requested height is remembered and reapplied on resizing while
 * visible, until the user drags the divider. A selection notice is matched to one of the panes and
 * its range copied to the others, with a flag that stops the copies from echoing.
 */
#include "TSFreezedSplitView.h"

#include "NotificationCenter.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewHost.h"

#include <QChildEvent>
#include <QList>
#include <QPainter>
#include <QSplitterHandle>
#include <QVariant>
#include <cmath>

namespace {

const char* const HasFixedHeight = "HasFixedHeight";

// The divider: one line along its top, darker in the current document's window.
class Divider : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QWidget* current = TSViewHost::shared().currentDocumentWindow();
        const float level = !current || current == window() ? 0.5f : 0.6f;
        painter.fillRect(QRect(0, 1, width(), 1), QColor::fromRgbF(level, level, level));
    }
};

} // namespace

TSFreezedSplitView::TSFreezedSplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(3);
    // A drag forgets the requested height, and -1 makes heightOfFixedSubview measure the panes
    // again. The setSizes call in setHeightOfFixedSubview does not emit this signal.
    connect(this, &QSplitter::splitterMoved, this, [this] { m_fixedHeight = -1.0f; });
    NotificationCenter::defaultCenter().addObserver(this, TSSelection::SelectionChanged, nullptr,
                                                    [this](const Notification& n) { selectionChanged(n); });
}

TSFreezedSplitView::~TSFreezedSplitView()
{
    // The registered lambda holds this, so it must not outlive the object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QSplitterHandle* TSFreezedSplitView::createHandle()
{
    return new Divider(orientation(), this);
}

// --- Fixed panes

void TSFreezedSplitView::setHasFixedHeight(bool fixed, int index)
{
    if (index < 0)
        return;
    m_settings[index] = fixed;
    applyStretch();
}

void TSFreezedSplitView::setHasFixedHeight(QWidget* pane, bool fixed)
{
    if (!pane)
        return;
    // Inside a split the setting goes by index; elsewhere it waits on the widget as a property,
    // which counts once the pane is in a split that has no setting for its index.
    if (auto* split = qobject_cast<TSFreezedSplitView*>(pane->parentWidget()); split && split->indexOf(pane) >= 0) {
        split->setHasFixedHeight(fixed, split->indexOf(pane));
        return;
    }
    pane->setProperty(HasFixedHeight, fixed);
}

bool TSFreezedSplitView::hasFixedHeight(int index) const
{
    // A setting may name a pane that does not exist yet: it counts once the pane is there.
    if (index < 0 || index >= count())
        return false;
    // A setting for the index wins even when it is false, so it can override a true property.
    if (const auto it = m_settings.constFind(index); it != m_settings.constEnd())
        return it.value();
    return widget(index)->property(HasFixedHeight).toBool();
}

bool TSFreezedSplitView::hasFixedHeight(const QWidget* pane)
{
    if (!pane)
        return false;
    if (const auto* split = qobject_cast<const TSFreezedSplitView*>(pane->parentWidget()))
        return split->hasFixedHeight(split->indexOf(const_cast<QWidget*>(pane)));
    return pane->property(HasFixedHeight).toBool();
}

void TSFreezedSplitView::applyStretch()
{
    // Resizing gives all change to the panes that are not fixed.
    for (int i = 0; i < count(); ++i)
        setStretchFactor(i, hasFixedHeight(i) ? 0 : 1);
}

float TSFreezedSplitView::heightOfFixedSubview() const
{
    // A remembered height is returned as asked, even if the layout gave the pane another one.
    // Otherwise the panes are measured: with several fixed ones the last counts, and with none the
    // result is 0.
    if (m_fixedHeight >= 0.0f)
        return m_fixedHeight;
    const QList<int> heights = sizes();
    float height = 0.0f;
    for (int i = 0; i < count(); ++i)
        if (hasFixedHeight(i))
            height = float(i < heights.size() ? heights[i] : widget(i)->height());
    return height;
}

void TSFreezedSplitView::setHeightOfFixedSubview(float height)
{
    m_fixedHeight = height;
    // For panes of 100, 200 and 100 with the first fixed and a height of 60, the total is 400, 340
    // is left and the other two get 170 each. A height above the total leaves 0 for the others,
    // not a negative size.
    QList<int> heights = sizes();
    int total = 0;
    for (int h : heights)
        total += h;
    int fixedTotal = 0;
    int others = 0;
    for (int i = 0; i < count() && i < heights.size(); ++i) {
        if (hasFixedHeight(i)) {
            heights[i] = int(std::lround(height));
            fixedTotal += heights[i];
        } else {
            ++others;
        }
    }
    // The other panes share what is left.
    const int rest = std::max(0, total - fixedTotal);
    for (int i = 0; i < count() && i < heights.size(); ++i)
        if (!hasFixedHeight(i) && others > 0)
            heights[i] = rest / others;
    setSizes(heights);
}

void TSFreezedSplitView::adjustSubviews()
{
    const float fixed = heightOfFixedSubview();
    if (fixed > 0.0f)
        setHeightOfFixedSubview(fixed);
}

void TSFreezedSplitView::resizeEvent(QResizeEvent* event)
{
    // Read before the base class lays the panes out again, since without a remembered height the
    // measured one would already have changed.
    const float fixed = heightOfFixedSubview();
    QSplitter::resizeEvent(event);
    if (fixed > 0.0f && isVisible())
        setHeightOfFixedSubview(fixed);
}

void TSFreezedSplitView::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    // Removing a pane shifts the indexes after it, so the factors are set again once QSplitter has
    // dropped it from its list.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        applyStretch();
}

// --- Finding panes

bool TSFreezedSplitView::isSubview(const QWidget* view, const QWidget* of)
{
    return view && of && view->parentWidget() == of;
}

bool TSFreezedSplitView::isSubviewOfFixedSubview(const QWidget* view) const
{
    const QWidget* fixed = nullptr;
    for (int i = 0; i < count(); ++i)
        if (hasFixedHeight(i))
            fixed = widget(i);
    return isSubview(view, fixed);
}

QWidget* TSFreezedSplitView::subviewOfClass(const QMetaObject& type, QWidget* view)
{
    if (!view)
        return nullptr;
    if (view->metaObject()->inherits(&type))
        return view;
    // A direct child of the type ends the search at once. A scroll view's document is only a
    // candidate: later children are still checked, and a later scroll view's result replaces it.
    QWidget* found = nullptr;
    for (QObject* child : view->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        if (w->metaObject()->inherits(&type))
            return w;
        if (auto* scroll = qobject_cast<TSScrollView*>(w))
            found = subviewOfClass(type, scroll->documentView());
    }
    return found;
}

TSView* TSFreezedSplitView::sheetViewAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<TSView*>(subviewOfClass(TSView::staticMetaObject, widget(index)));
}

// --- One selection for all panes

void TSFreezedSplitView::selectionChanged(const Notification& notification)
{
    // The copies below post too: they are not sent back.
    if (m_copying)
        return;
    // The sender is only compared by address, so notices from selections outside these panes match
    // nothing and are ignored.
    TSSelection* changed = nullptr;
    for (int i = 0; i < count() && !changed; ++i)
        if (TSView* view = sheetViewAt(i); view && view->selection()
            && static_cast<const void*>(view->selection()) == notification.object)
            changed = view->selection();
    if (!changed)
        return;
    m_copying = true;
    const _TSPoint from = changed->from(), to = changed->to();
    for (int i = 0; i < count(); ++i) {
        TSView* view = sheetViewAt(i);
        TSSelection* other = view ? view->selection() : nullptr;
        if (!other || other == changed)
            continue;
        other->setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
        view->setNeedsDisplay();
    }
    m_copying = false;
}
