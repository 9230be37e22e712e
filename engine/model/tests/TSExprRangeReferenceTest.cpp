// Range references: the cells they list, how they follow the sheet's rows and columns, how
// they recalculate the formula that holds them, and their texts.

#include "SheetTestFixture.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSExprDate.h"
#include "TSExprEmptyCell.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSLocale.h"
#include "TSLocaleEntry.h"
#include "TSRow.h"

#include <QTimeZone>

namespace {

// Zero-based column and row indexes go in and A1 texts come out, so (2, 0) is C1. The tests lean
// on endEvent() closing one undo step per call: every later undo.undo() takes back exactly what
// was done between two of them.
struct Ranges : CellSheetFixture {
    // SUM or COUNT over the range text, stored at (c, r).
    TestRangeSum* formula(int c, int r, const QString& range, TestRangeSum::Kind kind = TestRangeSum::Sum)
    {
        // The node holds the range and the cell holds the node, so the raw pointer returned below
        // stays usable while the formula is in the sheet.
        Ref<TSExprRangeReference> reference = TSExprRangeReference::create(range, sheet.get());
        EXPECT_TRUE(reference) << range.toStdString();
        auto node = makeRef<TestRangeSum>(reference.get(), kind);
        sheet->setCellExpression(node.get(), c, r, false);
        endEvent();
        return node.get();
    }
    // The cast is unchecked: it holds for nodes built by formula(), whose operand is the range
    // made there.
    static TSExprRangeReference* rangeOf(TestRangeSum* node) { return static_cast<TSExprRangeReference*>(node->operand()); }
    double valueAt(int c, int r) const { return sheet->cellDoubleValueAtColumnIndex(c, r); }
    // The cells a range lists, as A1 texts ("-" for an empty position).
    QStringList listed(const TSExprRangeReference* range) const
    {
        QStringList names;
        for (const Ref<TSExpression>& e : range->allExpressions()) {
            // The placeholder listed for an empty position is no TSCell, so the cast gives null
            // and the name becomes "-".
            auto* c = dynamic_cast<TSCell*>(e.get());
            names << (c ? TSColumn::stringForIndex(c->column()->index()) + TSRow::stringForIndex(c->row()->index())
                        : QStringLiteral("-"));
        }
        return names;
    }
    // Both bounds are inclusive, and the whole block is one undo step: fill(0, 2, 0, 4) puts a 1
    // into each of the 15 cells A1 to C5.
    void fill(int fromColumn, int toColumn, int fromRow, int toRow)
    {
        for (int c = fromColumn; c <= toColumn; ++c)
            for (int r = fromRow; r <= toRow; ++r)
                number(c, r, 1);
        endEvent();
    }
};

} // namespace

