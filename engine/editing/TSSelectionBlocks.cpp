// Moving, inserting, deleting and clearing blocks. The shifts are clipboard blocks pasted in
// move mode, so that formulas reading the shifted cells follow them. Commands of many sheet
// changes are one undo step with one-call redo (TSUndoBookends), and the cells they empty
// are evaluated together with their dependants once.

#include "TSSelection.h"

#include "TSBlockRecalculation.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSPasteboardData.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSUndoBookends.h"
#include "UndoManager.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

// --- Helpers

std::vector<Ref<TSCell>> TSSelection::existingCells(_TSPoint from, _TSPoint to, std::vector<_TSPoint>* positions) const
{
    // cells and positions grow together, so index i means the same cell in both, and a merged
    // block appears once with the first position met. The references keep the cells alive when a
    // caller goes on to take them out of the sheet.
    std::vector<Ref<TSCell>> cells;
    std::unordered_set<const TSCell*> seen;
    TSCellWalk::forEachCell(m_sheet.get(), from.column, from.row, to.column, to.row, [&](int c, int r, TSCell* cell) {
        // A merged block is one cell object met at every position it covers.
        if (!seen.insert(cell).second)
            return;
        cells.emplace_back(cell);
        if (positions)
            positions->push_back({c, r});
    });
    return cells;
}

void TSSelection::clearExpressions(const std::vector<Ref<TSCell>>& cells, TSUndoBookends& bookends,
                                   TSBlockRecalculation& recalculation)
{
    // The list is shared with the undo closure, which is registered while it is still empty and
    // sees the entries added below. One registration thus restores all the cells together, however
    // many there are.
    auto saved = std::make_shared<TSBlockRecalculation::SavedExpressions>();
    bookends.registerUndo([saved] { TSBlockRecalculation::restore(*saved); });
    for (const Ref<TSCell>& cell : cells) {
        if (!cell->hasContent())
            continue;
        // The content must be read before the next step empties the cell. Without an active undo
        // nothing is saved, so the list stays empty.
        if (bookends.isActive())
            saved->emplace_back(cell, cell->contentNode());
        cell->setExpressionWithController(nullptr, nullptr);
        recalculation.add(cell.get());
    }
}

_TSPointRange TSSelection::rangeMovedTo(_TSPoint topLeft) const
{
    // Keeps the size of the selection: columns 2 to 4 of row 1 moved to (6, 3) give (6, 3) to (8,
    // 3), as 6 + 4 - 2 = 8.
    const _TSPoint o = origin();
    return {topLeft, {topLeft.column + m_to.column - o.column, topLeft.row + m_to.row - o.row}};
}

// --- Dragging a block

void TSSelection::copyTo(_TSPointRange destination)
{
    dragBlock(m_from, m_to, destination, false);
}

void TSSelection::moveTo(_TSPointRange destination)
{
    dragBlock(m_from, m_to, destination, true);
}

// The source corners are parameters and not read from m_from and m_to, so that redo repeats the
// same drag even after the selection has changed. The closure holds a reference to the selection,
// which keeps it alive as long as the redo step exists.
void TSSelection::dragBlock(_TSPoint from, _TSPoint to, _TSPointRange destination, bool move)
{
    Ref<TSSelection> self(this);
    TSUndoBookends bookends(undoManager(), this);
    const auto redo = [self, from, to, destination, move] { self->dragBlock(from, to, destination, move); };
    try {
        // The block must be captured before the source is emptied, and the source emptied before
        // the paste. If columns 1 to 3 move to 2 to 4, clearing last would wipe the freshly
        // written columns 2 and 3.
        Ref<TSPasteboardData> data = pasteboardDataWithMode(move ? TSPasteboardData::MoveMode : TSPasteboardData::CopyMode, from, to);
        if (data->isWellFormed()) {
            // The emptied source is evaluated with the written block, so that a dependant of
            // both is evaluated once.
            std::vector<Ref<TSCell>> cleared;
            if (move)
                clearContentFrom(from, to, bookends, cleared);
            pasteBlock(data, PasteParts{}, data->mode(), destination.from, destination.to, from == to, &cleared);
        }
    } catch (...) {
        // The undo step is closed on failure too, before the exception goes on, so that the
        // changes made so far stay one step and later commands do not fall into it.
        bookends.close(redo);
        throw;
    }
    bookends.close(redo);
}

