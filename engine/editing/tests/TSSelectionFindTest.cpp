/*
 * Searches and replaces text in the cells of a selection or of a whole sheet, and checks the
 * positions, counts and recalculated values that result. A test fills the fixture's sheet, selects
 * a rectangle, calls findNext, findPrevious or replaceAll, and then reads the cells back through
 * contentAt and valueAt. Tests that look at undo call endEvent after the setup and again after the
 * replacement, so that undo.undo() takes back the replacement and leaves the setup. A replacement
 * that closes a cycle throws, but what it wrote stays in the sheet until it is undone.
 */
#include "EditingFixture.h"
#include "Exception.h"
#include "TSSearchOptions.h"

#include <vector>

namespace {

struct Find : EditingFixture {
    double valueAt(int c, int r) const { return sheet->cellDoubleValueAtColumnIndex(c, r); }
};

_TSPoint pt(int c, int r)
{
    return {c, r};
}

// One start point with both expected answers, so that a layout is searched forwards and backwards.
// TSNotFoundPoint stands for no match in that direction.
struct FindCase {
    const char* name;
    std::vector<_TSPoint> matches; // window positions holding the text
    _TSPoint start;
    _TSPoint next;
    _TSPoint previous;
};

} // namespace

// A 3 x 3 window at B2:D4: the start point itself is tested, then the rest of its row and the
// rows after it (before it, backwards); positions come back in the window's coordinates.
TEST_F(Find, NextAndPreviousWalkRowsFromTheStartPoint)
{
    const _TSPoint none = TSNotFoundPoint;
    // The search does not wrap: with its one match in an earlier row, next is not found. In the
    // last case the start (1,1) is empty. Forwards, the rest of row 1 has nothing, so (0,2) is
    // next; backwards, (0,1) has nothing, so row 0 is read from its right end and gives (2,0)
    // before (0,0).
    const FindCase cases[] = {
        {"nothing matches", {}, pt(2, 1), none, none},
        {"the start point itself", {pt(2, 1)}, pt(2, 1), pt(2, 1), pt(2, 1)},
        {"before the start in its row", {pt(1, 1)}, pt(2, 1), none, pt(1, 1)},
        {"an earlier row", {pt(2, 0)}, pt(2, 1), none, pt(2, 0)},
        {"the next row from its first column", {pt(2, 2), pt(0, 2)}, pt(2, 1), pt(0, 2), none},
        {"nearest each way", {pt(0, 0), pt(1, 1), pt(2, 2)}, pt(1, 1), pt(1, 1), pt(1, 1)},
        {"nearest each way, start empty", {pt(0, 0), pt(2, 0), pt(0, 2)}, pt(1, 1), pt(0, 2), pt(2, 0)},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Matches of the previous case must go, or they would be found again.
        sheet->removeAllCells();
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col)
                text(col, r, QStringLiteral("plain"));
        // Outside the window: never found.
        text(0, 0, QStringLiteral("needle"));
        text(5, 5, QStringLiteral("needle"));
        // Window positions become sheet positions by adding the window's corner B2, so (2,1) is
        // written to D3. The needle stands inside a longer text, which a comparison of whole cells
        // would miss.
        for (_TSPoint m : c.matches)
            text(m.column + 1, m.row + 1, QStringLiteral("a needle here"));
        select(1, 1, 3, 3);
        EXPECT_EQ(selection->findNext(QStringLiteral("needle"), c.start, 0), c.next);
        EXPECT_EQ(selection->findPrevious(QStringLiteral("needle"), c.start, 0), c.previous);
    }
}

TEST_F(Find, TheContentIsSearchedAndReplacedAsInput)
{
    number(0, 0, 1);
    number(0, 1, 2);
    number(0, 2, 3);
    number(0, 3, 10);
    content(1, 0, QStringLiteral("=SUM(A1:A3)"));
    select(0, 0, 3, 5);
    // The formula text, not its value 6, is what is looked at.
    EXPECT_EQ(selection->findNext(QStringLiteral("SUM"), pt(0, 0), 0), pt(1, 0));
    // Without an option the case of the letters must match.
    EXPECT_EQ(selection->findNext(QStringLiteral("sum"), pt(0, 0), 0), TSNotFoundPoint);
    EXPECT_EQ(selection->findNext(QStringLiteral("sum"), pt(0, 0), TSSearchOptions::CaseInsensitive), pt(1, 0));
    EXPECT_EQ(selection->findNext(QStringLiteral("6"), pt(0, 0), 0), TSNotFoundPoint);
    // An empty search text matches nothing, rather than every cell.
    EXPECT_EQ(selection->findNext(QString(), pt(0, 0), 0), TSNotFoundPoint);

    _TSPoint last = TSNotFoundPoint;
    // A4 holds 10, so the rewritten sum is 1 + 2 + 3 + 10 = 16. A value of 6 below would mean that
    // the formula was changed without being recalculated.
    EXPECT_EQ(selection->replaceAll(QStringLiteral("A3"), QStringLiteral("A4"), 0, &last), 1u);
    EXPECT_EQ(last, pt(1, 0));
    EXPECT_EQ(contentAt(1, 0), QStringLiteral("=SUM(A1:A4)"));
    EXPECT_EQ(valueAt(1, 0), 16.0);
}

