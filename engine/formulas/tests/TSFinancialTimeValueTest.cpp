#include "TSFinancialMath.h"
#include "TSFinancialTestSupport.h"

#include <cmath>

using F = TSFinancialMath;
using E = TSNumericError;

TEST(TSFinancialTimeValueTest, ValuesOfTheCashFlowEquation)
{
    expectResults({
        {"FV(0.05;10;-100)", F::fv(0.05, 10, -100), "1257.789253554884"},
        {"FV(0.05;10;-100;0;1)", F::fv(0.05, 10, -100, 0, 1), "1320.6787162326282"},
        {"PMT(0.1;3;1000)", F::pmt(0.1, 3, 1000), "-402.1148036253773"},
        {"PMT(0.1;3;1000;0;1)", F::pmt(0.1, 3, 1000, 0, 1), "-365.5589123867066"},
        {"PMT(0;10;1000)", F::pmt(0, 10, 1000), "-100"},
        {"PV(0.1;3;-100)", F::pv(0.1, 3, -100), "248.68519909842246"},
        {"NPER(0.01;-100;1000)", F::nper(0.01, -100, 1000), "10.588644459423254"},
        {"IPMT(0.1;1;3;1000)", F::ipmt(0.1, 1, 3, 1000), "-100"},
        {"IPMT(0.1;2;3;1000)", F::ipmt(0.1, 2, 3, 1000), "-69.78851963746223"},
        {"PPMT(0.1;1;3;1000)", F::ppmt(0.1, 1, 3, 1000), "-302.1148036253773"},
        {"IPMT(0.1;2;3;1000;0;1)", F::ipmt(0.1, 2, 3, 1000, 0, 1), "-63.444108761329296"},
        {"PPMT(0.1;1;3;1000;0;1)", F::ppmt(0.1, 1, 3, 1000, 0, 1), "-365.5589123867066"},
    });
}

TEST(TSFinancialTimeValueTest, ACountBelowOneDoesNotCompound)
{
    expectResults({
        {"FV(0.1;0.5;0;100)", F::fv(0.1, 0.5, 0, 100), "-100"},
        {"FV(0.1;-2;-100)", F::fv(0.1, -2, -100), "-200"},
        {"PMT(0.1;0.5;1000)", F::pmt(0.1, 0.5, 1000), "-2000"},
    });
}

TEST(TSFinancialTimeValueTest, AnyNonZeroPaymentTypeMeansTheStartOfThePeriod)
{
    for (double ptype : {0.5, -1.0, 7.0}) {
        SCOPED_TRACE(ptype);
        EXPECT_EQ(F::fv(0.05, 10, -100, 0, ptype).value, F::fv(0.05, 10, -100, 0, 1).value);
        EXPECT_EQ(F::pmt(0.1, 3, 1000, 0, ptype).value, F::pmt(0.1, 3, 1000, 0, 1).value);
        EXPECT_EQ(F::pv(0.1, 3, -100, 0, ptype).value, F::pv(0.1, 3, -100, 0, 1).value);
        EXPECT_EQ(F::nper(0.01, -100, 1000, 0, ptype).value, F::nper(0.01, -100, 1000, 0, 1).value);
        EXPECT_EQ(F::ipmt(0.1, 2, 3, 1000, 0, ptype).value, F::ipmt(0.1, 2, 3, 1000, 0, 1).value);
    }
    // At a zero rate the timing changes nothing.
    EXPECT_EQ(F::pmt(0, 10, 1000, 0, 1).value, -100);
    EXPECT_EQ(F::fv(0, 10, -100, 0, 1).value, 1000);
}

TEST(TSFinancialTimeValueTest, InterestAndPrincipalAddUpToThePaymentInEveryPeriod)
{
    for (double ptype : {0.0, 1.0}) {
        for (double rate : {0.1, 0.0075, -0.03, 0.0}) {
            for (double per : {1.0, 2.0, 7.0, 12.0}) {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " per " << per << " ptype " << ptype);
                const double payment = F::pmt(rate, 12, 5000, 300, ptype).value;
                const double interest = F::ipmt(rate, per, 12, 5000, 300, ptype).value;
                const double principal = F::ppmt(rate, per, 12, 5000, 300, ptype).value;
                EXPECT_NEAR(interest + principal, payment, 1e-9);
            }
        }
    }
    // With payments at the start, the first one falls due before any interest accrues.
    EXPECT_EQ(F::ipmt(0.1, 1, 3, 1000, 0, 1).value, 0.0);
}