void TSSelection::clearContentFrom(_TSPoint from, _TSPoint to, TSUndoBookends& bookends, std::vector<Ref<TSCell>>& cleared)
{
    std::vector<_TSPoint> positions;
    const std::vector<Ref<TSCell>> cells = existingCells(from, to, &positions);
    // This object only collects and is never fired. The cells that had content are appended to
    // `cleared`, and the caller evaluates them together with its own changes.
    TSBlockRecalculation none;
    clearExpressions(cells, bookends, none);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const _TSPoint p = positions[i];
        // Each emptied position takes back the default style that applies there, so a moved block
        // leaves no formatting of its own behind.
        m_sheet->setStyle(m_sheet->defaultStyleAtColumnIndex(p.column, p.row), p.column, p.row, false);
    }
    cleared.insert(cleared.end(), none.cells().begin(), none.cells().end());
}

void TSSelection::removeContent()
{
    removeContentFrom(m_from, m_to);
}

void TSSelection::removeContentFrom(_TSPoint from, _TSPoint to)
{
    if (rangeWithoutCell(from, to))
        return;
    Ref<TSSelection> self(this);
    TSUndoBookends bookends(undoManager(), this);
    std::vector<Ref<TSCell>> cleared;
    clearContentFrom(from, to, bookends, cleared);
    TSBlockRecalculation recalculation;
    for (const Ref<TSCell>& cell : cleared)
        recalculation.add(cell.get());
    // The evaluation is fired once, after all the cells are empty, so a formula reading several of
    // them does not see a half cleared range.
    recalculation.fire(false, {});
    bookends.close([self, from, to] { self->removeContentFrom(from, to); });
}

// --- Moving rows and columns one step

void TSSelection::moveRowsUp()
{
    moveLines(true, true);
}

void TSSelection::moveRowsDown()
{
    moveLines(true, false);
}

void TSSelection::moveColumnsLeft()
{
    moveLines(false, true);
}

void TSSelection::moveColumnsRight()
{
    moveLines(false, false);
}

// One routine serves four commands: `rows` picks the axis and `backwards` the direction. Each
// selected line moves past one visible neighbour.
void TSSelection::moveLines(bool rows, bool backwards)
{
    if (isEmpty())
        return;
    TSSheet* sheet = m_sheet.get();
    const int first = rows ? m_from.row : m_from.column;
    const int last = rows ? m_to.row : m_to.column;
    const auto step = [&](int i) {
        if (backwards) {
            const int p = rows ? sheet->indexForPreviousVisibleRow(i) : sheet->indexForPreviousVisibleColumn(i);
            // Hidden lines between: the line stops just below (right of) the visible one.
            const int target = i > p + 1 ? p + 1 : p;
            rows ? sheet->moveRowFromIndex(i, target) : sheet->moveColumnFromIndex(i, target);
        } else {
            const int n = rows ? sheet->indexForNextVisibleRow(i) : sheet->indexForNextVisibleColumn(i);
            // The same towards the end: from 3 with 6 the next visible line the target is 5, and
            // with 4 the next visible line it is 4.
            const int target = i < n - 1 ? n - 1 : n;
            rows ? sheet->moveRowFromIndex(i, target) : sheet->moveColumnFromIndex(i, target);
        }
    };
    // The line nearest the goal goes first. Moving 3 and 4 back turns into 3 to 2, then 4 to 3.
    // Moving them forward has to start with 4, because moving 3 to 4 first would put that same
    // line under the next index and move it twice.
    if (backwards)
        for (int i = first; i <= last; ++i)
            step(i);
    else
        for (int i = last; i >= first; --i)
            step(i);
}

// --- Inserting and deleting with a shift

void TSSelection::insertCellsAndShiftCellsDown()
{
    insertCellsFrom(m_from, m_to, true);
}

void TSSelection::insertCellsAndShiftCellsRight()
{
    insertCellsFrom(m_from, m_to, false);
}

