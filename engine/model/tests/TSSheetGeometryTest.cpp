/*
 * Checks how a sheet sizes, hides, sums and walks its rows and columns. The fixture sets the
 * default row height to 15 points and installs a fitter that only records the rows it is asked to
 * fit. The early tests change single sizes and compare the posted notifications and the state
 * after undo, with `endEvent` closing each undo step. The later ones compare the sheet's sums and
 * distance walks with plain loops over the single heights, down to the last bit, after many kinds
 * of change.
 */
#include "NotificationRecorder.h"
#include "ObjectVariant.h"
#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Gives the raw bits of a float, so that two sums compare equal only when they are identical.
// Adding the same heights in another order can round differently, and that must show. Copying the
// bytes avoids reading the float through a pointer of another type.
std::uint32_t bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Gives each test a sheet with 15 point rows, an empty undo history and a recording fitter. The
// fitter sets no height, so row heights change only through what the test itself does.
struct GeometryFixture : CellSheetFixture {
    std::vector<int> fitted; // rows the installed fitter was asked to fit

    GeometryFixture()
    {
        // The workbook's default style fits the default row to its font; the cases here
        // count in rows of 15 points.
        sheet->setDefaultRowHeight(15.0f);
        // Setting the default height above may leave an undo action behind; tests that expect
        // `canUndo` to be false or undo step by step need to start from nothing.
        undo.removeAllActions();
        TSSheet::setRowHeightFitter([this](TSSheet* s, int row) {
            EXPECT_EQ(s, sheet.get());
            fitted.push_back(row);
        });
    }
    // The fitter is held by the class and captures this fixture, so it has to go before the
    // fixture does.
    ~GeometryFixture() override { TSSheet::setRowHeightFitter(nullptr); }

    // The plain loop the sums stand for.
    float heightsAdded(int from, int to) const
    {
        // Adds in single precision from the lowest index upwards. Both matter, because the bitwise
        // comparisons hold only for the same order and the same rounding. A `from` above `to`
        // gives 0.
        float sum = 0.0f;
        for (int i = from; i <= to; ++i)
            sum += sheet->rowHeightAtIndex(i);
        return sum;
    }
};

} // namespace

TEST_F(GeometryFixture, SizesAreRoundedToHundredthsWithHalvesUp)
{
    const struct {
        float given;
        // Halves go towards the larger number, not away from zero: 17.125 becomes 17.13, but
        // -1.125 becomes -1.12. Negative sizes are stored, not refused.
        float stored;
    } cases[] = {{17.125f, 17.13f}, {12.344f, 12.34f}, {-1.125f, -1.12f}, {80.0f, 80.0f}};
    for (const auto& c : cases) {
        sheet->setColumnWidth(c.given, 2);
        EXPECT_EQ(sheet->columnWidthAtIndex(2), c.stored) << c.given;
        sheet->setRowHeight(c.given, 4);
        EXPECT_EQ(sheet->rowHeightAtIndex(4), c.stored) << c.given;
        sheet->setDefaultColumnWidth(c.given);
        EXPECT_EQ(sheet->defaultColumn()->width(), c.stored) << c.given;
    }
}