TEST_F(Ranges, ListOrderFollowsTheShape)
{
    fill(0, 2, 0, 2);
    // A range taller than wide is listed column by column, others row by row: A1:B3 gives A1 A2 A3
    // before B1, while the square A1:B2 gives A1 B1 A2 B2. C3:D4 overlaps the filled block in C3
    // alone, so three positions stay empty.
    struct Case {
        const char* text;
        const char* cells;
    } cases[] = {
        {"A1:A3", "A1 A2 A3"},
        {"A1:C1", "A1 B1 C1"},
        {"A1:B2", "A1 B1 A2 B2"},
        {"A1:B3", "A1 A2 A3 B1 B2 B3"},
        {"C3:D4", "C3 - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<TSExprRangeReference> range = TSExprRangeReference::create(c.text, sheet.get());
        ASSERT_TRUE(range);
        EXPECT_EQ(listed(range.get()).join(u' '), c.cells);
        // Empty positions count too: "C3 - - -" splits into four entries.
        EXPECT_EQ(range->numberOfCells(), QString(c.cells).split(u' ').size());
    }
    Ref<TSExprRangeReference> range = TSExprRangeReference::create("C3:D4", sheet.get());
    // Position 1 is D3, which has no cell; it yields the shared empty cell expression, not a null
    // reference.
    EXPECT_EQ(range->allExpressions().at(1).get(), TSExprEmptyCell::emptyCellExpression());
    EXPECT_TRUE(range->isMatrix());
    EXPECT_EQ(range->matrixSize().width, 2);
    EXPECT_EQ(range->expressionAtMatrixX(0, 0).get(), cell(2, 2));
}

TEST_F(Ranges, CornersTypedBackwardsAreOrderedWithTheirFlags)
{
    // The dollar signs travel with their corner: $B$7 becomes the end of the range and stays
    // fixed, while A1 becomes its beginning and stays relative.
    Ref<TSExprRangeReference> range = TSExprRangeReference::create("$B$7:A1", sheet.get());
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:$B$7");
    EXPECT_FALSE(range->isFromFixedColumn());
    EXPECT_TRUE(range->isToFixedRow());
    EXPECT_EQ(TSExprRangeReference::create("a1..b7", sheet.get())->descriptionWithLocale({}), "A1:B7");
    // Row texts start at 1, so B0 names no row. This text, a corner without a row and the column
    // ABC each give null instead of a partial range.
    EXPECT_EQ(TSExprRangeReference::create("A1:B0", sheet.get()), nullptr);
    EXPECT_EQ(TSExprRangeReference::create("A1:B", sheet.get()), nullptr);
    EXPECT_EQ(TSExprRangeReference::create("A1:ABC3", sheet.get()), nullptr);

    auto costs = makeRef<TSSheet>("Costs");
    document->addSheet(costs.get());
    document->addSheet(sheet.get());
    // The sheet name is matched without regard to case, and the text then shows the sheet's own
    // spelling, Costs.
    Ref<TSExprRangeReference> qualified = TSExprRangeReference::create("costs!a1:b7", sheet.get());
    ASSERT_TRUE(qualified);
    EXPECT_EQ(qualified->sheet(), costs.get());
    EXPECT_EQ(qualified->descriptionWithLocale({}), "Costs!A1:B7");
    const QVariantMap spoken{{TSLocaleType, TSUniversalAccessLocaleType}};
    EXPECT_EQ(qualified->descriptionWithLocale(spoken), "range sheet Costs A1 till B7");
    // A qualifier naming the sheet that holds the range is accepted but left out of the text.
    EXPECT_EQ(TSExprRangeReference::create("sheet1!a1:b2", sheet.get())->descriptionWithLocale({}), "A1:B2");

    // A named column shows its name and a dot before the row, so A1 reads Price.1; column B has no
    // name and keeps its letter.
    sheet->setColumnName("Price", 0);
    EXPECT_EQ(TSExprRangeReference::create("A1:B7", sheet.get())->descriptionWithLocale({}), "Price.1:B7");

    // Made from two references, ordered per axis.
    Ref<TSExprReference> b1 = TSExprReference::create("$B1", sheet.get());
    Ref<TSExprReference> a3 = TSExprReference::create("A$3", sheet.get());
    // Each axis is sorted on its own and takes its flag along: the columns give A and $B, the rows
    // 1 and $3. The corners Price.1 and $B$3 therefore match neither of the two references given.
    EXPECT_EQ(TSExprRangeReference::createFromReferenz(b1.get(), a3.get())->descriptionWithLocale({}), "Price.1:$B$3");
    costs->close();
    document->close();
}

TEST_F(Ranges, RecalculatesOnChangesAndOnCellsAddedOrRemoved)
{
    number(0, 0, 2);
    number(0, 2, 3);
    endEvent();
    // A1 and A3 hold 2 and 3, so the sum starts at 5 and the count at 2. Watching both tells a
    // changed value from a changed number of cells.
    TestRangeSum* sum = formula(2, 0, "A1:A4");
    TestRangeSum* count = formula(2, 1, "A1:A4", TestRangeSum::Count);
    EXPECT_EQ(valueAt(2, 0), 5.0);
    EXPECT_EQ(valueAt(2, 1), 2.0);

    number(0, 2, 10);
    endEvent();
    EXPECT_EQ(valueAt(2, 0), 12.0);

    // Typing into an empty position inside the range.
    number(0, 3, 1);
    endEvent();
    EXPECT_EQ(valueAt(2, 0), 13.0);
    EXPECT_EQ(valueAt(2, 1), 3.0);

    // An empty cell made by a reference counts as the number 0.
    Ref<TSExprReference> made = TSExprReference::create("A2", sheet.get());
    // A2 now exists, so the count rises from 3 to 4, while the sum would stay at 13. No endEvent()
    // is needed before the new count can be read.
    EXPECT_EQ(valueAt(2, 1), 4.0);

    sheet->removeCellAtColumnIndex(0, 2);
    endEvent();
    // Without A3 and its 10, A1 and A4 leave 2 + 1 = 3; the count still includes the empty A2.
    EXPECT_EQ(valueAt(2, 0), 3.0);
    EXPECT_EQ(valueAt(2, 1), 3.0);
    undo.undo();
    EXPECT_EQ(valueAt(2, 0), 13.0);

    // A change outside the range does not reach it.
    const int before = sum->evaluations;
    // A6 lies in the range's column but below its last row; B1 lies in its first row but in the
    // next column.
    number(0, 5, 100);
    number(1, 0, 100);
    endEvent();
    EXPECT_EQ(sum->evaluations, before);
    EXPECT_EQ(valueAt(2, 0), 13.0);
    EXPECT_GT(count->evaluations, 0);
}

TEST_F(Ranges, FollowRowAndColumnInsertions)
{
    fill(0, 2, 0, 4);
    TestRangeSum* sum = formula(5, 0, "A1:C5");
    TSExprRangeReference* range = rangeOf(sum);
    EXPECT_EQ(valueAt(5, 0), 15.0);

    // Index 1 lies between the corners, so the range grows to four columns. The formula itself
    // moves from column 5 to 6, which is why the next value is read there.
    sheet->insertColumnAtIndex(1);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:D5");
    number(1, 2, 7);
    endEvent();
    EXPECT_EQ(valueAt(6, 0), 22.0);

    // An insertion before the first column shifts both corners and leaves the size alone; the
    // formula moves on to column 7.
    sheet->insertColumnAtIndex(0);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "B1:E5");

    sheet->insertRowAtIndex(2);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "B1:E6");
    // B to E are 4 columns and 1 to 6 are 6 rows, which makes 24 positions, the unfilled ones
    // included.
    EXPECT_EQ(range->numberOfCells(), 24);
    number(2, 2, 1);
    endEvent();
    EXPECT_EQ(valueAt(7, 0), 23.0);

    sheet->insertRowAtIndex(0);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "B2:E7");
    EXPECT_EQ(valueAt(7, 1), 23.0);

    // The first undo takes back the row inserted at the top, the second the 1 typed into the
    // inserted row, so 23 drops to 22 while the range keeps its six rows.
    undo.undo();
    undo.undo();
    EXPECT_EQ(range->descriptionWithLocale({}), "B1:E6");
    EXPECT_EQ(valueAt(7, 0), 22.0);
}