void TSSelection::insertCellsFrom(_TSPoint from, _TSPoint to, bool down)
{
    if (rangeWithoutCell(from, to))
        return;
    Ref<TSSelection> self(this);
    TSSheet* sheet = m_sheet.get();
    // Whole rows or columns need no shifted block, since inserting lines already pushes the rest
    // away. These two branches return before any bookends are opened.
    if (down && from.column == -1) {
        // Rows inserted at each selected row in turn stand where the selection stood.
        const int first = std::max(from.row, 0);
        if (to.row >= first)
            sheet->insertRowsAtIndex(first, to.row - first + 1);
        return;
    }
    if (!down && from.row == -1) {
        // Each insertion pushes the rest by one, so inserting at 2, 3 and 4 in turn leaves three
        // new columns at 2 to 4.
        for (int c = from.column; c <= to.column; ++c)
            sheet->insertColumnAtIndex(c);
        return;
    }
    TSUndoBookends bookends(undoManager(), this);
    const auto redo = [self, from, to, down] { self->insertCellsFrom(from, to, down); };
    try {
        Ref<TSPasteboardData> data;
        _TSPoint targetFrom;
        _TSPoint targetTo;
        if (down) {
            // The shifted block runs down to the last stored row, or to the selection's end if
            // that is lower. With rows 2 to 3 selected and 10 stored rows, last is 9, h is 1, and
            // rows 2 to 9 go to 4 to 11.
            const int last = std::max(to.row, int(sheet->rows().size()) - 1);
            const int h = to.row - from.row;
            data = pasteboardDataWithMode(TSPasteboardData::MoveMode, from, {to.column, last});
            targetFrom = {from.column, from.row + h + 1};
            targetTo = {to.column, std::min(sheet->maxRows(), last + h + 1)};
        } else {
            const int last = std::max(to.column, int(sheet->columns().size()) - 1);
            const int w = to.column - from.column;
            data = pasteboardDataWithMode(TSPasteboardData::MoveMode, from, {last, to.row});
            targetFrom = {from.column + w + 1, from.row};
            targetTo = {std::min(sheet->maxColumns(), last + w + 1), to.row};
        }
        // If the shifted block would start beyond the sheet's limit, nothing is pasted.
        if (data->isWellFormed() && targetFrom.row <= sheet->maxRows() && targetFrom.column <= sheet->maxColumns())
            pasteBlock(data, PasteParts{}, TSPasteboardData::MoveMode, targetFrom, targetTo, from == to, nullptr);
        // The paste leaves the source cells where they were, so the gap still shows the old ones
        // until content, comments and styles are cleared. Clearing before the capture would lose
        // them.
        deleteAllFrom(from, to);
    } catch (...) {
        bookends.close(redo);
        throw;
    }
    bookends.close(redo);
}

void TSSelection::deleteCellsAndShiftCellsUpFrom(_TSPoint from, _TSPoint to)
{
    deleteCellsFrom(from, to, true);
}

void TSSelection::deleteCellsAndShiftCellsLeftFrom(_TSPoint from, _TSPoint to)
{
    deleteCellsFrom(from, to, false);
}

void TSSelection::deleteCellsFrom(_TSPoint from, _TSPoint to, bool up)
{
    if (rangeWithoutCell(from, to))
        return;
    Ref<TSSelection> self(this);
    TSSheet* sheet = m_sheet.get();
    TSUndoBookends bookends(undoManager(), this);
    const auto redo = [self, from, to, up] { self->deleteCellsFrom(from, to, up); };
    try {
        // The selected cells leave first, so that formulas reading them see them gone before the
        // neighbours are moved onto their positions.
        removeCellsFrom(from, to);
        if (up) {
            // With rows 2 to 3 deleted and 10 stored rows, last is 9 and h is 2: rows 4 to 9 land
            // on 2 to 7, and the leftover rows 8 to 9 are cleared.
            const int last = std::max(to.row, int(sheet->rows().size()) - 1);
            const int h = to.row - from.row + 1;
            Ref<TSPasteboardData> data = pasteboardDataWithMode(TSPasteboardData::MoveMode, {from.column, to.row + 1}, {to.column, last});
            if (data->isWellFormed())
                pasteBlock(data, PasteParts{}, TSPasteboardData::MoveMode, from, {to.column, last - h}, from == to, nullptr);
            // The row count is read again because the steps before may have changed it. When the
            // selection lies below the stored rows the end can fall before the start, and
            // clearFrom then returns without a change.
            deleteAllFrom({from.column, last - h + 1}, {to.column, std::max(last - h, int(sheet->rows().size()) - 1)});
        } else {
            const int last = std::max(to.column, int(sheet->columns().size()) - 1);
            const int w = to.column - from.column + 1;
            Ref<TSPasteboardData> data = pasteboardDataWithMode(TSPasteboardData::MoveMode, {to.column + 1, from.row}, {last, to.row});
            if (data->isWellFormed())
                pasteBlock(data, PasteParts{}, TSPasteboardData::MoveMode, from, {last - w, to.row}, from == to, nullptr);
            deleteAllFrom({last - w + 1, from.row}, {std::max(last - w, int(sheet->columns().size()) - 1), to.row});
        }
    } catch (...) {
        bookends.close(redo);
        throw;
    }
    bookends.close(redo);
}

