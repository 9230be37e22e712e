/*
 * Runs the lookup functions over small blocks of cells and compares the outcome as text, where
 * strings carry quotes, numbers stand bare and errors show their code. Most tests build the
 * arguments by hand as expression nodes in a TSExprList, hand the list to a function, store that
 * function in a scratch cell and read the cell back. Tests that need cells make their own
 * FunctionSheet, so they share no state and can run in any order. Within a test the blocks start
 * at different columns, which keeps a later block from overwriting an earlier one.
 */
#include "TSFunctionTestSupport.h"

#include "TSExprBoolean.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFuncSum.h"
#include "TSLookupFunctions.h"

using namespace functiontest;

namespace {

// Returns an owning Ref. Where a caller passes number(5).get() straight into a call, the temporary
// lives to the end of that full expression, which is long enough because the outcome is read
// before the call returns.
Ref<TSExpression> number(double value)
{
    return TSExprNumber::numberWithDouble(value);
}

Ref<TSExpression> text(const char* value)
{
    return TSExprString::stringWithString(QString::fromUtf8(value));
}

} // namespace

TEST(TSLookupFunctions, VLookUpScansUnsortedTables)
{
    FunctionSheet book;
    Ref<TestRange> table = blockOf(book, 0, {{"1", "one"}, {"7", "seven"}, {"3", "three"}, {"6", "six"}});
    // Puts the key first, the table second and the remaining arguments behind them. The same
    // scratch cell, far below the table, is overwritten by each call, so the outcome has to be
    // read before the next store.
    auto vlookup = [&](TSExpression* key, std::initializer_list<TSExpression*> more) {
        Ref<TSExprList> list = makeRef<TSExprList>();
        list->addExpression(key);
        list->addExpression(table.get());
        for (TSExpression* argument : more)
            list->addExpression(argument);
        Ref<TSFuncVLookUp> function = makeRef<TSFuncVLookUp>(list.get());
        return outcomeOf(book.store(function.get(), 10, 100));
    };
    // Without a fourth argument the match is approximate: of the keys 1, 7, 3 and 6 the largest
    // not above 5 is 3. The 7 comes before the 3, so a scan that stopped at the first larger key
    // would wrongly answer "one".
    EXPECT_EQ(vlookup(number(5).get(), {number(2).get()}), "\"three\"");
    EXPECT_EQ(vlookup(number(7).get(), {number(2).get()}), "\"seven\"");
    // A key below the whole first column has no candidate, which is #VALUE! rather than the first
    // row.
    EXPECT_EQ(vlookup(number(0).get(), {number(2).get()}), "#VALUE!");
    // FALSE as fourth argument demands an equal key: 5 is missing and fails, while 6 in the last
    // row is still found.
    EXPECT_EQ(vlookup(number(5).get(), {number(2).get(), TSExprBoolean::booleanFalse()}), "#VALUE!");
    EXPECT_EQ(vlookup(number(6).get(), {number(2).get(), TSExprBoolean::booleanFalse()}), "\"six\"");
    // The column number is cut, not rounded: 1.5 becomes 1 and gives the key itself, while 2 would
    // give "seven".
    EXPECT_EQ(vlookup(number(7).get(), {number(1.5).get()}), "7");
    EXPECT_EQ(vlookup(text(">2").get(), {number(2).get()}), "\"seven\""); // the first row that satisfies it
    // Columns outside the table are refused rather than read beside it.
    EXPECT_EQ(vlookup(number(7).get(), {number(0).get()}), "#VALUE!");
    // The two ends fail differently: column 0 is #VALUE!, a column past the last one is #REF!.
    EXPECT_EQ(vlookup(number(7).get(), {number(3).get()}), "#REF!");

    // Two rows share the best key 3 for the search value 4. The earlier one must win, so a later
    // equal key may not replace the candidate.
    Ref<TestRange> ties = blockOf(book, 3, {{"1", "a"}, {"3", "b"}, {"3", "c"}, {"2", "d"}});
    Ref<TSExprList> list = makeRef<TSExprList>();
    list->addExpressions({number(4), Ref<TSExpression>(ties.get()), number(2)});
    EXPECT_EQ(outcomeOf(book.store(makeRef<TSFuncVLookUp>(list.get()).get(), 10, 100)), "\"b\"");

    // Text keys match without regard to case, and the chosen cell keeps its kind: a date comes
    // back as a date, not as a number or a text.
    Ref<TestRange> texts = blockOf(book, 6, {{"Apple", "1/2/2001"}, {"pear", "2"}});
    list = makeRef<TSExprList>();
    list->addExpressions({text("APPLE"), Ref<TSExpression>(texts.get()), number(2)});
    EXPECT_TRUE(outcomeOf(book.store(makeRef<TSFuncVLookUp>(list.get()).get(), 10, 100)).startsWith("date:"));
}

