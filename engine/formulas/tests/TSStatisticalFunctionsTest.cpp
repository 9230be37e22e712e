/*
 * Checks the statistical functions, COUNTIF and SUMIF by comparing each result, or the error in
 * its place, as text. Literal arguments are typed as formulas through expectTable, while ranges
 * are filled by columnOf and handed to function objects through callOutcome. Cells entered as
 * extra arguments sit in a column outside the tested range, so they don't change its values.
 */
#include "TSFunctionTestSupport.h"

#include "TSConditionalFunctions.h"
#include "TSExprList.h"
#include "TSExprString.h"
#include "TSStatisticalFunctions.h"

using namespace functiontest;


TEST(TSStatisticalFunctions, TablesOfLiterals)
{
    FunctionSheet book;
    // STDEV divides by one less than the count, so a single value fails, while STDEVP divides by
    // the count and gives 0. MODE needs a repeated value: 1;2;2;3;3 ties 2 and 3 and answers 2,
    // and 0.1+0.2 is not the same double as 0.3, so nothing repeats there. LARGE rejects a k of 0
    // or one above the number of values.
    expectTable(book, {
        {"=MIN()", "0"},
        {"=MAX(2;\"x\")", "2"}, // a text literal is skipped, not converted
        {"=MIN(3;TRUE;5)", "3"},
        {"=AVERAGE()", "#DIV/0!"},
        {"=AVERAGE(\"a\")", "#DIV/0!"},
        {"=MEDIAN(3;1;2)", "2"},
        {"=MEDIAN(4;1;3;2)", "2.5"},
        {"=MEDIAN(7)", "7"},
        {"=MEDIAN()", "#NUM!"},
        {"=MODE(1;2;2;3;3)", "2"},
        {"=MODE(2;2;1;1;1)", "1"},
        {"=MODE(1;2;3)", "#NUM!"},
        {"=MODE(5)", "#NUM!"},
        {"=MODE(4;4)", "4"},
        {"=MODE(0.1+0.2;0.3;7)", "#NUM!"}, // exact equality
        {"=STDEV(5)", "#DIV/0!"},
        {"=STDEVP(5)", "0"},
        {"=STDEVP()", "#DIV/0!"},
        {"=DEVSQ(5)", "0"},
        {"=DEVSQ()", "#DIV/0!"},
        {"=COUNT(1;\"a\";TRUE;1/0)", "2"}, // mended: an error counts as a filled position
        {"=COUNTA(1;\"a\";TRUE)", "3"},
        {"=COUNTBLANK(1)", "0"},
        {"=LARGE(5;0)", "#NUM!"},
        {"=LARGE(5;\"x\")", "#NUM!"},
        {"=LARGE(5;0.5)", "5"}, // 0 < k < 1 selects the first
        {"=LARGE(5;2)", "#NUM!"},
        {"=LARGE(5)", "#ARG!"},
        {"=RANK(5;5;1;1)", "#ARG!"},
        {"=RANK(\"5\";5)", "#VALUE!"},
        {"=MIN(1;1/0)", "#DIV/0!"},
    });
}

TEST(TSStatisticalFunctions, RangesSkipEmptiesTextsAndBooleans)
{
    FunctionSheet book;
    // Holds no number at all: MIN and MAX fall back to 0, AVERAGE has a count of 0 to divide by,
    // and COUNTA finds the text and the boolean.
    Ref<TestRange> mixed = columnOf(book, 0, {"text", "TRUE", ""});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncMin>(), {mixed.get()}), "0");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncMax>(), {mixed.get()}), "0");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncAverage>(), {mixed.get()}), "#DIV/0!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCount>(), {mixed.get()}), "0");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCountA>(), {mixed.get()}), "2");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCountBlank>(), {mixed.get()}), "1");

    // A cell showing an error counts, and every value function passes it on.
    Ref<TestRange> broken = columnOf(book, 1, {"1", "=1/0", "3"});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCount>(), {broken.get()}), "3");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCountA>(), {broken.get()}), "3");
    // The elements are wrapped as the base type so that different function classes fit into one
    // list.
    for (Ref<TSFunction> function : {Ref<TSFunction>(makeRef<TSFuncMin>()), Ref<TSFunction>(makeRef<TSFuncMedian>()),
                                     Ref<TSFunction>(makeRef<TSFuncStdev>()), Ref<TSFunction>(makeRef<TSFuncDevsq>()),
                                     Ref<TSFunction>(makeRef<TSFuncMode>())})
        EXPECT_EQ(callOutcome(book, function, {broken.get()}), "#DIV/0!") << function->functionIntName().toStdString();
    // The k of 1 is valid, so the error can only come from the range.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncLarge>(), {broken.get(), book.enter("1", 5, 0)}), "#DIV/0!");
}

