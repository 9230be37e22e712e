/*
 * Turns a left press inside the corner into selecting all cells, after making the pressed view the
 * document's edit view; other presses go to the base class.
 */
#include "PLTopLeftView.h"

#include "PLDocument.h"
#include "PLEditView.h"

#include <QMouseEvent>

void PLTopLeftView::mousePressEvent(QMouseEvent* event)
{
    auto* view = qobject_cast<PLEditView*>(sheetView());
    if (event->button() == Qt::LeftButton && view && view->document() && rect().contains(event->position().toPoint())) {
        PLDocument* document = view->document();
        document->setEditView(view);
        document->perform([document] { document->selectAllCells(); });
        return;
    }
    TSZeroCellHeaderView::mousePressEvent(event);
}