TEST_F(Ranges, ManyRangesOverOneRowFollowItsInsertionAndRemoval)
{
    // More ranges over the row than the index keeps on the stack, in an order it must restore:
    // the sanitizer build reports a buffer lost on the way.
    fill(0, 0, 0, 9);
    std::vector<TestRangeSum*> sums;
    // The starts cycle through A1 to A5, so ranges with different first rows alternate. The
    // formulas sit from row index 20 down, clear of the rows being edited.
    for (int i = 0; i < 100; ++i)
        sums.push_back(formula(2 + i % 20, 20 + i / 20, QStringLiteral("A%1:A10").arg(1 + i % 5)));
    // Index 5 is below every start and above the common end, so each range grows to A11. Removing
    // index 7 brings it back to A10.
    sheet->insertRowAtIndex(5);
    endEvent();
    sheet->removeRowAtIndex(7);
    endEvent();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rangeOf(sums[i])->descriptionWithLocale({}), QStringLiteral("A%1:A10").arg(1 + i % 5)) << i;
    // The inserted row is empty and the removed one held a 1, so nine of the ten ones remain. The
    // formula went down a row and came up again, back to row index 20.
    EXPECT_EQ(valueAt(2, 20), 9.0);
}

TEST_F(Ranges, DeletedCornersMoveInwardAndUndoRestoresThem)
{
    fill(0, 2, 0, 4);
    number(1, 0, 5);
    endEvent();
    // Away from the lines that go; the owning cell is found wherever it moved.
    TestRangeSum* sum = formula(6, 10, "A1:C5");
    TSExprRangeReference* range = rangeOf(sum);
    // The total is read through the cell that holds the range, so no index has to be adjusted
    // after a removal.
    auto total = [range] { return range->cell()->doubleValue(); };
    // Fourteen cells hold 1 and B1 holds 5, which gives 19. The 5 shows whether the right line
    // went: removing column A leaves 14, removing column B leaves 10.
    EXPECT_EQ(total(), 19.0);

    // The first corner moves to the old column B, which is then renumbered to A; the text
    // therefore changes only at its end.
    sheet->removeColumnAtIndex(0);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:B5");
    EXPECT_EQ(total(), 14.0);
    undo.undo();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C5");
    EXPECT_EQ(total(), 19.0);

    // A column inside, and then the last one: the sum drops what went.
    sheet->removeColumnAtIndex(1);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:B5");
    EXPECT_EQ(total(), 10.0);
    // After the previous removal index 1 is the old column C, the range's last, so the end corner
    // moves inward to A.
    sheet->removeColumnAtIndex(1);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:A5");
    EXPECT_EQ(total(), 5.0);
    undo.undo();
    undo.undo();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C5");
    EXPECT_EQ(total(), 19.0);

    sheet->removeRowAtIndex(4);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C4");
    EXPECT_EQ(total(), 16.0);
    // This row holds B1 with its 5, so the total falls by 7, from 16 to 9; the other two rows
    // removed here take 4 and 3.
    sheet->removeRowAtIndex(0);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C3");
    EXPECT_EQ(total(), 9.0);
    sheet->removeRowAtIndex(1);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C2");
    EXPECT_EQ(total(), 6.0);
    undo.undo();
    undo.undo();
    undo.undo();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:C5");
    EXPECT_EQ(total(), 19.0);
}

