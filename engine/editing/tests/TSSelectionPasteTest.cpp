// The paste engine: shapes of writing, formulas for copy and move, undo, cycles, growth.

#include "EditingFixture.h"

#include "Exception.h"
#include "TSExpression.h"
#include "TSPasteboardData.h"

namespace {

// Extends the fixture with blocks whose values tell their origin and with a paste that ends its
// own undo step. In a grid, the cell at column 1 and row 1 holds 1 * 10 + 1 + 1 = 12. Up to ten
// rows the numbers are unique, so a pasted number shows which source cell it was taken from.
struct Paste : EditingFixture {
    // A block of ncols × nrows numbers c*10+r+1 at A1.
    void grid(int ncols, int nrows)
    {
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < ncols; ++c)
                number(c, r, c * 10 + r + 1);
    }
    // A missing cell reads as -1, a number that grid never writes, so it cannot pass for a pasted
    // value.
    double value(int c, int r) const { return cell(c, r) ? cell(c, r)->doubleValue() : -1; }
    // By C++ name lookup this reader hides the fixture's content, which writes a cell. That is why
    // the tests here set formulas through sheet->setCellContent.
    QString content(int c, int r) const { return cell(c, r) ? cell(c, r)->content() : QString(); }
    // Pastes with the four leading flags set and ends the event, so that one call makes one undo
    // step. If the paste throws, endEvent is not reached; the cycle test therefore calls
    // pastePasteboardData itself.
    void paste(TSPasteboardData* data, int mode, int fc, int fr, int tc, int tr)
    {
        select(fc, fr, tc, tr);
        selection->pastePasteboardData(data, true, true, true, true, mode, false, {fc, fr}, {tc, tr});
        endEvent();
    }
};

} // namespace

TEST_F(Paste, TilingShapes)
{
    // Across and down are settled separately. A target one line wide takes the block's full size
    // in that direction; a wider one is filled exactly, by repeating the block or cutting it off.
    struct Case {
        const char* name;
        int w, h;             // block from A1
        int fc, fr, tc, tr;   // target, offset into column H (7) and row 11 (10) to stay clear of the block
        std::vector<std::tuple<int, int, double>> expected; // offsets into the target: value
        std::vector<std::pair<int, int>> untouched;
    };
    // In 2x2 onto 3x3 the offset (2,1) starts the block again and takes source (0,1), which is 2.
    // In 2x3 onto a row of 4 the height comes from the block, so (3,2) takes source (1,2), which
    // is 13.
    const std::vector<Case> cases{
        {"one onto 3x3", 1, 1, 0, 0, 2, 2, {{0, 0, 1}, {2, 2, 1}, {1, 2, 1}}, {{3, 0}, {0, 3}}},
        {"2x2 onto 3x3", 2, 2, 0, 0, 2, 2, {{0, 0, 1}, {1, 1, 12}, {2, 0, 1}, {2, 1, 2}, {0, 2, 1}, {1, 2, 11}, {2, 2, 1}}, {{3, 3}}},
        {"3x3 onto 2x2", 3, 3, 0, 0, 1, 1, {{0, 0, 1}, {1, 1, 12}}, {{2, 0}, {0, 2}}},
        {"2x3 onto a row of 4", 2, 3, 0, 0, 3, 0, {{0, 0, 1}, {2, 0, 1}, {3, 2, 13}, {1, 1, 12}}, {{4, 0}, {0, 3}}},
        {"2x3 onto a column of 5", 2, 3, 0, 0, 0, 4, {{0, 0, 1}, {1, 2, 13}, {0, 3, 1}, {1, 4, 12}}, {{2, 0}, {0, 5}}},
    };
    for (const Case& c : cases) {
        // Cells left by the previous case would make the untouched places look written, as those
        // are tested for having no cell object at all.
        sheet->removeAllCells();
        grid(c.w, c.h);
        Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, {0, 0}, {c.w - 1, c.h - 1});
        const int oc = 7, orow = 10;
        paste(data.get(), 0, oc + c.fc, orow + c.fr, oc + c.tc, orow + c.tr);
        for (auto [i, j, v] : c.expected)
            EXPECT_EQ(value(oc + i, orow + j), v) << c.name << " at " << i << "," << j;
        for (auto [i, j] : c.untouched)
            EXPECT_EQ(cell(oc + i, orow + j), nullptr) << c.name << " at " << i << "," << j;
    }
}

