#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <gtest/gtest.h>

namespace {

using MergedCells = CellSheetFixture;

struct Snapshot {
    TSCell* object;
    QString value;
    QString comment;
    TSStyle* style;
    TSExpression* expression;
    bool operator==(const Snapshot&) const = default;
};

std::vector<Snapshot> snapshot(TSSheet* sheet, int columns, int rows)
{
    std::vector<Snapshot> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            cells.push_back(cell ? Snapshot{cell, cell->stringValue(), cell->comment(), cell->style(), cell->expression()}
                                 : Snapshot{nullptr, {}, {}, nullptr, nullptr});
        }
    return cells;
}

} // namespace

TEST_F(MergedCells, MergeCoversTheRectangleWithOneBlock)
{
    number(0, 0, 1);
    sheet->mergeCellsFrom({0, 0}, {2, 1}, {0, 0});
    TSCell* block = cell(0, 0);
    ASSERT_TRUE(block && block->isMergedCell());
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 2; ++c)
            EXPECT_EQ(cell(c, r), block);
    auto* merged = static_cast<TSMergedCell*>(block);
    EXPECT_EQ(merged->numberOfColumns(), 3);
    EXPECT_EQ(merged->numberOfRows(), 2);
    EXPECT_EQ(merged->pointRange(), (_TSPointRange{{0, 0}, {2, 1}}));
    EXPECT_EQ(merged->doubleValue(), 1.0);
    EXPECT_EQ(cell(3, 0), nullptr);
}

TEST_F(MergedCells, AnchorInsideTheBlockShowsItsContentAndStyle)
{
    auto style = makeRef<TSStyle>();
    text(1, 1, QStringLiteral("middle"));
    cell(1, 1)->setStyle(style.get());
    sheet->mergeCellsFrom({0, 0}, {2, 2}, {1, 1});
    TSCell* block = cell(0, 0);
    EXPECT_EQ(block->point(), (_TSPoint{1, 1}));
    EXPECT_EQ(block->stringValue(), "middle");
    EXPECT_EQ(block->style(), style.get());
}

TEST_F(MergedCells, MergeSplitAndTwoUndosGiveBackTheOriginalCells)
{
    number(0, 0, 1);
    text(1, 0, QStringLiteral("two"));
    sumOf(0, 1, {{0, 0}});
    sheet->setCellComment(QStringLiteral("note"), 1, 1);
    auto style = makeRef<TSStyle>();
    cell(1, 0)->setStyle(style.get());
    endEvent();
    const auto before = snapshot(sheet.get(), 3, 3);

    sheet->mergeCellsFrom({0, 0}, {1, 1}, {0, 0});
    endEvent();
    const auto merged = snapshot(sheet.get(), 3, 3);
    sheet->splitMergedCellAtColumnIndex(1, 1);
    endEvent();
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 1; ++c)
            EXPECT_FALSE(cell(c, r)->isMergedCell());
    EXPECT_EQ(cell(0, 0)->doubleValue(), 1.0);
    EXPECT_EQ(cell(1, 1)->expression(), nullptr);

    undo.undo();
    EXPECT_EQ(snapshot(sheet.get(), 3, 3), merged);
    undo.undo();
    EXPECT_EQ(snapshot(sheet.get(), 3, 3), before);
    undo.redo();
    EXPECT_TRUE(cell(1, 1)->isMergedCell());
    undo.undo();
    EXPECT_EQ(snapshot(sheet.get(), 3, 3), before);
    number(0, 0, 4);
    EXPECT_EQ(cell(0, 1)->doubleValue(), 4.0); // the restored formula reads again
}

TEST_F(MergedCells, UndoOfAMergeOverEmptyPositionsLeavesThemEmpty)
{
    // Cells at the first, a middle and the last position; every other position is empty.
    number(0, 0, 1);
    text(2, 1, QStringLiteral("middle"));
    sheet->setCellComment(QStringLiteral("note"), 3, 2);
    endEvent();
    const auto before = snapshot(sheet.get(), 5, 4);

    sheet->mergeCellsFrom({0, 0}, {3, 2}, {0, 0});
    endEvent();
    TSCell* block = cell(0, 0);
    ASSERT_TRUE(block && block->isMergedCell());
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 3; ++c)
            EXPECT_EQ(cell(c, r), block) << c << "," << r;

    undo.undo();
    EXPECT_EQ(snapshot(sheet.get(), 5, 4), before);
    undo.redo();
    EXPECT_EQ(cell(1, 2), cell(0, 0));
    EXPECT_TRUE(cell(1, 2)->isMergedCell());
    undo.undo();
    EXPECT_EQ(snapshot(sheet.get(), 5, 4), before);
}

TEST_F(MergedCells, FormulaFollowsItsCellThroughMergeAndSplit)
{
    number(0, 1, 3);          // A2
    sumOf(0, 2, {{0, 1}, {0, 1}}); // A3 = A2*2
    sheet->mergeCellsFrom({0, 0}, {1, 1}, {0, 1});
    EXPECT_EQ(cell(0, 2)->doubleValue(), 6.0);
    number(0, 1, 5); // typing into the block
    EXPECT_EQ(cell(0, 2)->doubleValue(), 10.0);
    sheet->splitMergedCellAtColumnIndex(0, 0);
    EXPECT_FALSE(cell(0, 1)->isMergedCell());
    EXPECT_EQ(cell(0, 2)->doubleValue(), 10.0);
    number(0, 1, 7);
    EXPECT_EQ(cell(0, 2)->doubleValue(), 14.0);
}

TEST_F(MergedCells, SplitOutsideABlockDoesNothingAndChecksIndexes)
{
    number(0, 0, 1);
    TSCell* plain = cell(0, 0);
    sheet->splitMergedCellAtColumnIndex(0, 0);
    sheet->splitMergedCellAtColumnIndex(4, 4);
    EXPECT_EQ(cell(0, 0), plain);
    EXPECT_EQ(cell(4, 4), nullptr);
    EXPECT_EQ(reasonOf([&] { sheet->splitMergedCellAtColumnIndex(-2, 0); }),
              "TSSheet splitMergedCellAtColumnIndex: atRowIndex: - Invalid columnIndex:-2");
}
