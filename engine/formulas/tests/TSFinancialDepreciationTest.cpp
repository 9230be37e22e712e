#include "TSFinancialMath.h"
#include "TSFinancialTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using F = TSFinancialMath;
using E = TSNumericError;

namespace {

// The declining-balance functions summed period by period: the form whose results they
// keep for the periods that assets are depreciated over.
double loopedDb(double cost, double salvage, double life, double period, double month)
{
    const double rate = std::ceil(1000 * (1 - std::pow(salvage / cost, 1 / life))) / 1000;
    double total = 0;
    double last = 0;
    for (double p = 1; p <= period; ++p) {
        if (p == 1)
            last = cost * rate * month / 12;
        else if (month != 12 && p > life)
            last = (cost - total) * rate * (12 - month) / 12;
        else
            last = (cost - total) * rate;
        total += last;
    }
    return last;
}

double loopedDdb(double cost, double salvage, double life, double period, double factor)
{
    double total = 0;
    double result = 0;
    for (double p = 1; p <= period; ++p) {
        const double d = (cost - total) * factor / life;
        result = std::min(d, cost - salvage - total);
        total += d;
    }
    return std::max(result, 0.0);
}

double loopedVdb(double cost, double salvage, double life, double start, double end, double factor)
{
    const double k = factor / life;
    const double limit = cost - salvage;
    double total = 0;
    double sum = 0;
    double d = 0;
    for (double i = 0; i < end; ++i) {
        total += d;
        d = (cost - total) * k;
        double part = (i == std::floor(start) && start != i) ? d * (1 - (start - i)) : (i >= start ? d : 0);
        if (i == std::floor(end))
            part -= (1 - (end - i)) * d;
        if (part + total > limit) {
            sum += limit - total;
            break;
        }
        sum += part;
    }
    return std::max(sum, 0.0);
}

void expectClose(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
}

} // namespace

TEST(TSFinancialDepreciationTest, Values)
{
    expectResults({
        {"DB(10000;1000;5;1): the rate 0.369... rounds up to 0.370", F::db(10000, 1000, 5, 1), "3700"},
        {"DB(1000;100;6;1;7)", F::db(1000, 100, 6, 1, 7), "186.08333"},
        {"DB(1000;100;6;2;7)", F::db(1000, 100, 6, 2, 7), "259.63942"},
        {"DB(1000;100;6;7;7): the partial period", F::db(1000, 100, 6, 7, 7), "15.845098"},
        {"DB(1000;100;6;2.9;7): the integer part", F::db(1000, 100, 6, 2.9, 7), "259.63942"},
        {"DB(10000;1000;5;0.5)", F::db(10000, 1000, 5, 0.5), "0"},
        {"DDB(2400;300;10;1)", F::ddb(2400, 300, 10, 1), "480"},
        {"DDB(2400;300;10;2)", F::ddb(2400, 300, 10, 2), "384"},
        {"DDB(2400;300;10;10)", F::ddb(2400, 300, 10, 10), "22.1225472000001"},
        {"DDB(2400;300;10;0.5)", F::ddb(2400, 300, 10, 0.5), "0"},
        {"DDB(2400;300;3650;1)", F::ddb(2400, 300, 3650, 1), "1.3150684931506849"},
        {"DDB(2400;300;10;1E+12)", F::ddb(2400, 300, 10, 1e12), "0"},
        {"SLN(30000;7500;10)", F::sln(30000, 7500, 10), "2250"},
        {"SYD(30000;7500;10;1)", F::syd(30000, 7500, 10, 1), "4090.909090909091"},
        {"SYD(30000;7500;10;10)", F::syd(30000, 7500, 10, 10), "409.09090909090907"},
        {"SYD(30000;7500;10;12): not compared with the life", F::syd(30000, 7500, 10, 12), "-409.090909090909"},
        {"VDB(2400;300;10;0;1)", F::vdb(2400, 300, 10, 0, 1), "480"},
        {"VDB(2400;300;10;0;0.875)", F::vdb(2400, 300, 10, 0, 0.875), "420"},
        {"VDB(2400;300;10;0.5;1.5)", F::vdb(2400, 300, 10, 0.5, 1.5), "432"},
        {"VDB(2400;300;10;6;10)", F::vdb(2400, 300, 10, 6, 10), "329.1456000000001"},
        {"VDB(2400;300;10;0;10): the cap", F::vdb(2400, 300, 10, 0, 10), "2100"},
    });
}

