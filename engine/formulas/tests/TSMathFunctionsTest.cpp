/*
 * Evaluates the basic math functions, mostly as formulas typed into a sheet and compared with
 * their expected text in a table. The tables cover rounding, value domains and argument counts. A
 * further test passes cells directly as arguments, because a cell's content is read more leniently
 * than a literal of the same kind. The last one looks at the static descriptions of the classes
 * without evaluating a formula.
 */
#include "TSFunctionTestSupport.h"

#include "TSExprBoolean.h"
#include "TSExprList.h"
#include "TSExprString.h"
#include "TSMathFunctions.h"

#include <numbers>

using namespace functiontest;

// Rows marked "mended" differ on purpose from the plain C library answers: rounding runs
// symmetrically around zero, and a result that is no finite number is "#NUM!".

TEST(TSMathFunctions, Rounding)
{
    FunctionSheet book;
    // Decimals are cut to a whole number first: 2.9 counts as 2 and -1.9 as -1. Binary fractions
    // must not leak through: 2.675 is stored slightly below its written value and 4.35 times 100
    // falls just short of 435, yet 2.68 and 4.35 are expected. At 400 decimals the power of ten
    // overflows a double, so the number must come back unchanged. INT goes down (-2.5 to -3),
    // while ROUNDDOWN goes toward zero (-2).
    expectTable(book, {
        {"=ROUND(2.5;0)", "3"},
        {"=ROUND(-2.5;0)", "-3"}, // mended: halves away from zero
        {"=ROUND(1234.5678;-2)", "1200"},
        {"=ROUND(1.2345;2.9)", "1.23"},
        {"=ROUND(-1.2345;-1.9)", "0"},
        {"=ROUND(2.675;2)", "2.68"},
        {"=ROUND(1.5;400)", "1.5"},
        {"=ROUND(1.5;-400)", "0"},
        {"=ROUNDDOWN(-2.5;0)", "-2"},        // mended: toward zero
        {"=ROUNDUP(-2.5;0)", "-3"},          // mended: away from zero
        {"=ROUNDDOWN(1234.567;-2)", "1200"}, // mended: negative decimals count
        {"=ROUNDUP(1234.567;-2)", "1300"},   // mended
        {"=ROUNDUP(1.21;1)", "1.3"},
        {"=ROUNDUP(2.1;0)", "3"},
        {"=ROUNDDOWN(4.35;2)", "4.35"},
        {"=ROUNDDOWN(1.2345;2.9)", "1.23"},
        {"=INT(-2.5)", "-3"},
        {"=INT(2.5)", "2"},
        {"=EVEN(1.5)", "2"},
        {"=EVEN(3)", "4"},
        {"=EVEN(-1.5)", "-2"}, // mended: away from zero
        {"=EVEN(-3)", "-4"},   // mended
        {"=EVEN(0)", "0"},
        {"=ODD(0)", "1"},
        {"=ODD(2)", "3"},
        {"=ODD(-2)", "-3"},   // mended
        {"=ODD(-1.5)", "-3"}, // mended
        {"=ODD(1.2)", "3"},
    });
}

TEST(TSMathFunctions, ValuesAndDomains)
{
    FunctionSheet book;
    // MOD follows a floored quotient: -7 / 3 floors to -3, and -7 + 9 = 2. ATAN2 takes x before y,
    // the reverse of the C function, so (1;0) is angle 0 and (0;1) is a quarter turn. A missing
    // real result, as for POWER(-8;1/3), is #NUM!, while an error in an argument keeps its own
    // code.
    expectTable(book, {
        {"=MOD(-7;3)", "2"},  // mended: the divisor's sign
        {"=MOD(7;-3)", "-2"}, // mended
        {"=MOD(5;0)", "#DIV/0!"}, // mended
        {"=SIGN(-0)", "0"},
        {"=SIGN(-3)", "-1"},
        {"=SIGN(2)", "1"},
        {"=ATAN2(1;0)", "0"},
        {"=ATAN2(0;1)", "1.5707963267948966"},
        {"=DEGREES(PI())", "180"},
        {"=RADIANS(180)", "3.1415926535897931"},
        {"=PI()", "3.1415926535897931"},
        {"=PI(7)", "3.1415926535897931"},
        {"=ABS(-2)", "2"},
        {"=ABS(\"a\")", "#VALUE!"},
        {"=ABS(TRUE)", "#VALUE!"},
        {"=LN(0)", "#NUM!"},
        {"=LOG10(0)", "#NUM!"},
        {"=LOG10(1000)", "3"},
        {"=LN(-1)", "#NUM!"},      // mended
        {"=SQRT(-1)", "#NUM!"},    // mended
        {"=SQRT(16)", "4"},
        {"=ACOS(2)", "#NUM!"},     // mended
        {"=ASIN(-2)", "#NUM!"},    // mended
        {"=ACOSH(0.5)", "#NUM!"},  // mended
        {"=ATANH(1)", "#NUM!"},    // mended
        {"=POWER(0;-1)", "#NUM!"}, // mended
        {"=POWER(-8;1/3)", "#NUM!"}, // mended
        {"=POWER(2;10)", "1024"},
        {"=COSH(1000)", "#NUM!"}, // mended: overflow
        {"=ABS(1/0)", "#DIV/0!"},
        {"=SIN(\"x\")", "#VALUE!"},
        // Every argument is checked for text before any number is read.
        {"=MOD(\"x\";1/0)", "#VALUE!"},
        {"=MOD(1/0;\"x\")", "#VALUE!"},
        {"=MOD(1/0;1)", "#DIV/0!"},
    });
}

