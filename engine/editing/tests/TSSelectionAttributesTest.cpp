/*
 * Runs the style, border, lock, comment and size commands of a cell selection and checks where on
 * the sheet each one lands. A test selects a range by column and row index, where a first row of
 * -1 up to maxRows means whole columns, a first column of -1 up to maxColumns whole rows, and both
 * together the whole sheet. It then calls the command and reads the sheet back: its defaults, its
 * row and column objects and its cells. Counting cells, slots and null objects shows that wide
 * selections do not fill the sheet. endEvent() or endEventGroup() closes the undo step that the
 * next undo() takes back.
 */
#include "EditingFixture.h"
#include "FontConversion.h"
#include "TSColumn.h"
#include "TSPatternedLine.h"
#include "TSNumberFormatter.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <QColor>
#include <QFont>
#include <cmath>

namespace {

struct SelectionAttributes : EditingFixture {
    Ref<TSLine> thin = TSPatternedLine::patternedLineForLineStyle(1, QColor(Qt::black));

    // The sides with a line of their own, cell by cell over A1..(c, r), as "A1:LT" texts.
    QStringList sidesUpTo(int lastColumn, int lastRow) const
    {
        QStringList out;
        for (int r = 0; r <= lastRow; ++r)
            for (int c = 0; c <= lastColumn; ++c) {
                const TSCell* at = cell(c, r);
                // Only styles held by cells are read, so a line that sits in a row or column
                // default does not show up in the result.
                if (!at || !at->style())
                    continue;
                // The letters are added in the fixed order L, T, R, B, so an expected text must
                // keep it: "C1:TR" matches, "C1:RT" would not.
                QString sides;
                if (at->style()->leftLine())
                    sides += u'L';
                if (at->style()->topLine())
                    sides += u'T';
                if (at->style()->rightLine())
                    sides += u'R';
                if (at->style()->bottomLine())
                    sides += u'B';
                if (!sides.isEmpty())
                    out << TSColumn::stringForIndex(c) + TSRow::stringForIndex(r) + u':' + sides;
            }
        return out;
    }
    int cellCount() const
    {
        // Row slots may be null. Positions that are styled only through a default have no cell and
        // add nothing, which is how the tests tell a default from a written cell.
        int count = 0;
        for (const Ref<TSRow>& row : sheet->rows())
            if (row)
                count += row->cellCount();
        return count;
    }
};

// Counts the "SheetChanged" a sheet posts while it lives.
struct SheetChangeCounter {
    explicit SheetChangeCounter(const TSSheet* sheet)
    {
        // The callback captures this and the counter is also the observer's key, so the destructor
        // has to remove it before the object goes out of scope.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("SheetChanged"), sheet,
                                                        [this](const Notification& n) {
                                                            ++count;
                                                            if (n.userInfo.contains(QStringLiteral("column")))
                                                                ++withColumn;
                                                        });
    }
    ~SheetChangeCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
    int count = 0;
    int withColumn = 0;
};

} // namespace