TEST_F(Ranges, DeletingTheOnlyLineBreaksTheRange)
{
    fill(0, 0, 0, 4);
    TestRangeSum* count = formula(2, 0, "A1:A5", TestRangeSum::Count);
    TSExprRangeReference* range = rangeOf(count);
    EXPECT_EQ(valueAt(2, 0), 5.0);
    // Both corners lie in column A, so neither has another column of the range to move to. The
    // rows survive and still show in the text as 1 and 5.
    sheet->removeColumnAtIndex(0);
    endEvent();
    EXPECT_EQ(range->descriptionWithLocale({}), "#REF!1:#REF!5");
    // The formula has moved from C1 to B1. A count over the broken range gives 0, although
    // checkReference() throws for it.
    EXPECT_EQ(valueAt(1, 0), 0.0);
    EXPECT_TRUE(range->isEmpty());
    EXPECT_THROW(range->checkReference(), Exception);
    undo.undo();
    EXPECT_EQ(range->descriptionWithLocale({}), "A1:A5");
    EXPECT_EQ(valueAt(2, 0), 5.0);
}

// Undoing the making of the rows a range's corners made takes each row object out of the
// sheet without a row removal the range hears of: the range is broken once its first row
// has gone, whichever corner goes first.
TEST_F(Ranges, ARowLeavingTheSheetUnannouncedBreaksTheRangeItBegins)
{
    for (const bool lastFirst : {true, false}) {
        // The arguments are column, fixed flag, row, fixed flag for each corner. Building the
        // range makes the rows it needs, and endEvent() closes that as the step undone below.
        auto range = makeRef<TSExprRangeReference>(sheet.get(), 0, false, 1, false, 0, false, 3, false);
        endEvent();
        ASSERT_EQ(range->descriptionWithLocale({}), "A2:A4");
        // The reference keeps the row object alive after it has left the sheet, so that its index
        // can still be read as -1.
        Ref<TSRow> first(range->fromRow());
        if (lastFirst) {
            undo.undo();
        } else {
            // The first row alone, through the same replacement the undo makes.
            sheet->replaceRowAtIndex(1, nullptr);
            endEvent();
        }
        EXPECT_EQ(first->index(), -1);
        EXPECT_EQ(range->fromRow(), nullptr) << lastFirst;
        EXPECT_EQ(range->toRow(), nullptr) << lastFirst;
        EXPECT_TRUE(range->isEmpty()) << lastFirst;
        EXPECT_THROW(range->checkReference(), Exception) << lastFirst;
    }
}

