// The selection as a view data source: a window onto its sheet whose cell (0, 0) is the
// selection's origin. Indexes are shifted by the origin on the way in, and the steps'
// answers shifted back and kept within the window on the way out.

#include "TSSelection.h"

#include "TSCell.h"
#include "TSRange.h"
#include "TSSheet.h"

#include <algorithm>

// --- Forwarded unchanged

TSSheet* TSSelection::viewSheet() const { return m_sheet.get(); }
// These forwarders use m_sheet without testing it, so the selection must have a sheet before it
// serves as a data source.
TSDocument* TSSelection::document() const { return m_sheet->document(); }
const QString& TSSelection::name() const { return m_sheet->name(); }
QString TSSelection::descriptionWithLocale(const QVariantMap& locale) const { return m_sheet->descriptionWithLocale(locale); }
bool TSSelection::isLocked() const { return m_sheet->isLocked(); }
bool TSSelection::isShowPageBreaks() const { return m_sheet->isShowPageBreaks(); }
float TSSelection::maxColumnWidth() const { return m_sheet->maxColumnWidth(); }
float TSSelection::maxRowHeight() const { return m_sheet->maxRowHeight(); }
TSColumn* TSSelection::defaultColumn() const { return m_sheet->defaultColumn(); }
TSRow* TSSelection::defaultRow() const { return m_sheet->defaultRow(); }
int TSSelection::printStartPageNumber() const { return m_sheet->printStartPageNumber(); }
int TSSelection::printPageNumbers() const { return m_sheet->printPageNumbers(); }
int TSSelection::printPageCount() const { return m_sheet->printPageCount(); }
PrintInfo* TSSelection::printInfo() const { return m_sheet->printInfo(); }
_TSPoint TSSelection::printColumnsRows() const { return m_sheet->printColumnsRows(); }
bool TSSelection::hasHeader() const { return m_sheet->hasHeader(); }
const AttributedString& TSSelection::header() const { return m_sheet->header(); }
// Acts on the whole sheet, as setFooter does: a header has no per-selection form, so the change
// reaches beyond the window.
void TSSelection::setHeader(const AttributedString& header) { m_sheet->setHeader(header); }
float TSSelection::headerMargin() const { return m_sheet->headerMargin(); }
QRectF TSSelection::headerRect() const { return m_sheet->headerRect(); }
bool TSSelection::hasFooter() const { return m_sheet->hasFooter(); }
const AttributedString& TSSelection::footer() const { return m_sheet->footer(); }
void TSSelection::setFooter(const AttributedString& footer) { m_sheet->setFooter(footer); }
float TSSelection::footerMargin() const { return m_sheet->footerMargin(); }
QRectF TSSelection::footerRect() const { return m_sheet->footerRect(); }
// The sheet's full list by reference, neither filtered to the window nor shifted by the origin.
const QList<Ref<TSGraphicObject>>& TSSelection::graphicObjects() const { return m_sheet->graphicObjects(); }
QSizeF TSSelection::pagesSizeForSheet() const { return m_sheet->pagesSizeForSheet(); }
QSizeF TSSelection::pagesSizeToPrint() const { return m_sheet->pagesSizeToPrint(); }
// Still in sheet indexes, as is repeatRowHeader; printRange is the one that gets converted to
// window coordinates.
TSColumnRange* TSSelection::repeatColumnHeader() const { return m_sheet->repeatColumnHeader(); }
TSRowRange* TSSelection::repeatRowHeader() const { return m_sheet->repeatRowHeader(); }

// --- Shifted by the origin

namespace {
// A whole row or column can be stored with a negative corner, and its window then starts at sheet
// index 0. With a stored column of -1, window column 3 is sheet column 3; adding the raw corner
// would give 2.
int originColumn(_TSPoint from) { return std::max(from.column, 0); }
int originRow(_TSPoint from) { return std::max(from.row, 0); }
} // namespace