TEST_F(SelectionAttributes, TheFourFormsReachDefaultsOrCells)
{
    const QColor red(Qt::red);
    // Whole columns B:C: the two column defaults, no cell.
    select(1, -1, 2, sheet->maxRows());
    SelectionChangeCounter cursor(selection.get());
    {
        SheetChangeCounter changes(sheet.get());
        selection->setCellBackgroundColor(red);
        // One post for each of the two columns, both with a "column" entry; a post per position
        // would give far more.
        EXPECT_EQ(changes.count, 2);
        EXPECT_EQ(changes.withColumn, 2);
    }
    EXPECT_EQ(cursor.count, 1);
    EXPECT_EQ(sheet->columnAtIndex(1)->style()->backgroundColor(), red);
    EXPECT_EQ(sheet->columnAtIndex(2)->style()->backgroundColor(), red);
    // Column D was not selected and still has no object, so the command made objects for B and C
    // alone.
    EXPECT_EQ(sheet->columnAtIndex(3), nullptr);
    EXPECT_EQ(cellCount(), 0);
    // C201 has no cell, so its style comes from the default of column C.
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 200)->backgroundColor(), red);

    // Whole rows 4 and 5: the row defaults.
    select(-1, 3, sheet->maxColumns(), 4);
    // Rows 4 and 5 cross the red columns B and C at B4, C4, B5 and C5. A single default cannot
    // give both red and centred there, hence the four cells counted below.
    selection->setCellHorizontalAlignment(TSStyle::Center);
    EXPECT_EQ(sheet->rowAtIndex(3)->style()->horizontalAlignment(), TSStyle::Center);
    EXPECT_EQ(sheet->rowAtIndex(4)->style()->horizontalAlignment(), TSStyle::Center);
    // Where a column style of its own crosses the rows, a cell keeps both.
    EXPECT_EQ(cellCount(), 4);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 3)->backgroundColor(), red);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 3)->horizontalAlignment(), TSStyle::Center);
    // F4 lies in a column without a style, so the row default alone answers and the background
    // stays that of the sheet.
    EXPECT_EQ(sheet->styleAtColumnIndex(5, 3)->backgroundColor(), sheet->defaultStyle()->backgroundColor());

    // The whole sheet: its default.
    select(-1, -1, sheet->maxColumns(), sheet->maxRows());
    selection->setCellTopInset(4.0f);
    EXPECT_EQ(sheet->defaultStyle()->topInset(), 4.0f);

    // Cells: each position.
    select(0, 0, 1, 1);
    selection->convertCellFont(FontConversion{FontConversion::Bold, 0, 0.0, {}});
    // A1:B2 adds four cells to the four crossings from before, and none of them coincide.
    EXPECT_EQ(cellCount(), 4 + 4);
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 1)->font().bold());
    EXPECT_FALSE(sheet->styleAtColumnIndex(2, 1)->font().bold());
}

TEST_F(SelectionAttributes, EachCommandIsOneUndoStep)
{
    number(0, 0, 1.0);
    // Closes the step that entered the number, so that the undo below takes back the formatting
    // and leaves the number's cell as it was.
    endEvent();
    TSStyle* before = sheet->styleAtColumnIndex(0, 0);
    select(0, 0, 2, 2);
    // The temporary Ref ends with this statement, so anything that keeps the formatter longer
    // needs a reference of its own.
    selection->setCellFormatter(makeRef<TSNumberFormatter>().get());
    selection->setCellForegroundColor(QColor(Qt::blue));
    endEvent();
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 2)->fontColor(), QColor(Qt::blue));
    // Formatter and colour were set between the same two endEvent() calls, so one undo takes both
    // back, on A1, which had a cell, and on C3, which had none.
    undo.undo();
    EXPECT_TRUE(sheet->styleAtColumnIndex(0, 0)->isEqual(before));
    EXPECT_TRUE(sheet->styleAtColumnIndex(2, 2)->isEqual(sheet->defaultStyle()));
}

TEST_F(SelectionAttributes, AWholeStyleGoesToDefaultsAndTheCellsThatDiffer)
{
    Ref<TSStyle> wide = sheet->defaultStyle()->convertStyleToLeftInset(7.0f);
    Ref<TSStyle> tall = sheet->defaultStyle()->convertStyleToTopInset(9.0f);
    // Sets up the competitors of a column style: a cell with its own style in B6 and a row default
    // on row 10. A8 is a cell outside the column.
    text(1, 5, QStringLiteral("own style"));
    sheet->setStyle(tall.get(), 1, 5, false);
    number(0, 7, 3.0);
    sheet->setDefaultStyleAtRowIndex(tall.get(), 9);
    const int before = cellCount();

    select(1, -1, 1, sheet->maxRows()); // column B
    selection->setStyle(wide.get());
    EXPECT_TRUE(sheet->columnAtIndex(1)->style()->isEqual(wide.get()));
    // B6 had a style of its own, which would have hidden the new column default, so the command
    // has to write the cell as well.
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 5)->isEqual(wide.get()));
    // Row 10 has a style of its own, which beats the column's: B10 takes a cell.
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 9)->isEqual(wide.get()));
    EXPECT_EQ(cellCount(), before + 1);
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 100)->isEqual(wide.get()));

    // The whole sheet: every position shows the style, without a cell at each.
    endEvent();
    select(-1, -1, sheet->maxColumns(), sheet->maxRows());
    selection->setStyle(tall.get());
    // The positions take their style from different places: B6 and B10 from cells that had their
    // own, B101 from a column with a default, U10 from a row with one, A1 and Z256 from the sheet.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {1, 5}, {1, 9}, {1, 100}, {0, 7}, {20, 9}, {25, 255}})
        EXPECT_TRUE(sheet->styleAtColumnIndex(c, r)->isEqual(tall.get())) << c << "," << r;
    EXPECT_EQ(cellCount(), before + 1);
    endEvent();
    // Only the whole-sheet command is taken back, since the endEvent() before it closed the step
    // of column B.
    undo.undo();
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 100)->isEqual(wide.get()));
}

