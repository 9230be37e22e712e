#include "PLRowHeaderEditView.h"

#include "PLEditView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

void PLRowHeaderEditView::mousePressEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(spreadsheetView());
    if (!view || event->button() != Qt::LeftButton) {
        TSRowHeaderView::mousePressEvent(event);
        return;
    }
    view->flagsChanged(event->modifiers());
    view->mouseDownInRowHeader(this, event->globalPosition());
}

void PLRowHeaderEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->mouseDraggedInHeader(event->globalPosition());
}

void PLRowHeaderEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()); view && event->button() == Qt::LeftButton)
        view->mouseUpInHeader();
}

void PLRowHeaderEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto* view = qobject_cast<PLEditView*>(spreadsheetView()))
        view->popUpMenu(view->menuForEventInRowHeader(this, event->globalPos()), event->globalPos());
    event->accept();
}
