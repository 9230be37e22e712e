#include "TSFeeTable.h"
#include "TSFinancialMath.h"
#include "TSFinancialTestSupport.h"

#include <cmath>

using F = TSFinancialMath;

TEST(TSFinancialLegalFeesTest, FeesFromTheTable)
{
    expectResults({
        {"LEGALFEES(300): not above the lowest threshold", F::legalFees(300), "25"},
        {"LEGALFEES(301)", F::legalFees(301), "45"},
        {"LEGALFEES(1000)", F::legalFees(1000), "85"},
        {"LEGALFEES(1500.5)", F::legalFees(1500.5), "133"},
        {"LEGALFEES(5000): the band below its own threshold", F::legalFees(5000), "301"},
        {"LEGALFEES(25000)", F::legalFees(25000), "686"},
        {"LEGALFEES(25001)", F::legalFees(25001), "758"},
        {"LEGALFEES(600000): no upper limit", F::legalFees(600000), "3296"},
        {"LEGALFEES(0)", F::legalFees(0), "25"},
        {"LEGALFEES(-5)", F::legalFees(-5), "25"},
        {"LEGALFEES(100;0.3): the minimum fee", F::legalFees(100, 0.3), "10"},
        {"LEGALFEES(1000;-2): the minimum fee", F::legalFees(1000, -2), "10"},
        {"LEGALFEES(10000;1.3): single precision", F::legalFees(10000, 1.3), "631.7999877929688"},
        {"LEGALFEES(300;1.3)", F::legalFees(300, 1.3), "32.5"},
        fails("LEGALFEES(1000;0)", F::legalFees(1000, 0), TSNumericError::ValueRange),
    });
    // Beyond single precision's range the amount is infinite, and so is the fee.
    EXPECT_TRUE(std::isinf(F::legalFees(1e300).value));
}

TEST(TSFinancialLegalFeesTest, TheBandsJoinWithoutAJump)
{
    for (int i = 0; i + 1 < anwaltsgebuehren.numberOfRows; ++i) {
        const TSFeeTableRow& row = anwaltsgebuehren.rows[i];
        const TSFeeTableRow& below = anwaltsgebuehren.rows[i + 1];
        SCOPED_TRACE(row.threshold);
        EXPECT_EQ(gebuehr(&anwaltsgebuehren, row.threshold, 1), row.base);
        EXPECT_EQ(zwischenwert(row.threshold - below.threshold, below.step, below.increment) + below.base, row.base);
    }
    EXPECT_EQ(zwischenwert(7, 2, 3), 12.0f);
}