TEST(TSLookupFunctions, HLookUpMirrorsAlongTheFirstRow)
{
    FunctionSheet book;
    // The block of the VLOOKUP test turned on its side: keys lie in the first row and the third
    // argument picks the row to answer from. Key 5 settles on 3 in the third column, hence
    // "three".
    Ref<TestRange> table = blockOf(book, 0, {{"1", "7", "3", "6"}, {"one", "seven", "three", "six"}});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncHLookUp>(), {number(5).get(), table.get(), number(2).get()}), "\"three\"");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncHLookUp>(), {number(7).get(), table.get(), number(2).get()}), "\"seven\"");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncHLookUp>(), {number(0).get(), table.get(), number(2).get()}), "#VALUE!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncHLookUp>(), {number(5).get(), table.get(), number(2).get(),
                                                       TSExprBoolean::booleanFalse()}),
              "#VALUE!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncHLookUp>(), {number(5).get(), table.get(), number(3).get()}), "#REF!");
}

TEST(TSLookupFunctions, ChooseFlattensItsChoices)
{
    FunctionSheet book;
    // The index is cut to a whole number, so 2.9 picks the second choice and not the third.
    // Positions start at 1, and both 0 and one past the last choice give #VALUE!. Inside SUM the
    // chosen 2 still counts as a number.
    expectTable(book, {
        {"=CHOOSE(2;10;20;30)", "20"},
        {"=CHOOSE(2.9;10;20;30)", "20"},
        {"=CHOOSE(0;10;20)", "#VALUE!"},
        {"=CHOOSE(3;10;20)", "#VALUE!"},
        {"=CHOOSE(1;\"a\")", "\"a\""},
        {"=CHOOSE(1)", "#ARG!"},
        {"=SUM(CHOOSE(2;1;2;3))", "2"},
    });
    // A range among the choices is spread into its cells, so the list reads 5, 6, 7, 99: index 2
    // lands inside the range and index 4 on the value behind it.
    Ref<TestRange> column = blockOf(book, 0, {{"5"}, {"6"}, {"7"}});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncChoose>(), {number(2).get(), column.get(), number(99).get()}), "6");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncChoose>(), {number(4).get(), column.get(), number(99).get()}), "99");
}

TEST(TSLookupFunctions, IndexSelectsCellsRowsAndColumns)
{
    FunctionSheet book;
    Ref<TestRange> grid = blockOf(book, 0, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    Ref<TestRange> column = blockOf(book, 4, {{"10"}, {"20"}, {"30"}, {"40"}, {"50"}});
    Ref<TestRange> row = blockOf(book, 6, {{"a", "b", "c", "d", "e"}});
    auto index = [&](TSExpression* range, std::initializer_list<double> positions) {
        Ref<TSExprList> list = makeRef<TSExprList>();
        list->addExpression(range);
        // The Ref from number() dies at the end of this statement, so the list must hold its own
        // reference for the argument to live until evaluation.
        for (double position : positions)
            list->addExpression(number(position).get());
        return outcomeOf(book.store(makeRef<TSFuncIndex>(list.get()).get(), 10, 100));
    };
    // A single position counts along the longer side: down a one-column range, across a one-row
    // range. A grid leaves it ambiguous and answers #REF!, whereas a position outside the range is
    // #NUM!.
    EXPECT_EQ(index(column.get(), {3}), "30");
    EXPECT_EQ(index(row.get(), {3}), "\"c\"");
    EXPECT_EQ(index(row.get(), {}), "\"a\"");
    EXPECT_EQ(index(row.get(), {1, 4}), "\"d\"");
    EXPECT_EQ(index(grid.get(), {2, 3}), "6");
    EXPECT_EQ(index(grid.get(), {2}), "#REF!");
    EXPECT_EQ(index(grid.get(), {4, 1}), "#NUM!");
    EXPECT_EQ(index(column.get(), {6}), "#NUM!");
    EXPECT_EQ(index(column.get(), {2, 2}), "#NUM!");
    // mended: a lone one-column range stands for its first cell instead of reading a missing row.
    EXPECT_EQ(index(column.get(), {}), "10");

    // A row or column 0 selects a whole column or row, which SUM adds up.
    Ref<TSExprList> arguments = makeRef<TSExprList>();
    // Row 0 with column 2 selects the whole second column: 2 + 5 + 8 = 15. The selection has to
    // reach SUM as several cells, not as one value.
    arguments->addExpressions({Ref<TSExpression>(grid.get()), number(0), number(2)});
    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(makeRef<TSFuncIndex>(arguments.get()).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 10, 100)), "15");
    arguments = makeRef<TSExprList>();
    // Row 3 with column 0 selects the whole third row: 7 + 8 + 9 = 24.
    arguments->addExpressions({Ref<TSExpression>(grid.get()), number(3), number(0)});
    sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(makeRef<TSFuncIndex>(arguments.get()).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 10, 100)), "24");
}

