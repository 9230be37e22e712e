#include "TSFunctionTestSupport.h"

#include "TSExprBoolean.h"
#include "TSExprComparison.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFuncConcatenate.h"
#include "TSFuncIf.h"
#include "TSFuncSum.h"
#include "TSParser.h"
#include "TSRow.h"
#include "TSSheet.h"

using namespace functiontest;

TEST(TSFuncSum, TablesOfLiterals)
{
    FunctionSheet book;
    expectTable(book, {
        {"=SUM()", "0"},
        {"=sum(1;2)", "3"},
        {"=SUM(1/0;1)", "#DIV/0!"},
        {"=SUM(TRUE;1)", "1"},
        {"=SUM(\"5\";1)", "6"}, // a quoted number typed as an argument reads as that number
        {"=SUM(1E308;1E308)", "#NUM!"}, // mended: no infinite total
    });
    EXPECT_FALSE(makeRef<TSFuncSum>()->isDate());
}

TEST(TSFuncSum, RangesSkipEmptiesAndTextsButPassErrorsOn)
{
    FunctionSheet book;
    book.enter("1", 0, 0);
    book.enter("2", 0, 2);
    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(columnRange(book, 0, 3).get()).get());
    TSCell* total = book.store(sum.get(), 1, 0);
    EXPECT_EQ(outcomeOf(total), "3");

    book.enter("text", 0, 1);
    sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(columnRange(book, 0, 3).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 1, 0)), "3");

    // mended: a referenced cell that shows an error makes the total that error.
    book.enter("=1/0", 0, 1);
    sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(columnRange(book, 0, 3).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 1, 0)), "#DIV/0!");
}

TEST(TSFuncSum, TheFirstSummedValueDecidesADate)
{
    FunctionSheet book;
    book.enter("1/1/2001", 0, 0);
    book.enter("7", 0, 1);
    ASSERT_TRUE(book.sheet()->cellAtColumnIndex(0, 0)->isDate());
    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(columnRange(book, 0, 2).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 1, 0)), "date:35437");

    book.enter("7", 0, 0);
    book.enter("1/1/2001", 0, 1);
    sum = makeRef<TSFuncSum>(TSExprList::createWithExpression(columnRange(book, 0, 2).get()).get());
    EXPECT_EQ(outcomeOf(book.store(sum.get(), 1, 0)), "35437");
}

TEST(TSFuncSum, AReferencedErrorInARealFormula)
{
    FunctionSheet book;
    book.enter("1", 0, 0);
    book.enter("=1/0", 0, 1);
    book.enter("2", 0, 2);
    TSCell* cell = book.enter("=SUM(A1:A3)", 1, 0);
    ASSERT_TRUE(cell);
    if (!cell->expression() || !cell->expression()->containsReference())
        GTEST_SKIP() << "range references are not in the parser yet";
    EXPECT_EQ(outcomeOf(cell), "#DIV/0!");
}

// Parsed ranges and references are read in place; the values, their order (which decides the
// first value and the first error) and the padding of the span stay those of the flattened list.
TEST(TSFuncSum, ParsedRangesAndReferences)
{
    FunctionSheet book;
    book.enter("1", 0, 0);
    book.enter("2", 1, 0);
    book.enter("text", 0, 1);
    book.enter("4", 2, 0);
    book.enter("1/1/2001", 0, 2);
    book.enter("=1/0", 0, 3);
    book.enter("=SQRT(-1)", 1, 3);
    TSCell* probe = book.enter("=SUM(A1:B2)", 5, 0);
    ASSERT_TRUE(probe);
    if (!probe->expression() || !probe->expression()->containsReference())
        GTEST_SKIP() << "range references are not in the parser yet";
    expectTable(book, {
        {"=SUM(A1:B2;C1;3)", "10"},
        {"=SUM(B2:C2)", "0"},
        {"=SUM(A3:A3;A1)", "date:35431"},
        {"=SUM(A1;A3)", "35431"},
        {"=SUM(B2:B3;A3)", "35430"}, // the first value is the empty B2
        {"=SUM(A1:A4)", "#DIV/0!"},
        {"=SUM(B4;A1:A4)", "#NUM!"}, // the first error met
        {"=SUM(A4:B4)", "#DIV/0!"}, // a row is read left to right
        {"=SUM(B3:B4;A4)", "#NUM!"},
    });
}

