// The cell painter's entry on the sheet.

#include "TSSheet.h"

#include "TSCellPainter.h"

// The views' cell painter draws unless another one is installed.
namespace {
// One painter is shared by all sheets. As a local static it is built on first use, so it can be
// installed even while other static objects are still being set up.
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

// False does not mean that cells stay undrawn: drawCellsInRect then goes to TSCellPainter.
bool TSSheet::hasCellPainter()
{
    return bool(installedPainter());
}

void TSSheet::drawCellsInRect(QPainter& painter, const TSRectF& rect, int topRow, int bottomRow, int leftColumn,
                              int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                              TSDrawingDelegate* delegate)
{
    // An empty painter tests false, so installing an empty one brings the built-in drawing back.
    if (const CellPainter& cellPainter = installedPainter())
        cellPainter(this, painter, rect, topRow, bottomRow, leftColumn, rightColumn, scaleFactor, regardPageMargins,
                    print, delegate);
    else
        TSCellPainter::drawCellsInRect(painter, *this, rect.toQt(), topRow, bottomRow, leftColumn, rightColumn,
                                       scaleFactor, regardPageMargins, print, delegate);
}