// A row with a name of its own announces no new name when it is renumbered: a range that
// ends on one learns from the insertion alone that it spans more rows, and its formula is
// evaluated again, once, as for a range ending on any other row.
TEST_F(Ranges, RowsInsertedInsideARangeEndingOnANamedRowReachItsFormula)
{
    fill(0, 0, 0, 4);
    // Both ranges start at A1, but only the second ends on the row named below. The first shows
    // what a range ending on an unnamed row does under the same insertion.
    TestRangeSum* plain = formula(2, 0, "A1:A4");
    TestRangeSum* named = formula(3, 0, "A1:A5");
    sheet->rowAtIndex(4)->setName(QStringLiteral("Total"));
    const struct {
        const char* what;
        int index, count;
    } cases[] = {{"one row", 2, 1}, {"a block", 1, 3}};
    for (const auto& c : cases) {
        // The counters are read afresh for each case, so evaluations caused by the previous undo
        // are not counted.
        const int plainBefore = plain->evaluations, namedBefore = named->evaluations;
        // Both insertion points lie inside both ranges and below row 0, where the formulas stay.
        // The named range goes from 5 cells to 6, then from 5 to 8.
        sheet->insertRowsAtIndex(c.index, c.count);
        endEvent();
        EXPECT_EQ(rangeOf(named)->numberOfCells(), 5 + c.count) << c.what;
        EXPECT_EQ(plain->evaluations - plainBefore, 1) << c.what;
        EXPECT_EQ(named->evaluations - namedBefore, 1) << c.what;
        undo.undo();
    }
}

TEST_F(Ranges, MovesInAndOutOfTheSpan)
{
    fill(0, 0, 0, 9);
    number(0, 8, 50);
    endEvent();
    TestRangeSum* sum = formula(2, 0, "A1:A4");
    EXPECT_EQ(valueAt(2, 0), 4.0);
    // The row holding 50 lands between A1 and A2, so the range stretches by one row and the sum
    // becomes 4 + 50. Undoing the move takes it out again.
    sheet->moveRowFromIndex(8, 1);
    endEvent();
    EXPECT_EQ(rangeOf(sum)->descriptionWithLocale({}), "A1:A5");
    EXPECT_EQ(valueAt(2, 0), 54.0);
    undo.undo();
    EXPECT_EQ(valueAt(2, 0), 4.0);
}

TEST_F(Ranges, ValuesOfTheFirstEntryAndTimes)
{
    // The date and the UTC zone are the same for every value, so the times differ by the hour
    // alone.
    auto time = [](int hour) { return TSExprTime::dateWithCalendarDate(QDateTime(QDate(1904, 1, 1), QTime(hour, 0), QTimeZone::utc())); };
    sheet->setCellExpression(time(8).get(), 0, 0, false);
    sheet->setCellExpression(time(9).get(), 0, 2, false);
    text(1, 0, "x");
    sheet->setCellExpression(time(9).get(), 1, 1, false);
    number(2, 1, 4);
    sheet->setCellExpression(time(9).get(), 2, 0, false);
    endEvent();
    EXPECT_TRUE(TSExprRangeReference::create("A1:A3", sheet.get())->isTime()); // time, empty, time
    // Text and empty positions do not stop a range from being a time, but the number in C2 does.
    // B1:B2 is a string as well, its first entry being text.
    EXPECT_TRUE(TSExprRangeReference::create("B1:B2", sheet.get())->isTime()); // text, time
    EXPECT_FALSE(TSExprRangeReference::create("C1:C2", sheet.get())->isTime()); // time, number
    EXPECT_TRUE(TSExprRangeReference::create("B1:B2", sheet.get())->isString());
    Ref<TSExprRangeReference> empty = TSExprRangeReference::create("E5:E6", sheet.get());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->isNumber());
    // With no entry to take a value from, the range throws instead of answering 0.
    EXPECT_THROW(empty->doubleValue(), Exception);
}