void TSSelection::removeCellsFrom(_TSPoint from, _TSPoint to)
{
    if (rangeWithoutCell(from, to))
        return;
    Ref<TSSelection> self(this);
    std::vector<_TSPoint> positions;
    const std::vector<Ref<TSCell>> cells = existingCells(from, to, &positions);
    TSUndoBookends bookends(undoManager(), this);
    TSBlockRecalculation recalculation;
    // Emptied first, with one inverse for all, so that taking the cells out evaluates nothing;
    // their readers are evaluated once at the end (and see the positions gone).
    clearExpressions(cells, bookends, recalculation);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells without content are added here as well, since clearExpressions passes over them
        // although their positions disappear too.
        recalculation.add(cells[i].get());
        m_sheet->removeCellAtColumnIndex(positions[i].column, positions[i].row);
    }
    recalculation.fire(false, {});
    bookends.close([self, from, to] { self->removeCellsFrom(from, to); });
}

// --- Whole rows and columns

void TSSelection::deleteRows()
{
    if (isEmpty())
        return;
    // Whole columns selected give rows from -1: the rows are the sheet's from its first.
    const int from = std::max(m_from.row, 0);
    // Rows go in one call with a count: rows 2 to 4 are removed as 3 rows at index 2.
    if (m_to.row >= from)
        m_sheet->removeRowsAtIndex(from, m_to.row - from + 1);
}

// Columns are removed one at a time from the last to the first, because each removal moves the
// later ones forward. Going 4, 3, 2 keeps the remaining indices right.
void TSSelection::deleteColumns()
{
    if (isEmpty())
        return;
    // Whole rows selected: every column from the first.
    for (int c = m_to.column; c >= std::max(m_from.column, 0); --c)
        m_sheet->removeColumnAtIndex(c);
}

// Works only on whole rows or whole columns; a rectangle or the whole sheet matches neither flag
// and returns. The new lines take the selected positions and the originals move on: duplicating
// columns 2 to 3 leaves the copy at 2 to 3 and the originals at 4 to 5.
void TSSelection::duplicate()
{
    Ref<TSSelection> self(this);
    TSSheet* sheet = m_sheet.get();
    const bool columns = m_from.row == -1 && m_from.column >= 0;
    const bool rows = m_from.column == -1 && m_from.row >= 0;
    if (!columns && !rows)
        return;
    const _TSPoint from = m_from;
    const _TSPoint to = m_to;
    // Captured before the insertion, which would otherwise leave empty lines at the positions to
    // be copied.
    Ref<TSPasteboardData> data = pasteboardDataWithMode(TSPasteboardData::CopyMode);
    UndoManager* um = undoManager();
    // The single changes register nothing, and one inverse is registered by hand at the end. Each
    // disable needs its enable, on the exception path as well, or later commands could not be
    // undone.
    if (um)
        um->disableUndoRegistration();
    try {
        if (columns)
            for (int c = from.column; c <= to.column; ++c)
                sheet->insertColumnAtIndex(c);
        else
            sheet->insertRowsAtIndex(from.row, to.row - from.row + 1);
        if (data->isWellFormed())
            pasteBlock(data, PasteParts{}, TSPasteboardData::CopyMode, from, to, from == to, nullptr);
    } catch (...) {
        if (um)
            um->enableUndoRegistration();
        throw;
    }
    if (um) {
        um->enableUndoRegistration();
        um->registerUndo(this, [self, from, to] { self->undoDuplicateFrom(from, to); });
    }
}