// With the origin at column 2, row 3, window cell (1, 4) is sheet cell (3, 7). Nothing is checked
// against m_to, so an index past the window reaches the sheet's cells beyond it. The result can be
// null, which the unlocked cell searches below test for.
TSCell* TSSelection::cellAtColumnIndex(int c, int r) const
{
    return m_sheet->cellAtColumnIndex(c + originColumn(m_from), r + originRow(m_from));
}
TSStyle* TSSelection::styleAtColumnIndex(int c, int r) const
{
    return m_sheet->styleAtColumnIndex(c + originColumn(m_from), r + originRow(m_from));
}
// The setters shift but do not clip: an index outside the window writes to a sheet cell outside
// the selection, so callers must stay between 0 and maxColumns() or maxRows().
void TSSelection::setCellExpression(TSExpression* expression, int c, int r, bool adjustRow)
{
    m_sheet->setCellExpression(expression, c + originColumn(m_from), r + originRow(m_from), adjustRow);
}
void TSSelection::setCellContent(const QString& text, int c, int r)
{
    m_sheet->setCellContent(text, c + originColumn(m_from), r + originRow(m_from));
}
void TSSelection::setCellFormat(TSFormatter* format, int c, int r)
{
    m_sheet->setCellFormat(format, c + originColumn(m_from), r + originRow(m_from));
}
void TSSelection::changeCellFormat(TSFormatter* format, int c, int r)
{
    m_sheet->changeCellFormat(format, c + originColumn(m_from), r + originRow(m_from));
}
void TSSelection::setCellFormatterValue(const QVariant& value, const QString& key, int c, int r)
{
    m_sheet->setCellFormatterValue(value, key, c + originColumn(m_from), r + originRow(m_from));
}
TSRow* TSSelection::rowAtIndex(int r) const { return m_sheet->rowAtIndex(r + originRow(m_from)); }
float TSSelection::rowHeightAtIndex(int r) const { return m_sheet->rowHeightAtIndex(r + originRow(m_from)); }
TSColumn* TSSelection::columnAtIndex(int c) const { return m_sheet->columnAtIndex(c + originColumn(m_from)); }
float TSSelection::columnWidthAtIndex(int c) const { return m_sheet->columnWidthAtIndex(c + originColumn(m_from)); }
// Both ends are window indexes and both need the shift; moving just one would measure a span of a
// different length.
float TSSelection::heightFromRowIndex(int a, int b) const
{
    return m_sheet->heightFromRowIndex(a + originRow(m_from), b + originRow(m_from));
}
float TSSelection::widthFromColumnIndex(int a, int b) const
{
    return m_sheet->widthFromColumnIndex(a + originColumn(m_from), b + originColumn(m_from));
}
// Only the four index bounds move to sheet coordinates. The rectangle is handed on as given, so it
// has to be laid out by the caller for the window's cells.
void TSSelection::drawCellsInRect(QPainter& painter, const TSRectF& rect, int top, int bottom, int left, int right,
                                  float scaleFactor, bool regardPageMargins, bool print, TSDrawingDelegate* delegate)
{
    const int ox = originColumn(m_from);
    const int oy = originRow(m_from);
    m_sheet->drawCellsInRect(painter, rect, top + oy, bottom + oy, left + ox, right + ox, scaleFactor,
                             regardPageMargins, print, delegate);
}

// --- The window's size

int TSSelection::maxRows() const { return m_to.row - originRow(m_from); }
// The last valid window index rather than a count, since m_to is inclusive: columns 2 to 5 give 3,
// though the window is four columns wide. The steps below stop at this same value.
int TSSelection::maxColumns() const { return m_to.column - originColumn(m_from); }
// m_to is already a sheet index, so only the start goes through the origin helper. Adding the
// origin to the end as well would measure past the selection.
float TSSelection::maxHeight() const { return m_sheet->heightFromRowIndex(originRow(m_from), m_to.row); }
float TSSelection::maxWidth() const { return m_sheet->widthFromColumnIndex(originColumn(m_from), m_to.column); }

// --- Steps, shifted back and kept within the window

int TSSelection::indexForNextVisibleRow(int r) const
{
    const int oy = originRow(m_from);
    // With rows 3 to 10 selected, window row 7 is sheet row 10; if the sheet answers 11, that
    // shifts back to 8 and is held at 7. A caller stepping to the end must therefore stop when the
    // index no longer grows.
    return std::min(m_sheet->indexForNextVisibleRow(r + oy) - oy, m_to.row - oy);
}
int TSSelection::indexForNextVisibleColumn(int c) const
{
    const int ox = originColumn(m_from);
    return std::min(m_sheet->indexForNextVisibleColumn(c + ox) - ox, m_to.column - ox);
}
// When the sheet's answer lies past the window, the last window row comes back whether or not its
// cell has content, so the result alone does not prove that a filled cell was found.
int TSSelection::indexForNextVisibleRowWithNonEmptyCell(int r, int c) const
{
    const int oy = originRow(m_from);
    return std::min(m_sheet->indexForNextVisibleRowWithNonEmptyCell(r + oy, c + originColumn(m_from)) - oy,
                    m_to.row - oy);
}
int TSSelection::indexForNextVisibleColumnWithNonEmptyCell(int c, int r) const
{
    const int ox = originColumn(m_from);
    return std::min(m_sheet->indexForNextVisibleColumnWithNonEmptyCell(c + ox, r + originRow(m_from)) - ox,
                    m_to.column - ox);
}
// The height and the used pointer pass straight through; only the starting row and the returned
// row are converted.
int TSSelection::rowForHeight(float height, int r, bool complete, bool stop, float* used) const
{
    const int oy = originRow(m_from);
    return std::min(m_sheet->rowForHeight(height, r + oy, complete, stop, used) - oy, m_to.row - oy);
}
int TSSelection::columnForWidth(float width, int c, bool complete, bool stop, float* used) const
{
    const int ox = originColumn(m_from);
    return std::min(m_sheet->columnForWidth(width, c + ox, complete, stop, used) - ox, m_to.column - ox);
}
int TSSelection::indexForPreviousVisibleRow(int r) const
{
    const int oy = originRow(m_from);
    // At window row 0 of a selection starting at sheet row 3, a sheet answer of 2 shifts back to
    // -1 and is held at 0. An unchanged index is thus the sign that the start was reached.
    return std::max(m_sheet->indexForPreviousVisibleRow(r + oy) - oy, 0);
}
int TSSelection::indexForPreviousVisibleColumn(int c) const
{
    const int ox = originColumn(m_from);
    return std::max(m_sheet->indexForPreviousVisibleColumn(c + ox) - ox, 0);
}
// As with the forward form, a hit before the window becomes row 0, which may itself be empty.
int TSSelection::indexForPreviousVisibleRowWithNonEmptyCell(int r, int c) const
{
    const int oy = originRow(m_from);
    return std::max(m_sheet->indexForPreviousVisibleRowWithNonEmptyCell(r + oy, c + originColumn(m_from)) - oy, 0);
}
int TSSelection::indexForPreviousVisibleColumnWithNonEmptyCell(int c, int r) const
{
    const int ox = originColumn(m_from);
    return std::max(m_sheet->indexForPreviousVisibleColumnWithNonEmptyCell(c + ox, r + originRow(m_from)) - ox, 0);
}

