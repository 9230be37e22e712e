#include "TSDateSerial.h"
#include "TSDatePattern.h"
#include "TSDocument.h"
#include "QtTestPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr double D = TSDocument::DefaultDateOffset;

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(TSDateSerial, OriginAndReferenceMoment)
{
    EXPECT_EQ(dateWithDouble(0, D), utc(1904, 1, 1));
    EXPECT_EQ(dateWithDouble(1.5, D), utc(1904, 1, 2, 12));
    EXPECT_DOUBLE_EQ(doubleValueWithDateOffset(utc(2001, 1, 1), D), 35430);
    // Without an offset, serial 0 is the reference moment itself.
    EXPECT_EQ(dateWithDouble(0, 0), utc(2001, 1, 1));
    EXPECT_DOUBLE_EQ(secondsSinceReferenceWithDouble(35430, D), 0);
    EXPECT_DOUBLE_EQ(doubleWithSecondsSinceReference(86400, 0), 1);
}

TEST(TSDateSerial, RoundTripAndTimeZones)
{
    for (double serial : {-700000.25, -1.0, 0.0104166666666667, 39585.6458333333, 2958465.999988426}) {
        const QDateTime date = dateWithDouble(serial, D);
        EXPECT_EQ(date.timeSpec(), Qt::UTC);
        EXPECT_NEAR(doubleValueWithDateOffset(date, D), serial, 1e-8) << serial;
    }
    // The date's time zone does not enter: the moment does.
    const QDateTime noonUtc = utc(2008, 5, 17, 12);
    EXPECT_DOUBLE_EQ(doubleValueWithDateOffset(noonUtc.toOffsetFromUtc(7200), D), doubleValueWithDateOffset(noonUtc, D));
}

TEST(TSDateSerial, UnrepresentableSerials)
{
    for (double serial : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300, -1e15}) {
        EXPECT_FALSE(dateWithDouble(serial, D).isValid()) << serial;
        double ms = 0;
        EXPECT_FALSE(unixMillisecondsWithDouble(serial, D, &ms)) << serial;
    }
    EXPECT_TRUE(std::isnan(doubleValueWithDateOffset(QDateTime(), D)));
}

TEST(TSDatePattern, ReplacesRunsOfOtherLength)
{
    struct Case {
        const char* pattern;
        int (*edit)(QString&, int);
        int n;
        const char* expected;
        int replaced;
    };
    const Case cases[] = {
        {"d/M/yyyy", replaceDayBy, 2, "dd/M/yyyy", 1},
        {"dd/MM/yy", replaceDayBy, 2, "dd/MM/yy", 0},
        {"d.M.yy d", replaceMonthBy, 3, "d.MMM.yy d", 1},
        {"yy-M-d yyyy", replaceYearBy, 4, "yyyy-M-d yyyy", 1},
        {"d 'd' ddd", replaceDayBy, 2, "dd 'dd' dd", 3},
        {"MM", replaceMonthBy, 0, "", 1},
    };
    for (const Case& c : cases) {
        QString pattern = QString::fromLatin1(c.pattern);
        EXPECT_EQ(c.edit(pattern, c.n), c.replaced) << c.pattern;
        EXPECT_EQ(pattern, QString::fromLatin1(c.expected)) << c.pattern;
    }
    EXPECT_EQ(stringWithCharacter(u'y', 3), "yyy");
    EXPECT_EQ(stringWithCharacter(u'y', -1), "");
}
}
