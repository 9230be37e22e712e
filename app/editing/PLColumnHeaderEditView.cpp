#include "PLColumnHeaderEditView.h"

#include "PLEditView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

void PLColumnHeaderEditView::mousePressEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!view || event->button() != Qt::LeftButton) {
        TSColumnHeaderView::mousePressEvent(event);
        return;
    }
    view->flagsChanged(event->modifiers());
    view->mouseDownInColumnHeader(this, event->globalPosition());
}

void PLColumnHeaderEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->mouseDraggedInHeader(event->globalPosition());
}

void PLColumnHeaderEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()); view && event->button() == Qt::LeftButton)
        view->mouseUpInHeader();
}

void PLColumnHeaderEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->popUpMenu(view->menuForEventInColumnHeader(this, event->globalPos()), event->globalPos());
    event->accept();
}