TEST(TSFinancialTimeValueTest, Errors)
{
    expectResults({
        fails("IPMT(0.1;4;3;1000)", F::ipmt(0.1, 4, 3, 1000), E::ValueRange),
        fails("PPMT(0.1;4;3;1000)", F::ppmt(0.1, 4, 3, 1000), E::ValueRange),
        // The period test comes first.
        fails("IPMT(0.1;1;0;1000)", F::ipmt(0.1, 1, 0, 1000), E::ValueRange),
        fails("IPMT(0.1;0;0;1000)", F::ipmt(0.1, 0, 0, 1000), E::DivisionNull),
        fails("PPMT(0.1;-1;0;1000)", F::ppmt(0.1, -1, 0, 1000), E::DivisionNull),
        fails("PMT(0.1;0;1000)", F::pmt(0.1, 0, 1000), E::DivisionNull),
        fails("FV(0.1;0;-100)", F::fv(0.1, 0, -100), E::DivisionNull),
        fails("PV(0.1;0;-100)", F::pv(0.1, 0, -100), E::DivisionNull),
        fails("NPER(0;-100;1000)", F::nper(0, -100, 1000), E::DivisionNull),
    });
}

TEST(TSFinancialTimeValueTest, DegenerateValuesAreHandedOnAsTheyComeOut)
{
    // Rate -2 with an even count: the annuity factor is 0.
    EXPECT_TRUE(std::isinf(F::pmt(-2, 2, 1000).value));
    EXPECT_FALSE(F::pmt(-2, 2, 1000).isError());
    // Payments that never cover the interest: the logarithm of a negative ratio.
    EXPECT_TRUE(std::isnan(F::nper(0.1, -50, 1000).value));
    EXPECT_FALSE(F::nper(0.1, -50, 1000).isError());
}

TEST(TSFinancialTimeValueTest, RateSolvesTheCashFlowEquation)
{
    expectResults({
        {"RATE(10;-100;800)", F::rate(10, -100, 800), "0.0427749780351"},
        {"RATE(360;-536.8216230121398;100000)", F::rate(360, -536.8216230121398, 100000), "0.00416666666667"},
        {"RATE(12;-100;1000)", F::rate(12, -100, 1000), "0.0292285407691"},
        {"RATE(12;-100;1000;0;1)", F::rate(12, -100, 1000, 0, 1), "0.0350315303623"},
        {"RATE(12;-100;1000;0;0.5)", F::rate(12, -100, 1000, 0, 0.5), "0.0292285407691"},
        {"RATE(12;-100;1000;0;-1)", F::rate(12, -100, 1000, 0, -1), "0.0250186488735"},
        {"RATE(12;-100;1000;0;5)", F::rate(12, -100, 1000, 0, 5), "0.0350315303623"},
        {"RATE(48;-200;8000;0;0;0.5)", F::rate(48, -200, 8000, 0, 0, 0.5), "0.007701472488202"},
    });
    // The equation vanishes at the default guess itself.
    EXPECT_EQ(F::rate(2, 0, -100, 121).value, 0.1);
}

TEST(TSFinancialTimeValueTest, RateErrors)
{
    expectResults({
        fails("RATE(0;-100;800)", F::rate(0, -100, 800), E::DivisionNull),
        fails("RATE(10;100;800): one sign only", F::rate(10, 100, 800), E::ValueRange),
        fails("RATE(-10;-100;800): no admissible rate", F::rate(-10, -100, 800), E::ValueRange),
        fails("RATE(10;-100;800;0;0;0): a guess the equation refuses", F::rate(10, -100, 800, 0, 0, 0), E::ValueRange),
    });
}

TEST(TSFinancialTimeValueTest, RatePaymentTypesOutsideTheIntegersConvertSafely)
{
    EXPECT_EQ(F::rate(12, -100, 1000, 0, NAN).value, F::rate(12, -100, 1000).value);
    F::rate(12, -100, 1000, 0, -1e300);
}

TEST(TSFinancialTimeValueTest, PowersNearOne)
{
    EXPECT_EQ(pow1p(0.1, 2), std::exp(2 * std::log1p(0.1)));
    EXPECT_EQ(printedLike(pow1p(0.1, 2), "1.21"), "1.21");
    EXPECT_EQ(pow1p(1, 2), 4);
    EXPECT_EQ(pow1pm1(-1, 2), -1);
    EXPECT_DOUBLE_EQ(pow1pm1(1e-20, 3), 3e-20);
}
