#include "TSFinancialMath.h"
#include "TSFinancialTestSupport.h"

#include <cmath>
#include <vector>

using F = TSFinancialMath;
using E = TSNumericError;
using Flows = std::vector<double>;

TEST(TSFinancialCashFlowTest, NetPresentValueDiscountsFromTheFirstPeriod)
{
    expectResults({
        {"NPV(0.1;100;100)", F::npv(0.1, Flows{100, 100}), "173.55371900826447"},
        {"NPV(0.05;110)", F::npv(0.05, Flows{110}), "104.76190476190476"},
        {"NPV(0.1)", F::npv(0.1, Flows{}), "0"},
        {"NPV(0;1;2;3)", F::npv(0, Flows{1, 2, 3}), "6"},
    });
    // A rate of -1 divides by zero; the value is handed on.
    EXPECT_TRUE(std::isinf(F::npv(-1, Flows{100}).value));
}

TEST(TSFinancialCashFlowTest, InternalRateOfReturn)
{
    expectResults({
        {"IRR(-1000;300;400;500)", F::irr(Flows{-1000, 300, 400, 500}), "0.0889633947052062"},
        // The net value at 0.1 computes as -1.4e-14: the search steps down and halves.
        {"IRR(-100;110)", F::irr(Flows{-100, 110}), "0.09999999925494195"},
        {"IRR(100;-110)", F::irr(Flows{100, -110}), "0.09999999925494195"},
        {"IRR(-100;50;50;50;0.5)", F::irr(Flows{-100, 50, 50, 50}, 0.5), "0.233751928"},
        {"IRR(-70000;12000;15000;-0.1)", F::irr(Flows{-70000, 12000, 15000}, -0.1), "-0.443506941"},
        // No flows at all: the guess.
        {"IRR()", F::irr(Flows{}), "0.1"},
        {"IRR(;0.3)", F::irr(Flows{}, 0.3), "0.3"},
    });
}

TEST(TSFinancialCashFlowTest, InternalRateOfReturnAtTheLimits)
{
    expectResults({
        fails("IRR(-100;-10): no sign change", F::irr(Flows{-100, -10}), E::ValueRange),
        fails("IRR(-100;0;guess -1)", F::irr(Flows{-100, 0}, -1), E::ValueRange),
        // A rate of 100 % is an ordinary rate; only -1 is a pole.
        {"IRR(-100;200;guess 1)", F::irr(Flows{-100, 200}, 1), "1"},
        {"IRR(-100;300)", F::irr(Flows{-100, 300}), "2"},
    });
}

TEST(TSFinancialCashFlowTest, TheSearchFunctionFallsAsTheRateRises)
{
    const Flows outflowFirst{-1000, 300, 400, 500};
    const Flows inflowFirst{1000, -300, -400, -500};
    EXPECT_GT(F::irrCalc(outflowFirst, 0.05), F::irrCalc(outflowFirst, 0.15));
    EXPECT_EQ(F::irrCalc(inflowFirst, 0.05), F::irrCalc(outflowFirst, 0.05));
    EXPECT_EQ(F::irrCalc(Flows{}, 0.05), 0.0);
    EXPECT_EQ(F::irrCalc(Flows{-1000, 1100}, 0.1), -1000 + 1100 / 1.1);
}
