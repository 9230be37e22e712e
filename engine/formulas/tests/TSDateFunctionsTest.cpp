/*
 * Checks the date and time functions by entering formulas into a fresh FunctionSheet per test and
 * comparing their outcomes, errors included. Expected values starting with "date:" give the serial
 * of a date result, whole days before the point and the time of day as a fraction; the others are
 * plain numbers or error texts. NOW and TODAY have no fixed outcome, so they are compared with
 * each other and with the system clock.
 */
#include "TSFunctionTestSupport.h"

#include "TSDateFunctions.h"
#include "TSExprList.h"
#include "TSExprNumber.h"

using namespace functiontest;

// Serial days count from 1904-01-01, the default date system.

TEST(TSDateFunctions, DateCountsByCalendarArithmetic)
{
    FunctionSheet book;
    // Months and days outside their usual range carry over: month 0 is December of the year
    // before, so month -3 is September. Fractions are cut off, and the years 8 and 30 land in 2008
    // and 1930 while 100 stays as written.
    expectTable(book, {
        {"=DATE(2008;2;30)", "date:38046"},  // 2008-03-01
        {"=DATE(2008;13;1)", "date:38352"},  // 2009-01-01
        {"=DATE(2008;0;1)", "date:37955"},   // 2007-12-01
        {"=DATE(2008;1;0)", "date:37985"},   // 2007-12-31
        {"=DATE(8;1;1)", "date:37986"},      // 2008-01-01
        {"=DATE(30;1;1)", "date:9497"},      // 1930-01-01
        {"=DATE(100;1;1)", "date:-658896"},  // the year 100
        {"=DATE(2008;-3;1)", "date:37864"},  // mended: 2007-09-01, three months before December
        {"=DATE(2008;1;-30)", "date:37955"}, // mended: 2007-12-01
        {"=DATE(2008.9;2.9;3.9)", "date:38019"},
        {"=DATE(1904;1;1)", "date:0"},
        {"=DATE(2001;1;1)", "date:35430"},
        {"=DATE(-1;1;1)", "#NUM!"}, // no year before the common era
        {"=DATE(2008;1;1E300)", "#NUM!"},
        {"=DATE(\"x\";1;1)", "#VALUE!"},
        {"=DATE(2008;1)", "#ARG!"},
    });
}

TEST(TSDateFunctions, TimesDoNotWrap)
{
    FunctionSheet book;
    // Hours beyond 24 run into further days and a negative total stays negative: 36 hours are 1.5
    // and -30 minutes are -30/1440.
    expectTable(book, {
        {"=TIME(12;0;0)", "date:0.5"},
        {"=TIME(36;0;0)", "date:1.5"},
        {"=TIME(1;-1;0)", "date:0.040972222222222222"}, // 59/1440
        {"=TIME(25;0;0)", "date:1.0416666666666667"},
        {"=TIME(0;-30;0)", "date:-0.020833333333333332"},
        {"=TIME(1;2)", "#ARG!"},
    });
    Ref<TSFuncTime> time = makeRef<TSFuncTime>();
    EXPECT_TRUE(time->isTime());
    EXPECT_TRUE(time->isDate());
}

TEST(TSDateFunctions, Components)
{
    FunctionSheet book;
    // 1/1440 and 1:02:03 have no exact binary fraction, so these rows also catch a component that
    // drops by one through rounding error. Serial 0 is the base date itself, hence day 1, month 1,
    // 1904.
    expectTable(book, {
        {"=HOUR(0.75)", "18"},
        {"=MINUTE(0.5+1/1440)", "1"},
        {"=SECOND(TIME(1;2;3))", "3"},
        {"=DAY(0)", "1"},
        {"=MONTH(0)", "1"},
        {"=YEAR(0)", "1904"},
        {"=YEAR(DATE(2008;-3;1))", "2007"},
        {"=MONTH(DATE(2008;-3;1))", "9"},
        {"=DAY(\"x\")", "#VALUE!"},
        {"=DAY(1/0)", "#DIV/0!"},
        {"=DAY()", "#ARG!"},
    });
}

TEST(TSDateFunctions, WeekdayTypes)
{
    // Type 1 counts from Sunday as 1, type 2 from Monday as 1 and type 3 from Monday as 0. Unlike
    // the arguments of DATE, a fractional type is rejected, not truncated.
    FunctionSheet book;
    // 2023-01-01 was a Sunday.
    expectTable(book, {
        {"=WEEKDAY(43465)", "1"},
        {"=WEEKDAY(43465;1)", "1"},
        {"=WEEKDAY(43465;2)", "7"},
        {"=WEEKDAY(43465;3)", "6"},
        {"=WEEKDAY(43466;2)", "1"},
        {"=WEEKDAY(43466;3)", "0"},
        {"=WEEKDAY(43465;4)", "#NUM!"},
        {"=WEEKDAY(43465;1.5)", "#NUM!"},
        {"=WEEKDAY(43465;\"x\")", "#VALUE!"},
        {"=WEEKDAY(1;2;3)", "#ARG!"},
    });
}

TEST(TSDateFunctions, NowAndTodayAreVolatile)
{
    FunctionSheet book;
    expectTable(book, {{"=NOW(1)", "#ARG!"}, {"=TODAY(1)", "#ARG!"}});
    // No arguments may arrive as a null list or as an empty one; both must pass.
    EXPECT_TRUE(TSFuncNow::validateParameter(nullptr));
    EXPECT_TRUE(TSFuncToday::validateParameter(makeRef<TSExprList>().get()));

    TSCell* now = book.enter("=NOW()", 0, 0);
    TSCell* today = book.enter("=TODAY()", 0, 1);
    ASSERT_TRUE(now && today);
    EXPECT_TRUE(now->expression()->isTransient());
    // Being transient has to spread from NOW to the formula around it.
    EXPECT_TRUE(book.enter("=YEAR(NOW())", 0, 2)->expression()->isTransient());
    ASSERT_EQ(now->object().kind(), TSCellValue::Kind::Date);
    const double nowSerial = now->doubleValue();
    const double todaySerial = today->doubleValue();
    EXPECT_EQ(todaySerial, std::floor(todaySerial));
    // TODAY is the date part of NOW (unless midnight passed in between).
    EXPECT_TRUE(std::floor(nowSerial) == todaySerial || std::floor(nowSerial) == todaySerial + 1);

    // The wall clock: the GMT fields of NOW are the local date and time.
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime shown = now->dateValue();
    EXPECT_EQ(shown.timeSpec(), Qt::UTC);
    // The local fields are relabelled as UTC, not converted: at 14:00 in a UTC+2 zone a conversion
    // would give 12:00 and miss by 7200 seconds. Five seconds allow for the time the test takes.
    EXPECT_LE(std::abs(shown.secsTo(QDateTime(local.date(), local.time(), Qt::UTC))), 5);
    // The category of NOW combines the bits of TODAY and HOUR: 0x10 | 0x20 is 0x30.
    EXPECT_EQ(TSFuncNow::functionCategory(), 0x30);
    EXPECT_EQ(TSFuncToday::functionCategory(), 0x10);
    EXPECT_EQ(TSFuncHour::functionCategory(), 0x20);
}
