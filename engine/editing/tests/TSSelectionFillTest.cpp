/*
 * Runs the fills of a selection on a real sheet and compares the cells they leave with literal
 * expectations, along with undo, redo and the formulas that read the filled block. A test puts
 * cells on the fixture's sheet, selects a block, calls a series fill or a copy fill on the shared
 * selection and reads the cells back. The weekday and calendar steps are also checked on their
 * own, without a sheet. Where undo is tested, endEvent() stands between the setup and the fill and
 * again after the fill, so that one undo takes back the fill alone and leaves the setup standing.
 * Columns come before rows in the cell arguments, counted from 0.
 */
#include "EditingFixture.h"
#include "TSCellWrites.h"
#include "TSDateSerial.h"
#include "TSExprDate.h"
#include "TSSeries.h"
#include "TSStyle.h"

#include <QFont>

#include <QTimeZone>
#include <optional>
#include <vector>

namespace {

using Opt = std::optional<double>;
// An absent start, increment or end, which is not the same as 0: without a start a series
// continues from the cell that is already there.
const Opt none;

struct Fill : EditingFixture {};

} // namespace

// Fill down over A1:A5, whose cells hold x at first (a first cell given as "-" is left empty,
// a number as that number).
TEST_F(Fill, SeriesDownWritesStepsAndStopsAtTheEnd)
{
    struct Case {
        const char* name;
        const char* first;
        Opt start, increment, end;
        int type;
        QStringList expected;
    };
    // A value that passes the end is cleared, not left as it was: from 10 by -3 with end 2 the
    // cells get 10, 7, 4, and the next value, 1, lies below 2, so the last two become empty. An
    // end equal to the start gives the series no direction to run in, and even the first cell is
    // cleared.
    const Case cases[] = {
        {"linear", "x", 1, 2, none, TSSeries::Linear, texts({"1", "3", "5", "7", "9"})},
        {"end value", "x", 1, 2, 6, TSSeries::Linear, texts({"1", "3", "5", "", ""})},
        {"end equal to the start", "x", 1, 2, 1, TSSeries::Linear, texts({"", "", "", "", ""})},
        {"falling", "x", 10, -3, 2, TSSeries::Linear, texts({"10", "7", "4", "", ""})},
        {"growth", "x", 1, 2, none, TSSeries::Growth, texts({"1", "2", "4", "8", "16"})},
        {"no start, a text first", "x", none, 1, none, TSSeries::Linear, texts({"x", "", "", "", ""})},
        {"no start, a number first", "3", none, 1, none, TSSeries::Linear, texts({"3", "4", "5", "6", "7"})},
        // The direction of a series without start value is that of its first cell's value.
        {"no start, falling to an end", "10", none, -1, 5, TSSeries::Linear, texts({"10", "9", "8", "7", "6"})},
        {"no start, rising to an end", "1", none, 2, 6, TSSeries::Linear, texts({"1", "3", "5", "", ""})},
        {"no increment repeats", "x", 4, none, none, TSSeries::Linear, texts({"4", "4", "4", "4", "4"})},
        {"an unknown type repeats", "x", 4, 1, none, 7, texts({"4", "4", "4", "4", "4"})},
        {"empty first cell, no start", "-", none, 1, none, TSSeries::Linear, texts({"", "", "", "", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->removeAllCells();
        // The old texts make a cleared cell differ from one the fill never touched; in empty cells
        // both would read as "".
        for (int r = 0; r < 5; ++r)
            text(0, r, QStringLiteral("x"));
        if (QString::fromLatin1(c.first) == QStringLiteral("-"))
            sheet->removeCellAtColumnIndex(0, 0);
        else
            content(0, 0, QString::fromLatin1(c.first));
        // A6 lies just below the selection and shows whether a fill runs one row too far.
        text(0, 5, QStringLiteral("below"));
        endEvent();
        // Kept per case, since the first cell may hold a text, a number or nothing before the
        // fill.
        const QStringList before = column(0, 0, 4);
        select(0, 0, 0, 4);
        selection->fillDownWithStartValue(c.start, c.increment, c.end, c.type, 0);
        endEvent();
        EXPECT_EQ(column(0, 0, 4), c.expected);
        EXPECT_EQ(contentAt(0, 5), QStringLiteral("below"));
        undo.undo();
        // The first cell is left out here because it differs from case to case; the comparison
        // with the earlier contents at the end of the loop covers it.
        EXPECT_EQ(column(0, 1, 4), texts({"x", "x", "x", "x"}));
        // Redo writes the same series where the fill wrote, wherever the selection went since.
        select(2, 7, 3, 9);
        undo.redo();
        EXPECT_EQ(column(0, 0, 4), c.expected);
        EXPECT_EQ(column(2, 7, 9), texts({"", "", ""}));
        undo.undo();
        EXPECT_EQ(column(0, 0, 4), before);
    }
}

// Without an end, each line of the 3 by 3 block gets its own complete series. Up and Left start at
// the far edge: filling up puts 1 in row 3, 2 in row 2 and 3 in row 1, which reads 3, 2, 1 from
// the top.
TEST_F(Fill, SeriesRunInFourDirectionsAcrossEveryLine)
{
    struct Case {
        TSSelection::FillDirection direction;
        QStringList first, second;
    };
    using D = TSSelection::FillDirection;
    const Case cases[] = {
        {D::Down, texts({"1", "2", "3"}), texts({"1", "2", "3"})},
        {D::Up, texts({"3", "2", "1"}), texts({"3", "2", "1"})},
        {D::Right, texts({"1", "2", "3"}), texts({"1", "2", "3"})},
        {D::Left, texts({"3", "2", "1"}), texts({"3", "2", "1"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        sheet->removeAllCells();
        endEvent();
        select(0, 0, 2, 2);
        const bool vertical = c.direction == D::Down || c.direction == D::Up;
        switch (c.direction) {
        case D::Down: selection->fillDownWithStartValue(1, 1, none, 0, 0); break;
        case D::Up: selection->fillUpWithStartValue(1, 1, none, 0, 0); break;
        case D::Right: selection->fillRightWithStartValue(1, 1, none, 0, 0); break;
        case D::Left: selection->fillLeftWithStartValue(1, 1, none, 0, 0); break;
        }
        // Read before endEvent(), so the values must be in the cells as soon as the fill returns.
        EXPECT_EQ(vertical ? column(0, 0, 2) : row(0, 0, 2), c.first);
        EXPECT_EQ(vertical ? column(2, 0, 2) : row(2, 0, 2), c.second);
        endEvent();
        undo.undo();
        EXPECT_EQ(vertical ? column(2, 0, 2) : row(2, 0, 2), texts({"", "", ""}));
        undo.redo();
        EXPECT_EQ(vertical ? column(0, 0, 2) : row(0, 0, 2), c.first);
        EXPECT_EQ(vertical ? column(2, 0, 2) : row(2, 0, 2), c.second);
    }
}

// Whole columns and rows count their lines from index 0: the last line is the sheet's last.
TEST_F(Fill, SeriesOverWholeColumnsAndRowsStayOnTheSheet)
{
    number(0, 0, 1);
    // A first row of -1 together with the last row index selects the whole column. A1 holds 1 and
    // each row adds 1, so row index r holds r + 1 and the last row maxRows() + 1. This holds only
    // while that value does not pass the end of 300.
    select(0, -1, 0, sheet->maxRows());
    EXPECT_NO_THROW(selection->fillDownWithStartValue(none, 1, 300, 0, 0));
    EXPECT_EQ(contentAt(0, sheet->maxRows()), QString::number(sheet->maxRows() + 1));

    // Overwrites the 4 that the column fill left in A4. The row then runs 7, 8, 9, 10, keeps the
    // value that lands on the end, and stays empty from there to the last column.
    number(0, 3, 7);
    select(-1, 3, sheet->maxColumns(), 3);
    EXPECT_NO_THROW(selection->fillRightWithStartValue(none, 1, 10, 0, 0));
    EXPECT_EQ(row(3, 0, 5), texts({"7", "8", "9", "10", "", ""}));
    EXPECT_EQ(contentAt(sheet->maxColumns(), 3), QString());
}

// Serial 0 is Friday 1 January 1904 under the default date offset.
TEST(Series, WeekdayAndCalendarSteps)
{
    const double offset = 3061152000.0;
    struct Case {
        const char* name;
        double from;
        double increment;
        int unit;
        double expected;
    };
    // Six in the morning gives the serial a fraction of 0.25, which a month or year step has to
    // keep. From 15 January 2001 the next month is 31 days away and the next year 365, as no 29
    // February lies between.
    const double jan15 = doubleValueWithDateOffset(QDateTime(QDate(2001, 1, 15), QTime(6, 0), QTimeZone::utc()), offset);
    // Serials count days, so 0 is Friday, 1 Saturday, 2 Sunday and 3 Monday. Weekday steps skip
    // the weekend: from Monday 3, five steps make a full week and reach 10, and the sixth reaches
    // Tuesday 11. Day steps keep their fraction, while a weekday step of 1.9 counts as 1.
    const Case cases[] = {
        {"Friday to Monday", 0, 1, TSSeries::Weekday, 3},
        {"Saturday to Monday", 1, 1, TSSeries::Weekday, 3},
        {"Sunday to Monday", 2, 1, TSSeries::Weekday, 3},
        {"Monday plus six is next Tuesday", 3, 6, TSSeries::Weekday, 11},
        {"Monday plus five is next Monday", 3, 5, TSSeries::Weekday, 10},
        {"Monday plus ten", 3, 10, TSSeries::Weekday, 17},
        {"a step of zero repeats", 3, 0, TSSeries::Weekday, 3},
        {"a negative step repeats", 3, -2, TSSeries::Weekday, 3},
        {"the time of day stays", 0.25, 1, TSSeries::Weekday, 3.25},
        {"fractions of a weekday step are dropped", 3, 1.9, TSSeries::Weekday, 4},
        {"days", 3, 2.5, TSSeries::Day, 5.5},
        {"a month", jan15, 1, TSSeries::Month, jan15 + 31},
        {"a year", jan15, 1, TSSeries::Year, jan15 + 365},
        {"an unknown unit repeats", 3, 1, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(TSSeries::nextValue(c.from, c.increment, TSSeries::Date, c.unit, offset), c.expected);
    }
}

TEST_F(Fill, DateSeriesKeepDatesAndAStartIntoAnEmptyCellIsANumber)
{
    const double friday = 0;
    sheet->setCellExpression(TSExprDate::dateWithCalendarDate(dateWithDouble(friday, document->dateOffset())).get(),
                             0, 0, false);
    // A1 is a date and no start is given, so the series goes on from that cell and its results are
    // dates too: Friday 0, then Monday 3 and Tuesday 4.
    select(0, 0, 0, 2);
    selection->fillDownWithStartValue(none, 1, none, TSSeries::Date, TSSeries::Weekday);
    ASSERT_TRUE(cell(0, 1)->isDate());
    EXPECT_EQ(cell(0, 1)->doubleValue(), 3.0);
    EXPECT_EQ(cell(0, 2)->doubleValue(), 4.0);

    select(1, 0, 1, 1);
    // The same Friday passed as a start value is a bare number. The steps still skip the weekend,
    // from 0 to 3, but the empty cell gets no date from it.
    selection->fillDownWithStartValue(friday, 1, none, TSSeries::Date, TSSeries::Weekday);
    EXPECT_FALSE(cell(1, 0)->isDate());
    EXPECT_EQ(contentAt(1, 0), QStringLiteral("0"));
    EXPECT_EQ(contentAt(1, 1), QStringLiteral("3"));
}

TEST_F(Fill, CopyFillsMoveFormulasAndCarryStylesAndComments)
{
    // Three different inputs, so that the result of 60 in A3 proves that the moved formula reads
    // F3 and was calculated, not just that its text is right.
    number(5, 0, 10);
    number(5, 1, 20);
    number(5, 2, 30);
    content(0, 0, QStringLiteral("=F1*2"));
    sheet->setCellComment(QStringLiteral("twice"), 0, 0);
    // The font is set on a style made from the cell's own, which is then assigned to the cell.
    Ref<TSStyle> bold = TSStyle::styleWithStyle(cell(0, 0)->style());
    bold->setFont(QFont(QStringLiteral("Sans"), 20));
    sheet->setStyle(bold.get(), 0, 0, false);
    endEvent();

    select(0, 0, 0, 2);
    // Without start value and increment the series is the copy fill.
    selection->fillDownWithStartValue(none, none, 5, 0, 0);
    endEvent();
    EXPECT_EQ(column(0, 0, 2), texts({"=F1*2", "=F2*2", "=F3*2"}));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 2), 60.0);
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(0, 2), QStringLiteral("twice"));
    EXPECT_TRUE(cell(0, 2)->style()->isEqual(bold.get()));
    undo.undo();
    EXPECT_EQ(column(0, 0, 2), texts({"=F1*2", "", ""}));

    // Right over A1:C2: A1:A2 into B1:C2.
    content(0, 1, QStringLiteral("=F2+1"));
    select(0, 0, 2, 1);
    selection->fillRight();
    EXPECT_EQ(row(0, 0, 2), texts({"=F1*2", "=G1*2", "=H1*2"}));
    EXPECT_EQ(row(1, 0, 2), texts({"=F2+1", "=G2+1", "=H2+1"}));
    // The selection is still A1:C2, so the left fill takes column C as its source and moves the
    // reference back one column per step, from Z1 to Y1 and X1.
    content(2, 0, QStringLiteral("=Z1"));
    selection->fillLeft();
    EXPECT_EQ(row(0, 0, 2), texts({"=X1", "=Y1", "=Z1"}));
    // The bottom row is the source when filling up: A2 holds =F2+1, which becomes =F1+1 in A1.
    select(0, 0, 1, 1);
    selection->fillUp();
    EXPECT_EQ(row(0, 0, 1), texts({"=F1+1", "=G1+1"}));
}

TEST_F(Fill, TheAutofillWriterMovesAFormulaWithItsCell)
{
    number(0, 0, 1);
    number(0, 1, 2);
    content(1, 0, QStringLiteral("=A1*$A$1"));
    // Writes B1's formula into B2. The relative A1 moves down to A2 and the absolute $A$1 stays,
    // so the result is 2 * 1 = 2.
    EXPECT_TRUE(selection->autofillCellAtColumnIndex(1, 1, cell(1, 0), cell(1, 0)->expression(), nullptr));
    EXPECT_EQ(contentAt(1, 1), QStringLiteral("=A2*$A$1"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 2.0);
    // Nothing to write at a missing cell without expression or source.
    EXPECT_FALSE(selection->fillCellAtColumnIndex(4, 4, nullptr, nullptr, nullptr));
    EXPECT_EQ(cell(4, 4), nullptr);
}

// The copy fills write through the paste engine: merged blocks of the first line repeat,
// rows holding a larger font grow, and one undo takes back contents, styles and comments.
TEST_F(Fill, CopyFillsRepeatMergedBlocksRefitRowsAndUndoInOneStep)
{
    content(0, 0, QStringLiteral("=C1"));
    // Merges A1:B1, the block that the fill has to repeat in rows 2 and 3.
    sheet->mergeCellsFrom({0, 0}, {1, 0}, {0, 0});
    Ref<TSStyle> large = TSStyle::styleWithStyle(cell(0, 0)->style());
    large->setFont(QFont(QStringLiteral("Sans"), 40));
    sheet->setStyle(large.get(), 0, 0, false);
    text(0, 2, QStringLiteral("old"));
    sheet->setCellComment(QStringLiteral("old note"), 0, 2);
    // Row 3 is measured before the fill, while it holds none of the large font.
    const float before = sheet->rowHeightAtIndex(2);
    endEvent();

    select(0, 0, 1, 2);
    selection->fillDown();
    endEvent();
    EXPECT_EQ(column(0, 0, 2), texts({"=C1", "=C2", "=C3"}));
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        ASSERT_NE(cell(1, r), nullptr);
        EXPECT_TRUE(cell(1, r)->isMergedCell());
        EXPECT_TRUE(cell(0, r)->style()->isEqual(large.get()));
    }
    EXPECT_GT(sheet->rowHeightAtIndex(2), before);
    // A1 has no comment, and a copy takes that over as well: the old note in A3 goes away.
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(0, 2), QString());

    undo.undo();
    EXPECT_EQ(column(0, 1, 2), texts({"", "old"}));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(0, 2), QStringLiteral("old note"));
    // The undo has to take the repeated merge apart again, not just put the old text back.
    EXPECT_FALSE(cell(0, 2)->isMergedCell());
    EXPECT_FALSE(cell(0, 2)->style()->isEqual(large.get()));
    undo.redo();
    EXPECT_EQ(column(0, 0, 2), texts({"=C1", "=C2", "=C3"}));
}

// A series keeps what the writes around it leave alone: comments, the style of a cell it
// clears, and a number stays a number in a cell formatted as text.
TEST_F(Fill, SeriesLeaveCommentsAndClearedStylesAndWriteNumbers)
{
    Ref<TSStyle> large = TSStyle::styleWithStyle(sheet->styleAtColumnIndex(0, 0));
    large->setFont(QFont(QStringLiteral("Sans"), 30));
    text(0, 0, QStringLiteral("x"));
    text(0, 2, QStringLiteral("x"));
    sheet->setStyle(large.get(), 0, 2, false);
    sheet->setCellComment(QStringLiteral("note"), 0, 1);
    endEvent();
    select(0, 0, 0, 2);
    // The third value would be 3, past the end of 2, so A3 loses its text but keeps its large
    // font. A2 gets its number under the note that was already there.
    selection->fillDownWithStartValue(1, 1, 2, TSSeries::Linear, 0);
    endEvent();
    EXPECT_EQ(column(0, 0, 2), texts({"1", "2", ""}));
    EXPECT_TRUE(cell(0, 2)->style()->isEqual(large.get()));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(0, 1), QStringLiteral("note"));
    undo.undo();
    EXPECT_EQ(column(0, 0, 2), texts({"x", "", "x"}));
}

// Undo of a fill gives back exactly what the block held (no cell where there was none, the
// values, formulas and styles it overwrote) and what read it; redo writes the fill again.
// A1:C4 is the block; E1 sums it and E2 reads B3, so that both must follow every step.
TEST_F(Fill, UndoAndRedoOfFillsRestoreEmptyAndFilledBlocksExactly)
{
    enum Fills { SeriesDown, SeriesRight, CopyDown, CopyRight };
    struct Case {
        const char* name;
        // The cells A1:C4 hold, row by row ("" none); a "big" cell gets a large font.
        std::vector<std::vector<const char*>> held;
        Fills fill;
        const char* big;
    };
    const Case cases[] = {
        {"series down into empty cells", {{"1", "5", ""}}, SeriesDown, nullptr},
        {"series down over numbers, texts and formulas",
         {{"1", "2", "3"}, {"x", "=A1+1", "7"}, {"", "=E7", "y"}, {"8", "", "=A1*2"}},
         SeriesDown, "B2"},
        // Typed signs, exponents and fractions come back as they were typed.
        {"series down over typed literals", {{"1", "-5", "1.5E3"}, {"0.1", "2E-3", "-0"}, {"1e300", "", "=-A2"}}, SeriesDown, nullptr},
        {"series right into a partly filled block", {{"1", "", "z"}, {"2", "=A1", ""}, {"3"}, {"4"}}, SeriesRight, "C1"},
        {"copy down of a formula into empty cells", {{"=F1*2", "4", ""}}, CopyDown, nullptr},
        {"copy down of a formula over formulas", {{"=F1*2", "4", "t"}, {"=F9", "", "5"}, {"", "=A1", ""}}, CopyDown, "A2"},
        {"copy right over a styled cell", {{"=F1", "1", ""}, {"2", "", "=B1"}, {"=A1+A2"}}, CopyRight, "B2"},
    };
    Ref<TSStyle> big = TSStyle::styleWithStyle(sheet->styleAtColumnIndex(0, 0));
    big->setFont(QFont(QStringLiteral("Sans"), 24));
    // Each place of A1:C5 as it stands: made or not, content, shown value, font size; then the readers.
    const auto read = [&] {
        QStringList out;
        for (int r = 0; r <= 4; ++r)
            for (int c = 0; c <= 2; ++c) {
                const TSCell* at = cell(c, r);
                out << (at ? QStringLiteral("%1|%2|%3").arg(contentAt(c, r), at->stringValue()).arg(at->style()->font().pointSize())
                           : QStringLiteral("-"));
            }
        out << QString::number(sheet->cellDoubleValueAtColumnIndex(4, 0)) << QString::number(sheet->cellDoubleValueAtColumnIndex(4, 1));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->removeAllCells();
        // F1 feeds the formulas that the copy cases fill with, and lies outside both the block and
        // its readers.
        number(5, 0, 10);
        for (int r = 0; r < int(c.held.size()); ++r)
            for (int k = 0; k < int(c.held[r].size()); ++k)
                if (*c.held[r][k])
                    content(k, r, QString::fromLatin1(c.held[r][k]));
        // The place is one column letter and one row digit: "B2" gives column 1, row 1.
        if (c.big)
            sheet->setStyle(big.get(), c.big[0] - 'A', c.big[1] - '1', false);
        content(4, 0, QStringLiteral("=SUM(A1:C4)"));
        content(4, 1, QStringLiteral("=B3*2"));
        endEvent();
        const QStringList before = read();
        select(0, 0, 2, 3);
        switch (c.fill) {
        case SeriesDown:
            // Each column continues from its own first cell. In the first case A becomes 1 to 4, B
            // becomes 5 to 8 and C stays empty, so E1 goes from 6 to 10 + 26 = 36 and E2 from 0 to
            // 7 * 2 = 14.
            selection->fillDownWithStartValue(none, 1, none, TSSeries::Linear, 0);
            break;
        case SeriesRight:
            selection->fillRightWithStartValue(none, 2, none, TSSeries::Linear, 0);
            break;
        case CopyDown:
            selection->fillDown();
            break;
        case CopyRight:
            selection->fillRight();
            break;
        }
        endEvent();
        const QStringList after = read();
        // A fill that changed nothing would let the undo and redo checks below pass without
        // proving anything.
        EXPECT_NE(after, before);
        undo.undo();
        EXPECT_EQ(read(), before) << "after undo";
        undo.redo();
        EXPECT_EQ(read(), after) << "after redo";
        // The second undo shows that the redo left a complete step behind, able to restore the
        // block once more.
        undo.undo();
        EXPECT_EQ(read(), before) << "after the second undo";
    }
}

// The undo step of a fill into empty cells stays the same size however many cells it made.
TEST_F(Fill, TheUndoOfAFillIntoEmptyCellsDoesNotGrowWithTheCells)
{
    std::size_t entries[2] = {};
    for (int rows : {20, 200}) {
        sheet->removeAllCells();
        // Empties the stack so that the count below covers this round alone. The two numbers of
        // the setup add the same to both rounds.
        undo.removeAllActions();
        number(0, 0, 1);
        number(1, 0, 5);
        endEvent();
        select(0, 0, 1, rows - 1);
        selection->fillDownWithStartValue(none, 1, none, TSSeries::Linear, 0);
        endEvent();
        // A starts at 1 and B at 5, so the last of the rows holds rows in A and rows + 4 in B: 20
        // and 24 in the first round.
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, rows - 1), double(rows));
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, rows - 1), double(rows + 4));
        // The comparison serves as the index: 0 for 20 rows, 1 for 200. The count is taken before
        // the undo, while the fill's actions are still on the stack.
        entries[rows == 200] = undo.undoActionCount();
        undo.undo();
        // Only A1:B1 may be left in use, so the undo has to remove the cells that the fill made
        // instead of just emptying them.
        const _TSPoint used = sheet->usedColumnsRows();
        EXPECT_EQ(used.column, 1);
        EXPECT_EQ(used.row, 0) << "undo left cells below the first row";
    }
    // With an undo action per cell, the round of 200 rows would count far more than the round of
    // 20.
    EXPECT_EQ(entries[0], entries[1]);
}