TEST_F(SelectionAttributes, BordersWriteOnlyTheSidesNamed)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop run every border command, as they share this
        // signature.
        void (TSSelection::*command)(TSLine*);
        _TSPoint from;
        _TSPoint to;
        QStringList sides;
    };
    // An inner edge is written on both cells that share it: inside A1:B2 gives A1 its right and
    // bottom, B1 its left and bottom. A single cell has no inner edge, so "inside B2" expects
    // nothing, while its outline takes all four sides. The diagonal case expects an empty list
    // because a diagonal is none of the four sides.
    const Case cases[] = {
        {"outline A1:C3", &TSSelection::setCellOutlineBorder, {0, 0}, {2, 2},
         {"A1:LT", "B1:T", "C1:TR", "A2:L", "C2:R", "A3:LB", "B3:B", "C3:RB"}},
        {"outline B2", &TSSelection::setCellOutlineBorder, {1, 1}, {1, 1}, {"B2:LTRB"}},
        {"inside B2", &TSSelection::setCellInsideBorder, {1, 1}, {1, 1}, {}},
        {"inside A1:B2", &TSSelection::setCellInsideBorder, {0, 0}, {1, 1}, {"A1:RB", "B1:LB", "A2:TR", "B2:LT"}},
        {"all A1:B1", &TSSelection::setCellAllBorder, {0, 0}, {1, 0}, {"A1:LTRB", "B1:LTRB"}},
        {"top A1:B2", &TSSelection::setCellTopBorder, {0, 0}, {1, 1}, {"A1:T", "B1:T"}},
        {"bottom A1:B2", &TSSelection::setCellBottomBorder, {0, 0}, {1, 1}, {"A2:B", "B2:B"}},
        {"left A1:B2", &TSSelection::setCellLeftBorder, {0, 0}, {1, 1}, {"A1:L", "A2:L"}},
        {"right A1:B2", &TSSelection::setCellRightBorder, {0, 0}, {1, 1}, {"B1:R", "B2:R"}},
        {"inside horizontal A1:A3", &TSSelection::setCellInsideHorizontalBorder, {0, 0}, {0, 2}, {"A1:B", "A2:TB", "A3:T"}},
        {"inside vertical A1:C1", &TSSelection::setCellInsideVerticalBorder, {0, 0}, {2, 0}, {"A1:R", "B1:LR", "C1:L"}},
        {"diagonal", &TSSelection::setCellDiagonalDownBorder, {0, 0}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        // Clears A1:F6, the same area that sidesUpTo(5, 5) reads, so no line of the previous case
        // gets into this one.
        select(0, 0, 5, 5);
        selection->clearCellBorder();
        select(c.from.column, c.from.row, c.to.column, c.to.row);
        (selection.get()->*c.command)(thin.get());
        EXPECT_EQ(sidesUpTo(5, 5), c.sides) << c.name;
    }
    // Twelve sides for the outline of A1:C3, nothing on B2.
    select(0, 0, 5, 5);
    selection->clearCellBorder();
    select(0, 0, 2, 2);
    selection->setCellOutlineBorder(thin.get());
    qsizetype sides = 0;
    // Counts the letters after the colon: "A1:LT" has size 5 and its colon at 2, so 5 - 2 - 1 = 2.
    // Four corners with two sides and four middle cells with one make 12.
    for (const QString& entry : sidesUpTo(5, 5))
        sides += entry.size() - entry.indexOf(u':') - 1;
    EXPECT_EQ(sides, 12);
}

