// Fitting rows and columns to the laid-out text of their cells.

#include "TSSheet.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextMeasurer.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include <cmath>

namespace {

// The part of a merged block's size that falls to one of its rows (columns): the lines
// before and after it in the block already give it the rest.
template <typename Sum>
float partAt(int index, int first, int last, float size, Sum sum)
{
    if (index > first)
        size -= sum(first, index - 1);
    if (index < last)
        size -= sum(index + 1, last);
    return size;
}

float heightInRow(const TSSheet* sheet, TSCell* cell, int row, float height)
{
    if (!cell->isMergedCell())
        return height;
    const _TSPointRange block = static_cast<TSMergedCell*>(cell)->pointRange();
    return partAt(row, block.from.row, block.to.row, height, [sheet](int a, int b) { return sheet->heightFromRowIndex(a, b); });
}

float widthInColumn(const TSSheet* sheet, TSCell* cell, int column, float width)
{
    if (!cell->isMergedCell())
        return width;
    const _TSPointRange block = static_cast<TSMergedCell*>(cell)->pointRange();
    return partAt(column, block.from.column, block.to.column, width,
                  [sheet](int a, int b) { return sheet->widthFromColumnIndex(a, b); });
}

} // namespace

void TSSheet::setOptimalColumnWidthAtIndex(int column)
{
    TSColumn* object = columnAtIndex(column);
    if (!object)
        return;
    float best = 0.0f;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const TSRow* row = m_rows[r].get();
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(object) : nullptr;
        if (!cell)
            continue;
        best = std::max(best, widthInColumn(this, cell, column, float(cell->cellLayoutRect().width())));
    }
    if (best > 0.0f && best != object->width())
        setColumnWidth(best, column);
}

void TSSheet::fitRowHeightToCells(int row)
{
    Ref<TSRow> object = rowAtIndex(row);
    if (!object)
        return;
    float best = 0.0f;
    // Every cell of the row lies in a column that has an object; a merged block, met at
    // each of its slots, needs the same everywhere.
    for (const Ref<TSCell>& cell : object->cells())
        best = std::max(best, heightInRow(this, cell.get(), row, cell->layoutHeight()));
    if (best == 0.0f)
        best = styleAtColumnIndex(-1, row)->defaultHeight();
    if (best > 0.0f && best != object->height())
        setRowHeight(std::min(std::trunc(maxRowHeight()), std::trunc(best)), row);
}

void TSSheet::growRowHeightToCells(int row)
{
    TSRow* object = rowAtIndex(row);
    if (!object || !object->isAutomaticHeight() || !object->hasCells())
        return;
    // Without a measurer standing in for the fonts a line is as high as its style's font,
    // whatever it says: one height per style of one kind of parts.
    const bool byStyle = !TSTextMeasurer::installed();
    std::vector<std::pair<std::uintptr_t, float>> heights;
    float best = 0.0f;
    for (auto it = object->cells().begin(); it != object->cells().end(); ++it) {
        const TSRowCells::Parts* parts = it.entry().parts();
        TSStyle* style = parts ? parts->style() : nullptr;
        // A standard number and a one-line text need no layout; anything else is made.
        const bool plainNumber = parts && !parts->isText() && style && style->format()
            && typeid(*style->format()) == typeid(TSStandardFormatter);
        const bool oneLine = parts && (plainNumber || (parts->isText() && TSCell::isOneLineText(style, parts->text())))
            && !(plainNumber && (style->isAutomaticLineBreak() || style->horizontalAlignment() == TSStyle::Justified));
        if (!oneLine) {
            TSCell* cell = it.value().get();
            best = std::max(best, heightInRow(this, cell, row, cell->layoutHeight()));
            continue;
        }
        const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(style) | (parts->isText() ? 1 : 0);
        const auto known = std::find_if(heights.begin(), heights.end(), [key](const auto& h) { return h.first == key; });
        if (byStyle && known != heights.end()) {
            best = std::max(best, known->second);
            continue;
        }
        const QString shown = parts->isText() ? parts->text() : parts->shownText(this);
        const float needed = TSCell::plainLayoutHeight(style, shown);
        if (byStyle && !shown.isEmpty())
            heights.emplace_back(key, needed);
        best = std::max(best, needed);
    }
    if (best > object->height())
        setRowHeight(best, row);
}

void TSSheet::adjustRowHeightAtIndex(int row, TSCell* cell, float oldLayoutHeight)
{
    const TSRow* object = rowAtIndex(row);
    if (!object || !object->isAutomaticHeight() || !cell)
        return;
    const float current = object->height();
    const float needed = heightInRow(this, cell, row, cell->layoutHeight());
    if (needed > current)
        setRowHeight(needed, row);
    else if (current == oldLayoutHeight && current > needed)
        setOptimalRowHeightAtIndex(row);
}
