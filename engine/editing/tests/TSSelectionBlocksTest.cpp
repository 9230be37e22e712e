// Moving, inserting, deleting and clearing blocks through the selection.

#include "EditingFixture.h"

#include "../../model/tests/NotificationRecorder.h"
#include "TSNotifications.h"

#include "TSColumn.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <QColor>

#include <algorithm>

namespace {

// Checks block edits made through a selection by looking at where values, formulas, comments and
// styles end up. Coordinates are zero-based with the column first, so cell(1, 4) is B5. A test
// fills the sheet, calls endEvent to close the set-up's undo step, selects a range, runs a command
// and compares the cells, often again after undo and redo. That order matters where undo is
// tested: without endEvent in between, the set-up and the command could share one step. The small
// readers accept cells that do not exist.
struct Blocks : EditingFixture {
    double value(int c, int r) const { return cell(c, r) ? cell(c, r)->doubleValue() : -1; }
    QString content(int c, int r) const { return cell(c, r) ? cell(c, r)->content() : QString(); }
    // A cell can outlive its content to carry a comment or a style, as TheFourClears shows, so a
    // missing cell and one with no expression both count as empty.
    bool empty(int c, int r) const { return !cell(c, r) || !cell(c, r)->expression(); }
    // Column B (1) holds 1..10 in rows 1..10, so the sheet has 10 rows.
    void column(int c = 1)
    {
        // The value is the one-based row number, so a displaced value tells where it came from: a
        // 7 found at row index 2 was at index 6 before.
        for (int r = 0; r < 10; ++r)
            number(c, r, r + 1);
    }
};

} // namespace

TEST_F(Blocks, DeleteShiftUpFollowsReferencesAndIsOneStep)
{
    column();
    sheet->setCellContent(QStringLiteral("=B5"), 4, 0);
    endEvent();
    const std::size_t groups = undo.undoGroupCount();
    select(1, 1, 1, 2);
    selection->deleteCellsAndShiftCellsUp();
    endEvent();
    EXPECT_EQ(undo.undoGroupCount(), groups + 1);
    // B2:B3 are deleted and the cells below rise by two, so row r now holds what row r + 2 held,
    // which was r + 3: row 1 holds 4 and row 7 holds 10.
    for (int r = 1; r <= 7; ++r)
        EXPECT_EQ(value(1, r), r + 3) << r;
    EXPECT_TRUE(empty(1, 8));
    EXPECT_TRUE(empty(1, 9));
    // The 5 went from B5 to B3 and the formula followed it. E1 is 5 before and after, so only the
    // formula's text shows that the reference was rewritten.
    EXPECT_EQ(content(4, 0), QStringLiteral("=B3"));
    EXPECT_EQ(value(4, 0), 5.0);

    undo.undo();
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(value(1, r), r + 1) << r;
    EXPECT_EQ(content(4, 0), QStringLiteral("=B5"));
    EXPECT_EQ(value(4, 0), 5.0);
    ASSERT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(value(1, 1), 4.0);
    EXPECT_EQ(content(4, 0), QStringLiteral("=B3"));
    EXPECT_TRUE(empty(1, 9));
    undo.undo();
    EXPECT_EQ(value(1, 2), 3.0);
    EXPECT_EQ(content(4, 0), QStringLiteral("=B5"));
}

