#include "PLSelectionSummary.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <algorithm>
#include <vector>

struct PLSelectionSummary::Walk {
    const QList<Ref<TSRow>>& rows;
    TSStyle* standard;
    // The column objects of the rectangle by id, so that each row's cells (kept in id order)
    // are met in one merge step; slots without an object hold no cell.
    std::vector<std::pair<std::int64_t, TSColumn*>> lines;
    bool columnWithoutObject;
    // Every column of the sheet is in the rectangle: a row's cells all lie in it.
    bool wholeWidth = false;
    // ... and no column has a style of its own: each row's cells are then taken as they are
    // kept, without matching them to columns.
    bool plain = false;

    TSStyle* columnStyle(const TSColumn* column) const { return column->style() ? column->style() : standard; }
};

PLSelectionSummary::PLSelectionSummary(const TSSheet* sheet, _TSPoint from, _TSPoint to)
{
    if (!sheet)
        return;
    const QList<Ref<TSRow>>& rows = sheet->rows();
    const QList<Ref<TSColumn>>& columns = sheet->columns();
    const int firstRow = std::max(from.row, 0);
    const int firstColumn = std::max(from.column, 0);
    if (to.row < firstRow || to.column < firstColumn)
        return;
    const int lastRow = std::min<int>(to.row, int(rows.size()) - 1);
    const int lastColumn = std::min<int>(to.column, int(columns.size()) - 1);

    Walk walk{rows, sheet->defaultStyle(), {}, to.column > lastColumn};
    for (int c = firstColumn; c <= lastColumn; ++c) {
        if (TSColumn* column = columns[c].get())
            walk.lines.emplace_back(column->hashId(), column);
        else
            walk.columnWithoutObject = true;
    }
    std::sort(walk.lines.begin(), walk.lines.end());
    walk.wholeWidth = firstColumn == 0 && lastColumn == int(columns.size()) - 1;
    walk.plain = walk.wholeWidth
        && std::none_of(walk.lines.begin(), walk.lines.end(), [](const auto& line) { return line.second->style(); });

    // Positions in rows without an object show their column's style.
    bool rowWithoutObject = to.row > lastRow;
    for (int r = firstRow; r <= lastRow && !rowWithoutObject; ++r)
        rowWithoutObject = !rows[r];
    if (rowWithoutObject) {
        m_locked.see(true);
        for (const auto& line : walk.lines)
            seeStyle(walk.columnStyle(line.second));
        if (walk.columnWithoutObject)
            seeStyle(walk.standard);
    }
    if (lastRow < firstRow)
        return;

    walkRows(walk, firstRow, lastRow);
}

void PLSelectionSummary::walkRows(const Walk& walk, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow && !settled(); ++r) {
        const TSRow* row = walk.rows[r].get();
        if (!row)
            continue;
        TSStyle* rowStyle = row->style();
        if (walk.columnWithoutObject) {
            m_locked.see(true);
            seeStyle(rowStyle ? rowStyle : walk.standard);
        }
        if (walk.wholeWidth && seeRow(walk, row))
            continue;
        if (walk.plain) {
            qsizetype seen = 0;
            for (const Ref<TSCell>& cell : row->cells()) {
                const TSCell* found = cell.get();
                m_locked.see(found->isLocked());
                m_merged = m_merged || found->isMergedCell();
                seeStyle(found->style() ? found->style() : rowStyle ? rowStyle : walk.standard);
                ++seen;
            }
            if (seen < qsizetype(walk.lines.size())) {
                m_locked.see(true);
                seeStyle(rowStyle ? rowStyle : walk.standard);
            }
            continue;
        }
        auto cell = row->cells().begin();
        const auto end = row->cells().end();
        for (const auto& [id, column] : walk.lines) {
            while (cell != end && cell.key() < id)
                ++cell;
            if (cell != end && cell.key() == id) {
                const TSCell* found = cell.value().get();
                m_locked.see(found->isLocked());
                m_merged = m_merged || found->isMergedCell();
                seeStyle(found->style() ? found->style() : rowStyle ? rowStyle : walk.columnStyle(column));
            } else {
                m_locked.see(true);
                seeStyle(rowStyle ? rowStyle : walk.columnStyle(column));
            }
        }
    }
}

bool PLSelectionSummary::seeRow(const Walk& walk, const TSRow* row)
{
    const TSRowCells::Summary& cells = row->cells().summary();
    if (cells.merged || cells.moreStyles)
        return false;
    TSStyle* rowStyle = row->style();
    const auto held = cells.styles.begin() + cells.styleCount;
    const bool full = row->cellCount() >= qsizetype(walk.lines.size());
    // Where columns have styles of their own, a cell without a style and a position without a
    // cell show their column's unless the row has a style: those rows are matched to columns.
    if (!walk.plain && !rowStyle && (!full || std::find(cells.styles.begin(), held, nullptr) != held))
        return false;
    if (cells.locked)
        m_locked.see(true);
    if (cells.unlocked)
        m_locked.see(false);
    for (auto style = cells.styles.begin(); style != held; ++style)
        seeStyle(*style ? *style : rowStyle ? rowStyle : walk.standard);
    if (!full) {
        m_locked.see(true);
        seeStyle(rowStyle ? rowStyle : walk.standard);
    }
    return true;
}

void PLSelectionSummary::seeStyle(TSStyle* style)
{
    if (style == m_lastStyle)
        return;
    m_lastStyle = style;
    if (m_styles.size() < 2 && !m_styles.contains(style))
        m_styles.append(style);
    m_bold.see(style->font().bold());
    m_italic.see(style->font().italic());
    m_lineBreak.see(style->isAutomaticLineBreak());
}

bool PLSelectionSummary::settled() const
{
    return m_merged && m_styles.size() > 1 && m_locked.mixed() && m_bold.mixed() && m_italic.mixed() && m_lineBreak.mixed();
}

QList<bool> PLSelectionSummary::lockFlags() const
{
    QList<bool> flags;
    if (m_locked.on)
        flags.append(true);
    if (m_locked.off)
        flags.append(false);
    return flags;
}