TEST(TSLookupFunctions, MatchWalksRowsAndColumns)
{
    FunctionSheet book;
    Ref<TestRange> ascending = blockOf(book, 0, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    Ref<TestRange> runs = blockOf(book, 1, {{"1"}, {"2"}, {"2"}, {"2"}, {"5"}});
    Ref<TestRange> descending = blockOf(book, 2, {{"5", "4", "3"}});
    Ref<TestRange> square = blockOf(book, 5, {{"1", "2"}, {"3", "4"}});
    Ref<TestRange> single = blockOf(book, 8, {{"1"}});
    // An empty type list leaves the third argument out, which is how the default is tested.
    auto match = [&](double key, TSExpression* array, std::initializer_list<double> type) {
        Ref<TSExprList> list = makeRef<TSExprList>();
        list->addExpressions({number(key), Ref<TSExpression>(array)});
        for (double t : type)
            list->addExpression(number(t).get());
        return outcomeOf(book.store(makeRef<TSFuncMatch>(list.get()).get(), 10, 100));
    };
    // Type 1, also the default, finds the largest value not above the key and answers its position
    // from 1: for 3.5 that is 3, at position 3.
    EXPECT_EQ(match(3.5, ascending.get(), {1}), "3");
    EXPECT_EQ(match(9, ascending.get(), {}), "5");
    EXPECT_EQ(match(0, ascending.get(), {}), "#N/A!");
    EXPECT_EQ(match(3, ascending.get(), {0}), "3");
    EXPECT_EQ(match(3.5, ascending.get(), {0}), "#N/A!");
    // Among equal values the last one counts: the run of 2s covers positions 2 to 4, so the answer
    // is 4.
    EXPECT_EQ(match(2, runs.get(), {}), "4");
    // Type -1 expects falling values and finds the smallest one not below the key: 4 sits at
    // position 2 of 5, 4, 3. Key 2 runs on to the last value, and key 6 exceeds the first and
    // finds nothing.
    EXPECT_EQ(match(4, descending.get(), {-1}), "2");
    EXPECT_EQ(match(6, descending.get(), {-1}), "#N/A!");
    EXPECT_EQ(match(2, descending.get(), {-1}), "3");
    // Both blocks contain the key 1, yet a square and a single cell are refused, since neither
    // gives a direction to walk.
    EXPECT_EQ(match(1, square.get(), {}), "#N/A!");
    EXPECT_EQ(match(1, single.get(), {}), "#N/A!");
    EXPECT_EQ(match(1, ascending.get(), {2}), "#NUM!");
}

TEST(TSLookupFunctions, AKeptSelectionIsDroppedWhenAnArgumentChanges)
{
    FunctionSheet book;
    TSCell* key = book.enter("2", 0, 0);
    TSCell* first = book.enter("first", 1, 0);
    // The cells themselves are the arguments, so later entries into them change what the stored
    // function sees.
    Ref<TSExprList> list = makeRef<TSExprList>();
    list->addExpressions({Ref<TSExpression>(key), Ref<TSExpression>(first), text("second")});
    TSCell* chosen = book.store(makeRef<TSFuncChoose>(list.get()).get(), 3, 0);
    // This first read gives the function the chance to keep its selection. The function is not
    // stored again below, so a stale selection would show up as the old text.
    EXPECT_EQ(outcomeOf(chosen), "\"second\"");
    book.enter("1", 0, 0);
    EXPECT_EQ(outcomeOf(chosen), "\"first\"");
    // Here the index stays the same and the content of the chosen cell changes, the other way a
    // kept selection can go out of date.
    book.enter("changed", 1, 0);
    EXPECT_EQ(outcomeOf(chosen), "\"changed\"");
}

TEST(TSLookupFunctions, ClassDeclarations)
{
    EXPECT_EQ(TSFuncVLookUp::intName(), "VLOOKUP");
    EXPECT_EQ(TSFuncIndex::functionCategory(), 0x8);
    // The chain runs from the class itself up to its bases; just the first three names are
    // compared.
    EXPECT_EQ(makeRef<TSFuncHLookUp>()->archiveClassChain().mid(0, 3),
              (QStringList{"TSFuncHLookUp", "TSFuncMatrix", "TSFunction"}));
    const TSParameterDescriptions* vlookup = TSFuncVLookUp::parameterDescriptions();
    // ASSERT ends the test here on a wrong size, before at(3) could reach past a shorter list.
    ASSERT_EQ(vlookup->size(), 4);
    EXPECT_EQ(vlookup->at(0).type(), TSParameterDescription::Criteria);
    EXPECT_TRUE(vlookup->at(3).isOptional());
    EXPECT_EQ(TSFuncMatch::parameterDescriptions()->at(1).type(), TSParameterDescription::Array);
}