// Copying while graphics are selected (the empty selection) or up to a corner that names no
// cell builds a block without lines, at once, and no paste takes it.
TEST_F(Paste, ARangeWithoutACellGivesABlockWithoutLines)
{
    grid(2, 2);
    // Index -1 stands for whole lines, so the last case begins like whole columns but has no last
    // line to walk to.
    const struct {
        const char* name;
        _TSPoint from, to;
    } cases[]{
        {"the empty selection", TSNotFoundPoint, TSNotFoundPoint},
        {"up to a not-found column", {0, 0}, {NSNotFound, 1}},
        {"up to a not-found row", {0, 0}, {1, NSNotFound}},
        {"whole columns up to the not-found corner", {0, -1}, TSNotFoundPoint},
    };
    for (const auto& c : cases) {
        Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, c.from, c.to);
        EXPECT_TRUE(data->cells().isEmpty()) << c.name;
        EXPECT_TRUE(data->columns().isEmpty() && data->rows().isEmpty()) << c.name;
        EXPECT_FALSE(data->isWellFormed()) << c.name;
    }
    // The overload without corners takes the selection's own range, so the selection is made empty
    // first.
    selection->setColumnIndex(NSNotFound, NSNotFound);
    ASSERT_TRUE(selection->isEmpty());
    EXPECT_TRUE(selection->pasteboardDataWithMode(0)->cells().isEmpty());
    EXPECT_EQ(value(1, 1), 12.0);
}

TEST_F(Paste, CopyRebasesAndMoveKeepsReferences)
{
    number(0, 0, 3);
    number(0, 4, 8);
    sheet->setCellContent(QStringLiteral("=A1"), 1, 0);
    // Copied from B1 to B5, the formula goes four rows down and its relative A1 goes along to A5,
    // which holds 8.
    Ref<TSPasteboardData> copy = selection->pasteboardDataWithMode(0, {1, 0}, {1, 0});
    paste(copy.get(), 0, 1, 4, 1, 4);
    EXPECT_EQ(content(1, 4), QStringLiteral("=A5"));
    EXPECT_EQ(value(1, 4), 8.0);

    // Mode 1 is the move: the formula arrives in B6 still reading A1, because A1 lies outside the
    // moved block.
    Ref<TSPasteboardData> move = selection->pasteboardDataWithMode(1, {1, 0}, {1, 0});
    paste(move.get(), 1, 1, 5, 1, 5);
    EXPECT_EQ(content(1, 5), QStringLiteral("=A1"));
    // Inside the moved block, the reference follows it.
    Ref<TSPasteboardData> both = selection->pasteboardDataWithMode(1, {0, 0}, {1, 0});
    // A1:B1 lands on D7:E7, so the reference to A1 becomes D7. B1 must still hold its formula at
    // this point, which means that the paste above did not clear its source although it used the
    // move mode.
    paste(both.get(), 1, 3, 6, 4, 6);
    EXPECT_EQ(content(4, 6), QStringLiteral("=D7"));
    EXPECT_EQ(value(4, 6), 3.0);
}

