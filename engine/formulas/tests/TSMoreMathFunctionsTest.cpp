/*
 * Evaluates further math functions, first as typed formulas with literal arguments and then with
 * cells and ranges passed directly. The ranges show how texts, dates, booleans and errors count in
 * a sum of products or a product. Expected values that depend on a date are computed from the
 * cell's own serial number, so no day count is written into the tests. RAND has no fixed answer
 * and is checked by its range and by change between draws.
 */
#include "TSFunctionTestSupport.h"

#include "TSExprList.h"
#include "TSExprString.h"
#include "TSMathFunctions.h"

using namespace functiontest;


TEST(TSMoreMathFunctions, TablesOfLiterals)
{
    FunctionSheet book;
    // CEILING and FLOOR need number and step of the same sign; a negative pair is rounded up or
    // down by value, and a third argument of 1 reverses that: -2.3 goes to -2, then to -3. FACT
    // cuts 5.9 to 5 and gives 1 for negatives; 170 is the last factorial that fits a double.
    // PRODUCT skips the text, so 2 * 3 = 6, but without arguments it is 0, not 1.
    expectTable(book, {
        {"=CEILING(2.3;1)", "3"},
        {"=CEILING(-2.3;-1)", "-2"},
        {"=CEILING(-2.3;-1;1)", "-3"},
        {"=CEILING(2.3;-1)", "#NUM!"},
        {"=CEILING(0;5)", "0"},
        {"=CEILING(5;0)", "0"},
        {"=CEILING(0.3;0.1)", "0.3"}, // the quotient 2.9999999999999996 is 3
        {"=CEILING(\"a\";1)", "#VALUE!"},
        {"=CEILING(1)", "#ARG!"},
        {"=FLOOR(2.7;1)", "2"},
        {"=FLOOR(-2.7;-1)", "-3"},
        {"=FLOOR(-2.7;-1;1)", "-2"},
        {"=FLOOR(0.3;0.1)", "0.3"},
        {"=FLOOR(-2.7;1)", "#NUM!"},
        {"=EXP(1)", "2.718281828459045"},
        {"=EXP(\"a\")", "#VALUE!"},
        {"=FACT(5)", "120"},
        {"=FACT(5.9)", "120"},
        {"=FACT(0)", "1"},
        {"=FACT(-3)", "1"},
        {"=FACT(170)", "7.257415615307999e+306"},
        {"=FACT(171)", "#NUM!"},    // mended: no infinite result
        {"=FACT(1E300)", "#NUM!"},  // mended: stops once the product overflows
        {"=PRODUCT(2;\"a\";3)", "6"},
        {"=PRODUCT()", "0"},
        {"=PRODUCT(2;1/0)", "#DIV/0!"},
        {"=TRUNC(2.567;2)", "2.56"},
        {"=TRUNC(-2.5)", "-2"},        // mended: toward zero
        {"=TRUNC(1234.5;-2)", "1200"}, // mended: negative decimals count
        {"=TRUNC(4.35;2)", "4.35"},
        {"=LOG(100)", "2"},
        {"=LOG(8;2)", "3"},
        {"=LOG(0)", "#NUM!"},
        {"=LOG(8;0)", "#NUM!"},
        {"=LOG(\"a\")", "#VALUE!"},
        {"=LOG(-1)", "#NUM!"}, // mended: no NaN result
        {"=SUMPRODUCT(2;3)", "6"},
        {"=SUMPRODUCT()", "0"},
    });
}

TEST(TSMoreMathFunctions, DatesInCeilingAndFloor)
{
    FunctionSheet book;
    TSCell* date = book.enter("1/2/2001", 0, 0);
    const double serial = date->doubleValue();
    Ref<TSExpression> one = TSExprString::stringWithString("1");
    TSCell* unit = book.enter("1", 0, 1);
    // With a step of 1 the result is simply the floor of the serial; 17 significant digits are
    // enough to carry a double through text without loss.
    EXPECT_TRUE(outcomeMatches(callOutcome(book, makeRef<TSFuncFloor>(), {date, unit}), QString::number(std::floor(serial), 'g', 17)));
    // mended: CEILING reads the date's serial day as FLOOR does, instead of 0.
    EXPECT_TRUE(outcomeMatches(callOutcome(book, makeRef<TSFuncCeiling>(), {date, unit}), QString::number(std::ceil(serial), 'g', 17)));
}

TEST(TSMoreMathFunctions, SumProductOverRanges)
{
    FunctionSheet book;
    Ref<TestRange> a = columnOf(book, 0, {"1", "2", "3"});
    Ref<TestRange> b = columnOf(book, 1, {"4", "text", "6"});
    Ref<TestRange> shorter = columnOf(book, 2, {"4", "5"});
    Ref<TestRange> dates = columnOf(book, 3, {"1", "1/2/2001", "TRUE"});
    // A text counts as 0 in its row: 1 * 4 + 2 * 0 + 3 * 6 = 22.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumProduct>(), {a.get(), b.get()}), "22");
    // Ranges must match in size: three cells against two fail, as do three against a single cell.
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumProduct>(), {a.get(), shorter.get()}), "#VALUE!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumProduct>(), {a.get(), book.enter("2", 5, 0)}), "#VALUE!");
    const double serial = book.sheet()->cellAtColumnIndex(3, 1)->doubleValue();
    // The date adds its serial and the boolean adds nothing, so the sum is 1 plus the serial.
    // PRODUCT below treats the same date differently.
    EXPECT_TRUE(outcomeMatches(callOutcome(book, makeRef<TSFuncSumProduct>(), {dates.get()}), QString::number(1 + serial, 'g', 17)));
    Ref<TestRange> broken = columnOf(book, 4, {"1", "=1/0", "3"});
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncSumProduct>(), {a.get(), broken.get()}), "#DIV/0!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncProduct>(), {broken.get()}), "#DIV/0!");
    EXPECT_EQ(callOutcome(book, makeRef<TSFuncProduct>(), {dates.get()}), "1"); // dates and booleans are skipped
}

TEST(TSMoreMathFunctions, RandIsTransientAndInRange)
{
    FunctionSheet book;
    Ref<TSFuncRand> rand = makeRef<TSFuncRand>();
    EXPECT_TRUE(rand->isTransient());
    EXPECT_FALSE(rand->isReusable());
    bool changed = false;
    const double first = rand->doubleValue();
    for (int i = 0; i < 100; ++i) {
        const double value = rand->doubleValue();
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        // One draw that differs from the first is enough, so a chance repeat does not fail the
        // test.
        changed = changed || value != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(TSFuncRand::parameterDescriptions(), nullptr);
    // The value cannot be predicted, so the check asks just for some result other than "nil".
    EXPECT_EQ(book.result("=RAND(1;2)") != "nil", true); // arguments are ignored
    EXPECT_EQ(TSFuncSumProduct::parameterDescriptions()->at(0).type(), TSParameterDescription::Matrix);
    EXPECT_TRUE(TSFuncCeiling::parameterDescriptions()->at(2).isOptional());
}
