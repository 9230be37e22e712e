// Cutting a sheet into printed pages: bands across and down, the printable extent, and the
// band of a column or row.

#include "TSSheet.h"

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSGraphicObject.h"
#include "TSMergedCell.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheetPrintSettings.h"
#include "TSSizeIndex.h"
#include "TSStyle.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The printable part of a page: the scaled paper less the margins.
QSizeF printableSize(const PrintInfo& setup)
{
    const QSizeF paper = setup.scaledPaperSize();
    return QSizeF(float(paper.width()) - (setup.leftMargin() + setup.rightMargin()),
                  float(paper.height()) - (setup.topMargin() + setup.bottomMargin()));
}

bool holdsValue(const TSRow* row, const TSColumn* column)
{
    const TSCell* cell = column && row->hasCells() ? row->cellAtColumn(column) : nullptr;
    return cell && !cell->isEmpty();
}

} // namespace

float TSSheet::maxRowHeight() const
{
    const PrintInfo& setup = pageSetup();
    return std::trunc(float(setup.scaledPaperSize().height()) - (setup.topMargin() + setup.bottomMargin()));
}

QSizeF TSSheet::pagesFromColumn(int fromColumn, int toColumn, int fromRow, int toRow) const
{
    if (fromColumn < 0 || toColumn < 0 || fromRow < 0 || toRow < 0)
        return QSizeF(0, 0);
    const QSizeF page = printableSize(pageSetup());
    // Every band after the first reserves room for the repeated columns and rows.
    float repeatWidth = 0.0f;
    if (const TSRange* columns = m_repeatColumnHeader.get())
        if (columns->fromColumnIndex() >= 0 && columns->toColumnIndex() >= 0)
            repeatWidth = widthFromColumnIndex(columns->fromColumnIndex(), columns->toColumnIndex());
    float repeatHeight = 0.0f;
    if (const TSRange* rows = m_repeatRowHeader.get())
        if (rows->fromRowIndex() >= 0 && rows->toRowIndex() >= 0)
            repeatHeight = heightFromRowIndex(rows->fromRowIndex(), rows->toRowIndex());
    const auto across = columnSizes().countBands(fromColumn, toColumn, float(page.width()), repeatWidth, 1,
                                                 TSSizeIndex::Skip::Empty);
    const auto down = rowSizes().countBands(fromRow, toRow, float(page.height()), repeatHeight, 1,
                                            TSSizeIndex::Skip::Empty);
    return QSizeF(double(across), double(down));
}

QSizeF TSSheet::pagesSizeForSheet() const
{
    return pagesFromColumn(0, m_maxColumns, 0, m_maxRows);
}

int TSSheet::pageForColumnIndex(int column) const
{
    const float width = float(printableSize(pageSetup()).width());
    return int(columnSizes().countBands(0, column, width, 0.0f, 0, TSSizeIndex::Skip::Blocked));
}

int TSSheet::pageForRowIndex(int row) const
{
    // Rows of height 0 that are not hidden still carry their breaks.
    const float height = float(printableSize(pageSetup()).height());
    return int(rowSizes().countBands(0, row, height, 0.0f, 0, TSSizeIndex::Skip::Blocked));
}

_TSPoint TSSheet::printColumnsRows() const
{
    PrintSettings& settings = printSettings();
    const QSizeF page = printableSize(pageSetup());
    if (settings.columnsRows.holds(page))
        return settings.columnsRows.value;
    const _TSPoint extent = printableExtent(ExtentMode::Columns);
    if (TSPrintPass::current())
        settings.columnsRows.keep(extent, page);
    return extent;
}

QSizeF TSSheet::pagesSizeToPrint() const
{
    PrintSettings& settings = printSettings();
    const QSizeF page = printableSize(pageSetup());
    if (settings.pagesToPrint.holds(page))
        return settings.pagesToPrint.value;
    const QSizeF pages = computePagesSizeToPrint();
    if (TSPrintPass::current())
        settings.pagesToPrint.keep(pages, page);
    return pages;
}

QSizeF TSSheet::computePagesSizeToPrint() const
{
    QSizeF pages(0, 0);
    if (const TSPrintRange* range = m_printRange.get()) {
        pages = pagesFromColumn(range->fromColumnIndex(), range->toColumnIndex(), range->fromRowIndex(),
                                range->toRowIndex());
    } else {
        const _TSPoint extent = printableExtent(ExtentMode::Pages);
        if (extent.column >= 0 && extent.row >= 0)
            pages = pagesFromColumn(0, extent.column, 0, extent.row);
    }
    // A visible graphic prints on its page, whatever the cells need.
    for (const Ref<TSGraphicObject>& graphic : m_graphicObjects) {
        if (!graphic || !graphic->isVisible())
            continue;
        const QSizeF page = graphic->page();
        pages.setWidth(std::max(pages.width(), page.width() + 1));
        pages.setHeight(std::max(pages.height(), page.height() + 1));
    }
    return pages;
}

// One pass over the cells that exist, row by row and left to right; overflowing text and
// merged blocks move the scan past the columns they cover.
_TSPoint TSSheet::printableExtent(ExtentMode mode) const
{
    _TSPoint last{-1, -1};
    QHash<std::int64_t, int> columnIndexOf;
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        if (m_columns[c])
            columnIndexOf.insert(m_columns[c]->hashId(), int(c));
    std::vector<std::pair<int, TSCell*>> cells;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        cells.clear();
        for (auto it = row->cells().begin(); it != row->cells().end(); ++it) {
            const auto column = columnIndexOf.constFind(it.key());
            if (column != columnIndexOf.constEnd() && it.value())
                cells.emplace_back(*column, it.value().get());
        }
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int scanFrom = 0;
        for (const auto& [columnIndex, cell] : cells) {
            if (columnIndex < scanFrom)
                continue;
            int c = columnIndex;
            if (cell->stringValue().isEmpty()) {
                if (cell->style() && cell->style()->hasLines()) {
                    last.column = std::max(last.column, c);
                    last.row = std::max(last.row, int(r));
                }
                scanFrom = c + 1;
                continue;
            }
            const int alignment = cell->horizontalAlignment();
            if (alignment == TSStyle::Left || alignment == TSStyle::Center) {
                float reference = columnWidthAtIndex(c);
                if (mode == ExtentMode::Pages && cell->isMergedCell()) {
                    const auto* merged = static_cast<const TSMergedCell*>(cell);
                    if (merged->toColumn())
                        c = std::max(c, merged->toColumn()->index());
                    if (merged->toRow())
                        last.row = std::max(last.row, merged->toRow()->index());
                    reference = merged->width();
                }
                // Text runs on only into an empty neighbour: next to a value its width cannot
                // move the extent, and laying it out (the costly part) is not needed.
                const bool canRunOn = c < m_maxColumns && !holdsValue(row, columnAtIndex(c + 1));
                const float textWidth = canRunOn ? float(cell->stringLayoutRect().width()) : 0.0f;
                if (textWidth > reference) {
                    float overflow = textWidth - reference;
                    if (alignment == TSStyle::Center)
                        overflow /= 2.0f;
                    while (overflow > 0.0f && c < m_maxColumns) {
                        if (holdsValue(row, columnAtIndex(c + 1)))
                            break;
                        overflow -= columnWidthAtIndex(c + 1);
                        ++c;
                    }
                }
            }
            last.column = std::max(last.column, c);
            last.row = std::max(last.row, int(r));
            scanFrom = c + 1;
        }
    }
    return last;
}