TEST_F(Find, ReplaceAllCountsOccurrencesAndIsOneUndoStep)
{
    // The count is of occurrences and not of cells: the letter a stands three times in banana and
    // once in apple, which gives 4 from two cells.
    struct Case {
        const char* find;
        const char* replacement;
        unsigned options;
        unsigned count;
        const char* first;
        const char* second;
    };
    // Replacing a by aa shows that the search goes on behind the inserted text and does not find
    // the new letters again. Replacing an by nothing joins what is left of banana, b and a.
    const Case cases[] = {
        {"a", "b", 0, 4, "bbnbnb", "bpple"},
        {"A", "b", 0, 0, "banana", "apple"},
        {"A", "b", TSSearchOptions::CaseInsensitive, 4, "bbnbnb", "bpple"},
        {"an", "", 0, 2, "ba", "apple"},
        {"a", "aa", 0, 4, "baanaanaa", "aapple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        text(0, 0, QStringLiteral("banana"));
        text(1, 1, QStringLiteral("apple"));
        endEvent();
        // Read after endEvent, so the setup is already counted and the replacement alone accounts
        // for the one more group expected below.
        const std::size_t groups = undo.undoGroupCount();
        select(0, 0, 2, 2);
        _TSPoint last = TSNotFoundPoint;
        EXPECT_EQ(selection->replaceAll(QString::fromLatin1(c.find), QString::fromLatin1(c.replacement), c.options,
                                        &last),
                  c.count);
        endEvent();
        EXPECT_EQ(contentAt(0, 0), QString::fromLatin1(c.first));
        EXPECT_EQ(contentAt(1, 1), QString::fromLatin1(c.second));
        // Without a match, last keeps its not-found value and no undo group may appear, so this
        // case has nothing to undo.
        if (c.count == 0) {
            EXPECT_EQ(last, TSNotFoundPoint);
            EXPECT_EQ(undo.undoGroupCount(), groups);
            continue;
        }
        EXPECT_EQ(undo.undoGroupCount(), groups + 1);
        undo.undo();
        EXPECT_EQ(contentAt(0, 0), QStringLiteral("banana"));
        EXPECT_EQ(contentAt(1, 1), QStringLiteral("apple"));
        undo.redo();
        EXPECT_EQ(contentAt(0, 0), QString::fromLatin1(c.first));
        EXPECT_EQ(contentAt(1, 1), QString::fromLatin1(c.second));
        undo.undo();
    }
}

// Every formula of a chain is rewritten in one pass and the chain recalculated after it.
TEST_F(Find, ReplacingAcrossAChainRecalculatesItAndUndoesAtOnce)
{
    number(0, 0, 1);
    const int n = 200;
    // Row index r reads the row above it, as the names in formulas count from 1: index 5 is A6 and
    // holds =A5+1. The values therefore run 1, 2, 3 and so on up to 200 in A200.
    for (int r = 1; r < n; ++r)
        content(0, r, QStringLiteral("=A%1+1").arg(r));
    content(1, 0, QStringLiteral("=A%1*2").arg(n));
    endEvent();
    EXPECT_EQ(valueAt(0, n - 1), double(n));
    select(0, 0, 0, n - 1);
    // A1 holds the plain number 1 without a plus sign, so 199 of the 200 cells change. A200
    // becomes 1 + 2 * 199 = 399, and B1 twice that, 798.
    EXPECT_EQ(selection->replaceAll(QStringLiteral("+1"), QStringLiteral("+2"), 0), unsigned(n - 1));
    endEvent();
    EXPECT_EQ(valueAt(0, n - 1), 1.0 + 2.0 * (n - 1));
    EXPECT_EQ(valueAt(1, 0), 2.0 * (1.0 + 2.0 * (n - 1))); // a reader outside the selection
    undo.undo();
    EXPECT_EQ(contentAt(0, 5), QStringLiteral("=A5+1"));
    EXPECT_EQ(valueAt(0, n - 1), double(n));
    EXPECT_EQ(valueAt(1, 0), 2.0 * n);
}

TEST_F(Find, AReplacementThatClosesACycleRaisesAfterWritingAndUndoes)
{
    number(0, 0, 1);
    content(1, 0, QStringLiteral("=A1+1"));
    content(2, 0, QStringLiteral("=B1+1"));
    endEvent();
    // B1 is the one cell that names A1. Rewritten to =C1+1 it reads C1, which reads B1, and the
    // two form a cycle.
    select(0, 0, 2, 0);
    try {
        selection->replaceAll(QStringLiteral("A1"), QStringLiteral("C1"), 0);
        ADD_FAILURE() << "no cycle reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), QStringLiteral("CircularReference"));
        // The count travels in the exception's userInfo, since replaceAll returns no value when it
        // throws.
        EXPECT_EQ(e.userInfo().value(TSSearchOptions::ReplacedCountKey).toUInt(), 1u);
    }
    EXPECT_EQ(contentAt(1, 0), QStringLiteral("=C1+1"));
    endEvent();
    undo.undo();
    EXPECT_EQ(contentAt(1, 0), QStringLiteral("=A1+1"));
    EXPECT_EQ(valueAt(2, 0), 3.0);
}

// A formula rewritten to read its own cell, alone or beside harmless rewrites: the cycle is
// reported with its formula, the other replacements stay written, and undo takes all back.
TEST_F(Find, AReplacementThatMakesAFormulaReadItsOwnCellRaises)
{
    struct Case {
        const char* name;
        const char* formula;   // in A1
        const char* find;
        const char* replacement;
        const char* reason;
    };
    const Case cases[] = {
        {"a single reference", "=B1", "B", "A", "A1"},
        {"inside an operation", "=B1*2+C3", "B1", "A1", "A1*2+C3"},
        {"a range over the cell", "=SUM(B1:B3)", "B", "A", "SUM(A1:A3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 4 in B1, the formula in A1 starts out as 4, 8 or 4 in the three cases; C3, B2 and
        // B3 are empty and add nothing.
        number(1, 0, 4);
        content(0, 0, QString::fromLatin1(c.formula));
        content(3, 0, QStringLiteral("=B1+1")); // rewritten too, reads no cycle
        content(3, 1, QStringLiteral("=A1+1")); // a reader of the cycle, outside the selection
        endEvent();
        const QString before = contentAt(0, 0);
        select(0, 0, 3, 0);
        try {
            selection->replaceAll(QString::fromLatin1(c.find), QString::fromLatin1(c.replacement), 0);
            ADD_FAILURE() << "no cycle reported";
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), QStringLiteral("CircularReference"));
            EXPECT_EQ(e.reason(), QString::fromLatin1(c.reason));
            // The number depends on the formula: =B1 has one B, =SUM(B1:B3) has two, and D1 has
            // one more. A lower bound therefore serves all three cases.
            EXPECT_GE(e.userInfo().value(TSSearchOptions::ReplacedCountKey).toUInt(), 1u);
        }
        EXPECT_NE(contentAt(0, 0), before);
        endEvent();
        undo.undo();
        EXPECT_EQ(contentAt(0, 0), before);
        EXPECT_EQ(contentAt(3, 0), QStringLiteral("=B1+1"));
        EXPECT_EQ(valueAt(3, 0), 5.0);
        // D2 follows what A1 computes again after the undo, which makes it 5 for =B1 and 9 for
        // =B1*2+C3.
        EXPECT_EQ(valueAt(3, 1), valueAt(0, 0) + 1.0);
        sheet->removeCellAtColumnIndex(0, 0);
        endEvent();
    }
}