TEST_F(GeometryFixture, ColumnWidthCreatesOnlyForANonDefaultSizeAndUndoes)
{
    NotificationRecorder recorder;
    // 75 is the default width that a missing column already reports, so the call finds no
    // difference and makes no object, notification or undo action.
    sheet->setColumnWidth(75.0f, 3);
    EXPECT_EQ(sheet->columnAtIndex(3), nullptr);
    EXPECT_TRUE(recorder.notifications.empty());
    EXPECT_FALSE(undo.canUndo());

    sheet->setColumnWidth(80.0f, 3);
    ASSERT_NE(sheet->columnAtIndex(3), nullptr);
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 80.0f);
    // Only the last entry is compared, since making the column posts an entry of its own before
    // the width change.
    EXPECT_EQ(recorder.summary().last(), "SheetChanged:columnWidth {column}");
    EXPECT_EQ(variantObject<TSColumn>(recorder.notifications.back().userInfo.value("column")), sheet->columnAtIndex(3));
    endEvent();

    recorder.clear();
    undo.undo();
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 75.0f);
    EXPECT_TRUE(recorder.summary().contains("SheetChanged:columnWidth {column}"));
    undo.redo();
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 80.0f);

    // Past the last column: raises only when an object would have to be made.
    EXPECT_EQ(reasonOf([&] { sheet->setColumnWidth(90.0f, sheet->maxColumns() + 1); }),
              "TSSheet createColumnAtIndex: - Invalid columnIndex:26");
    recorder.clear();
    // A missing column reports the default 75, so nothing has to be made and the invalid index
    // does not raise. A negative index is ignored even with another width.
    sheet->setColumnWidth(75.0f, sheet->maxColumns() + 1);
    sheet->setColumnWidth(90.0f, -1);
    EXPECT_TRUE(recorder.notifications.empty());
}

TEST_F(GeometryFixture, HiddenColumnComparesAndRecordsItsReportedWidth)
{
    sheet->setColumnWidth(60.0f, 1);
    sheet->setColumnHidden(true, 1);
    endEvent();
    TSColumn* column = sheet->columnAtIndex(1);
    EXPECT_EQ(sheet->columnWidthAtIndex(1), 0.0f);

    // Setting 0 while hidden equals the reported width: nothing happens.
    sheet->setColumnWidth(0.0f, 1);
    EXPECT_EQ(column->realWidth(), 60.0f);

    // A new width goes into the stored value while the column stays hidden, so the reported width
    // remains 0.
    sheet->setColumnWidth(50.0f, 1);
    EXPECT_TRUE(column->isHidden());
    EXPECT_EQ(column->realWidth(), 50.0f);
    EXPECT_EQ(sheet->columnWidthAtIndex(1), 0.0f);
    endEvent();
    // The recorded old width is the reported 0, which equals the reported width again.
    undo.undo();
    EXPECT_EQ(column->realWidth(), 50.0f);
}

TEST_F(GeometryFixture, HidingAndShowing)
{
    NotificationRecorder recorder;
    // Showing a row or column that has no object is already true, so none is made.
    sheet->setColumnHidden(false, 4);
    sheet->setRowHidden(false, 4);
    EXPECT_EQ(sheet->columnAtIndex(4), nullptr);
    EXPECT_TRUE(recorder.notifications.empty());

    sheet->setColumnHidden(true, 4);
    ASSERT_NE(sheet->columnAtIndex(4), nullptr);
    EXPECT_EQ(sheet->columnWidthAtIndex(4), 0.0f);
    EXPECT_EQ(recorder.summary(), QStringList({"DidAddColumn {column,columnIndex}", "SheetChanged:columnWidth {column}"}));

    // A column shown with a stored width of 0 gets the default width; a row keeps 0.
    sheet->columnAtIndex(4)->setWidth(0.0f);
    recorder.clear();
    sheet->setColumnHidden(false, 4);
    EXPECT_EQ(sheet->columnWidthAtIndex(4), 75.0f);
    // Two changes are posted, one for the default width that replaces the 0 and one for showing
    // the column.
    EXPECT_EQ(recorder.summary(), QStringList({"SheetChanged:columnWidth {column}", "SheetChanged:columnWidth {column}"}));

    sheet->setRowHeight(0.0f, 2);
    sheet->setRowHidden(true, 2);
    sheet->setRowHidden(false, 2);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), 0.0f);
    endEvent();

    // Everything since the start of the test is one event, so a single undo also removes the
    // column and row objects made on the way.
    undo.undo();
    EXPECT_EQ(sheet->columnAtIndex(4), nullptr);
    EXPECT_EQ(sheet->rowAtIndex(2), nullptr);
}

