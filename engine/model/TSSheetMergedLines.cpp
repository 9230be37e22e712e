// How merged blocks follow the insertion and removal of rows and columns: a block that spans
// an inserted line grows over it, and a block that loses one of its lines shrinks, keeping its
// formula; a block made of the removed line alone goes with it.

#include "TSSheetMergedLines.h"

#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// Undo and redo put every slot and corner back through their own recorded actions.
bool replaying(UndoManager* um)
{
    return um && (um->isUndoing() || um->isRedoing());
}

// A block's corners and anchor as they were before a line left it.
struct BlockShape {
    // The references keep the block and its corner lines alive for as long as an undo action holds
    // the shape, even after a line has left the sheet.
    Ref<TSMergedCell> block;
    Ref<TSColumn> fromColumn, toColumn;
    Ref<TSRow> fromRow, toRow;
    TSColumn* anchorColumn;
    TSRow* anchorRow;

    explicit BlockShape(TSMergedCell* b)
        : block(b), fromColumn(b->fromColumn()), toColumn(b->toColumn()), fromRow(b->fromRow()), toRow(b->toRow()),
          anchorColumn(b->column()), anchorRow(b->row())
    {
    }
    void restore() const
    {
        block->setFromColumn(fromColumn.get());
        block->setToColumn(toColumn.get());
        block->setFromRow(fromRow.get());
        block->setToRow(toRow.get());
        block->setColumn(anchorColumn);
        block->setRow(anchorRow);
    }
};

// The line that takes over a leaving corner or anchor: the next one inside the block, or the
// previous one when the leaving line was the block's last.
template <typename Line>
Line* successor(Line* leaving, Line* last, Line* previous, Line* next)
{
    // This holds only for a block of more than one line, since a single line has no neighbour
    // inside it; both callers set such blocks aside first. For a block of rows 2 to 4, row 3 takes
    // over whether row 2 or row 4 leaves.
    return leaving == last ? previous : next;
}

void registerUndo(TSSheet* sheet, std::function<void()> action)
{
    if (UndoManager* um = sheet->undoManager())
        um->registerUndo(sheet, std::move(action));
}

} // namespace