TEST_F(Find, LockedCellsOfALockedSheetStayAndCountNothing)
{
    text(0, 0, QStringLiteral("aa"));
    text(0, 1, QStringLiteral("aa"));
    sheet->setCellLocked(false, 0, 1);
    sheet->setLocked(true);
    select(0, 0, 0, 1);
    // The four letters are split between A1, still locked, and A2, unlocked. The count is 2
    // because the two in A1 are neither replaced nor counted.
    EXPECT_EQ(selection->replaceAll(QStringLiteral("a"), QStringLiteral("b"), 0), 2u);
    EXPECT_EQ(contentAt(0, 0), QStringLiteral("aa"));
    EXPECT_EQ(contentAt(0, 1), QStringLiteral("bb"));
}

// The sheet searches every row and column object it has.
TEST_F(Find, TheSheetSearchesItsWholeArrays)
{
    text(4, 9, QStringLiteral("far away"));
    text(1, 2, QStringLiteral("away"));
    EXPECT_EQ(sheet->findNext(QStringLiteral("away"), pt(0, 0), 0), pt(1, 2));
    // A start at C3 is already past B3 in the same row, so the search goes on to E10.
    EXPECT_EQ(sheet->findNext(QStringLiteral("away"), pt(2, 2), 0), pt(4, 9));
    EXPECT_EQ(sheet->findPrevious(QStringLiteral("away"), pt(4, 8), 0), pt(1, 2));
    _TSPoint last = TSNotFoundPoint;
    EXPECT_EQ(sheet->replaceAll(QStringLiteral("away"), QStringLiteral("near"), 0, &last), 2u);
    // Of the two cells changed, last names E10, the one further down.
    EXPECT_EQ(last, pt(4, 9));
    EXPECT_EQ(contentAt(4, 9), QStringLiteral("far near"));
}