// Filtering many rows at once: one change posted, one undo action for all of them.
TEST_F(GeometryFixture, ManyRowsHiddenAsOneChange)
{
    sheet->setRowHidden(true, 1);
    sheet->createRowAtIndex(3);
    endEvent();
    // Emptying the history leaves the batch below as the only thing to undo.
    undo.removeAllActions();
    NotificationRecorder recorder;
    // Row 1 is hidden already and row 3 shown already: they stay as they are.
    sheet->setRowsHidden({{0, true}, {1, true}, {2, true}, {3, false}, {5, true}});
    // The filter leaves out the notices for newly made rows. The one change names no single row,
    // as it stands for all of them.
    EXPECT_EQ(recorder.summary().filter(QStringLiteral("SheetChanged")), QStringList({"SheetChanged:rowHeight"}));
    for (int r : {0, 1, 2, 5})
        EXPECT_TRUE(sheet->rowAtIndex(r)->isHidden()) << r;
    EXPECT_FALSE(sheet->rowAtIndex(3)->isHidden());
    // Of rows 0 to 5 only 3 and 4 are shown, so the sum is 2 * 15 = 30.
    EXPECT_EQ(sheet->heightFromRowIndex(0, 5), 30.0f);
    endEvent();

    undo.undo();
    // Row 1 was hidden before the batch, which did not record it, so undoing the batch must not
    // show it.
    EXPECT_TRUE(sheet->rowAtIndex(1)->isHidden());
    // The rows made to be hidden are gone again.
    for (int r : {0, 2, 5})
        EXPECT_EQ(sheet->rowAtIndex(r), nullptr) << r;
    undo.redo();
    for (int r : {0, 1, 2, 5})
        EXPECT_TRUE(sheet->rowAtIndex(r)->isHidden()) << r;

    // Nothing to change posts and registers nothing.
    recorder.clear();
    const std::size_t groups = undo.undoGroupCount();
    // Row 0 is hidden already, and row 7 has no object and so counts as shown; neither entry is a
    // change.
    sheet->setRowsHidden({{0, true}, {7, false}});
    endEvent();
    EXPECT_TRUE(recorder.notifications.empty());
    EXPECT_EQ(undo.undoGroupCount(), groups);
}

TEST_F(GeometryFixture, PageBreaksAndDefaults)
{
    NotificationRecorder recorder;
    sheet->setRowPageBreak(false, 7);
    EXPECT_EQ(sheet->rowAtIndex(7), nullptr);
    // The row made here takes the default height of this moment, 15, and keeps it when the default
    // changes below.
    sheet->setRowPageBreak(true, 7);
    sheet->setColumnPageBreak(true, 2);
    EXPECT_TRUE(sheet->rowAtIndex(7)->isPageBreak());
    EXPECT_TRUE(sheet->columnAtIndex(2)->isPageBreak());
    // 18.004 is rounded to 18 before it is stored, so the next call finds an equal height and only
    // one `defaultRowHeight` is posted.
    sheet->setDefaultRowHeight(18.004f);
    sheet->setDefaultRowHeight(18.0f);
    EXPECT_EQ(sheet->defaultRow()->height(), 18.0f);
    EXPECT_EQ(sheet->rowHeightAtIndex(100), 18.0f);
    // Existing objects keep their own size.
    EXPECT_EQ(sheet->rowHeightAtIndex(7), 15.0f);
    QStringList expected{"DidAddRow {row,rowIndex}", "SheetChanged:pagebreak {row}", "DidAddColumn {column,columnIndex}",
                         "SheetChanged:pagebreak {column}", "SheetChanged:defaultRowHeight {defRow}"};
    EXPECT_EQ(recorder.summary(), expected);
    endEvent();

    undo.undo();
    EXPECT_EQ(sheet->defaultRow()->height(), 15.0f);
    EXPECT_EQ(sheet->rowAtIndex(7), nullptr);
    EXPECT_EQ(sheet->columnAtIndex(2), nullptr);
}