TEST_F(Blocks, InsertShiftDownMovesTheColumnsBelow)
{
    column(1);
    column(2);
    sheet->setCellComment(QStringLiteral("c"), 1, 1);
    sheet->setCellBackgroundColor(QColor(Qt::blue), 2, 1);
    sheet->setCellContent(QStringLiteral("=B10"), 5, 0);
    endEvent();
    select(1, 1, 2, 1);
    selection->insertCellsAndShiftCellsDown();
    endEvent();
    EXPECT_EQ(value(1, 2), 2.0);
    EXPECT_EQ(value(2, 10), 10.0);
    EXPECT_EQ(cell(1, 2)->comment(), QStringLiteral("c"));
    EXPECT_EQ(cell(2, 2)->style()->backgroundColor(), QColor(Qt::blue));
    EXPECT_TRUE(empty(1, 1));
    EXPECT_TRUE(empty(2, 1));
    // The comment must have moved on with the old cell. The new place may have no cell at all or
    // one without a comment, and either will do.
    EXPECT_TRUE(!cell(1, 1) || cell(1, 1)->comment().isNull());
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 1), sheet->defaultStyle());
    EXPECT_EQ(content(5, 0), QStringLiteral("=B11"));
    undo.undo();
    EXPECT_EQ(value(1, 1), 2.0);
    EXPECT_EQ(content(5, 0), QStringLiteral("=B10"));
    EXPECT_EQ(cell(1, 1)->comment(), QStringLiteral("c"));
}

TEST_F(Blocks, WholeLinesInsertLinesInsteadOfMovingCells)
{
    column();
    // A first column of -1 selects whole rows, here indexes 2 and 3. Two rows are inserted above
    // them, so the 3 from index 2 is found at index 4.
    select(-1, 2, 25, 3);
    selection->insertCellsAndShiftCellsDown();
    EXPECT_EQ(value(1, 4), 3.0);
    select(3, -1, 3, 255);
    number(3, 0, 1);
    selection->insertCellsAndShiftCellsRight();
    EXPECT_EQ(value(4, 0), 1.0);
}

// Whole rows go and come as one block; with whole columns selected the rows start at -1,
// which stands for the sheet's first.
TEST_F(Blocks, WholeRowsDeleteAndInsertAsOneBlock)
{
    column();
    // Blocks declares its own content and column, which hide the fixture's functions of the same
    // names, so these calls have to name the base class.
    EditingFixture::content(2, 9, QStringLiteral("=SUM(B1:B10)"));
    const QStringList before = EditingFixture::column(2, 0, 9);
    endEvent();
    select(-1, 2, 25, 5);
    {
        // The recorder lives for the deletion alone. Four rows go, yet WillRemoveRow must be sent
        // once for the block and not once for each row.
        NotificationRecorder recorder;
        selection->deleteRows();
        EXPECT_EQ(std::count_if(recorder.notifications.begin(), recorder.notifications.end(),
                                [](const Notification& n) { return n.name == TSNotification::WillRemoveRow; }),
                  1);
    }
    EXPECT_EQ(value(1, 2), 7.0);
    // The formula rises four rows from C10 to C6, and its range loses the same four rows, B1:B10
    // becoming B1:B6. Without 3, 4, 5 and 6 the sum is 37.
    EXPECT_EQ(content(2, 5), "=SUM(B1:B6)");
    EXPECT_EQ(value(2, 5), 55.0 - 3 - 4 - 5 - 6);
    endEvent();
    undo.undo();
    EXPECT_EQ(EditingFixture::column(2, 0, 9), before);
    EXPECT_EQ(value(2, 9), 55.0);

    select(-1, 1, 25, 3);
    selection->insertCellsAndShiftCellsDown();
    EXPECT_EQ(value(1, 4), 2.0);
    // Three rows go in at index 1, inside B1:B10, so the range stretches to B1:B13 while the
    // formula itself moves from row index 9 to 12.
    EXPECT_EQ(content(2, 12), "=SUM(B1:B13)");
    endEvent();
    undo.undo();
    EXPECT_EQ(EditingFixture::column(2, 0, 9), before);

    // Columns B:C selected whole: every row of the sheet goes, from the first.
    select(1, -1, 2, sheet->maxRows());
    selection->deleteRows();
    EXPECT_TRUE(empty(1, 0));
    EXPECT_TRUE(sheet->rows().isEmpty());
    endEvent();
    undo.undo();
    EXPECT_EQ(value(1, 0), 1.0);
    EXPECT_EQ(value(2, 9), 55.0);
}

