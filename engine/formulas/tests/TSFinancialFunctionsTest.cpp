// The financial functions as formulas call them: argument counts, checks and defaults, and
// the numbers of TSFinancialMath reaching the cell. Rows marked "mended" differ on purpose
// from a plain transcription: a result that is no finite number is "#NUM!", IPMT's first
// period with payments at the start carries no interest, and DDB past the life answers at once.

#include "TSFunctionTestSupport.h"

#include "KeyedArchiver.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFinancialFunctions.h"
#include "TSFunctionRegistry.h"

using namespace functiontest;

namespace {

Ref<TSExprList> numbersList(std::initializer_list<double> numbers)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (double number : numbers)
        list->addExpression(TSExprNumber::numberWithDouble(number).get());
    return list;
}

} // namespace

TEST(TSFinancialFunctions, TimeValueOfMoney)
{
    FunctionSheet book;
    expectTable(book, {
        {"=FV(0.05;10;-100)", "1257.789253554884"},
        {"=FV(0.05;10;-100;0;1)", "1320.6787162326282"},
        {"=FV(0.1;0.5;0;100)", "-100"},
        {"=PMT(0.1;3;1000)", "-402.1148036253773"},
        {"=PMT(0.1;3;1000;0;1)", "-365.5589123867066"},
        {"=PMT(0.1;3;1000;0;0.5)", "-365.5589123867066"},
        {"=PMT(0;10;1000)", "-100"},
        {"=PMT(0.1;0;1000)", "#DIV/0!"},
        {"=PMT(\"a\";3;1000)", "#VALUE!"},
        {"=PMT(0.1;3;\"a\")", "#VALUE!"},
        {"=PV(0.1;3;-100)", "248.68519909842246"},
        {"=NPER(0.01;-100;1000)", "10.588644459423254"},
        {"=NPER(0;-100;1000)", "#DIV/0!"},
        {"=NPER(0.1;-100;1000)", "#NUM!"}, // mended: payments that only cover the interest
        {"=IPMT(0.1;1;3;1000)", "-100"},
        {"=IPMT(0.1;2;3;1000)", "-69.78851963746223"},
        {"=PPMT(0.1;1;3;1000)", "-302.1148036253773"},
        {"=IPMT(0.1;1;3;1000;0;1)", "0"}, // mended: IPMT + PPMT = PMT
        {"=PPMT(0.1;1;3;1000;0;1)", "-365.5589123867066"},
        {"=IPMT(0.1;2;3;1000;0;1)", "-63.444108761329296"},
        {"=IPMT(0.1;4;3;1000)", "#NUM!"},
        {"=IPMT(0.1;1;0;1000)", "#NUM!"}, // per > nper is tested before nper = 0
        {"=IPMT(0.1;0;0;1000)", "#DIV/0!"},
        {"=PMT(-2;2;100)", "#NUM!"}, // mended: the annuity factor is 0
        {"=FV(0.1;2)", "#ARG!"},
        {"=FV(0.1;2;3;4;5;6)", "#ARG!"},
        {"=IPMT(0.1;1;3)", "#ARG!"},
        {"=IPMT(0.1;1;3;1;2;3;4)", "#ARG!"},
        {"=fv(0.05;10;-100)", "1257.789253554884"},
    });
}

// To 12 significant digits (the table compares to 1e-12 absolute below 1).
TEST(TSFinancialFunctions, Rate)
{
    FunctionSheet book;
    expectTable(book, {
        {"=RATE(10;-100;800)", "0.0427749780351"},
        {"=RATE(360;-536.8216230121398;100000)", "0.00416666666667"},
        {"=RATE(12;-100;1000)", "0.0292285407691"},
        {"=RATE(12;-100;1000;0;1)", "0.0350315303623"},
        {"=RATE(12;-100;1000;0;-1)", "0.0250186488735"},
        {"=RATE(2;0;-100;121)", "0.1"},
        {"=RATE(10;100;800)", "#NUM!"},
        {"=RATE(0;-100;800)", "#DIV/0!"},
        {"=RATE(-10;-100;800)", "#NUM!"},
        {"=RATE(10;-100;800;0;0;0)", "#NUM!"},
        {"=RATE(10;-100)", "#ARG!"},
        {"=RATE(10;-100;800;0;0;0.1;1)", "#ARG!"},
    });
    // A type from 0 up to 1 is the end of the period.
    EXPECT_EQ(book.result("=RATE(12;-100;1000;0;0.5)"), book.result("=RATE(12;-100;1000)"));
}

