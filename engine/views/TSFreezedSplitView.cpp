#include "TSFreezedSplitView.h"

#include <QList>
#include <QVariant>
#include <cmath>

namespace {
const char* const HasFixedHeight = "HasFixedHeight";
}

TSFreezedSplitView::TSFreezedSplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { m_fixedHeight = -1.0f; });
}

void TSFreezedSplitView::setHasFixedHeight(QWidget* pane, bool fixed)
{
    pane->setProperty(HasFixedHeight, fixed);
}

bool TSFreezedSplitView::hasFixedHeight(const QWidget* pane)
{
    return pane && pane->property(HasFixedHeight).toBool();
}

float TSFreezedSplitView::heightOfFixedSubview() const
{
    if (m_fixedHeight >= 0.0f)
        return m_fixedHeight;
    const QList<int> heights = sizes();
    for (int i = 0; i < count(); ++i)
        if (hasFixedHeight(widget(i)))
            return float(i < heights.size() ? heights[i] : widget(i)->height());
    return 0.0f;
}

void TSFreezedSplitView::setHeightOfFixedSubview(float height)
{
    m_fixedHeight = height;
    QList<int> heights = sizes();
    int total = 0;
    for (int h : heights)
        total += h;
    int fixedTotal = 0;
    int others = 0;
    for (int i = 0; i < count() && i < heights.size(); ++i) {
        if (hasFixedHeight(widget(i))) {
            heights[i] = int(std::lround(height));
            fixedTotal += heights[i];
        } else {
            ++others;
        }
    }
    // The other panes share what is left.
    const int rest = std::max(0, total - fixedTotal);
    for (int i = 0; i < count() && i < heights.size(); ++i)
        if (!hasFixedHeight(widget(i)) && others > 0)
            heights[i] = rest / others;
    setSizes(heights);
}

bool TSFreezedSplitView::isSubviewOfFixedSubview(const QWidget* view) const
{
    const QWidget* pane = view ? view->parentWidget() : nullptr;
    return pane && pane->parentWidget() == this && hasFixedHeight(pane);
}
