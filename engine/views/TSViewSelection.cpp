// The sheet view's selection: binding, the redraw of a changed range.

#include "TSView.h"

#include "NotificationCenter.h"

TSSelection* TSView::selection() const
{
    return m_selection;
}

void TSView::createPlaceholderSelection() {}

void TSView::retargetSelection() {}

void TSView::setSelection(TSSelection* selection)
{
    m_selection = selection;
}

TSRectF TSView::selectionRect() const
{
    return {};
}

void TSView::setSelectionFrom(_TSPoint from, _TSPoint to) {}

void TSView::selectionChanged(const Notification&) {}