TEST_F(Blocks, MovingRowsStepsOverHiddenOnes)
{
    for (int r = 0; r < 6; ++r)
        number(0, r, r + 1);
    sheet->setRowHidden(true, 2);
    sheet->setRowHidden(true, 3);
    select(-1, 4, 25, 4);
    // The row at index 4 holds 5. Indexes 2 and 3 are hidden, so a single move passes both and
    // lands at index 2. A plain step to index 3 would leave the row below a hidden one, and the
    // user would see no change.
    selection->moveRowsUp();
    EXPECT_EQ(value(0, 2), 5.0) << "just below the visible row, above the hidden ones";
    select(-1, 2, 25, 2);
    selection->moveRowsUp();
    EXPECT_EQ(value(0, 1), 5.0);
    EXPECT_EQ(value(0, 2), 2.0);
    select(-1, 0, 25, 0);
    selection->moveRowsUp();
    EXPECT_EQ(value(0, 0), 1.0) << "nothing above the first row";
}

TEST_F(Blocks, DuplicatingRowsRebasesTheCopies)
{
    for (int r = 0; r < 5; ++r)
        number(0, r, r + 1);
    sheet->setCellContent(QStringLiteral("=A3*10"), 1, 2);
    endEvent();
    // Rows 2 and 3 are copied to 4 and 5, which pushes the old row 4 with its 5 to index 6. The
    // copied formula sits two rows lower, so its A3 becomes A5 while the original keeps A3.
    select(-1, 2, 25, 3);
    selection->duplicate();
    endEvent();
    EXPECT_EQ(value(0, 2), 3.0);
    EXPECT_EQ(content(1, 2), QStringLiteral("=A3*10"));
    EXPECT_EQ(value(0, 4), 3.0);
    EXPECT_EQ(content(1, 4), QStringLiteral("=A5*10"));
    EXPECT_EQ(value(0, 6), 5.0);
    undo.undo();
    EXPECT_EQ(value(0, 2), 3.0);
    EXPECT_EQ(value(0, 4), 5.0);
    EXPECT_EQ(content(1, 2), QStringLiteral("=A3*10"));
    undo.redo();
    EXPECT_EQ(content(1, 4), QStringLiteral("=A5*10"));

    select(0, 0, 1, 1);
    const std::size_t groups = undo.undoGroupCount();
    selection->duplicate();
    endEvent();
    EXPECT_EQ(undo.undoGroupCount(), groups) << "a plain block is not duplicated";
}

TEST_F(Blocks, TheFourClears)
{
    number(0, 0, 1);
    sheet->setCellComment(QStringLiteral("c"), 0, 0);
    sheet->setCellBackgroundColor(QColor(Qt::red), 0, 0);
    sheet->setCellContent(QStringLiteral("=A1+1"), 1, 0);
    endEvent();
    select(0, 0, 0, 0);
    // The three clears run in turn, and each must leave what the next one removes. An emptied A1
    // counts as 0 in B1, hence 0 + 1 = 1. One endEvent follows them all, so a single undo brings
    // everything back.
    selection->deleteContent();
    EXPECT_TRUE(empty(0, 0));
    EXPECT_EQ(value(1, 0), 1.0) << "the dependant sees the emptied cell";
    EXPECT_EQ(cell(0, 0)->comment(), QStringLiteral("c"));
    selection->deleteComment();
    EXPECT_TRUE(cell(0, 0)->comment().isNull());
    EXPECT_EQ(cell(0, 0)->style()->backgroundColor(), QColor(Qt::red));
    selection->deleteFormat();
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 0), sheet->defaultStyle());
    endEvent();
    undo.undo();
    EXPECT_EQ(value(0, 0), 1.0);
    EXPECT_EQ(cell(0, 0)->comment(), QStringLiteral("c"));
    EXPECT_EQ(value(1, 0), 2.0);
    select(0, 0, 1, 0);
    selection->deleteAll();
    EXPECT_TRUE(empty(0, 0) && empty(1, 0));
    EXPECT_TRUE(cell(0, 0)->comment().isNull());
}