// --- Print range, in window coordinates from the stored corner

TSPrintRange* TSSelection::printRange() const
{
    // The result is a raw pointer kept alive by m_windowPrintRange. Each call replaces that
    // member, so callers should not hold the pointer across another call.
    const TSPrintRange* range = m_sheet->printRange();
    if (!range) {
        m_windowPrintRange = nullptr;
        return nullptr;
    }
    // The range is moved but not clipped to the window. With the corner at column 2, a print range
    // starting at sheet column 5 starts at 3, and one starting at sheet column 1 starts at -1.
    const _TSPoint from{range->fromColumnIndex() - m_from.column, range->fromRowIndex() - m_from.row};
    const _TSPoint to{range->toColumnIndex() - m_from.column, range->toRowIndex() - m_from.row};
    m_windowPrintRange = TSPrintRange::rangeFromPoint(from, to, m_sheet.get());
    return m_windowPrintRange.get();
}

// --- Unlocked cells: row by row through the window, wrapping; positions without a cell
// count as locked.

_TSPoint TSSelection::nextUnlockedCell(_TSPoint start) const
{
    const int columns = numberOfColumns();
    const int rows = numberOfRows();
    if (columns <= 0 || rows <= 0)
        return start;
    _TSPoint p{start.column + 1, start.row};
    // A full round takes columns * rows steps to come back to the start. A start outside the
    // window is never met again, and this count is what ends the loop then: 3 columns by 2 rows
    // allow 7 tries. The product is taken in 64 bits so that large windows do not overflow int.
    for (qint64 guard = qint64(columns) * rows + 1; guard > 0; --guard) {
        // Wrapping comes before the comparison with the start, as {3, 1} in a 3 by 2 window has to
        // become {0, 0} before it can match a start there.
        if (p.column >= columns) {
            p.column = 0;
            p.row = p.row + 1 >= rows ? 0 : p.row + 1;
        }
        if (p == start)
            return start;
        // Only the cell's own lock counts here; the sheet's is not consulted.
        if (const TSCell* cell = cellAtColumnIndex(p.column, p.row); cell && !cell->isLocked())
            return p;
        ++p.column;
    }
    return start;
}

// The mirror of nextUnlockedCell, with the same results for an empty window and for a round
// without a hit.
_TSPoint TSSelection::previousUnlockedCell(_TSPoint start) const
{
    const int columns = numberOfColumns();
    const int rows = numberOfRows();
    if (columns <= 0 || rows <= 0)
        return start;
    _TSPoint p{start.column - 1, start.row};
    for (qint64 guard = qint64(columns) * rows + 1; guard > 0; --guard) {
        // In a 3 by 2 window, stepping left from {0, 1} gives {-1, 1} and wraps to {2, 0}; from
        // {0, 0} it wraps to the last cell, {2, 1}.
        if (p.column < 0) {
            p.column = columns - 1;
            p.row = p.row - 1 < 0 ? rows - 1 : p.row - 1;
        }
        if (p == start)
            return start;
        if (const TSCell* cell = cellAtColumnIndex(p.column, p.row); cell && !cell->isLocked())
            return p;
        --p.column;
    }
    return start;
}