TEST_F(GeometryFixture, AutomaticRowHeight)
{
    // Rows run from 0 to 255, so 256 is the first index that raises.
    EXPECT_EQ(reasonOf([&] { sheet->setAutomaticRowHeight(true, 256); }),
              "TSSheet setAutomaticRowHeight: atRowIndex: - Invalid rowIndex:256");
    NotificationRecorder recorder;
    // The default row is automatic: asking for that creates nothing.
    sheet->setAutomaticRowHeight(true, 5);
    EXPECT_EQ(sheet->rowAtIndex(5), nullptr);

    sheet->setAutomaticRowHeight(false, 5);
    ASSERT_NE(sheet->rowAtIndex(5), nullptr);
    EXPECT_FALSE(sheet->rowAtIndex(5)->isAutomaticHeight());
    // Switching automatic height off leaves the height alone; only switching it on asks the
    // fitter, once for that row. Neither posts a `SheetChanged`.
    EXPECT_TRUE(fitted.empty());
    sheet->setAutomaticRowHeight(true, 5);
    EXPECT_EQ(fitted, std::vector<int>{5});
    EXPECT_EQ(recorder.summary(), QStringList{"DidAddRow {row,rowIndex}"});
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->rowAtIndex(5), nullptr);

    // Switching the default on takes the default style's height in whole points.
    sheet->setDefaultAutomaticRowHeight(false);
    // Closing the event here keeps the two switches apart, so the undo below takes back only the
    // second one.
    endEvent();
    sheet->setDefaultAutomaticRowHeight(true);
    const float styleHeight = sheet->defaultStyle()->defaultHeight();
    ASSERT_GT(styleHeight, 0.0f);
    // The fraction is cut off, not rounded: a style height of 18.6 would give 18.
    const float expected = styleHeight != 15.0f ? std::trunc(styleHeight) : 15.0f;
    EXPECT_EQ(sheet->defaultRow()->height(), expected);
    endEvent();
    undo.undo();
    EXPECT_FALSE(sheet->defaultRow()->isAutomaticHeight());
    // Undo has to restore the height together with the flag, since switching on changed both.
    EXPECT_EQ(sheet->defaultRow()->height(), 15.0f);
}

// A new column width can change how text wraps, so the sheet refits rows with automatic height
// that have a cell or a merged area in that column, and drops the text layouts kept there.
TEST_F(GeometryFixture, ColumnWidthRefitsOnlyRowsWithACellInTheColumn)
{
    for (int r = 0; r < 6; ++r)
        number(0, r, r);
    number(1, 1, 1.0);
    number(1, 2, 2.0);
    sheet->setAutomaticRowHeight(false, 2);
    // Points are column first: the merge covers columns 0 to 2 on rows 4 and 5. These rows have no
    // cell of their own in column 1 before it.
    sheet->mergeCellsFrom({0, 4}, {2, 5}, {0, 4}); // crosses column 1 on rows 4 and 5
    // The layouts are computed first so that there is something to invalidate; the column 0 cell
    // on the same row serves as the counterpart that must stay valid.
    cell(1, 1)->calcStringLayoutRect();
    cell(0, 1)->calcStringLayoutRect();
    ASSERT_TRUE(cell(1, 1)->isStringLayoutValid());
    fitted.clear();

    sheet->setColumnWidth(120.0f, 1);
    // Rows 0 and 3 have a cell only in column 0 and are left out.
    EXPECT_EQ(fitted, (std::vector<int>{1, 4, 5})); // row 2 has no automatic height
    EXPECT_FALSE(cell(1, 1)->isStringLayoutValid());
    EXPECT_FALSE(cell(1, 2)->isStringLayoutValid());
    EXPECT_TRUE(cell(0, 1)->isStringLayoutValid());

    fitted.clear();
    // The same width again is no change, so no row is fitted.
    sheet->setColumnWidth(120.0f, 1);
    EXPECT_TRUE(fitted.empty());
}