void TSSelection::undoDuplicateFrom(_TSPoint from, _TSPoint to)
{
    UndoManager* um = undoManager();
    TSSheet* sheet = m_sheet.get();
    if (um)
        um->disableUndoRegistration();
    // deleteColumns and deleteRows work on the current selection, so it is first put back on the
    // duplicated lines.
    setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
    const bool columns = from.row == -1;
    if (columns)
        deleteColumns();
    else
        deleteRows();
    // The duplication raised a dynamic sheet's limit by one per inserted line; removing
    // lines while undoing leaves it, so it goes back by as many here.
    if (sheet->isDynamicSize()) {
        if (columns)
            sheet->setMaxColumns(sheet->maxColumns() - (to.column - from.column + 1));
        else
            sheet->setMaxRows(sheet->maxRows() - (to.row - from.row + 1));
    }
    if (um) {
        um->enableUndoRegistration();
        // Registered while an undo runs, this becomes the redo step. It sets the range again
        // because duplicate reads m_from and m_to.
        um->registerUndo(this, [self = Ref<TSSelection>(this), from, to] {
            self->setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
            self->duplicate();
        });
    }
}

// --- The four clears

void TSSelection::deleteAllFrom(_TSPoint from, _TSPoint to)
{
    clearFrom(from, to, true, true, true, false);
}

void TSSelection::deleteContent()
{
    clearFrom(m_from, m_to, true, false, false, true);
}

void TSSelection::deleteComment()
{
    clearFrom(m_from, m_to, false, true, false, false);
}

void TSSelection::deleteFormat()
{
    clearFrom(m_from, m_to, false, false, true, true);
}

// The flags say which parts go, and `refit` whether automatic row heights are fitted afterwards.
// deleteAllFrom leaves the refit out, while deleteContent and deleteFormat ask for it.
void TSSelection::clearFrom(_TSPoint from, _TSPoint to, bool content, bool comment, bool format, bool refit)
{
    if (rangeWithoutCell(from, to))
        return;
    Ref<TSSelection> self(this);
    TSSheet* sheet = m_sheet.get();
    if (to.column < std::max(from.column, 0) || to.row < std::max(from.row, 0))
        return;
    std::vector<Ref<TSCell>> cells;
    if (content) {
        cells = existingCells(from, to);
        // A locked sheet keeps its locked cells' content.
        if (sheet->isLocked())
            std::erase_if(cells, [](const Ref<TSCell>& cell) { return cell->isLocked(); });
    }
    // Styles and comments of a rectangle of cells are cleared at every position; of whole rows
    // or columns where cells exist (nothing else there carries one).
    std::vector<_TSPoint> positions;
    if (comment || format) {
        if (from.column >= 0 && from.row >= 0) {
            // Both factors are widened before the multiplication, so that a large rectangle does
            // not overflow int.
            positions.reserve(std::size_t(to.column - from.column + 1) * std::size_t(to.row - from.row + 1));
            for (int r = from.row; r <= to.row; ++r)
                for (int c = from.column; c <= to.column; ++c)
                    positions.push_back({c, r});
        } else {
            // Only the positions are wanted here, so the returned cells are dropped. A merged
            // block contributes a single position.
            existingCells(from, to, &positions);
        }
    }
    // Clearing what is not there registers nothing, so the last undo step stays the last.
    if (!format && std::none_of(cells.begin(), cells.end(), [](const Ref<TSCell>& cell) { return cell->hasContent(); })
        && std::none_of(positions.begin(), positions.end(), [sheet](const _TSPoint& p) {
               const TSCell* cell = sheet->cellAtColumnIndex(p.column, p.row);
               return cell && !cell->comment().isNull();
           }))
        return;
    TSUndoBookends bookends(undoManager(), this);
    TSBlockRecalculation recalculation;
    if (content)
        clearExpressions(cells, bookends, recalculation);
    for (const _TSPoint& p : positions) {
        if (comment)
            sheet->setCellComment(QString(), p.column, p.row);
        if (format)
            sheet->removeStyleAtColumnIndex(p.column, p.row, false);
    }
    // Fired after the comments and styles are cleared; without `content` nothing was collected for
    // it.
    recalculation.fire(false, {});
    if (refit) {
        // A start row of -1 becomes 0 and the end is cut to the stored rows, so clearing whole
        // columns does not walk to the sheet's limit.
        for (int r = std::max(from.row, 0); r <= std::min<qint64>(to.row, sheet->rows().size() - 1); ++r) {
            const TSRow* row = sheet->rowAtIndex(r);
            if (row && row->isAutomaticHeight())
                sheet->setOptimalRowHeightAtIndex(r);
        }
    }
    bookends.close([self, from, to, content, comment, format, refit] { self->clearFrom(from, to, content, comment, format, refit); });
}