// A sum over a range reads the numbers rows keep as their parts without making the cells and
// passes over the texts kept so; made cells count as before, and a kept cell an edit makes is
// followed like any.
TEST(TSFuncSum, ReadsTheNumbersRowsKeepWithoutMakingTheirCells)
{
    FunctionSheet book;
    TSSheet* sheet = book.sheet();
    for (int r = 0; r < 4; ++r) {
        book.enter(QString::number(r + 0.5), 0, r);
        book.enter(QStringLiteral("t%1").arg(r), 1, r);
        if (r != 2)
            book.enter(QString::number(r * 2), 2, r);
    }
    book.enter(QStringLiteral("=A1*10"), 3, 3);
    TSCell* total = book.enter(QStringLiteral("=SUM(A1:D4)"), 4, 0);
    const double expected = 0.5 + 1.5 + 2.5 + 3.5 + 0 + 2 + 6 + 5;
    EXPECT_EQ(total->doubleValue(), expected);
    const auto keptCells = [sheet] {
        int kept = 0;
        for (int r = 0; r < 4; ++r)
            for (auto it = sheet->rowAtIndex(r)->cells().cbegin(); it != sheet->rowAtIndex(r)->cells().cend(); ++it)
                kept += it.isMade() ? 0 : 1;
        return kept;
    };
    sheet->compactCells();
    // A1 stays made: D4's formula reads it.
    EXPECT_EQ(keptCells(), 3 + 4 + 3);

    sheet->recalculate();
    EXPECT_EQ(total->doubleValue(), expected);
    EXPECT_EQ(keptCells(), 3 + 4 + 3);
    // Whether a sum is a date asks its first value, which a kept text is no more than a kept number.
    TSCell* texts = book.enter(QStringLiteral("=SUM(B1:B4)"), 5, 0);
    EXPECT_FALSE(texts->expression()->isDate());
    EXPECT_FALSE(texts->expression()->isTime());
    EXPECT_EQ(texts->doubleValue(), 0.0);
    EXPECT_EQ(keptCells(), 3 + 4 + 3);

    book.enter(QStringLiteral("100"), 2, 3);
    EXPECT_EQ(total->doubleValue(), expected - 6 + 100);
    sheet->recalculate();
    EXPECT_EQ(total->doubleValue(), expected - 6 + 100);
    book.enter(QStringLiteral("=1/0"), 0, 3);
    EXPECT_EQ(outcomeOf(total), "#DIV/0!");
}

TEST(TSFuncConcatenate, JoinsTextsBooleansAndNumbersInTheWorkbookLocale)
{
    FunctionSheet book;
    QVariantMap comma = TSLocale::internalLocale();
    comma.insert(NSDecimalSeparator, QStringLiteral(","));
    book.document()->setLocale(comma);
    Ref<TSFuncConcatenate> join = makeRef<TSFuncConcatenate>(listOf({
        TSExprString::stringWithString("a").get(), TSExprNumber::numberWithDouble(1.5).get(), TSExprBoolean::booleanTrue()}).get());
    TSCell* cell = book.store(join.get(), 0, 0);
    EXPECT_EQ(outcomeOf(cell), "\"a1,5TRUE\"");
    // The asked locale changes texts and booleans only.
    EXPECT_EQ(join->stringValueWithLocaleIdentifier("de_DE"), "a1,5TRUE");
}

