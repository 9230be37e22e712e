/*
 * Routes mouse input on the row header to the PLEditView that owns it. A left press starts either
 * a resize, when it lands on a row's bottom edge, or a row selection; moves with the button held
 * and the release then go to that view, which knows which of the two is running. The last hover
 * position is kept so that the cursor can be worked out again without a mouse move.
 */
#include "PLRowHeaderEditView.h"

#include "PLEditView.h"
#include "PLHeaderBoundaries.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

PLRowHeaderEditView::PLRowHeaderEditView(QWidget* parent)
    : TSRowHeaderView(parent)
{
    // The resize cursor follows the pointer over the edges without a held button.
    setMouseTracking(true);
}

void PLRowHeaderEditView::setScaleFactor(float factor)
{
    TSRowHeaderView::setScaleFactor(factor);
    // The edges move under a resting pointer when the scale changes.
    updateCursor(m_pointer);
}

void PLRowHeaderEditView::setResizeMode(bool resizeMode)
{
    if (resizeMode == m_resizeMode)
        return;
    m_resizeMode = resizeMode;
    updateCursor(m_pointer);
}

int PLRowHeaderEditView::rowAtEdge(const QPointF& local) const
{
    return PLHeaderBoundaries::lineAtEdge(*this, local);
}

void PLRowHeaderEditView::updateCursor(const QPointF& local)
{
    m_pointer = local;
    PLHeaderBoundaries::updateCursor(*this, local, m_resizeMode);
}

void PLRowHeaderEditView::mousePressEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!view || event->button() != Qt::LeftButton) {
        TSRowHeaderView::mousePressEvent(event);
        return;
    }
    // Sent before either branch, because mouseDownInRowHeader() receives a position but no
    // modifiers.
    view->flagsChanged(event->modifiers());
    if (const int edge = rowAtEdge(event->position()); edge >= 0) {
        view->mouseDownOnEdge(this, edge, false, event);
        return;
    }
    view->mouseDownInRowHeader(this, event->globalPosition());
}

void PLRowHeaderEditView::mouseMoveEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    if (view)
        view->mouseDraggedInHeader(event->globalPosition());
}

void PLRowHeaderEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()); view && event->button() == Qt::LeftButton)
        view->mouseUpInHeader();
    // Hover tracking pauses while the left button is held, so the cursor is brought up to date
    // here.
    updateCursor(event->position());
}

void PLRowHeaderEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->popUpMenu(view->menuForEventInRowHeader(this, event->globalPos()), event->globalPos());
    event->accept();
}