TEST_F(SelectionAttributes, BordersOfWholeRowsAndColumnsGoToTheirDefaults)
{
    select(-1, 3, sheet->maxColumns(), 5); // rows 4 to 6
    selection->setCellTopBorder(thin.get());
    // Only the first selected row borders the top edge of the range. Rows 5 and 6 need no line and
    // so get no object.
    EXPECT_TRUE(sheet->rowAtIndex(3)->style()->topLine());
    EXPECT_EQ(sheet->rowAtIndex(4), nullptr);
    EXPECT_EQ(sheet->rowAtIndex(5), nullptr);

    select(1, -1, 2, sheet->maxRows()); // columns B:C
    selection->setCellTopBorder(thin.get());
    // Side by side, both columns reach the top edge, so both defaults take the line.
    EXPECT_TRUE(sheet->columnAtIndex(1)->style()->topLine());
    EXPECT_TRUE(sheet->columnAtIndex(2)->style()->topLine());
    selection->setCellOutlineBorder(thin.get());
    EXPECT_TRUE(sheet->columnAtIndex(1)->style()->leftLine());
    // The edge between B and C is inside the outline, so B gets the left line only and C the right
    // one.
    EXPECT_FALSE(sheet->columnAtIndex(1)->style()->rightLine());
    EXPECT_TRUE(sheet->columnAtIndex(2)->style()->rightLine());
    EXPECT_EQ(sheet->rows().size() > 6 ? sheet->rowAtIndex(6) : nullptr, nullptr);

    // Clearing A1:B1 leaves C1's facing line.
    select(2, 0, 2, 0);
    selection->setCellLeftBorder(thin.get());
    select(0, 0, 1, 0);
    selection->setCellAllBorder(thin.get());
    // B1's right side and C1's left side are the same edge, but each cell stores its own line.
    // Clearing writes the selected cells only, so C1 keeps its line.
    selection->clearCellBorder();
    EXPECT_TRUE(sheet->styleAtColumnIndex(2, 0)->leftLine());
    EXPECT_FALSE(sheet->styleAtColumnIndex(1, 0)->rightLine());
}

TEST_F(SelectionAttributes, LocksAndCommentsOfWholeColumnsTouchOnlyExistingCells)
{
    number(1, 3, 1.0);
    number(2, 90, 2.0);
    number(4, 3, 3.0);
    endEvent();
    const int before = cellCount();
    // Columns B:C hold the cells B4 and C91; E4 lies outside and shows that the commands stop at
    // the selection.
    select(1, -1, 2, sheet->maxRows());
    selection->setCellLocked(false);
    EXPECT_FALSE(cell(1, 3)->isLocked());
    EXPECT_FALSE(cell(2, 90)->isLocked());
    EXPECT_TRUE(cell(4, 3)->isLocked());
    selection->setComment(QStringLiteral("checked"));
    EXPECT_EQ(cell(2, 90)->comment(), QStringLiteral("checked"));
    EXPECT_EQ(cellCount(), before);
    endEvent();
    // Lock and comment were set in the same step, so one undo reverts both.
    undo.undo();
    EXPECT_TRUE(cell(2, 90)->isLocked());
    EXPECT_TRUE(cell(2, 90)->comment().isEmpty());

    // A rectangle of cells gets its comment at every position.
    select(6, 6, 7, 7);
    selection->setComment(QStringLiteral("here"));
    EXPECT_EQ(cellCount(), before + 4);
    selection->setCellContent(QStringLiteral("12"));
    EXPECT_EQ(cell(7, 7)->doubleValue(), 12.0);
}