// Dragging a block, through the view's selection or a selection made for the one command
// (which is gone by the time the user undoes), with undo and redo each one step.
TEST_F(Blocks, DraggedBlocksUndoAndRedoWhereverTheyStart)
{
    // Points are zero-based column and row, so {2, 3} is C4. For a single cell from and to are
    // equal. An empty text in the list means that the cell must have no content.
    struct Case {
        const char* name;
        bool temporary;                    // a selection made for the command alone
        bool move;
        _TSPoint from, to;                 // the dragged block
        _TSPoint target;                   // its new top-left corner
        std::vector<std::pair<_TSPoint, const char*>> after; // contents after the drag
    };
    // B2 = 7, B3 = 8, E1 = B2*2, E2 = B3+1.
    const std::vector<Case> cases{
        {"move B2 to C4", true, true, {1, 1}, {1, 1}, {2, 3}, {{{2, 3}, "7"}, {{1, 1}, ""}, {{4, 0}, "=C4*2"}}},
        {"move B2 to C4 (view)", false, true, {1, 1}, {1, 1}, {2, 3}, {{{2, 3}, "7"}, {{1, 1}, ""}, {{4, 0}, "=C4*2"}}},
        {"copy B2 to C4", true, false, {1, 1}, {1, 1}, {2, 3}, {{{2, 3}, "7"}, {{1, 1}, "7"}, {{4, 0}, "=B2*2"}}},
        {"move B2:B3 one down", true, true, {1, 1}, {1, 2}, {1, 2},
         {{{1, 1}, ""}, {{1, 2}, "7"}, {{1, 3}, "8"}, {{4, 0}, "=B3*2"}, {{4, 1}, "=B4+1"}}},
        {"move B2:B3 one up", true, true, {1, 1}, {1, 2}, {1, 0},
         {{{1, 0}, "7"}, {{1, 1}, "8"}, {{1, 2}, ""}, {{4, 0}, "=B1*2"}, {{4, 1}, "=B2+1"}}},
        {"copy B2:B3 one right", true, false, {1, 1}, {1, 2}, {2, 1}, {{{1, 1}, "7"}, {{2, 1}, "7"}, {{2, 2}, "8"}, {{4, 0}, "=B2*2"}}},
    };
    // Besides the starting cells, this lists the cells that the drags write to, so a value left
    // behind at a target after undo is caught.
    const std::vector<std::pair<_TSPoint, const char*>> before{
        {{1, 1}, "7"}, {{1, 2}, "8"}, {{2, 3}, ""}, {{1, 3}, ""}, {{1, 0}, ""}, {{2, 1}, ""}, {{2, 2}, ""},
        {{4, 0}, "=B2*2"}, {{4, 1}, "=B3+1"}};
    const auto check = [&](const std::vector<std::pair<_TSPoint, const char*>>& expected, const char* name, const char* when) {
        for (const auto& [p, text] : expected)
            EXPECT_EQ(contentAt(p.column, p.row), QString::fromLatin1(text)) << name << ", " << when << ", at " << p.column << "," << p.row;
    };
    for (const Case& c : cases) {
        // The undo list is emptied after the sheet, so neither this clearing nor an earlier case
        // can be undone in place of the drag.
        sheet->removeAllCells();
        undo.removeAllActions();
        number(1, 1, 7);
        number(1, 2, 8);
        sheet->setCellContent(QStringLiteral("=B2*2"), 4, 0);
        sheet->setCellContent(QStringLiteral("=B3+1"), 4, 1);
        endEvent();
        // The target takes the dragged block's size: B2:B3 dropped at B3 ends at row 2 + 2 - 1 =
        // 3, giving B3:B4. Source and target then share B3, where writing the 7 before the 8 has
        // been picked up would lose the 8.
        const _TSPointRange target{c.target, {c.target.column + c.to.column - c.from.column, c.target.row + c.to.row - c.from.row}};
        if (c.temporary) {
            // The selection goes out of scope at the end of this branch, before undo runs, so undo
            // and redo must work without the object that made the step.
            Ref<TSSelection> once = TSSelection::selectionWithRange(sheet.get(), c.from, c.to);
            c.move ? once->moveTo(target) : once->copyTo(target);
        } else {
            select(c.from.column, c.from.row, c.to.column, c.to.row);
            c.move ? selection->moveTo(target) : selection->copyTo(target);
        }
        endEvent();
        check(c.after, c.name, "after the drag");
        undo.undo();
        check(before, c.name, "after undo");
        EXPECT_EQ(cell(4, 0)->doubleValue(), 14.0) << c.name;
        ASSERT_TRUE(undo.canRedo()) << c.name;
        undo.redo();
        check(c.after, c.name, "after redo");
        undo.undo();
        check(before, c.name, "after the second undo");
    }
}