TEST_F(Paste, MovingABlockRepointsDependantsAndUndoRestoresThem)
{
    number(0, 0, 4);
    sheet->setCellComment(QStringLiteral("kept"), 0, 0);
    // D9 depends on the moved cell without being moved itself. Its value is 8 before and after the
    // move, so the formula's text is what shows that it was repointed.
    sheet->setCellContent(QStringLiteral("=A1*2"), 3, 8);
    endEvent();
    const std::size_t groups = undo.undoGroupCount();
    select(0, 0, 0, 0);
    selection->moveTo(selection->rangeMovedTo({2, 2}));
    endEvent();
    EXPECT_EQ(content(3, 8), QStringLiteral("=C3*2"));
    EXPECT_EQ(value(3, 8), 8.0);
    EXPECT_EQ(value(2, 2), 4.0);
    // The source keeps an empty cell with its comment, and the target has the comment as well. The
    // assertion stops the test before a null cell is read.
    ASSERT_TRUE(cell(0, 0));
    EXPECT_TRUE(cell(0, 0)->isEmpty());
    EXPECT_EQ(cell(0, 0)->comment(), QStringLiteral("kept"));
    EXPECT_EQ(cell(2, 2)->comment(), QStringLiteral("kept"));
    ASSERT_EQ(undo.undoGroupCount(), groups + 1);
    undo.undo();
    EXPECT_EQ(content(3, 8), QStringLiteral("=A1*2"));
    EXPECT_EQ(value(3, 8), 8.0);
    EXPECT_EQ(value(0, 0), 4.0);
    // C3 had no cell before the move, so undo has to remove it and not just empty it.
    EXPECT_EQ(cell(2, 2), nullptr);
    undo.redo();
    EXPECT_EQ(content(3, 8), QStringLiteral("=C3*2"));
    EXPECT_EQ(value(2, 2), 4.0);
    undo.undo();
    EXPECT_EQ(content(3, 8), QStringLiteral("=A1*2"));
}

TEST_F(Paste, UndoOfAPasteIsOneStepBothWays)
{
    grid(2, 2);
    // F6 and G6 are overwritten by the paste, while F7 and G7 are new. Undo therefore has to
    // restore two old contents, one of them a formula, and to remove two cells.
    number(5, 5, 99);
    sheet->setCellContent(QStringLiteral("=F6+1"), 6, 5);
    endEvent();
    Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, {0, 0}, {1, 1});
    paste(data.get(), 0, 5, 5, 6, 6);
    EXPECT_EQ(value(5, 5), 1.0);
    EXPECT_EQ(value(6, 5), 11.0);
    undo.undo();
    EXPECT_EQ(value(5, 5), 99.0);
    EXPECT_EQ(content(6, 5), QStringLiteral("=F6+1"));
    EXPECT_EQ(value(6, 5), 100.0);
    EXPECT_EQ(cell(5, 6), nullptr);
    undo.redo();
    EXPECT_EQ(value(5, 5), 1.0);
    EXPECT_EQ(value(6, 6), 12.0);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(Paste, ACycleIsRaisedAfterTheWritesAndUndoable)
{
    number(0, 0, 1);
    sheet->setCellContent(QStringLiteral("=B2+1"), 1, 0); // B1 reads B2
    sheet->setCellContent(QStringLiteral("=D4"), 3, 4);   // one row up, pasted at B2: =B1
    sheet->setCellContent(QStringLiteral("=$A$1*3"), 4, 4); // beside it, off the cycle
    endEvent();
    // From D5:E5 to B2:C2 the block goes two columns left and three rows up. The relative =D4
    // turns into =B1 and closes the cycle with the =B2+1 in B1, whereas the absolute $A$1 beside
    // it stays.
    Ref<TSPasteboardData> block = selection->pasteboardDataWithMode(0, {3, 4}, {4, 4});
    select(1, 1, 1, 1);
    try {
        selection->pastePasteboardData(block.get(), true, true, true, true, 0, false, {1, 1}, {1, 1});
        FAIL() << "no cycle reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), QStringLiteral("CircularReference"));
        EXPECT_EQ(e.reason(), QStringLiteral("B1"));
    }
    EXPECT_EQ(content(1, 1), QStringLiteral("=B1")) << "the write stays until undone";
    EXPECT_EQ(value(2, 1), 3.0) << "what is off the cycle is evaluated";
    // The event is ended although the paste threw, so that its writes form the step that is undone
    // next.
    endEvent();
    undo.undo();
    ASSERT_TRUE(cell(1, 1)); // B1 reads it: an empty cell was there before
    EXPECT_EQ(cell(1, 1)->expression(), nullptr);
    EXPECT_EQ(cell(2, 1), nullptr);
    // B2 is empty again and counts as 0, which makes B1 0 + 1.
    EXPECT_EQ(value(1, 0), 1.0);
}