TEST(TSMathFunctions, ArgumentCountsAreCheckedWhenParsed)
{
    FunctionSheet book;
    expectTable(book, {{"=ABS()", "#ARG!"}, {"=ABS(1;2)", "#ARG!"}, {"=MOD(1)", "#ARG!"}, {"=ROUND(1;2;3)", "#ARG!"}});
    // Even with a wrong argument count the cell keeps the formula, and the function name is
    // written back in capitals.
    TSCell* cell = book.enter("=abs()", 0, 0);
    EXPECT_EQ(cell->content(), "=ABS()");
}

TEST(TSMathFunctions, CellArgumentsReadAsTheirNumbers)
{
    FunctionSheet book;
    book.enter("TRUE", 0, 0);
    book.enter("abc", 0, 1);
    book.enter("=1/0", 0, 2);
    TSCell* empty = book.enter("", 0, 3);
    // Entering an empty text may yield no cell at all, so the checks for an empty cell run just
    // when there is one.
    Ref<TSCell> emptyCell = empty ? Ref<TSCell>(empty) : Ref<TSCell>();

    // Takes a fresh function per call and gives it its argument list afterwards, unlike a function
    // built with its list.
    auto call = [&](Ref<TSFunction> function, TSExpression* argument) {
        function->setParameter(TSExprList::createWithExpression(argument).get());
        return outcomeOf(book.store(function.get(), 1, 0));
    };
    TSSheet* sheet = book.sheet();
    // TRUE in a cell reads as 1, although the literal in =ABS(TRUE) is refused. Text is refused in
    // both forms, and a cell's error passes through unchanged.
    EXPECT_EQ(call(makeRef<TSFuncAbs>(), sheet->cellAtColumnIndex(0, 0)), "1");
    EXPECT_EQ(call(makeRef<TSFuncAbs>(), sheet->cellAtColumnIndex(0, 1)), "#VALUE!");
    EXPECT_EQ(call(makeRef<TSFuncAbs>(), sheet->cellAtColumnIndex(0, 2)), "#DIV/0!");
    if (emptyCell) {
        // An empty cell reads as 0, which suits ABS but lies outside the domain of LN.
        EXPECT_EQ(call(makeRef<TSFuncAbs>(), emptyCell.get()), "0");
        EXPECT_EQ(call(makeRef<TSFuncLn>(), emptyCell.get()), "#NUM!");
    }
}

TEST(TSMathFunctions, ClassDeclarations)
{
    EXPECT_EQ(TSFuncRounddown::intName(), "ROUNDDOWN");
    EXPECT_EQ(TSFuncRounddown::functionCategory(), 0x1);
    EXPECT_EQ(TSFuncATan2::functionCategory(), 0x2);
    EXPECT_EQ(TSFuncPI::parameterDescriptions(), nullptr);
    const TSParameterDescriptions* atan2 = TSFuncATan2::parameterDescriptions();
    ASSERT_NE(atan2, nullptr);
    ASSERT_EQ(atan2->size(), 2);
    // The order x, y has to agree with the evaluation, where =ATAN2(1;0) is 0.
    EXPECT_EQ(atan2->at(0), TSParameterDescription(TSParameterDescription::Number, "x"));
    EXPECT_EQ(atan2->at(1).name(), "y");
    // Compares pointers: repeated calls must hand out the same list, not build a new one.
    EXPECT_EQ(TSFuncATan2::parameterDescriptions(), atan2);
    EXPECT_TRUE(makeRef<TSFuncPI>()->isReusable());
    // No argument list at all must be refused, not dereferenced.
    EXPECT_FALSE(TSFuncAbs::validateParameter(nullptr));
}