// A walk starts at an index and goes on until the distance is used up. It returns the row or
// column reached and, on request, the distance covered.
TEST_F(GeometryFixture, DistanceWalks)
{
    sheet->setMaxColumns(9);
    struct Case {
        // With `complete` set, only columns that fit whole count: 200 points hold two of 75, so
        // column 1 and 150. Without it, the column in which the distance is exceeded counts too:
        // column 2 and 225. An exact 150 still moves on to column 2. If not even the first column
        // fits, the start index comes back with 0 used. A start past the last column, such as 12,
        // comes back unchanged.
        float distance;
        int from;
        bool complete;
        bool stop;
        int column;
        float used;
    } cases[] = {
        {200.0f, 0, true, false, 1, 150.0f},    {200.0f, 0, false, false, 2, 225.0f},
        {150.0f, 0, true, false, 1, 150.0f},    {150.0f, 0, false, false, 2, 225.0f},
        {1000.0f, 0, true, true, 1, 150.0f},    {0.0f, 3, false, false, 3, 0.0f},
        {50.0f, 0, true, false, 0, 0.0f},       {50.0f, 0, false, false, 0, 75.0f},
        {10000.0f, 0, true, false, 9, 750.0f},  {10000.0f, 0, false, false, 9, 750.0f},
        {100.0f, 12, true, false, 12, 0.0f},    {100.0f, 12, false, false, 12, 0.0f},
        {-100.0f, 5, false, false, 3, 0.0f},    {-100.0f, 5, true, false, 4, 0.0f},
        {-10000.0f, 5, false, false, 0, 0.0f},
    };
    // The break before column 2 ends only the walk that has `stop` set: 1000 points then reach
    // just column 1.
    sheet->setColumnPageBreak(true, 2);
    for (const Case& c : cases) {
        // Starting from -1 shows that the walk writes the covered distance in each case, even when
        // it is 0.
        float used = -1.0f;
        EXPECT_EQ(sheet->columnForWidth(c.distance, c.from, c.complete, c.stop, &used), c.column)
            << c.distance << " from " << c.from;
        // Column walks to the left leave out the start column and report 0 used: -100 from column
        // 5 passes 4 at 75 and reaches 3 at 150, or stays at 4 when only whole columns count.
        EXPECT_EQ(used, c.used) << c.distance << " from " << c.from;
    }
    // With the last arguments left out only whole columns count, and no covered distance has to be
    // asked for.
    EXPECT_EQ(sheet->columnForWidth(200.0f, 0), 1);

    // Page up over more than lies above the start row ends at row 0.
    float used = 0.0f;
    // Rows 5 down to 0 are six rows of 15, so the covered distance is -90; it carries the sign of
    // the walk.
    EXPECT_EQ(sheet->rowForHeight(-1000.0f, 5, true, false, &used), 0);
    EXPECT_EQ(used, -90.0f);
    EXPECT_EQ(sheet->rowForHeight(-1000.0f, 5, false, false), 0);
    // Upward walks count the start row.
    EXPECT_EQ(sheet->rowForHeight(-20.0f, 5, false, false, &used), 4);
    EXPECT_EQ(used, -30.0f);
    EXPECT_EQ(sheet->rowForHeight(-20.0f, 5, true, false), 5);
    // Six rows of 15 make 90 and a seventh would pass 100, so the last whole row is index 5.
    EXPECT_EQ(sheet->rowForHeight(100.0f, 0, true, false, &used), 5);
    EXPECT_EQ(used, 90.0f);
}