TEST(TSFuncConcatenate, EmptiesDatesErrorsAndRanges)
{
    FunctionSheet book;
    expectTable(book, {
        {"=CONCATENATE(\"\")", "empty"},
        {"=CONCATENATE(\"a\";1+1;\"b\")", "\"a2b\""},
        {"=CONCATENATE(1/0)", "#DIV/0!"},
        {"=CONCATENATE()", "#ARG!"},
    });
    book.enter("x", 0, 0);
    book.enter("y", 0, 1);
    Ref<TSFuncConcatenate> join = makeRef<TSFuncConcatenate>(TSExprList::createWithExpression(columnRange(book, 0, 2).get()).get());
    EXPECT_EQ(outcomeOf(book.store(join.get(), 1, 0)), "\"x\"");

    book.enter("1/1/2001", 0, 0);
    join = makeRef<TSFuncConcatenate>(TSExprList::createWithExpression(book.sheet()->cellAtColumnIndex(0, 0)).get());
    EXPECT_EQ(outcomeOf(book.store(join.get(), 1, 0)), "\"35430\"");

    book.enter("=1/0", 0, 0);
    join = makeRef<TSFuncConcatenate>(TSExprList::createWithExpression(book.sheet()->cellAtColumnIndex(0, 0)).get());
    EXPECT_EQ(outcomeOf(book.store(join.get(), 1, 0)), "#DIV/0!");
}

TEST(TSFuncIf, TheChosenBranchAnswers)
{
    FunctionSheet book;
    expectTable(book, {
        {"=IF(1;2;3)", "2"},
        {"=IF(0;2;3)", "3"},
        {"=IF(0;5)", "FALSE"}, // mended: two arguments and a false condition give FALSE
        {"=IF(1;5)", "5"},
        {"=IF(TRUE;\"t\";1)", "\"t\""},
        {"=IF(FALSE;\"t\";1)", "1"},
        {"=IF(\"x\";1;2)", "#VALUE!"},
        {"=IF(1/0;1;2)", "#DIV/0!"},
        {"=IF(1;2;1/0)", "2"},
        {"=IF(0;2;1/0)", "#DIV/0!"},
        {"=IF(1;yes;no)", "\"yes\""},
        {"=IF()", "#ARG!"},
        {"=IF(1)", "#ARG!"},
        {"=IF(1;2;3;4)", "#ARG!"},
    });
    Ref<TSFuncIf> falseIf = makeRef<TSFuncIf>(listOf({TSExprNumber::numberWithDouble(0).get(), TSExprNumber::numberWithDouble(5).get()}).get());
    EXPECT_FALSE(falseIf->isNumber());
    EXPECT_EQ(falseIf->doubleValue(), 0.0);
    EXPECT_TRUE(falseIf->isBoolean());
    EXPECT_EQ(falseIf->stringValueWithLocaleIdentifier(QString()), "FALSE");
}

TEST(TSFuncIf, AReferencedBranchAndItsErrors)
{
    FunctionSheet book;
    book.enter("-1", 0, 0);
    book.enter("=1/0", 0, 1);
    TSSheet* sheet = book.sheet();
    auto ifOf = [&](TSExpression* condition, TSExpression* then) {
        return makeRef<TSFuncIf>(listOf({condition, then}).get());
    };
    // IF(A1>0;"pos") with A1 = -1 shows FALSE.
    Ref<TSExpression> aboveZero = TSExprGreaterThan::operationWithLeftExpression(sheet->cellAtColumnIndex(0, 0), TSExprNumber::numberWithDouble(0).get());
    EXPECT_EQ(outcomeOf(book.store(ifOf(aboveZero.get(), TSExprString::stringWithString("pos").get()).get(), 1, 0)), "FALSE");
    book.enter("3", 0, 0);
    aboveZero = TSExprGreaterThan::operationWithLeftExpression(sheet->cellAtColumnIndex(0, 0), TSExprNumber::numberWithDouble(0).get());
    EXPECT_EQ(outcomeOf(book.store(ifOf(aboveZero.get(), TSExprString::stringWithString("pos").get()).get(), 1, 0)), "\"pos\"");
    // A chosen branch that shows an error shows that error.
    EXPECT_EQ(outcomeOf(book.store(ifOf(TSExprNumber::numberWithDouble(1).get(), sheet->cellAtColumnIndex(0, 1)).get(), 1, 1)), "#DIV/0!");

    TSCell* typed = book.enter("=IF(A1>0;\"pos\")", 2, 0);
    ASSERT_TRUE(typed);
    if (!typed->expression() || !typed->expression()->containsReference())
        GTEST_SKIP() << "cell references are not in the parser yet";
    book.enter("-1", 0, 0);
    EXPECT_EQ(outcomeOf(sheet->cellAtColumnIndex(2, 0)), "FALSE");
}