TEST(TSFinancialFunctions, CashFlowSeries)
{
    FunctionSheet book;
    expectTable(book, {
        {"=NPV(0.1;100;100)", "173.55371900826447"},
        {"=NPV(0.05;110)", "104.76190476190476"},
        {"=NPV(0.1;100;\"x\";TRUE;100)", "173.55371900826447"},
        {"=NPV(\"a\";100)", "#VALUE!"},
        {"=NPV(0.1;100;1/0)", "#DIV/0!"},
        {"=NPV(-1;100)", "#NUM!"}, // mended: no infinite value
        {"=NPV(0.1)", "#ARG!"},
        {"=IRR(-100;110)", "#NUM!"}, // the second argument is the guess: one flow has no root
        {"=IRR()", "#ARG!"},
    });

    // Texts and empty cells are left out; the discount exponent advances over numbers only.
    book.enter("-1000", 0, 0);
    book.enter("text", 0, 1);
    book.enter("300", 0, 2);
    book.enter("400", 0, 4);
    book.enter("500", 0, 5);
    const auto irrOf = [&](std::initializer_list<TSExpression*> more = {}) {
        Ref<TSExprList> arguments = TSExprList::createWithExpression(columnRange(book, 0, 6).get());
        for (TSExpression* argument : more)
            arguments->addExpression(argument);
        return outcomeOf(book.store(makeRef<TSFuncIrr>(arguments.get()).get(), 2, 0));
    };
    EXPECT_TRUE(outcomeMatches(irrOf(), "0.0889633947052062")) << irrOf().toStdString();
    EXPECT_NEAR(irrOf({TSExprNumber::numberWithDouble(0.5).get()}).toDouble(), 0.0889633946933, 1e-8);
    EXPECT_EQ(irrOf({TSExprString::stringWithString("a").get()}), "#VALUE!");

    Ref<TSExprList> npvArguments = numbersList({0.1});
    npvArguments->addExpression(columnRange(book, 0, 6).get());
    const double expected = -1000 / 1.1 + 300 / (1.1 * 1.1) + 400 / (1.1 * 1.1 * 1.1) + 500 / (1.1 * 1.1 * 1.1 * 1.1);
    const QString npv = outcomeOf(book.store(makeRef<TSFuncNpv>(npvArguments.get()).get(), 2, 1));
    EXPECT_TRUE(outcomeMatches(npv, QString::number(expected, 'g', 17))) << npv.toStdString();

    // A referenced error before a text decides.
    Ref<TSExprList> pmtArguments = TSExprList::createWithExpression(book.enter("=1/0", 0, 6));
    pmtArguments->addExpression(TSExprNumber::numberWithDouble(3).get());
    pmtArguments->addExpression(TSExprString::stringWithString("a").get());
    EXPECT_EQ(outcomeOf(book.store(makeRef<TSFuncPmt>(pmtArguments.get()).get(), 2, 2)), "#DIV/0!");

    // Without numbers IRR answers its guess; a referenced error is passed on.
    for (int row = 0; row < 6; ++row)
        book.sheet()->setCellExpression(nullptr, 0, row, false);
    book.enter("text", 0, 2);
    EXPECT_TRUE(outcomeMatches(irrOf(), "0.1")) << irrOf().toStdString();
    book.enter("=1/0", 0, 3);
    EXPECT_EQ(irrOf(), "#DIV/0!");
}