TEST_F(GeometryFixture, VisibleSteppers)
{
    sheet->setMaxColumns(9);
    // At either end there is nowhere to go, and the steppers return the index they were given.
    EXPECT_EQ(sheet->indexForNextVisibleColumn(9), 9);
    EXPECT_EQ(sheet->indexForPreviousVisibleColumn(0), 0);
    sheet->setColumnWidth(0.0f, 3); // zero width, not hidden: skipped like a hidden column
    sheet->setColumnHidden(true, 4);
    sheet->setColumnHidden(true, 5);
    EXPECT_EQ(sheet->indexForNextVisibleColumn(2), 6);
    EXPECT_EQ(sheet->indexForPreviousVisibleColumn(6), 2);
    sheet->setColumnHidden(true, 9);
    // Column 9 is the last one and hidden, so nothing visible lies beyond 8 and the start index is
    // the answer.
    EXPECT_EQ(sheet->indexForNextVisibleColumn(8), 8);

    sheet->setRowHeight(0.0f, 3); // zero height, not hidden: not skipped
    EXPECT_EQ(sheet->indexForNextVisibleRow(2), 3);
    // A long run of hidden rows has to be crossed in one step, from 9 to 200 and back.
    for (int r = 10; r < 200; ++r)
        sheet->setRowHidden(true, r);
    EXPECT_EQ(sheet->indexForNextVisibleRow(9), 200);
    EXPECT_EQ(sheet->indexForPreviousVisibleRow(200), 9);
    // Showing a row inside the run splits it, and the next step must stop there.
    sheet->setRowHidden(false, 100);
    EXPECT_EQ(sheet->indexForNextVisibleRow(9), 100);
    EXPECT_EQ(sheet->indexForNextVisibleRow(255), 255);
}

TEST_F(GeometryFixture, NonEmptyCellSteppers)
{
    number(1, 2, 1.0);
    number(4, 2, 2.0);
    number(6, 2, 3.0);
    sheet->setColumnHidden(true, 4);
    sheet->createCellAtColumnIndex(5, 2); // an empty cell does not count
    // On row 2, column 4 has a value but is hidden and column 5 has a cell without a value, so the
    // step from 1 goes to 6. If nothing follows, the start index is returned.
    EXPECT_EQ(sheet->indexForNextVisibleColumnWithNonEmptyCell(1, 2), 6);
    EXPECT_EQ(sheet->indexForPreviousVisibleColumnWithNonEmptyCell(6, 2), 1);
    EXPECT_EQ(sheet->indexForNextVisibleColumnWithNonEmptyCell(6, 2), 6);
    EXPECT_EQ(sheet->indexForNextVisibleColumnWithNonEmptyCell(0, 3), 0); // no row object

    number(1, 7, 1.0);
    number(1, 9, 1.0);
    sheet->setRowHidden(true, 7);
    EXPECT_EQ(sheet->indexForNextVisibleRowWithNonEmptyCell(2, 1), 9);
    EXPECT_EQ(sheet->indexForPreviousVisibleRowWithNonEmptyCell(9, 1), 2);
    // The start may lie far below the last cell; the search still ends at row 9.
    EXPECT_EQ(sheet->indexForPreviousVisibleRowWithNonEmptyCell(200, 1), 9);
    EXPECT_EQ(sheet->indexForNextVisibleRowWithNonEmptyCell(2, 20), 2); // no column object
}

TEST_F(GeometryFixture, SumsCountTheDefaultWhereThereIsNoObject)
{
    for (int r : {1, 4, 8})
        sheet->setRowHeight(20.0f, r);
    // Ten rows, three of them at 20 and seven at the default 15, make 165. Swapped bounds give the
    // same sum.
    EXPECT_EQ(sheet->heightFromRowIndex(0, 9), 60.0f + 7 * 15.0f);
    EXPECT_EQ(sheet->heightFromRowIndex(9, 0), 165.0f);
    // Indexes below 0 count as missing columns of default width, so -2 to 1 are four columns.
    EXPECT_EQ(sheet->widthFromColumnIndex(-2, 1), 4 * 75.0f);
    // Up to the largest index (the not-found index of a selection without a cell) the sum
    // ends instead of wrapping round.
    EXPECT_EQ(sheet->widthFromColumnIndex(NSNotFound, NSNotFound), 75.0f);
    EXPECT_EQ(sheet->heightFromRowIndex(NSNotFound - 2, NSNotFound), 3 * 15.0f);
    EXPECT_EQ(sheet->minWidth(), 13 * 75.0f);
    EXPECT_EQ(sheet->maxWidth(), 26 * 75.0f);
    EXPECT_EQ(sheet->minHeight(), 15.0f);
    // All 256 rows count: 3 * 20 + 253 * 15 = 3855.
    EXPECT_EQ(sheet->maxHeight(), 3 * 20.0f + 253 * 15.0f);
}

