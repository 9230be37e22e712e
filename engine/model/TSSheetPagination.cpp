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
#include "TSRowCells.h"
#include "TSSheetPrintSettings.h"
#include "TSSizeIndex.h"
#include "TSPointDevice.h"
#include "TSStyle.h"
#include "TSTextMeasurer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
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

// Read where it stands: a cell kept as its parts is a number or a text.
bool holdsValue(const TSRow* row, const TSColumn* column)
{
    const TSRowCells::Entry* entry = column && row->hasCells() ? row->cells().find(column->hashId()) : nullptr;
    if (!entry)
        return false;
    const TSCell* cell = entry->cell();
    return !cell || !cell->isEmpty();
}

// Whether a text on one line in the style may take more than `width`: false when even its
// widest character taken for every one of its characters would fit. Characters beyond the
// Latin scripts may come from another font, and are measured.
bool mayBeWiderThan(const TSStyle* style, const QString& text, float width, QHash<const TSStyle*, qreal>& fontWidths)
{
    if (TSTextMeasurer::installed())
        return true;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    for (const QChar c : text)
        if (c.unicode() >= 0x250)
            return true;
    auto known = fontWidths.constFind(style);
    if (known == fontWidths.constEnd()) {
        const qreal widest = QFontMetricsF(style ? style->font() : QFont(), pointDevice()).maxWidth();
        known = fontWidths.insert(style, widest + 1.0);
    }
    const qreal insets = style ? qreal(style->leftInset()) + qreal(style->rightInset()) : 0.0;
    return qreal(text.size()) * known.value() + insets + 1.0 > qreal(width);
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
// merged blocks move the scan past the columns they cover. Cells kept as their parts are read
// from them: a thumbnail or a page count of a large sheet makes no cell object.
_TSPoint TSSheet::printableExtent(ExtentMode mode) const
{
    _TSPoint last{-1, -1};
    QHash<std::int64_t, int> columnIndexOf;
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        if (m_columns[c])
            columnIndexOf.insert(m_columns[c]->hashId(), int(c));
    struct Slot {
        int column;
        const TSRowCells::Entry* entry;
    };
    std::vector<Slot> cells;
    QHash<const TSStyle*, qreal> fontWidths;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        cells.clear();
        for (auto it = row->cells().begin(); it != row->cells().end(); ++it) {
            const auto column = columnIndexOf.constFind(it.key());
            if (column != columnIndexOf.constEnd() && (it.entry().cell() || it.entry().parts()))
                cells.push_back({*column, &it.entry()});
        }
        std::sort(cells.begin(), cells.end(), [](const Slot& a, const Slot& b) { return a.column < b.column; });
        int scanFrom = 0;
        for (const Slot& slot : cells) {
            if (slot.column < scanFrom)
                continue;
            int c = slot.column;
            TSCell* cell = slot.entry->cell();
            const TSRowCells::Parts* parts = cell ? nullptr : slot.entry->parts();
            const TSStyle* style = cell ? cell->style() : parts->style();
            if (cell ? cell->stringValue().isEmpty() : parts->shownText(this).isEmpty()) {
                if (style && style->hasLines()) {
                    last.column = std::max(last.column, c);
                    last.row = std::max(last.row, int(r));
                }
                scanFrom = c + 1;
                continue;
            }
            const int alignment = cell ? cell->horizontalAlignment()
                                       : TSCell::horizontalAlignment(style, parts->isText() ? TSCellValue::Kind::String
                                                                                           : TSCellValue::Kind::Number);
            if (alignment == TSStyle::Left || alignment == TSStyle::Center) {
                float reference = columnWidthAtIndex(c);
                if (mode == ExtentMode::Pages && cell && cell->isMergedCell()) {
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
                float textWidth = 0.0f;
                if (canRunOn && cell) {
                    textWidth = float(cell->stringLayoutRect().width());
                } else if (canRunOn && parts->isText() && !(style && style->isAutomaticLineBreak())) {
                    // Unwrapped, its width is that of the text alone: a cell made of the parts
                    // for the measure, not kept, where the text can be wider than its column.
                    if (mayBeWiderThan(style, parts->text(), reference, fontWidths))
                        textWidth = float(TSCell::makeText(parts->style(), parts->text())->stringLayoutRect().width());
                } else if (canRunOn) {
                    textWidth = float(row->cellAtColumnWithId(slot.entry->first)->stringLayoutRect().width());
                }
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