TEST(TSFinancialDepreciationTest, Errors)
{
    expectResults({
        fails("DB(10000;1000;5;6)", F::db(10000, 1000, 5, 6), E::ValueRange),
        fails("DB(1000;100;6;7.5;7): beyond life + 1", F::db(1000, 100, 6, 7.5, 7), E::ValueRange),
        fails("DB(1000;100;6;7.5;12.5): beyond life + 1", F::db(1000, 100, 6, 7.5, 12.5), E::ValueRange),
        fails("DB(1000;100;0;1)", F::db(1000, 100, 0, 1), E::ValueRange),
        fails("DB(1000;100;6;0)", F::db(1000, 100, 6, 0), E::ValueRange),
        fails("DB(1000;100;6;1;0.5)", F::db(1000, 100, 6, 1, 0.5), E::ValueRange),
        fails("DB(1000;100;6;1;13)", F::db(1000, 100, 6, 1, 13), E::ValueRange),
        fails("DDB(2400;300;0;1)", F::ddb(2400, 300, 0, 1), E::ValueRange),
        fails("DDB(2400;300;10;0)", F::ddb(2400, 300, 10, 0), E::ValueRange),
        fails("DDB(2400;300;10;1;0)", F::ddb(2400, 300, 10, 1, 0), E::ValueRange),
        fails("SLN(1;0;0)", F::sln(1, 0, 0), E::ValueRange),
        fails("SYD(1;0;0;1)", F::syd(1, 0, 0, 1), E::ValueRange),
        fails("SYD(1;0;3;0)", F::syd(1, 0, 3, 0), E::ValueRange),
        fails("VDB(2400;300;0;0;1)", F::vdb(2400, 300, 0, 0, 1), E::ValueRange),
        fails("VDB(2400;300;10;0;1;0)", F::vdb(2400, 300, 10, 0, 1, 0), E::ValueRange),
        fails("VDB(2400;300;10;-1;1)", F::vdb(2400, 300, 10, -1, 1), E::ValueRange),
        fails("VDB(2400;300;10;3;2)", F::vdb(2400, 300, 10, 3, 2), E::ValueRange),
        fails("VDB(2400;300;10;0;11)", F::vdb(2400, 300, 10, 0, 11), E::ValueRange),
    });
    // A zero cost divides by zero in DB's rate; the value is handed on.
    EXPECT_FALSE(F::db(0, 100, 5, 1).isError());
}