// Long sums and walks come from caches; every kind of change must show in them at once.
TEST_F(GeometryFixture, CachedGeometryFollowsEveryChange)
{
    sheet->setMaxRows(2000);
    // 17.13 has no exact binary form, so a sum added in another order is likely to differ in its
    // last bits.
    for (int r = 0; r < 1500; r += 3)
        sheet->setRowHeight(17.13f, r);
    // Compares four ranges, some starting inside the sheet, and one downward walk with the plain
    // loop. An `ASSERT` that fails in here leaves only the lambda, so the later steps still run;
    // `step` tells which change broke the sums.
    auto check = [&](const char* step) {
        for (auto [a, b] : {std::pair{0, 1999}, {0, 700}, {5, 1999}, {333, 1800}})
            ASSERT_EQ(bits(sheet->heightFromRowIndex(a, b)), bits(heightsAdded(a, b))) << step << " " << a << ".." << b;
        float used = 0.0f;
        const int row = sheet->rowForHeight(9000.0f, 10, false, false, &used);
        ASSERT_EQ(bits(used), bits(heightsAdded(10, row))) << step;
    };
    check("start");
    // This height is set on the row itself, not through the sheet, and the cached sums must still
    // notice.
    sheet->rowAtIndex(300)->setHeight(40.0f);
    check("plain setter");
    sheet->setRowHidden(true, 600);
    check("hidden");
    // A new default changes the height at each index that has no row object, without touching any
    // row.
    sheet->setDefaultRowHeight(21.0f);
    check("default height");
    sheet->insertRowAtIndex(100);
    check("insertion");
    sheet->removeRowAtIndex(0);
    check("removal");
    // The last slot is removed on its own because the rows after it then have no objects and count
    // as default.
    sheet->removeRowAtIndex(int(sheet->rows().size()) - 1);
    check("removal of the last slot");
    sheet->moveRowFromIndex(3, 900);
    check("move");
    auto attributes = makeRef<TSRow>(55.0f);
    sheet->setRowAttributes(attributes.get(), 50);
    check("attributes");
    auto other = makeRef<TSRow>(9.0f);
    // Here the default row object itself is exchanged, so it is not enough for the cache to follow
    // changes of the old one.
    sheet->setDefaultRow(other.get());
    check("another default row");
    endEvent();
    // No event was closed between the steps, so one undo takes back a mixture of sizes,
    // insertions, removals and a move at once.
    undo.undo();
    check("undo");
}

