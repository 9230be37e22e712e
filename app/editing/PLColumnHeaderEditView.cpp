/*
 * Turns mouse events on the column header into calls on its edit view. A press on a column's edge
 * starts a resize and a press elsewhere a selection; both then run through the same drag and
 * release calls. The last pointer position is kept, so the cursor can be worked out again when the
 * scale or the resize mode changes without a mouse move. Where the spreadsheet view is not a
 * PLEditView, a press falls back to the base class.
 */
#include "PLColumnHeaderEditView.h"

#include "PLEditView.h"
#include "PLHeaderBoundaries.h"
#include "PLSizeCommands.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

PLColumnHeaderEditView::PLColumnHeaderEditView(QWidget* parent)
    : TSColumnHeaderView(parent)
{
    // The resize cursor follows the pointer over the edges without a held button.
    setMouseTracking(true);
}

void PLColumnHeaderEditView::setScaleFactor(float factor)
{
    TSColumnHeaderView::setScaleFactor(factor);
    // Scaling moves the edges under a pointer that stands still.
    updateCursor(m_pointer);
}

void PLColumnHeaderEditView::setResizeMode(bool resizeMode)
{
    if (resizeMode == m_resizeMode)
        return;
    m_resizeMode = resizeMode;
    updateCursor(m_pointer);
}

int PLColumnHeaderEditView::columnAtEdge(const QPointF& local) const
{
    return PLHeaderBoundaries::lineAtEdge(*this, local);
}

void PLColumnHeaderEditView::updateCursor(const QPointF& local)
{
    m_pointer = local;
    PLHeaderBoundaries::updateCursor(*this, local, m_resizeMode);
}

void PLColumnHeaderEditView::mousePressEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!view || event->button() != Qt::LeftButton) {
        TSColumnHeaderView::mousePressEvent(event);
        return;
    }
    view->flagsChanged(event->modifiers());
    // The edge is tested first, because a point on it also lies over a column and would otherwise
    // select that column.
    if (const int edge = columnAtEdge(event->position()); edge >= 0) {
        view->mouseDownOnEdge(this, edge, true, event);
        return;
    }
    view->mouseDownInColumnHeader(this, event->globalPosition());
}

void PLColumnHeaderEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    const int edge = view && event->button() == Qt::LeftButton ? columnAtEdge(event->position()) : -1;
    // A double click away from an edge, or with no document to resize in, counts as one more
    // press.
    if (edge < 0 || !view->document()) {
        mousePressEvent(event);
        return;
    }
    // The first click's drag ended on its release; the second fits the column.
    PLSizeCommands::of(view->document())->setOptimalColumnWidthAtIndex(edge);
    event->accept();
}

void PLColumnHeaderEditView::mouseMoveEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    if (view)
        view->mouseDraggedInHeader(event->globalPosition());
}

void PLColumnHeaderEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()); view && event->button() == Qt::LeftButton)
        view->mouseUpInHeader();
    // The button is up again, so the cursor must match whatever the pointer now rests on.
    updateCursor(event->position());
}

void PLColumnHeaderEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->popUpMenu(view->menuForEventInColumnHeader(this, event->globalPos()), event->globalPos());
    event->accept();
}