TEST(TSFinancialFunctions, Depreciation)
{
    FunctionSheet book;
    expectTable(book, {
        {"=DB(10000;1000;5;1)", "3700"},
        {"=DB(1000;100;6;1;7)", "186.08333333333334"},
        {"=DB(1000;100;6;2;7)", "259.63941666666665"},
        {"=DB(1000;100;6;7;7)", "15.845098473848073"},
        {"=DB(1000;100;6;7.5;7)", "#NUM!"},
        {"=DB(10000;1000;5;6)", "#NUM!"},
        {"=DB(10000;1000;5;0.5)", "0"},
        {"=DB(10000;1000;0;1)", "#NUM!"},
        {"=DB(10000;1000;5;0)", "#NUM!"},
        {"=DB(10000;1000;5;1;13)", "#NUM!"},
        {"=DB(10000;1000;5;1;0.5)", "#NUM!"},
        {"=DB(\"a\";1000;0;1)", "#VALUE!"}, // checked in argument order
        {"=DB(10000;1000;5)", "#ARG!"},
        {"=DDB(2400;300;10;1)", "480"},
        {"=DDB(2400;300;10;2)", "384"},
        {"=DDB(2400;300;10;10)", "22.1225472000001"},
        {"=DDB(2400;300;10;0.5)", "0"},
        {"=DDB(2400;300;3650;1)", "1.3150684931506849"},
        {"=DDB(2400;300;10;1E+12)", "0"}, // mended: answers at once
        {"=DDB(2400;300;10;1;0)", "#NUM!"},
        {"=DDB(2400;300;0;1)", "#NUM!"},
        {"=SLN(30000;7500;10)", "2250"},
        {"=SLN(30000;7500;0)", "#NUM!"},
        {"=SLN(30000;7500)", "#ARG!"},
        {"=SYD(30000;7500;10;1)", "4090.909090909091"},
        {"=SYD(30000;7500;10;10)", "409.09090909090907"},
        {"=SYD(30000;7500;10;0)", "#NUM!"},
        {"=SYD(30000;\"a\";10;1)", "#VALUE!"},
        {"=VDB(2400;300;10;0;1)", "#NAME?"},
    });
}

TEST(TSFinancialFunctions, VdbComputesWithoutBeingCallable)
{
    FunctionSheet book;
    const auto vdb = [&](std::initializer_list<double> numbers) {
        return outcomeOf(book.store(makeRef<TSFuncVdb>(numbersList(numbers).get()).get(), 0, 0));
    };
    EXPECT_EQ(vdb({2400, 300, 10, 0, 1}), "480");
    EXPECT_EQ(vdb({2400, 300, 10, 0, 0.875}), "420");
    EXPECT_EQ(vdb({2400, 300, 10, 0.5, 1.5}), "432");
    EXPECT_TRUE(outcomeMatches(vdb({2400, 300, 10, 6, 10}), "329.1456000000001"));
    EXPECT_EQ(vdb({2400, 300, 10, 0, 10}), "2100");
    EXPECT_EQ(vdb({2400, 300, 10, 0, 10, 2, 1}), "2100");
    EXPECT_EQ(vdb({2400, 300, 10, 2, 1}), "#NUM!");
    EXPECT_EQ(vdb({2400, 300, 10, 0, 11}), "#NUM!");
    EXPECT_EQ(vdb({2400, 300, 10, 0, 1, 0}), "#NUM!");
    Ref<TSExprList> withText = numbersList({2400, 300, 10, 0, 1, 2});
    withText->addExpression(TSExprString::stringWithString("no").get());
    EXPECT_EQ(outcomeOf(book.store(makeRef<TSFuncVdb>(withText.get()).get(), 0, 0)), "#VALUE!");

    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncVdb"), nullptr);
    EXPECT_FALSE(TSFuncVdb::validateParameter(numbersList({1, 2, 3, 4}).get()));
    EXPECT_TRUE(TSFuncVdb::validateParameter(numbersList({1, 2, 3, 4, 5, 6, 7}).get()));
}

TEST(TSFinancialFunctions, LegalFees)
{
    FunctionSheet book;
    expectTable(book, {
        {"=LEGALFEES(300)", "25"},
        {"=LEGALFEES(301)", "45"},
        {"=LEGALFEES(1000)", "85"},
        {"=LEGALFEES(1500.5)", "133"},
        {"=LEGALFEES(5000)", "301"},
        {"=LEGALFEES(25001)", "758"},
        {"=LEGALFEES(600000)", "3296"},
        {"=LEGALFEES(-5)", "25"},
        {"=LEGALFEES(100;0.3)", "10"},
        {"=LEGALFEES(100;-2)", "10"},
        {"=LEGALFEES(10000;1.3)", "631.79998779296875"},
        {"=LEGALFEES(300;1.3)", "32.5"},
        {"=LEGALFEES(1000;0)", "#NUM!"},
        {"=LEGALFEES(\"a\")", "#VALUE!"},
        {"=LEGALFEES(1E+300)", "#NUM!"}, // mended: beyond single precision
        {"=LEGALFEES()", "#ARG!"},
    });
}