TEST_F(Paste, GrowthOfDynamicAgainstFixedSheets)
{
    grid(2, 2);
    Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, {0, 0}, {1, 1});
    // maxColumns is the index of the last column and not a count, so 1 leaves A and B. The 2x2
    // block pasted at B5 has room for its first column there, and its second is cut off.
    sheet->setMaxColumns(1);
    paste(data.get(), 0, 1, 4, 1, 4);
    EXPECT_EQ(value(1, 4), 1.0);
    EXPECT_EQ(value(1, 5), 2.0);
    EXPECT_EQ(sheet->maxColumns(), 1) << "a fixed sheet is never grown";

    // With a dynamic size, the paste at B8 needs column C, index 2, and extends the sheet just
    // that far.
    sheet->setDynamicSize(true);
    paste(data.get(), 0, 1, 7, 1, 7);
    EXPECT_EQ(sheet->maxColumns(), 2);
    EXPECT_EQ(value(2, 7), 11.0);
    EXPECT_EQ(value(2, 8), 12.0);
}

TEST_F(Paste, EmptyPlacesClearAndValuesOnlyPastesNoZeros)
{
    number(0, 0, 5);
    sheet->setCellComment(QStringLiteral("only a comment"), 0, 1);
    number(3, 0, 7);
    number(3, 1, 8);
    sheet->setCellComment(QStringLiteral("old"), 3, 2);
    // The three source places are a number, a cell with nothing but a comment, and no cell. They
    // meet targets holding 7, 8 and a comment.
    Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, {0, 0}, {0, 2});
    select(3, 0, 3, 2);
    // Of the four leading flags the second alone is set, and it brings contents without comments.
    // A2 has no content to give, so the 8 in D2 is cleared.
    selection->pastePasteboardData(data.get(), false, true, false, false, 0, false, {3, 0}, {3, 2});
    EXPECT_EQ(value(3, 0), 5.0);
    ASSERT_TRUE(cell(3, 1));
    EXPECT_TRUE(cell(3, 1)->isEmpty()) << "a comment-only cell pastes as nothing, not 0";
    EXPECT_EQ(cell(3, 2)->comment(), QStringLiteral("old"));
    selection->pastePasteboardData(data.get(), true, true, true, true, 0, false, {3, 0}, {3, 2});
    EXPECT_EQ(cell(3, 2)->comment(), QString()) << "an absent comment removes the target's";
    EXPECT_EQ(cell(3, 1)->comment(), QStringLiteral("only a comment"));
}

TEST_F(Paste, WholeSheetAttributesReachTheLastColumn)
{
    // Index 25 is column Z and 255 is row 256, the last lines of the sheet; a loop that ended one
    // short would miss them.
    sheet->setColumnWidth(90, 25);
    sheet->setRowHeight(30, 255);
    // Corners from -1 take whole lines in both directions. Pasted onto the single cell A1, the
    // block keeps its full size and brings its widths and heights along.
    Ref<TSPasteboardData> data = selection->pasteboardDataWithMode(0, {-1, -1}, {25, 255});
    auto other = makeRef<TSSheet>(QStringLiteral("Other"));
    other->setDocument(document.get());
    auto target = makeRef<TSSelection>(other.get());
    target->setRangeFromColumnIndex(0, 0, 0, 0);
    target->pastePasteboardData(data.get(), true, true, true, true, 0, false, {0, 0}, {0, 0});
    EXPECT_EQ(other->columnWidthAtIndex(25), 90.0f);
    EXPECT_EQ(other->rowHeightAtIndex(255), 30.0f);
    target = nullptr;
    other->close();
}
