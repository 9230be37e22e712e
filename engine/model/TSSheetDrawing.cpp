// The cell painter's entry on the sheet.

#include "TSSheet.h"

// Until the painter is installed the cells draw nothing; the views draw their own grid.
namespace {
TSSheet::CellPainter& installedPainter()
{
    static TSSheet::CellPainter painter;
    return painter;
}
} // namespace

void TSSheet::setCellPainter(CellPainter painter)
{
    installedPainter() = std::move(painter);
}

bool TSSheet::hasCellPainter()
{
    return bool(installedPainter());
}

void TSSheet::drawCellsInRect(QPainter& painter, const TSRectF& rect, int topRow, int bottomRow, int leftColumn,
                              int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                              TSDrawingDelegate* delegate)
{
    if (const CellPainter& cellPainter = installedPainter())
        cellPainter(this, painter, rect, topRow, bottomRow, leftColumn, rightColumn, scaleFactor, regardPageMargins,
                    print, delegate);
}