// A sheet of 100,000 rows of mixed heights: the figures are those of the plain loops.
TEST_F(GeometryFixture, LongSheetAnswersBitForBit)
{
    sheet->setMaxRows(120'000);
    // The fixed seed repeats the same rows and heights from run to run, so a failure can be
    // reproduced.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> kind(0, 9);
    // Steps of 1 to 361 rows leave long gaps without objects between the changed rows, so sums
    // must mix stored and default heights.
    for (int r = 0; r < 100'000; r += 1 + kind(random) * 40) {
        const int k = kind(random);
        if (k < 3)
            sheet->setRowHeight(17.13f + float(k), r);
        else if (k == 3)
            sheet->setRowHidden(true, r);
    }
    for (auto [a, b] : {std::pair{0, 99'999}, {0, 119'000}, {1, 100'000}, {50'000, 60'000}})
        EXPECT_EQ(bits(sheet->heightFromRowIndex(a, b)), bits(heightsAdded(a, b))) << a << ".." << b;
    // The distance is the exact plain sum of 100,000 rows, so the walk has to stop on the strength
    // of rounded floats. The row may be off by up to 50, but the distance reported must match the
    // plain sum up to that row to the bit.
    const float total = heightsAdded(0, 99'999);
    float used = 0.0f;
    const int row = sheet->rowForHeight(total, 0, true, false, &used);
    EXPECT_EQ(bits(used), bits(heightsAdded(0, row)));
    EXPECT_NEAR(row, 99'999, 50);
}

// Rows changed one by one with the sums asked after each, as a view that lays itself out
// after every change asks: the index takes each change in place, also mixed with changes of
// another sheet's rows and with an insertion, which make it read the rows again.
TEST_F(GeometryFixture, SumsFollowRowsChangedOneByOne)
{
    sheet->setMaxRows(3000);
    for (int r = 0; r < 2500; r += 5)
        sheet->setRowHeight(17.13f, r);
    auto other = makeRef<TSSheet>(QStringLiteral("Other"));
    other->setRowHeight(30.0f, 4);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> row(0, 2999);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int step = 0; step < 400; ++step) {
        const int r = row(random);
        const int k = kind(random);
        // Five kinds in ten set a height, 15 to 18 points, where 15 equals the default. Two hide
        // or show, one toggles a page break, one changes the other sheet, and the last inserts a
        // row in only some of its steps.
        if (k < 5)
            sheet->setRowHeight(k == 0 ? 15.0f : 14.0f + float(k), r);
        else if (k < 7)
            sheet->setRowHidden(k == 5, r);
        else if (k == 7)
            sheet->setRowPageBreak(!sheet->rowAtIndex(r) || !sheet->rowAtIndex(r)->isPageBreak(), r);
        else if (k == 8)
            other->setRowHeight(float(20 + step % 7), 4);
        else if (step % 50 == 9)
            sheet->insertRowAtIndex(r);
        ASSERT_EQ(bits(sheet->heightFromRowIndex(0, 2999)), bits(heightsAdded(0, 2999))) << step;
        // The sum from `r` starts right at the row just touched, where an index updated in the
        // wrong place would show.
        ASSERT_EQ(bits(sheet->heightFromRowIndex(r, 2999)), bits(heightsAdded(r, 2999))) << step;
        // Looks only at the row above `r`. Row 0 is left out because the backward search needs a
        // row above the hidden one.
        const int hidden = r > 0 && sheet->rowAtIndex(r - 1) && sheet->rowAtIndex(r - 1)->isHidden() ? r - 1 : -1;
        if (hidden > 0) {
            // The expected answer is found by plain steps upwards over the hidden rows, to compare
            // with the stepper.
            int previous = hidden - 1;
            while (previous > 0 && sheet->rowAtIndex(previous) && sheet->rowAtIndex(previous)->isHidden())
                --previous;
            ASSERT_EQ(sheet->indexForPreviousVisibleRow(hidden + 1), previous) << step;
        }
        float used = 0.0f;
        const int last = sheet->rowForHeight(800.0f, r, true, true, &used);
        float expected = 0.0f;
        int walked = r;
        // Repeats the walk by hand with whole rows only and stopping at page breaks. A row that
        // would pass 800 is not counted. The break is looked up on the following row, so one on
        // the start row does not end the walk. Row 3000 is the last index of the sheet.
        for (int i = r; i <= 3000; ++i) {
            if (expected + sheet->rowHeightAtIndex(i) > 800.0f)
                break;
            expected += sheet->rowHeightAtIndex(i);
            walked = i;
            const TSRow* next = sheet->rowAtIndex(i + 1);
            if (next && next->isPageBreak())
                break;
        }
        ASSERT_EQ(last, walked) << step;
    }
    other->close();
}