namespace TSSheetMergedLines {

void extendIntoRow(TSSheet* sheet, int index)
{
    extendIntoRows(sheet, index, 1);
}

void extendIntoRows(TSSheet* sheet, int index, int count)
{
    // The new rows must already be in the sheet. At index 0 no row lies above, so no block can
    // span the insertion.
    if (index <= 0 || count <= 0 || index >= sheet->rows().size() || replaying(sheet->undoManager()))
        return;
    Ref<TSRow> above = sheet->rows()[index - 1];
    if (!above || !above->hasCells())
        return;
    for (const Ref<TSColumn>& column : QList<Ref<TSColumn>>(sheet->columns())) {
        TSCell* cell = column ? above->cellAtColumn(column.get()) : nullptr;
        if (!cell || !cell->isMergedCell())
            continue;
        Ref<TSMergedCell> block(static_cast<TSMergedCell*>(cell));
        // The end row's index already counts the inserted rows. With two rows inserted at 3, a
        // block that covered rows 2 to 4 now ends at 6, which is at least 5, so rows 3 and 4 take
        // it; a block ending at row 2 stays as it was. Each column of the block is met in turn and
        // fills its own slots.
        if (block->toRow() && block->toRow()->index() >= index + count)
            for (int row = index; row < index + count; ++row)
                sheet->replaceCellObjectAtColumnIndex(column->index(), row, block.get());
    }
}

void extendIntoColumn(TSSheet* sheet, int index)
{
    if (index <= 0 || index >= sheet->columns().size() || replaying(sheet->undoManager()))
        return;
    Ref<TSColumn> left = sheet->columns()[index - 1];
    if (!left)
        return;
    for (const Ref<TSRow>& row : QList<Ref<TSRow>>(sheet->rows())) {
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(left.get()) : nullptr;
        if (!cell || !cell->isMergedCell())
            continue;
        Ref<TSMergedCell> block(static_cast<TSMergedCell*>(cell));
        // The test is strict because the block must reach past the new column: one that ended at
        // index - 1 before the insertion still does, and is left alone.
        if (block->toColumn() && block->toColumn()->index() > index)
            sheet->replaceCellObjectAtColumnIndex(index, row->index(), block.get());
    }
}

// The row's slots are scanned without changing anything, then the undo action is registered with
// the old shapes, and only then do corners, anchors and slots change. The shapes must be taken
// before that last step, or undo would restore the shrunken block.
Release releaseFromRow(TSSheet* sheet, int index)
{
    Release release;
    Ref<TSRow> row = index >= 0 && index < sheet->rows().size() ? sheet->rows()[index] : nullptr;
    if (!row || !row->hasCells())
        return release;
    TSRow* previous = index > 0 ? sheet->rows()[index - 1].get() : nullptr;
    TSRow* next = index + 1 < sheet->rows().size() ? sheet->rows()[index + 1].get() : nullptr;
    std::vector<BlockShape> shapes;
    // One entry per slot, while shapes has one per block: a block three columns wide gives three
    // positions and one shape.
    std::vector<std::pair<Ref<TSMergedCell>, Ref<TSColumn>>> positions;
    std::unordered_set<TSMergedCell*> seen;
    for (const Ref<TSColumn>& column : sheet->columns()) {
        TSCell* cell = column ? row->cellAtColumn(column.get()) : nullptr;
        if (!cell || !cell->isMergedCell())
            continue;
        auto* block = static_cast<TSMergedCell*>(cell);
        const bool first = seen.insert(block).second;
        // A block of this row alone leaves with the row's cells.
        if (block->fromRow() == row.get() && block->toRow() == row.get()) {
            if (first)
                release.gone.emplace_back(block);
            // Its slots are not added to positions, so they are still in the row on return.
            continue;
        }
        positions.emplace_back(block, column);
        if (first) {
            shapes.emplace_back(block);
            release.kept.emplace_back(block);
        }
    }
    if (positions.empty())
        return release;
    registerUndo(sheet, [row, shapes, positions] {
        for (const BlockShape& shape : shapes)
            shape.restore();
        for (const auto& [block, column] : positions)
            row->setCell(block.get(), column.get());
    });
    for (const BlockShape& shape : shapes) {
        TSMergedCell* block = shape.block.get();
        // Read before any setter runs, because the anchor and the end corner are both tested
        // against the original last row. For rows 2 to 4, removing 4 ends the block at 3, removing
        // 2 starts it at 3, and removing 3 moves neither corner.
        TSRow* last = block->toRow();
        if (block->row() == row.get())
            block->setRow(successor(row.get(), last, previous, next));
        // A kept block that starts here ends further down, so there is a next row.
        if (block->fromRow() == row.get())
            block->setFromRow(next);
        if (last == row.get())
            block->setToRow(previous);
    }
    for (const auto& [block, column] : positions)
        row->removeCellAtColumn(column.get());
    return release;
}

// Unlike the row release, this leaves the slots in place, so its undo action restores corners and
// anchors alone.
Release releaseFromColumn(TSSheet* sheet, int index)
{
    Release release;
    Ref<TSColumn> column = index >= 0 && index < sheet->columns().size() ? sheet->columns()[index] : nullptr;
    if (!column)
        return release;
    TSColumn* previous = index > 0 ? sheet->columns()[index - 1].get() : nullptr;
    TSColumn* next = index + 1 < sheet->columns().size() ? sheet->columns()[index + 1].get() : nullptr;
    std::vector<BlockShape> shapes;
    std::unordered_set<TSMergedCell*> seen;
    for (const Ref<TSRow>& row : sheet->rows()) {
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(column.get()) : nullptr;
        if (!cell || !cell->isMergedCell())
            continue;
        auto* block = static_cast<TSMergedCell*>(cell);
        // A block several rows high is met once per row; the first meeting decides it.
        if (!seen.insert(block).second)
            continue;
        if (block->fromColumn() == column.get() && block->toColumn() == column.get()) {
            release.gone.emplace_back(block);
            continue;
        }
        shapes.emplace_back(block);
        release.kept.emplace_back(block);
    }
    if (shapes.empty())
        return release;
    registerUndo(sheet, [shapes] {
        for (const BlockShape& shape : shapes)
            shape.restore();
    });
    for (const BlockShape& shape : shapes) {
        TSMergedCell* block = shape.block.get();
        TSColumn* last = block->toColumn();
        if (block->column() == column.get())
            block->setColumn(successor(column.get(), last, previous, next));
        if (block->fromColumn() == column.get())
            block->setFromColumn(next);
        if (last == column.get())
            block->setToColumn(previous);
    }
    return release;
}

} // namespace TSSheetMergedLines