TEST_F(SelectionAttributes, SizesOfRowsAndColumns)
{
    select(-1, 2, sheet->maxColumns(), 2); // row 3
    // A whole row crosses every column, so the width goes to the default column, and Z follows it.
    selection->setColumnWidth(40.0f);
    EXPECT_EQ(sheet->defaultColumn()->width(), 40.0f);
    EXPECT_EQ(sheet->columnWidthAtIndex(25), 40.0f);
    selection->setRowHeight(30.0f);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), 30.0f);
    EXPECT_EQ(sheet->rowHeightAtIndex(3), sheet->defaultRow()->height());

    select(1, -1, 1, sheet->maxRows()); // column B
    selection->setRowHeight(20.0f);
    EXPECT_EQ(sheet->defaultRow()->height(), 20.0f);
    // Row 3 had its own height of 30, which would have hidden the new default, so a whole-column
    // command changes it too.
    EXPECT_EQ(sheet->rowHeightAtIndex(2), 20.0f);
    selection->setColumnHidden(true);
    EXPECT_TRUE(sheet->columnAtIndex(1)->isHidden());
    selection->setColumnPageBreak(true);
    EXPECT_TRUE(sheet->columnAtIndex(1)->isPageBreak());

    select(0, 4, 0, 5);
    selection->setRowHidden(true);
    selection->setRowPageBreak(true);
    EXPECT_TRUE(sheet->rowAtIndex(5)->isHidden());
    EXPECT_TRUE(sheet->rowAtIndex(4)->isPageBreak());
    selection->setAutomaticRowHeight(false);
    EXPECT_FALSE(sheet->rowAtIndex(4)->isAutomaticHeight());
}

TEST_F(SelectionAttributes, FittedColumnsAndRowsFollowTheLaidOutCells)
{
    text(1, 0, QStringLiteral("a text wider than the column it starts in"));
    text(1, 3, QStringLiteral("short"));
    text(2, 1, QStringLiteral("ok"));
    const float widestB = float(cell(1, 0)->cellLayoutRect().width());
    const float widestC = float(cell(2, 1)->cellLayoutRect().width());
    // One text is wider than the default column width of 75 and one narrower, so the fit has to
    // widen B and shrink C.
    ASSERT_GT(widestB, 75.0f);
    ASSERT_LT(widestC, 75.0f);

    // Columns B:D at once; D holds no cell and keeps its width. One undo step for all.
    select(1, 2, 3, 4);
    const _TSPoint cursor = selection->current();
    selection->setOptimalColumnWidth();
    // The fitted width is rounded to hundredths: 80.237 becomes 80.24.
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), std::round(widestB * 100.0f) / 100.0f);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(2), std::round(widestC * 100.0f) / 100.0f);
    EXPECT_EQ(sheet->columnAtIndex(3), nullptr);
    EXPECT_EQ(selection->current().column, cursor.column);
    EXPECT_EQ(selection->current().row, cursor.row);
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->columnWidthAtIndex(1), 75.0f);
    EXPECT_EQ(sheet->columnWidthAtIndex(2), 75.0f);

    // A taller font grows the rows of automatic height it reaches; the plain font again
    // brings them back to one default line.
    const float oneLine = sheet->rowHeightAtIndex(0);
    QFont large = sheet->defaultStyle()->font();
    large.setPointSizeF(24.0);
    select(1, 0, 2, 1);
    selection->setStyle(sheet->defaultStyle()->convertStyleToFont(large).get());
    EXPECT_GT(sheet->rowHeightAtIndex(0), oneLine);
    // A row of automatic height drops the fraction of its tallest cell's layout height, so 31.8
    // would give 31.
    EXPECT_EQ(sheet->rowHeightAtIndex(0), std::trunc(cell(1, 0)->layoutHeight()));
    EXPECT_EQ(sheet->rowHeightAtIndex(1), std::trunc(cell(2, 1)->layoutHeight()));
    EXPECT_EQ(sheet->rowHeightAtIndex(3), oneLine);
    selection->setStyle(sheet->defaultStyle());
    EXPECT_EQ(sheet->rowHeightAtIndex(0), oneLine);
    EXPECT_EQ(sheet->rowHeightAtIndex(1), oneLine);
}

