/*
 * Sorts rows by key columns, or columns by key rows, and checks the order, the formulas and the
 * attributes that travel with a line. A sort test writes keys, often beside an origin mark such as
 * r1, selects a range and passes a list of TSSortDescriptor in which an earlier key outweighs a
 * later one. The fixture's column, row and contentAt then read the cells back as text, and the
 * origin marks prove that a line moved as a whole. Where undo is tested, endEvent separates the
 * setup from the sort. One test stands apart and compares a TSStringAndValue without a sheet.
 */
#include "EditingFixture.h"
#include "TSExprBoolean.h"
#include "TSRow.h"
#include "TSSortDescriptor.h"
#include "TSStringAndValue.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <QColor>

#include <vector>

namespace {

struct Sort : EditingFixture {};

} // namespace

// Key column A holds 3, b, nothing, A, -1; column B says which row each came from.
TEST_F(Sort, RowsByOneKeyPutTextsFirstThenNumbersWithEmptyAsZero)
{
    struct Case {
        const char* name;
        QList<TSSortDescriptor> descriptors;
        QStringList keys, origins;
    };
    // Descending is the exact mirror of ascending: A, b, -1, nothing, 3 read backwards. The
    // missing key takes the place of 0, between -1 and 3.
    const Case cases[] = {
        {"ascending", {TSSortDescriptor(0, true)}, texts({"A", "b", "-1", "", "3"}), texts({"r4", "r2", "r5", "r3", "r1"})},
        {"descending", {TSSortDescriptor(0, false)}, texts({"3", "", "-1", "b", "A"}), texts({"r1", "r3", "r5", "r2", "r4"})},
        {"no keys: order kept", {}, texts({"3", "b", "", "A", "-1"}), texts({"r1", "r2", "r3", "r4", "r5"})},
        {"a key outside the rectangle orders nothing", {TSSortDescriptor(7, true)},
         texts({"3", "b", "", "A", "-1"}), texts({"r1", "r2", "r3", "r4", "r5"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->removeAllCells();
        // The null entry leaves A3 without a cell, which is not the same as a cell holding 0, yet
        // it has to sort like one.
        const char* keys[] = {"3", "b", nullptr, "A", "-1"};
        for (int r = 0; r < 5; ++r) {
            if (keys[r])
                content(0, r, QString::fromLatin1(keys[r]));
            content(1, r, QStringLiteral("r%1").arg(r + 1));
        }
        endEvent();
        select(0, 0, 1, 4);
        selection->sortRowsBySortDescriptors(c.descriptors);
        endEvent();
        EXPECT_EQ(column(0, 0, 4), c.keys);
        EXPECT_EQ(column(1, 0, 4), c.origins);
        // One undo has to bring the whole sort back, and the origin marks show it even where two
        // keys could be confused.
        undo.undo();
        EXPECT_EQ(column(1, 0, 4), texts({"r1", "r2", "r3", "r4", "r5"}));
    }
}

// Values the plain comparison calls equal to everything (booleans against numbers, errors)
// still sort to one well-defined, stable place.
TEST_F(Sort, SecondKeysAndMixedKindsGiveOneStableOrder)
{
    // The arrays are columns A and B read downwards. Column C gets the row's index; it is sorted
    // along but is no key, and so reports where a row came from.
    const char* a[] = {"1", "2", "1", "x", "2", "=1/0", "1"};
    const char* b[] = {"c", "b", "a", "z", "a", "e", "a"};
    for (int r = 0; r < 7; ++r) {
        content(0, r, QString::fromLatin1(a[r]));
        content(1, r, QString::fromLatin1(b[r]));
        content(2, r, QString::number(r));
    }
    // TRUE is set as an expression, so the cell holds a boolean and the test does not depend on
    // how typed text is read.
    sheet->setCellExpression(TSExprBoolean::booleanTrue(), 0, 7, false);
    content(1, 7, QStringLiteral("t"));
    content(2, 7, QStringLiteral("7"));
    select(0, 0, 2, 7);
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true), TSSortDescriptor(1, true)});
    // x; then 1,1,1 by b (a, a, c: rows 2 and 6 keep their order), TRUE as 1 among them, 2, 2; the error last.
    EXPECT_EQ(column(2, 0, 7), texts({"3", "2", "6", "0", "7", "4", "1", "5"}));
}