TEST(TSStatisticalFunctions, DatesCountByTheirSerialAndTypeTheResult)
{
    FunctionSheet book;
    Ref<TestRange> dates = columnOf(book, 0, {"1/2/2001", "7"});
    TSCell* date = book.sheet()->cellAtColumnIndex(0, 0);
    // Read back from the cell, so the expected maximum does not depend on how the date text is
    // parsed.
    const double serial = date->doubleValue();
    // The smallest value is the plain 7, yet the result is a date: its type does not follow the
    // cell that was picked.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncMin>(), {dates.get()}), "date:7");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncMax>(), {dates.get()}), QStringLiteral("date:%1").arg(serial));
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCount>(), {dates.get()}), "2");
    // RANK reads its number only when it is a number: the date is 0 there.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncRank>(), {date, dates.get()}), "#N/A!");
}

TEST(TSStatisticalFunctions, RankLargeAndSmall)
{
    FunctionSheet book;
    // Four numbers and one gap: 7, 5, 5, 3 from the top and 3, 5, 5, 7 from the bottom. The fives
    // share rank 2 in both directions but use up two places, so 7 ranks fourth from the bottom.
    Ref<TestRange> values = columnOf(book, 0, {"7", "5", "", "5", "3"});
    TSCell* five = book.enter("5", 3, 0);
    TSCell* four = book.enter("4", 3, 1);
    TSCell* one = book.enter("1", 3, 2);
    TSCell* two = book.enter("2", 3, 3);
    TSCell* seven = book.enter("7", 3, 4);
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncRank>(), {five, values.get()}), "2");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncRank>(), {five, values.get(), one}), "2");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncRank>(), {seven, values.get(), one}), "4");
    // A number that is not in the range has no rank, even though 4 would fit between 3 and 5.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncRank>(), {four, values.get()}), "#N/A!");
    // mended: the empty position takes no place (it would otherwise be a 0 or an error).
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSmall>(), {values.get(), one}), "3");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncLarge>(), {values.get(), two}), "5");
    // Here the cell serves as k: 5 is within the five positions but beyond the four numbers.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncLarge>(), {values.get(), five}), "#NUM!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncLarge>(), {values.get(), four}), "3");
}

TEST(TSStatisticalFunctions, ClassDeclarations)
{
    EXPECT_EQ(TSFuncStdevp::intName(), "STDEVP");
    EXPECT_EQ(TSFuncCountBlank::functionCategory(), 0x4);
    EXPECT_EQ(TSFuncCountIf::functionCategory(), 0x4);
    EXPECT_EQ(TSFuncSumIf::functionCategory(), 0x1);
    // The chain runs from the class itself towards its base; only the first three names are
    // compared.
    EXPECT_EQ(makeRef<TSFuncMedian>()->archiveClassChain().mid(0, 3),
              (QStringList{"TSFuncMedian", "TSFuncStatistical", "TSFunction"}));
    const TSParameterDescriptions* rank = TSFuncRank::parameterDescriptions();
    // Stops the test here on a wrong size, before the entries are read by index.
    ASSERT_EQ(rank->size(), 3);
    EXPECT_EQ(rank->at(1).type(), TSParameterDescription::Matrix);
    EXPECT_TRUE(rank->at(2).isOptional());
    EXPECT_EQ(TSFuncCount::parameterDescriptions()->at(0).type(), TSParameterDescription::Reference);
    EXPECT_TRUE(TSFuncMin::parameterDescriptions()->at(0).isArbitrary());
}

