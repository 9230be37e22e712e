#include "PLSelectionSummary.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSelection.h"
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

PLSelectionSummary::PLSelectionSummary(const TSSheet* sheet, _TSPoint from, _TSPoint to, Depth depth)
    : m_depth(depth)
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
        for (const auto& line : walk.lines)
            seeEmpty(walk.columnStyle(line.second));
        if (walk.columnWithoutObject || walk.lines.empty())
            seeEmpty(walk.standard);
    }
    if (lastRow < firstRow)
        return;

    walkRows(walk, firstRow, lastRow);
}

void PLSelectionSummary::seeCell(const TSCell* cell, TSStyle* shown)
{
    m_locked.see(cell->isLocked());
    m_merged = m_merged || cell->isMergedCell();
    if (m_depth == Depth::Context)
        seeComment(cell->comment());
    seeStyle(shown);
}

void PLSelectionSummary::seeEmpty(TSStyle* shown)
{
    m_locked.see(true);
    m_uncommented = true;
    seeStyle(shown);
}

void PLSelectionSummary::seeComment(const QString& comment)
{
    if (comment.isNull()) {
        m_uncommented = true;
        return;
    }
    if (!m_commentSet.contains(comment)) {
        m_commentSet.insert(comment);
        m_comments.append(comment);
    }
}

void PLSelectionSummary::walkRows(const Walk& walk, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow && !settled(); ++r) {
        const TSRow* row = walk.rows[r].get();
        if (!row)
            continue;
        TSStyle* rowStyle = row->style();
        if (walk.columnWithoutObject)
            seeEmpty(rowStyle ? rowStyle : walk.standard);
        if (walk.wholeWidth && seeRow(walk, row))
            continue;
        // A cell kept as its parts is a plain locked value without a comment: it is read
        // where it lies, never made.
        auto see = [&](const TSRowCells::const_iterator& it, TSStyle* fallback) {
            if (const TSRowCells::Parts* parts = it.entry().parts()) {
                m_locked.see(true);
                m_uncommented = true;
                seeStyle(parts->style() ? parts->style() : fallback);
                return;
            }
            const TSCell* found = it.entry().cell();
            seeCell(found, found->style() ? found->style() : fallback);
        };
        if (walk.plain) {
            qsizetype seen = 0;
            for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it) {
                see(it, rowStyle ? rowStyle : walk.standard);
                ++seen;
            }
            if (seen < qsizetype(walk.lines.size()))
                seeEmpty(rowStyle ? rowStyle : walk.standard);
            continue;
        }
        auto cell = row->cells().cbegin();
        const auto end = row->cells().cend();
        for (const auto& [id, column] : walk.lines) {
            while (cell != end && cell.key() < id)
                ++cell;
            if (cell != end && cell.key() == id)
                see(cell, rowStyle ? rowStyle : walk.columnStyle(column));
            else
                seeEmpty(rowStyle ? rowStyle : walk.columnStyle(column));
        }
    }
}

bool PLSelectionSummary::seeRow(const Walk& walk, const TSRow* row)
{
    const TSRowCells::Summary& cells = row->cells().summary();
    if (cells.merged || cells.moreStyles || (m_depth == Depth::Context && cells.commented))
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
    if (row->cellCount() > 0)
        m_uncommented = true;
    for (auto style = cells.styles.begin(); style != held; ++style)
        seeStyle(*style ? *style : rowStyle ? rowStyle : walk.standard);
    if (!full)
        seeEmpty(rowStyle ? rowStyle : walk.standard);
    return true;
}

void PLSelectionSummary::seeStyle(TSStyle* style)
{
    if (style == m_lastStyle)
        return;
    m_lastStyle = style;
    if (m_depth == Depth::Context) {
        if (m_styleSet.contains(style))
            return;
        m_styleSet.insert(style);
        m_styles.append(style);
    } else if (m_styles.size() < 2 && !m_styles.contains(style)) {
        m_styles.append(style);
    }
    m_bold.see(style->font().bold());
    m_italic.see(style->font().italic());
    m_lineBreak.see(style->isAutomaticLineBreak());
}

bool PLSelectionSummary::settled() const
{
    // The context wants every style and comment: only the menus' walk ends early.
    return m_depth == Depth::Menus && m_merged && m_styles.size() > 1 && m_locked.mixed() && m_bold.mixed()
        && m_italic.mixed() && m_lineBreak.mixed();
}

bool PLSelectionSummary::canMerge(const TSSelection* selection, bool coversMergedCell)
{
    if (!selection || !selection->isRange() || selection->isEmpty() || selection->from().column < 0 || selection->from().row < 0)
        return false;
    // Only a merged block that sticks out of the range stops a merge, and most ranges hold
    // no block.
    return !coversMergedCell || selection->canMergeCells();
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

QStringList PLSelectionSummary::comments() const
{
    QStringList comments = m_comments;
    if (m_uncommented)
        comments.append(QStringLiteral(""));
    return comments;
}