// Shifted cells carry their comments and styles; undo puts every one back and redo repeats
// the shift, and the undo step holds one entry for the block, not one per shifted cell.
TEST_F(Blocks, ShiftsCarryCommentsAndStylesAndUndoThemAsOneBlock)
{
    struct State {
        QStringList a, comments, colours;
    };
    const auto read = [&](int rows) {
        State s;
        for (int r = 0; r < rows; ++r) {
            s.a << contentAt(0, r);
            s.comments << (cell(0, r) ? cell(0, r)->comment() : QString());
            s.colours << sheet->styleAtColumnIndex(1, r)->backgroundColor().name();
        }
        return s;
    };
    const auto same = [](const State& x, const State& y, const char* what) {
        EXPECT_EQ(x.a, y.a) << what;
        EXPECT_EQ(x.comments, y.comments) << what;
        EXPECT_EQ(x.colours, y.colours) << what;
    };
    for (const bool insert : {true, false}) {
        std::size_t entries[2] = {0, 0};
        for (const int n : {10, 40}) {
            SCOPED_TRACE(testing::Message() << (insert ? "insert" : "delete") << " with " << n << " rows");
            sheet->removeAllCells();
            undo.removeAllActions();
            for (int r = 0; r < n; ++r) {
                number(0, r, r + 1);
                sheet->setCellComment(QStringLiteral("c%1").arg(r + 1), 0, r);
                if (r % 2 == 0)
                    sheet->setCellBackgroundColor(QColor(Qt::red), 1, r);
                sheet->setCellContent(QStringLiteral("=A%1").arg(r + 1), 1, r);
            }
            endEvent();
            // Two rows more than were filled are read, because an insertion pushes the last row to
            // index n, which a shorter reading would miss.
            const State before = read(n + 2);
            select(0, 1, 1, 1);
            insert ? selection->insertCellsAndShiftCellsDown() : selection->deleteCellsAndShiftCellsUp();
            endEvent();
            const State after = read(n + 2);
            // Row index 1 is selected and the 3 sits at index 2, so it goes to 3 on insertion and
            // to 1 on deletion. Red marks alternate rows, so finding it here and not one row
            // further down pins the shift to exactly one row.
            const int moved = insert ? 3 : 1; // where the old row 3 now is
            EXPECT_EQ(contentAt(0, moved), QStringLiteral("3"));
            EXPECT_EQ(cell(0, moved)->comment(), QStringLiteral("c3"));
            EXPECT_EQ(sheet->styleAtColumnIndex(1, moved)->backgroundColor(), QColor(Qt::red));
            EXPECT_NE(sheet->styleAtColumnIndex(1, moved + 1)->backgroundColor(), QColor(Qt::red));
            // The comparison serves as the index: 0 for 10 rows and 1 for 40. The count is read
            // before undo takes the step back.
            entries[n == 40] = undo.undoActionCount();
            undo.undo();
            same(read(n + 2), before, "after undo");
            undo.redo();
            same(read(n + 2), after, "after redo");
            undo.undo();
            same(read(n + 2), before, "after the second undo");
        }
        EXPECT_EQ(entries[0], entries[1]) << (insert ? "insert" : "delete") << ": the undo step grows with the rows";
    }
}