TEST(TSConditionalFunctions, CountIfCriteria)
{
    FunctionSheet book;
    // Nine filled positions and one empty: the numbers 1, 5, 5, 7, 5 and four texts.
    Ref<TestRange> items = columnOf(book, 0, {"1", "5", "5.00", "7", "abc", "ABC", "abcd", "", "a*", "5"});
    // Takes a raw pointer. A criterion built inside the call lives until the end of that
    // statement, which covers its use here.
    auto countIf = [&](TSExpression* criterion) { return callOutcome(book, makeRef<TSFuncCountIf>(), {items.get(), criterion}); };
    // "<5" counts numbers below 5 and texts that sort before the text 5 (none here).
    EXPECT_EQ(countIf(TSExprString::stringWithString("<5").get()), "1");
    // Four numbers (5, 5.00, 7, 5) and the four texts make 8.
    EXPECT_EQ(countIf(TSExprString::stringWithString(">=5").get()), "8"); // texts sort after the text 5
    EXPECT_EQ(countIf(book.enter("5", 3, 0)), "3");
    EXPECT_EQ(countIf(TSExprString::stringWithString("5").get()), "3");
    // Matches abc and ABC, so case is ignored, but not abcd: the whole text has to match.
    EXPECT_EQ(countIf(TSExprString::stringWithString("abc").get()), "2");
    EXPECT_EQ(countIf(TSExprString::stringWithString("a*").get()), "1"); // no wildcards
    // Nine filled positions less the three fives.
    EXPECT_EQ(countIf(TSExprString::stringWithString("<>5").get()), "6"); // the empty position never counts

    Ref<TestRange> withBoolean = columnOf(book, 1, {"5", "TRUE"});
    // The 5 in the first position matches, yet the boolean compared with a number turns the whole
    // count into an error.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCountIf>(), {withBoolean.get(), book.enter("5", 3, 0)}), "#VALUE!");
    Ref<TestRange> withError = columnOf(book, 2, {"5", "=1/0"});
    // mended: the error of a tested cell passes on.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncCountIf>(), {withError.get(), TSExprString::stringWithString("x").get()}), "#DIV/0!");
}

TEST(TSConditionalFunctions, SumIfAddsTheMatchingPositions)
{
    FunctionSheet book;
    Ref<TestRange> tests = columnOf(book, 0, {"1", "2", "3"});
    Ref<TestRange> values = columnOf(book, 1, {"10", "text", "30"});
    Ref<TSExpression> criterion = TSExprString::stringWithString(">1");
    // Positions 2 and 3 pass the test; the text adds nothing and 30 remains.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumIf>(), {tests.get(), criterion.get(), values.get()}), "30");
    // Without a third argument the tested range itself is summed: 2 + 3.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumIf>(), {tests.get(), criterion.get()}), "5");

    Ref<TestRange> dates = columnOf(book, 2, {"1/2/2001", "3", "4"});
    // The only date is at position 1, which ">1" does not select, and still the total is typed as
    // a date.
    EXPECT_TRUE(callOutcome(book, makeRef<TSFuncSumIf>(), {tests.get(), criterion.get(), dates.get()}).startsWith("date:"));
    // mended: an error at a matching value position passes on.
    Ref<TestRange> broken = columnOf(book, 3, {"1", "=1/0", "3"});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumIf>(), {tests.get(), criterion.get(), broken.get()}), "#DIV/0!");
    // Only position 1 matches here, so the error at position 2 must not reach the total.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumIf>(), {tests.get(), TSExprString::stringWithString("<2").get(), broken.get()}), "1");
}
