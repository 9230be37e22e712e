// Page-layout drawing of the sheet view: the pages on the desk with their cells.

#include "TSView.h"

#include "TSPageLayoutDrawing.h"

void TSView::drawRectLayout(QPainter& painter, const TSRectF& rect)
{
    TSPageLayoutDrawing::drawRectLayout(painter, *this, rect);
}