TEST_F(Sort, FormulasAreRebuiltForTheirNewRows)
{
    // Column D is outside the sorted rectangle and stays put; its 10 and 30 reveal which row a
    // formula reads.
    number(3, 0, 10);
    number(3, 2, 30);
    content(0, 0, QStringLiteral("9"));
    content(1, 0, QStringLiteral("=D1"));
    content(0, 1, QStringLiteral("5"));
    content(0, 2, QStringLiteral("1"));
    select(0, 0, 1, 2);
    // The first row, with key 9, goes to the third. Its formula is carried two rows down, so =D1
    // becomes =D3 and gives 30.
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true)});
    EXPECT_EQ(column(0, 0, 2), texts({"1", "5", "9"}));
    EXPECT_EQ(contentAt(1, 2), QStringLiteral("=D3"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 2), 30.0);

    // A formula that moves onto a cell formatted as text stays a formula (the text format
    // moves away with the row it belonged to).
    sheet->setCellFormat(TSTextFormatter::formatter(), 1, 0);
    // B1 now belongs to the row with key 1. The descending sort exchanges that row with the one
    // holding =D3, whose formula returns to the first row as =D1.
    text(1, 0, QStringLiteral("t"));
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, false)});
    EXPECT_EQ(column(0, 0, 2), texts({"9", "5", "1"}));
    EXPECT_EQ(contentAt(1, 0), QStringLiteral("=D1"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 10.0);
    EXPECT_EQ(contentAt(1, 2), QStringLiteral("t"));
}

TEST_F(Sort, WholeRowsTakeTheirAttributesAlongAndARectangleLeavesThem)
{
    number(0, 0, 2);
    number(0, 1, 1);
    sheet->setRowHeight(40.0f, 0);
    // From column -1 to the last column the selection means whole rows, and the row's height then
    // goes with its cells.
    select(-1, 0, sheet->maxColumns(), 1);
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true)});
    EXPECT_EQ(column(0, 0, 1), texts({"1", "2"}));
    EXPECT_EQ(sheet->rowHeightAtIndex(1), 40.0f);
    EXPECT_NE(sheet->rowHeightAtIndex(0), 40.0f);

    // A plain rectangle exchanges the two cells, while the height of 40 stays with the second row.
    select(0, 0, 0, 1);
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, false)});
    EXPECT_EQ(column(0, 0, 1), texts({"2", "1"}));
    EXPECT_EQ(sheet->rowHeightAtIndex(1), 40.0f);
}

TEST_F(Sort, ColumnsByARowAndOnlyTheColumnsThatExist)
{
    content(0, 0, QStringLiteral("c"));
    content(1, 0, QStringLiteral("a"));
    content(2, 0, QStringLiteral("b"));
    content(0, 1, QStringLiteral("=A1"));
    // The selection runs to column U, but three columns have cells. The key c goes from A to C and
    // takes along the formula beneath it, which then reads C1.
    select(0, 0, 20, 1);
    selection->sortColumnsBySortDescriptors({TSSortDescriptor(0, true)});
    EXPECT_EQ(row(0, 0, 2), texts({"a", "b", "c"}));
    EXPECT_EQ(contentAt(2, 1), QStringLiteral("=C1"));
    EXPECT_EQ(contentAt(3, 0), QString());
}

