#include "ModelTestSupport.h"

#include "TSCalendarFormat.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSSheet.h"

#include <gtest/gtest.h>


using namespace modeltest;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A time node holding the date of a serial number (default offset).
Ref<TSExprTime> timeOf(double serial)
{
    return TSExprTime::dateWithCalendarDate(dateWithDouble(serial, TSDocument::DefaultDateOffset));
}

} // namespace

// The conversions literals answer through (the default workbook origin unless given).
TEST(DateSerial, SerialZeroIsTheFirstOf1904)
{
    const double offset = TSDocument::DefaultDateOffset;
    EXPECT_EQ(dateWithDouble(0, offset), utc(1904, 1, 1));
    EXPECT_EQ(dateWithDouble(35430, offset), utc(2001, 1, 1));
    EXPECT_EQ(doubleValueWithDateOffset(utc(1904, 1, 1, 18), offset), 0.75);
    EXPECT_EQ(dateWithDouble(-0.5, offset), utc(1903, 12, 31, 12));
    EXPECT_EQ(dateWithDouble(0, 0.0), utc(2001, 1, 1));
    EXPECT_EQ(dateWithDouble(1.0 / 3.0, offset), utc(1904, 1, 1, 8));
}

TEST(CalendarFormat, PrintsTheCodes)
{
    const QDateTime date = utc(2005, 3, 7, 13, 5, 9, 25);
    const std::pair<const char*, const char*> cases[] = {
        {"%m/%d/%Y %H:%M:%S", "03/07/2005 13:05:09"},
        {"%d.%m.%y", "07.03.05"},
        {"%e %B %Y, %A", "7 March 2005, Monday"},
        {"%a %b %j %w", "Mon Mar 066 1"},
        {"%I %p|%F|%%|%Z %z", "01 PM|025|%|GMT +0000"},
        {"[#]:%M [**] %q", "[#]:05 [**] %q"},
        {"trailing %", "trailing %"},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(formatCalendarDate(date, format), text) << format;
    EXPECT_EQ(formatCalendarDate(utc(2005, 3, 7, 0, 30), "%I:%M %p"), "12:30 AM");
    EXPECT_EQ(formatCalendarDate(utc(2005, 3, 7).toOffsetFromUtc(7200), "%H %z"), "02 +0200");
    EXPECT_EQ(formatCalendarDate(QDateTime(), "%Y"), "");
}

TEST(ExprDate, InternalFormWithMillisecondsTrimmed)
{
    const QVariantMap internal = internalLocale();
    const std::pair<QDateTime, const char*> cases[] = {
        {utc(2005, 3, 7), "03/07/2005"},
        {utc(2005, 3, 7, 0, 0, 1), "03/07/2005 00:00:01"},
        {utc(2005, 3, 7, 13, 45, 30, 250), "03/07/2005 13:45:30.25"},
        {utc(2005, 3, 7, 13, 45, 30), "03/07/2005 13:45:30"},
        {utc(2000, 10, 20, 10, 20, 30, 500), "10/20/2000 10:20:30.5"},
        {utc(2000, 10, 20), "10/20/2000"},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(TSExprDate::dateWithCalendarDate(date)->descriptionWithLocale(internal), text) << text;
}

TEST(ExprDate, UserLocalePrintsMillisecondsOnlyWhenTyped)
{
    const QVariantMap german = germanLocale();
    auto date = TSExprDate::dateWithCalendarDate(utc(2005, 3, 7, 13, 45, 30, 250));
    EXPECT_EQ(date->descriptionWithLocale(german), "07.03.2005 13:45:30");
    date->setHasMilliseconds(true);
    EXPECT_EQ(date->descriptionWithLocale(german), "07.03.2005 13:45:30,25");
    EXPECT_EQ(TSExprDate::dateWithCalendarDate(utc(2005, 3, 7))->descriptionWithLocale(german), "07.03.2005");
    // A dictionary without formats falls back to the internal ones.
    const QVariantMap bare{{TSLocaleType, "xx"}};
    EXPECT_EQ(TSExprDate::dateWithCalendarDate(utc(2005, 3, 7, 1))->descriptionWithLocale(bare), "03/07/2005 01:00:00");
}

TEST(ExprDate, AnswersThroughTheWorkbookSerialNumbers)
{
    auto date = TSExprDate::dateWithCalendarDate(utc(2001, 1, 1, 12));
    EXPECT_TRUE(date->isDate());
    EXPECT_TRUE(date->isNumber());
    EXPECT_FALSE(date->isTime());
    EXPECT_TRUE(date->isResult());
    EXPECT_EQ(date->doubleValue(), 35430.5);
    EXPECT_EQ(date->dateValue(), utc(2001, 1, 1, 12));
    EXPECT_TRUE(date->stringValueWithLocaleIdentifier({}).isNull());
    EXPECT_EQ(date->archiveClassChain(), QStringList({"TSExprDate", "TSExpression", "NSObject"}));

    // The workbook's origin is read at each call.
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>("Dates");
    sheet->setDocument(document.get());
    date->setSheet(sheet.get());
    document->setSettings({{"dateOffset", 0.0}});
    EXPECT_EQ(date->doubleValue(), 0.5);
    document->setSettings(TSDocument::createSettings());
    EXPECT_EQ(date->doubleValue(), 35430.5);
    sheet->setDocument(nullptr);
}

TEST(ExprNumber, DateValueIsTheDateOfItsSerialDay)
{
    EXPECT_EQ(TSExprNumber::numberWithDouble(0)->dateValue(), utc(1904, 1, 1));
    EXPECT_EQ(TSExprNumber::numberWithDouble(35430.25)->dateValue(), utc(2001, 1, 1, 6));
}

struct TimeCase {
    double serial;
    QVariantMap locale;
    const char* text;
};

TEST(ExprTime, PrintsDurationsAndTimesPerLocale)
{
    const QVariantMap internal = internalLocale();
    const QVariantMap halfDayCode = twelveHourLocale("%I:%M:%S %p");
    const QVariantMap halfDayHours = twelveHourLocale("[**]:%M:%S %p");
    QVariantMap noElapsed = twelveHourLocale("%H:%M:%S");
    QVariantMap shortHours = twelveHourLocale("[*]h %M");
    const TimeCase cases[] = {
        {1.5, internal, "36:00:00"},
        {0.75, internal, "18:00:00"},
        {0.0, internal, "0:00:00"},
        {-0.5, internal, "-12:00:00"},
        {-0.01, internal, "-0:14:24"},
        {2.5, germanLocale(), "60:00:00"},
        {0.25, germanLocale(), "06:00:00"},
        {0.75, halfDayCode, "06:00:00 PM"},
        {1.25, halfDayCode, "06:00:00"},
        {0.75, halfDayHours, "06:00:00 PM"},
        {1.25, halfDayHours, "30:00:00"},
        {13.0 / 24.0, shortHours, "1h 00"},
        {11.0 / 24.0, shortHours, "11h 00"},
        {-0.75, noElapsed, "18:00:00"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(timeOf(c.serial)->descriptionWithLocale(c.locale), c.text);
    }
}

TEST(ExprTime, MillisecondsAndKind)
{
    auto time = timeOf(0.5 + 0.5 / 86400.0);
    EXPECT_EQ(time->descriptionWithLocale(internalLocale()), "12:00:00.5");
    EXPECT_EQ(time->descriptionWithLocale(germanLocale()), "12:00:00");
    time->setHasMilliseconds(true);
    EXPECT_EQ(time->descriptionWithLocale(germanLocale()), "12:00:00,5");
    EXPECT_TRUE(time->isTime());
    EXPECT_TRUE(time->isDate());
    auto document = makeRef<TSDocument>();
    document->setLocale(germanLocale());
    auto sheet = makeRef<TSSheet>("Times");
    sheet->setDocument(document.get());
    time->setSheet(sheet.get());
    EXPECT_EQ(time->content(), "12:00:00,5"); // the workbook's locale
    sheet->setDocument(nullptr);
    EXPECT_EQ(time->archiveClassChain(), QStringList({"TSExprTime", "TSExprDate", "TSExpression", "NSObject"}));
}

TEST(ExprTime, ReplacingAlwaysMakesANewTimeNode)
{
    auto sheet = makeRef<TSSheet>("Times");
    auto time = timeOf(0.25);
    time->setSheet(sheet.get());
    time->setHasMilliseconds(true);
    auto other = TSExprNumber::numberWithDouble(1);

    Ref<TSExpression> copy = time->replaceExpression(other.get(), nullptr);
    ASSERT_NE(copy.get(), time.get());
    auto* copied = dynamic_cast<TSExprTime*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->date(), time->date());
    EXPECT_EQ(copied->sheet(), sheet.get());
    EXPECT_TRUE(copied->hasMilliseconds());

    EXPECT_EQ(time->replaceExpression(time.get(), other.get()).get(), other.get());
    // Other literals come back as they are unless they are the node replaced.
    auto date = TSExprDate::dateWithCalendarDate(utc(2005, 3, 7));
    EXPECT_EQ(date->replaceExpression(other.get(), nullptr).get(), date.get());
    EXPECT_EQ(date->replaceExpression(date.get(), other.get()).get(), other.get());
}
