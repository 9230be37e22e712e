// The graphics layer of the sheet view, drawn over the cells.

#include "TSView.h"

void TSView::drawGraphics(QPainter&, const TSRectF&)
{
    // The floating graphics draw themselves here once they can.
}