// Whole lines reach the sheet's last row (column); the empty lines past the cells would sort
// as 0 before every positive number and take the table's place.
TEST_F(Sort, WholeLinesSortOnlyTheirCellsAndLeaveTheEmptyLinesPastThem)
{
    // A large sheet puts its last line far from the cells, so that a sort running up to the
    // selection's corner would show in the result.
    sheet->setMaximumRows(100'000);
    sheet->setMaximumColumns(1'000);
    const int rows = sheet->maxRows();
    const int columns = sheet->maxColumns();
    struct Case {
        const char* name;
        _TSPoint from, to;
        bool sortRows;
    };
    // Whole columns run from row -1 to the last row, whole rows from column -1 to the last column,
    // and the whole sheet does both.
    const Case cases[] = {
        {"whole columns, rows ascending", {0, -1}, {1, rows}, true},
        {"the whole sheet, rows ascending", {-1, -1}, {columns, rows}, true},
        {"whole rows, columns ascending", {-1, 0}, {columns, 1}, false},
        {"the whole sheet, columns ascending", {-1, -1}, {columns, rows}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->removeAllCells();
        // 3, 1, 2 down column A (across row 1), each with its origin beside (below) it.
        const double keys[] = {3, 1, 2};
        // The same keys are laid out down column A or across row 1, so one loop serves both
        // directions.
        for (int i = 0; i < 3; ++i) {
            c.sortRows ? number(0, i, keys[i]) : number(i, 0, keys[i]);
            c.sortRows ? content(1, i, QStringLiteral("r%1").arg(i + 1)) : content(i, 1, QStringLiteral("r%1").arg(i + 1));
        }
        endEvent();
        select(c.from.column, c.from.row, c.to.column, c.to.row);
        // sortExtent gives the last column and row that the sort takes in: B3 when rows are sorted
        // and C2 when columns are, however far the selection reaches.
        EXPECT_EQ(selection->sortExtent(), c.sortRows ? (_TSPoint{1, 2}) : (_TSPoint{2, 1}));
        c.sortRows ? selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true)})
                   : selection->sortColumnsBySortDescriptors({TSSortDescriptor(0, true)});
        endEvent();
        EXPECT_EQ(c.sortRows ? column(0, 0, 3) : row(0, 0, 3), texts({"1", "2", "3", ""}));
        EXPECT_EQ(c.sortRows ? column(1, 0, 2) : row(1, 0, 2), texts({"r2", "r3", "r1"}));
        // Had the empty lines been sorted as 0, ascending order would have pushed the key 3 to the
        // very last line.
        EXPECT_EQ(c.sortRows ? contentAt(0, rows) : contentAt(columns, 0), QString()) << "nothing went to the far end";
        undo.undo();
        EXPECT_EQ(c.sortRows ? column(1, 0, 2) : row(1, 0, 2), texts({"r1", "r2", "r3"}));
    }

    // An empty line inside the cells still sorts, as 0.
    sheet->removeAllCells();
    number(0, 0, 3);
    number(0, 2, 1);
    // The text in B4 makes the fourth row part of the sort, although its key in column A is empty.
    content(1, 3, QStringLiteral("last"));
    endEvent();
    select(0, -1, 1, rows);
    EXPECT_EQ(selection->sortExtent(), (_TSPoint{1, 3}));
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true)});
    // The keys are 3, 0, 1, 0. The second and fourth rows tie at 0 and keep their order, so the
    // text last ends up in the second row, and 1 and 3 follow.
    EXPECT_EQ(column(0, 0, 4), texts({"", "", "1", "3", ""}));
    EXPECT_EQ(column(1, 0, 4), texts({"", "last", "", "", ""}));
}

TEST(StringAndValue, EqualsItsStringOrItsValue)
{
    // A text is compared with the string and a number with the value. The text 10.0 therefore
    // differs, although it would read as the same number, and an empty QVariant equals neither.
    const TSStringAndValue entry(QStringLiteral("10"), 10.0);
    EXPECT_TRUE(entry.isEqual(QStringLiteral("10")));
    EXPECT_TRUE(entry.isEqual(10.0));
    EXPECT_FALSE(entry.isEqual(QStringLiteral("10.0")));
    EXPECT_FALSE(entry.isEqual(QVariant()));
}

// A cell kept only for its colour or comment moves with its row like any other, and one undo
// puts everything back.
TEST_F(Sort, CellsWithoutContentCarryTheirStyleAndComment)
{
    content(0, 0, QStringLiteral("2"));
    content(0, 1, QStringLiteral("1"));
    sheet->setCellBackgroundColor(QColor(Qt::yellow), 1, 0);
    sheet->setCellComment(QStringLiteral("note"), 1, 0);
    // The Ref holds on to the style itself, so the comparisons still have it after the sort has
    // taken it out of B1.
    const Ref<TSStyle> yellow(cell(1, 0)->style());
    endEvent();
    select(0, 0, 1, 1);
    selection->sortRowsBySortDescriptors({TSSortDescriptor(0, true)});
    endEvent();
    EXPECT_EQ(column(0, 0, 1), texts({"1", "2"}));
    ASSERT_NE(cell(1, 1), nullptr);
    EXPECT_TRUE(cell(1, 1)->style()->isEqual(yellow.get()));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 1), QStringLiteral("note"));
    // B1 now stands in the row that had no colour or comment, so neither may be left behind there.
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 0), QString());
    EXPECT_FALSE(sheet->styleAtColumnIndex(1, 0)->isEqual(yellow.get()));
    undo.undo();
    EXPECT_EQ(column(0, 0, 1), texts({"2", "1"}));
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 0)->isEqual(yellow.get()));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 0), QStringLiteral("note"));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 1), QString());
}
