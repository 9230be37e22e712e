// Range markers and the autofilter of an edit view: the cell painter's tint and pop-up
// handle answers.

#include "PLEditView.h"

#include "PLAutofilter.h"
#include "PLAutofilterCommands.h"
#include "PLDocument.h"
#include "PLRangeMarkers.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <algorithm>

// Replaces the markers without asking for a redraw here, unlike addMarker and clearMarker.
void PLEditView::setMarkerDict(const QVariantMap& dictionary)
{
    m_markers->setDictionary(dictionary);
}

void PLEditView::addMarker(_TSPointRange range, const QColor& color, const QString& key)
{
    // The range is taken from the marker that add returns, so the redraw follows what was stored.
    redrawMarker(m_markers->add(range, color, key).range());
}

void PLEditView::clearMarker(const QString& key)
{
    // The removed markers are handed back because their ranges are still needed to repaint the
    // cells they tinted.
    for (const PLRangeMarkers::Marker& marker : m_markers->clear(key))
        if (marker.isValid())
            redrawMarker(marker.range());
}

// Repaints a range after limiting it to the sheet. A start of -1 becomes 0, and an end beyond the
// sheet becomes its maximum. A range entirely outside ends up reversed, for example from 300 to a
// limit of 255, and is dropped.
void PLEditView::redrawMarker(_TSPointRange range)
{
    TSSheet* s = sheet();
    if (!s)
        return;
    const _TSPoint from{std::max(0, range.from.column), std::max(0, range.from.row)};
    const _TSPoint to{std::min(range.to.column, s->maxColumns()), std::min(range.to.row, s->maxRows())};
    if (to.column < from.column || to.row < from.row)
        return;
    TSRectF rect = getRectFromPoint(from, to);
    // A merged block the range cuts through crosses its border: only the border cells, and
    // only where rows and columns exist, can start one.
    auto addBlock = [&](int column, int row) {
        // An empty position gives a null cell, for which the cast is null too, so it adds nothing.
        if (const auto* merged = dynamic_cast<const TSMergedCell*>(s->cellAtColumnIndex(column, row))) {
            const _TSPointRange block = merged->pointRange();
            rect = rect.united(getRectFromPoint(block.from, block.to));
        }
    };
    // With 40 rows and a range down to row 1000 the walk stops at row 39. Without any rows the
    // limit is -1 and the loop does not run.
    const int lastRow = std::min<int>(to.row, int(s->rows().size()) - 1);
    const int lastColumn = std::min<int>(to.column, int(s->columns().size()) - 1);
    for (int r = from.row; r <= lastRow; ++r) {
        addBlock(from.column, r);
        addBlock(to.column, r);
    }
    for (int c = from.column; c <= lastColumn; ++c) {
        addBlock(c, from.row);
        addBlock(c, to.row);
    }
    setNeedsDisplayInRect(rect);
}

QColor PLEditView::alternateBackgroundColorForColumn(int column, int row)
{
    return m_markers->tintAt(column, row);
}

bool PLEditView::showPopUpHandleAtColumn(int column, int row)
{
    return m_autofilter->showsHandleAt(column, row);
}

// The row is ignored: the colour depends on the column alone.
QColor PLEditView::colorForPopUpHandleAtColumn(int column, int)
{
    return PLAutofilterCommands::colorForPopUpHandleAtColumn(m_document, sheet(), column);
}

// The handle is 9 wide and 10 high in the cell's lower right corner. For a cell at (100, 50) that
// is 80 wide and 20 high, it starts at (171, 60) and ends at (180, 70). Without a data source the
// rectangle is empty.
TSRectF PLEditView::autofilterHandleRect(int column, int row) const
{
    if (!dataSource())
        return {};
    return {xPointForColumn(column) + dataSource()->columnWidthAtIndex(column) - 9.0f,
            yPointForRow(row) + dataSource()->rowHeightAtIndex(row) - 10.0f, 9.0f, 10.0f};
}

// Returns true when the press hit a handle and is used up, whether or not the pop-up opened.
bool PLEditView::autofilterMouseDown(_TSPoint point, TSPointF location)
{
    if (!m_document || !m_autofilter->showsHandleAt(point.column, point.row))
        return false;
    const TSRectF handle = autofilterHandleRect(point.column, point.row);
    // Ending the header or footer edit stands last because it has an effect: it runs only for a
    // press inside the handle. If it did close an editor, the press opens no pop-up. The handle's
    // edges count as inside.
    if (location.x < handle.x || location.x > handle.right() || location.y < handle.y || location.y > handle.bottom() || endTextViewEditing())
        return false;
    // Input being typed is stored first; when that took the user elsewhere the click is spent.
    if (!m_document->endInputAndSwitchSheet(false))
        PLAutofilterCommands::openPopupForColumn(m_document, point.column, handle.origin());
    return true;
}

// The autofilter's row and column accessors from here on pass straight to m_autofilter, which
// holds the state; none of them asks for a redraw here.
TSRow* PLEditView::autofilterRow() const
{
    return m_autofilter->row();
}

TSColumn* PLEditView::autofilterLeftColumn() const
{
    return m_autofilter->leftColumn();
}

TSColumn* PLEditView::autofilterRightColumn() const
{
    return m_autofilter->rightColumn();
}

void PLEditView::setAutofilterRow(TSRow* row)
{
    m_autofilter->setRow(row);
}

void PLEditView::setAutofilterLeftColumn(TSColumn* column)
{
    m_autofilter->setLeftColumn(column);
}

void PLEditView::setAutofilterRightColumn(TSColumn* column)
{
    m_autofilter->setRightColumn(column);
}

// Sets the whole filter range at once, including the bottom row, which the single setters above do
// not cover.
void PLEditView::addAutofilterAtRow(TSRow* row, TSColumn* left, TSColumn* right, TSRow* bottom)
{
    m_autofilter->add(row, left, right, bottom);
}

TSRow* PLEditView::autofilterBottomRow() const
{
    return m_autofilter->bottomRow();
}

void PLEditView::removeAutofilter()
{
    m_autofilter->remove();
}