TEST(TSFinancialFunctions, ClassSide)
{
    const TSParameterDescriptions* ipmt = TSFuncIPmt::parameterDescriptions();
    ASSERT_EQ(ipmt->size(), 6);
    EXPECT_EQ(ipmt->at(1).name(), "per");
    EXPECT_FALSE(ipmt->at(3).isOptional());
    EXPECT_TRUE(ipmt->at(4).isOptional());
    EXPECT_EQ(ipmt->at(5).type(), TSParameterDescription::Number);
    EXPECT_EQ(TSFuncRate::parameterDescriptions()->at(5).name(), "guess");
    const TSParameterDescriptions* npv = TSFuncNpv::parameterDescriptions();
    ASSERT_EQ(npv->size(), 2);
    EXPECT_TRUE(npv->at(1).isArbitrary());
    for (const char* name : {"TSFuncFv", "TSFuncPmt", "TSFuncPv", "TSFuncNPer", "TSFuncIPmt", "TSFuncPPmt", "TSFuncRate",
                             "TSFuncIrr", "TSFuncNpv", "TSFuncDb", "TSFuncDdb", "TSFuncSln", "TSFuncSyd", "TSFuncLegalFees"}) {
        const TSFunctionClass* entry = TSFunctionRegistry::functionWithClassName(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->isRegistered()) << name;
        EXPECT_EQ(entry->functionCategory(), TSFuncFinancial::functionCategory()) << name;
    }
    EXPECT_EQ(TSFuncFinancial::functionCategory(), 0x400);
    EXPECT_TRUE(makeRef<TSFuncSln>()->isNumber());

    // A stored VDB node decodes although formulas cannot call it.
    Ref<TSFuncVdb> vdb = makeRef<TSFuncVdb>(numbersList({2400, 300, 10, 0, 1}).get());
    Ref<TSExpression> decoded(dynamic_cast<TSExpression*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(vdb.get()))));
    ASSERT_TRUE(dynamic_cast<TSFuncVdb*>(decoded.get()));
    EXPECT_EQ(decoded->doubleValue(), 480);
    EXPECT_EQ(decoded->descriptionWithLocale(TSLocale::internalLocale()), "VDB(2400;300;10;0;1)");
}

TEST(TSFinancialFunctions, TypedRanges)
{
    FunctionSheet book;
    book.enter("-1000", 0, 0);
    book.enter("300", 0, 1);
    book.enter("x", 0, 2);
    book.enter("400", 0, 3);
    book.enter("500", 0, 4);
    TSCell* irr = book.enter("=IRR(A1:A6)", 1, 0);
    ASSERT_TRUE(irr);
    if (!irr->expression() || !irr->expression()->containsReference())
        GTEST_SKIP() << "range references are not in the parser yet";
    EXPECT_TRUE(outcomeMatches(outcomeOf(irr), "0.0889633947052062")) << outcomeOf(irr).toStdString();
    TSCell* npv = book.enter("=NPV(0.1;A1:A6)", 1, 1);
    EXPECT_TRUE(outcomeMatches(outcomeOf(npv), "-19.124376750221979")) << outcomeOf(npv).toStdString();
    TSCell* pmt = book.enter("=PMT(0.1;3;A7)", 1, 2);
    EXPECT_TRUE(outcomeMatches(outcomeOf(pmt), "0")); // an empty cell as pv reads as 0

    // The cells follow their inputs.
    book.enter("=1/0", 0, 5);
    EXPECT_EQ(outcomeOf(irr), "#DIV/0!");
    EXPECT_EQ(outcomeOf(npv), "#DIV/0!");
    book.enter("", 0, 5);
    book.enter("1000", 0, 6);
    EXPECT_TRUE(outcomeMatches(outcomeOf(pmt), "-402.1148036253773")) << outcomeOf(pmt).toStdString();
}