// Whole columns span every row of the sheet: hidden, page-break and height commands change
// the default row and the rows that exist, make no row objects, and undo in one step.
TEST_F(SelectionAttributes, RowFlagsOfWholeColumnsGoToTheDefaultRowAndTheExistingRows)
{
    sheet->setMaxRows(99'999);
    number(0, 2, 1);
    number(0, 7, 2);
    // The number of row slots, null ones included. It must not grow towards the 99,999 rows of the
    // sheet.
    const qsizetype slotCount = sheet->rows().size();
    const float height = sheet->defaultRow()->height();
    // Empties the undo stack so that the two undo() calls at the end meet only the steps made
    // below.
    undo.removeAllActions();
    select(1, -1, 2, sheet->maxRows());

    selection->setRowHeight(22.0f);
    selection->setRowHidden(true);
    selection->setRowPageBreak(true);
    undo.endEventGroup();
    EXPECT_EQ(sheet->rows().size(), slotCount);
    EXPECT_TRUE(sheet->defaultRow()->isHidden());
    EXPECT_TRUE(sheet->defaultRow()->isPageBreak());
    for (int r : {2, 7}) {
        EXPECT_TRUE(sheet->rowAtIndex(r)->isHidden()) << r;
        EXPECT_TRUE(sheet->rowAtIndex(r)->isPageBreak()) << r;
    }
    // Every row is hidden, those without objects too: nothing shows and nothing is visible.
    EXPECT_EQ(sheet->heightFromRowIndex(0, sheet->maxRows()), 0.0f);
    // This row has no object and takes its hidden state from the default row.
    EXPECT_EQ(sheet->rowHeightAtIndex(50'000), 0.0f);
    // With no visible row to find, the search returns the index it started from.
    EXPECT_EQ(sheet->indexForNextVisibleRow(3), 3);

    // One row shown again takes an object of its own and shows the default's real height.
    select(0, 40, 0, 40);
    selection->setRowHidden(false);
    undo.endEventGroup();
    ASSERT_TRUE(sheet->rowAtIndex(40));
    EXPECT_FALSE(sheet->rowAtIndex(40)->isHidden());
    // The default row still stores 22 although it is hidden, and the new row object takes over
    // that height.
    EXPECT_EQ(sheet->rowHeightAtIndex(40), 22.0f);
    EXPECT_EQ(sheet->indexForNextVisibleRow(3), 40);
    EXPECT_EQ(sheet->indexForNextVisibleRow(40), 40);
    // Hides row 41 again; the next undo takes back height, hidden flag and page break, which were
    // set in one group.
    undo.undo();

    undo.undo();
    EXPECT_FALSE(sheet->defaultRow()->isHidden());
    EXPECT_FALSE(sheet->defaultRow()->isPageBreak());
    EXPECT_EQ(sheet->defaultRow()->height(), height);
    EXPECT_FALSE(sheet->rowAtIndex(7)->isHidden());
    EXPECT_FALSE(sheet->rowAtIndex(7)->isPageBreak());
    // The end index is included: rows 0 to 9 are ten rows.
    EXPECT_EQ(sheet->heightFromRowIndex(0, 9), 10 * height);
    EXPECT_EQ(sheet->rows().size(), slotCount);
}

TEST_F(SelectionAttributes, ColumnFlagsOfWholeRowsGoToTheDefaultColumn)
{
    // Gives column B an object before the command, so that both the default column and an existing
    // column are covered.
    number(1, 0, 1);
    undo.removeAllActions();
    const qsizetype slotCount = sheet->columns().size();
    select(-1, 3, sheet->maxColumns(), 4);
    selection->setColumnPageBreak(true);
    selection->setColumnHidden(true);
    undo.endEventGroup();
    EXPECT_EQ(sheet->columns().size(), slotCount);
    EXPECT_TRUE(sheet->defaultColumn()->isPageBreak());
    EXPECT_TRUE(sheet->columnAtIndex(1)->isHidden());
    EXPECT_EQ(sheet->widthFromColumnIndex(0, sheet->maxColumns()), 0.0f);
    EXPECT_EQ(sheet->indexForNextVisibleColumn(4), 4);
    select(5, 0, 5, 0);
    selection->setColumnHidden(false);
    EXPECT_EQ(sheet->columnWidthAtIndex(5), TSColumn::DefaultWidth);
    // F is the only visible column, so the search from B passes over C, D and E, which are hidden
    // through the default.
    EXPECT_EQ(sheet->indexForNextVisibleColumn(1), 5);
    undo.endEventGroup();
    // The first undo hides F again, the second takes back the page break and hidden flag of all
    // columns.
    undo.undo();
    undo.undo();
    EXPECT_FALSE(sheet->defaultColumn()->isHidden());
    EXPECT_FALSE(sheet->columnAtIndex(1)->isHidden());
    EXPECT_EQ(sheet->widthFromColumnIndex(0, 1), 2 * TSColumn::DefaultWidth);
}