TEST_F(Ranges, BulkTransactionEvaluatesTheSumOnce)
{
    TestRangeSum* sum = formula(2, 0, "A1:A50");
    // Taken after formula() has stored the sum, so only evaluations caused by the transaction
    // count.
    const int before = sum->evaluations;
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(nullptr);
    {
        // The block ends the open transaction before fireChanges() is called, so all fifty new
        // cells reach the sum together.
        TSChangeController::OpenTransaction open(controller.get());
        for (int r = 0; r < 50; ++r)
            sheet->createCellAtColumnIndex(0, r)->setExpressionWithController(TSExprNumber::numberWithDouble(r).get(),
                                                                                controller.get());
    }
    controller->fireChanges();
    // Checked before the value is read, so that reading it cannot add to the count. The cells hold
    // 0 to 49, which add up to 49 * 50 / 2 = 1225.
    EXPECT_EQ(sum->evaluations, before + 1);
    EXPECT_EQ(valueAt(2, 0), 1225.0);
}

TEST_F(Ranges, TypedRangeGoesThroughTheParser)
{
    fill(0, 0, 0, 2);
    sheet->setCellContent("=A1:A3", 2, 0);
    endEvent();
    // The range is the cell's whole expression here, with no sum around it.
    auto* range = dynamic_cast<TSExprRangeReference*>(cell(2, 0)->expression());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(sheet->cellContentAtColumnIndex(2, 0), "=A1:A3");
    // A bare range takes the value of its first entry: 1 from A1, not the total of 3.
    EXPECT_EQ(valueAt(2, 0), 1.0);
    number(0, 0, 6);
    endEvent();
    EXPECT_EQ(valueAt(2, 0), 6.0);
}

// A range over one row and several columns, as a row's total, hears of its own cells only,
// before and after the lines around it move.
TEST_F(Ranges, ARangeOverOneRowHearsOfItsCellsOnly)
{
    fill(0, 4, 0, 3);
    // The two ranges cross in B2, so a change there must reach both formulas, and one elsewhere in
    // either range just its own.
    TestRangeSum* row = formula(6, 1, "B2:D2");
    TestRangeSum* column = formula(7, 1, "B1:B3");
    EXPECT_EQ(valueAt(6, 1), 3.0);
    struct Case {
        int column, row;
        bool rowHears, columnHears;
    };
    // Each case is its own event and so its own undo step, which the undos at the end rely on.
    // Comparing the counters before and after shows who heard of it, whatever the resulting value.
    auto check = [&](const std::vector<Case>& cases, double value) {
        for (const Case& k : cases) {
            const int rowBefore = row->evaluations;
            const int columnBefore = column->evaluations;
            number(k.column, k.row, value);
            endEvent();
            EXPECT_EQ(row->evaluations > rowBefore, k.rowHears) << k.column << "," << k.row;
            EXPECT_EQ(column->evaluations > columnBefore, k.columnHears) << k.column << "," << k.row;
        }
    };
    // C2 is in the row range alone and B2 in both. E2 and A2 flank the row range, and C1 lies
    // above it. B2 and C2 become 2, so the total is 2 + 2 + 1 = 5.
    check({{2, 1, true, false}, {1, 1, true, true}, {4, 1, false, false}, {2, 0, false, false}, {0, 1, false, false}}, 2);
    EXPECT_EQ(valueAt(6, 1), 5.0);

    sheet->insertColumnAtIndex(0);
    sheet->insertRowAtIndex(0);
    endEvent();
    EXPECT_EQ(rangeOf(row)->descriptionWithLocale({}), "C3:E3");
    // Everything has moved by one column and one row: E3 is the row range's last cell, C3 the
    // crossing, F3 and D2 lie outside. The total is 4 + 2 + 4 = 10.
    check({{4, 2, true, false}, {5, 2, false, false}, {2, 2, true, true}, {3, 1, false, false}}, 4);
    EXPECT_EQ(valueAt(7, 2), 10.0);
    // Undoing the edit above the row, then the one inside it.
    undo.undo();
    EXPECT_EQ(valueAt(7, 2), 10.0);
    // This undo puts C3 back from 4 to 2, so the total drops to 8. Setting D3 from 2 to 5 then
    // gives 11, which shows the formula still listens after the undos.
    undo.undo();
    EXPECT_EQ(valueAt(7, 2), 8.0);
    check({{3, 2, true, false}}, 5);
    EXPECT_EQ(valueAt(7, 2), 11.0);
}