TEST(TSFinancialDepreciationTest, EqualToThePeriodByPeriodSumsForUsualAssets)
{
    int compared = 0;
    for (double cost : {1000.0, 2400.0, 10000.0, 123456.78}) {
        for (double salvage : {0.0, 100.0, 300.0, 1000.0}) {
            for (double life : {1.0, 3.0, 5.0, 6.0, 7.5, 10.0, 20.0, 40.0, 120.0}) {
                SCOPED_TRACE(testing::Message() << cost << ", " << salvage << ", " << life);
                for (double month : {12.0, 7.0, 1.0, 6.5}) {
                    const double last = month == 12 ? life : life + 1;
                    for (double period = 1; period <= last; period += 0.5, ++compared)
                        EXPECT_EQ(F::db(cost, salvage, life, period, month).value, loopedDb(cost, salvage, life, period, month));
                }
                for (double factor : {1.0, 1.5, 2.0, 3.0}) {
                    for (double period = 1; period <= life + 2; period += 0.5, ++compared)
                        EXPECT_EQ(F::ddb(cost, salvage, life, period, factor).value, loopedDdb(cost, salvage, life, period, factor));
                    for (double start = 0; start <= life; start += life / 8) {
                        for (double end = start; end <= life; end += life / 6, ++compared)
                            EXPECT_EQ(F::vdb(cost, salvage, life, start, end, factor).value,
                                      loopedVdb(cost, salvage, life, start, end, factor));
                    }
                }
            }
        }
    }
    // Daily and monthly lives up to the loop's end.
    for (double life : {600.0, 1000.0, 3650.0}) {
        for (double period : {1.0, 2.0, 365.0, 599.0, 600.0, 999.0, 1000.0}) {
            if (period > life)
                continue;
            EXPECT_EQ(F::ddb(2400, 300, life, period).value, loopedDdb(2400, 300, life, period, 2));
            EXPECT_EQ(F::db(2400, 300, life, period, 7).value, loopedDb(2400, 300, life, period, 7));
            EXPECT_EQ(F::vdb(2400, 300, life, period / 2, period).value, loopedVdb(2400, 300, life, period / 2, period, 2));
            compared += 3;
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(TSFinancialDepreciationTest, LongLivesCarryOnInClosedForm)
{
    for (double life : {1500.0, 3650.0, 10000.0}) {
        for (double period : {1001.0, 1001.5, 1200.0, 1499.0, 1500.0}) {
            SCOPED_TRACE(testing::Message() << life << ", " << period);
            expectClose(F::ddb(2400, 300, life, period).value, loopedDdb(2400, 300, life, period, 2));
            expectClose(F::ddb(2400, 0, life, period, 1.5).value, loopedDdb(2400, 0, life, period, 1.5));
            expectClose(F::db(2400, 300, life, period).value, loopedDb(2400, 300, life, period, 12));
            expectClose(F::db(2400, 1, life, period, 7).value, loopedDb(2400, 1, life, period, 7));
            for (double start : {0.0, 500.5, 999.0, 1000.0, 1000.25, period - 0.5})
                expectClose(F::vdb(2400, 300, life, start, period).value, loopedVdb(2400, 300, life, start, period, 2));
            const double end = std::min(period + 3.5, life);
            expectClose(F::vdb(2400, 0, life, 1100.75, end, 0.5).value, loopedVdb(2400, 0, life, 1100.75, end, 0.5));
        }
    }
    // The partial period after a long life.
    expectClose(F::db(2400, 1, 1500, 1501, 7).value, loopedDb(2400, 1, 1500, 1501, 7));
}

TEST(TSFinancialDepreciationTest, UnusualArgumentsCarryOnInClosedFormAsTheSumsWould)
{
    struct Case {
        double cost, salvage, life, start, end, factor;
    };
    const std::vector<Case> cases = {
        {2400, -1e9, 2000, 1200, 1500.5, 3000},  // factor above the life: the balance alternates in sign
        {2400, -1e9, 2000, 0, 1700, 2500},
        {2400, 2300, 2000, 0, 1600, -1},  // a negative factor grows the balance
        {-2400, -3000, 2000, 0, 1600, 2},  // a negative cost
        {2400, 300, 2000, 1500, 1500.5, 2},
        {2400, 3000, 2000, 1200, 1300, 2},  // salvage above cost: nothing to depreciate
        {2400, 2399, 5000, 900, 1400.5, 0.01},  // reaches the cap after the loop
        {2400, 2399.9, 5000, 1100, 1400.5, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cost << ", " << c.salvage << ", " << c.start << ", " << c.end << ", " << c.factor);
        expectClose(F::vdb(c.cost, c.salvage, c.life, c.start, c.end, c.factor).value,
                    loopedVdb(c.cost, c.salvage, c.life, c.start, c.end, c.factor));
        expectClose(F::ddb(c.cost, c.salvage, c.life, c.end, c.factor).value, loopedDdb(c.cost, c.salvage, c.life, c.end, c.factor));
    }
}

TEST(TSFinancialDepreciationTest, PeriodsFarOutAnswerAtOnce)
{
    EXPECT_EQ(F::ddb(2400, 300, 10, 1e12).value, 0.0);
    EXPECT_EQ(F::ddb(2400, 300, 10, INFINITY).value, 0.0);
    // Two full declines over the life: 1 - e^-2 of the cost.
    expectClose(F::vdb(2400, 0, 1e12, 0, 1e12).value, 2400 * (1 - std::exp(-2.0)));
    expectClose(F::ddb(2400, 0, 1e12, 1e12).value, 2400 * 2e-12 * std::exp(-2.0));
    expectClose(F::db(2400, 300, 1e12, 1e12).value, 0.0);
    EXPECT_EQ(F::vdb(2400, 300, INFINITY, 0, INFINITY).value, 0.0);
}
