// Numbers, dates and times as the parser reads them under the locale dictionaries.

#include "TSParserTestSupport.h"

#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprWrapper.h"
#include "TSLocale.h"
#include "TSParser.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>

using namespace parsertest;

namespace {

constexpr double Offset = TSDocument::DefaultDateOffset;

enum class In { Internal, English, German };

const QVariantMap& localeOf(In locale)
{
    switch (locale) {
    case In::English:
        return TSLocale::localeWithLocaleIdentifier("en_US");
    case In::German:
        return TSLocale::localeWithLocaleIdentifier("de_DE");
    default:
        return TSLocale::internalLocale();
    }
}

const char* nameOf(In locale)
{
    return locale == In::English ? "en_US" : locale == In::German ? "de_DE" : "Internal";
}

QString durationText(double seconds)
{
    const bool negative = seconds < 0;
    const qint64 ms = qRound64(std::fabs(seconds) * 1000.0);
    QString text = QString("%1:%2:%3")
                       .arg(ms / 3600000)
                       .arg(ms / 60000 % 60, 2, 10, QChar('0'))
                       .arg(ms / 1000 % 60, 2, 10, QChar('0'));
    if (ms % 1000)
        text += QString(".%1").arg(ms % 1000, 3, 10, QChar('0'));
    return (negative ? "-" : "") + text;
}

// What a reader made: "num 1234.5", "num -5 neg", "sci 1500 e3", "Percent(num 50)",
// "date 2007-01-15 10:30", "time 1:30:00", with " ms" when fractions of a second were typed.
QString describe(const TSExpression* node)
{
    if (!node)
        return "nil";
    if (auto* time = dynamic_cast<const TSExprTime*>(node))
        return "time " + durationText(doubleValueWithDateOffset(time->date(), Offset) * 86400.0)
            + (time->hasMilliseconds() ? " ms" : "");
    if (auto* date = dynamic_cast<const TSExprDate*>(node)) {
        const QDateTime moment = date->date().toUTC();
        QString text = "date " + moment.toString(moment.time().msec() ? "yyyy-MM-dd HH:mm:ss.zzz"
                                                 : moment.time() == QTime(0, 0) ? "yyyy-MM-dd"
                                                                                : "yyyy-MM-dd HH:mm:ss");
        return text + (date->hasMilliseconds() ? " ms" : "");
    }
    if (auto* scientific = dynamic_cast<const TSExprScientific*>(node))
        return QString("sci %1 e%2").arg(QString::number(scientific->value(), 'f', QLocale::FloatingPointShortest)).arg(scientific->exponent())
            + (scientific->isNegative() ? " neg" : "");
    if (auto* number = dynamic_cast<const TSExprNumber*>(node))
        return QString("num %1").arg(QString::number(number->value(), 'f', QLocale::FloatingPointShortest)) + (number->isNegative() ? " neg" : "");
    if (auto* percent = dynamic_cast<const TSExprPercent*>(node))
        return "Percent(" + describe(percent->expression()) + ")";
    return "other";
}

class Readers : public ::testing::Test {
protected:
    TSParser& parser(In locale)
    {
        Ref<TSParser>& made = m_parsers[int(locale)];
        if (!made)
            made = makeRef<TSParser>(localeOf(locale));
        return *made;
    }
    Ref<TSParser> m_parsers[3];
};

struct Case {
    In locale;
    const char* text;
    QString expected;
};

QString thisYear(const char* monthDay)
{
    return QString("date %1-%2").arg(QDateTime::currentDateTimeUtc().date().year()).arg(monthDay);
}

} // namespace

TEST_F(Readers, NumbersWithGroupingDecimalsExponentsAndPercent)
{
    const Case cases[] = {
        // Grouping: every separator followed by three digits, the value at least 1000.
        {In::English, "1,234.5", "num 1234.5"},
        {In::English, "1,23", "nil"},
        {In::English, "12,34", "nil"},
        {In::English, "0,001", "nil"},
        {In::English, "1,234,567", "num 1234567"},
        {In::English, "1,2345", "num 12345"},
        {In::English, " 1,000 ", "num 1000"},
        {In::English, "1,000,00", "nil"},
        {In::Internal, "1,2345", "num 12345"},
        {In::Internal, "0,001", "nil"},
        {In::German, "1,2345", "num 1.2345"},
        {In::German, "0,001", "num 0.001"},
        {In::German, "1.234,5", "num 1234.5"},
        {In::German, "1.5", "nil"},
        {In::German, "0.001", "nil"},
        // Signs, blanks, percent.
        {In::English, "-5", "num -5 neg"},
        {In::English, "+5", "num 5"},
        {In::English, "  7  ", "num 7"},
        {In::English, ".5", "num 0.5"},
        {In::English, "5.", "num 5"},
        {In::English, "50%", "Percent(num 50)"},
        {In::English, "50 %", "Percent(num 50)"},
        {In::German, "12,5%", "Percent(num 12.5)"},
        {In::English, "5%x", "nil"},
        {In::English, "5%%", "nil"},
        // Exponents keep what was typed.
        {In::English, "1.5e3", "sci 1500 e3"},
        {In::English, "-2E-2", "sci -0.02 e-2 neg"},
        {In::English, "1e", "nil"},
        {In::English, "1e+", "nil"},
        // Not numbers.
        {In::English, "", "nil"},
        {In::English, "abc", "nil"},
        {In::English, "12abc", "nil"},
        {In::English, "1.2.3", "nil"},
        {In::English, "1e999", "nil"},
        {In::English, "$5", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parser(c.locale).parseNumber(c.text)).toStdString(), c.expected.toStdString()) << nameOf(c.locale) << " " << c.text;
}

TEST_F(Readers, NumberLengthLimitRefusesSignificantDigitsOnly)
{
    TSParser& limited = parser(In::English);
    limited.setMaxSignificantDigitsForNumbers(15);
    EXPECT_EQ(describe(limited.parseNumber("1234567890123451")).toStdString(), "nil");
    EXPECT_EQ(describe(limited.parseNumber("1234567890123450")).toStdString(), "num 1234567890123450");
    EXPECT_EQ(describe(limited.parseNumber("123456789012345")).toStdString(), "num 123456789012345");
    limited.setMaxSignificantDigitsForNumbers(-1);
    EXPECT_EQ(describe(limited.parseNumber("1234567890123451")).toStdString(), "num 1234567890123451");
}

TEST_F(Readers, StrictDatesAndTimes)
{
    const Case cases[] = {
        // Month-day-year with the ambiguous "/": two separators make a date.
        {In::English, "1/15/2007", "date 2007-01-15"},
        {In::English, "1/15", "nil"},
        {In::English, "Jan/15/2007", "date 2007-01-15"},
        {In::English, "january/15/2007", "date 2007-01-15"},
        {In::English, "30/15/2007", "nil"},
        {In::English, "2/30/2007", "nil"},
        {In::English, "2/29/2008", "date 2008-02-29"},
        {In::English, "2/29/2007", "nil"},
        {In::English, "12/31/9999", "date 9999-12-31"},
        {In::English, "1/1/10000", "nil"},
        {In::English, "1/15/2007x", "nil"},
        {In::English, "\t1/15/2007\n", "date 2007-01-15"},
        // The two-digit-year pivot 29.
        {In::English, "1/2/29", "date 2029-01-02"},
        {In::English, "1/2/30", "date 1930-01-02"},
        {In::English, "1/2/00", "date 2000-01-02"},
        {In::English, "1/2/99", "date 1999-01-02"},
        {In::English, "1/2/100", "date 0100-01-02"},
        {In::Internal, "1/2/29", "date 2029-01-02"},
        {In::German, "2.1.29", "date 2029-01-02"},
        {In::German, "2.1.30", "date 1930-01-02"},
        // Day-month-year with "." (not ambiguous there): one separator is enough.
        {In::German, "15.1", thisYear("01-15")},
        {In::German, "15.1.2007", "date 2007-01-15"},
        {In::German, "15.Januar.2007", "date 2007-01-15"},
        {In::German, "15.März.2007", "date 2007-03-15"},
        {In::German, "1/15/2007", "nil"},
        // Times, found by the second reading of the hours alone.
        {In::English, "10:30", "time 10:30:00"},
        {In::English, "10:30 PM", "time 22:30:00"},
        {In::English, "10:30 pm", "time 22:30:00"},
        {In::English, "12:15 AM", "time 0:15:00"},
        {In::English, "12:15 PM", "time 12:15:00"},
        {In::English, "13:00 AM", "nil"},
        {In::English, "10:60", "nil"},
        {In::English, "10:30:60", "nil"},
        {In::English, "25:00", "time 25:00:00"},
        {In::English, "-1:30", "time -1:30:00"},
        {In::English, "1:30.5", "time 0:01:30.500 ms"},
        {In::English, "10:30:15.5", "time 10:30:15.500 ms"},
        {In::English, "10:30:15.0004", "time 10:30:15"},
        {In::English, "10:30:15.", "nil"},
        {In::English, "10:30 X", "nil"},
        {In::German, "10:30:15,25", "time 10:30:15.250 ms"},
        {In::German, "10:30", "time 10:30:00"},
        // Dates with a time of day.
        {In::English, "1/15/2007 10:30", "date 2007-01-15 10:30:00"},
        {In::English, "1/15/2007 10:30:15.5", "date 2007-01-15 10:30:15.500 ms"},
        {In::German, "15.1.2007 10:30", "date 2007-01-15 10:30:00"},
        // Neither.
        {In::English, "2007", "nil"},
        {In::English, "12", "nil"},
        {In::English, "1.5", "nil"},
        {In::English, "", "nil"},
        {In::English, "99999999999:00", "nil"},
        {In::English, "2147483647:00", "time 2147483647:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parser(c.locale).parseDate(c.text, Offset)).toStdString(), c.expected.toStdString()) << nameOf(c.locale) << " " << c.text;
}

TEST_F(Readers, LenientDatesAndTimesInsideText)
{
    const Case cases[] = {
        {In::English, "2007/5", "date 2007-05-01"},
        {In::English, "12/25", thisYear("12-25")},
        {In::English, "1/2/2007", "date 2007-01-02"},
        {In::English, "1/2/2007 10:30", "date 2007-01-02 10:30:00"},
        {In::English, "1/2/2007 10:30 and more text", "date 2007-01-02 10:30:00"},
        {In::English, "1/2/29", "date 2029-01-02"},
        {In::English, "1/2/30", "date 1930-01-02"},
        {In::English, "1-2-2007", "date 2007-01-02"},
        {In::English, "1 2 2007", "date 2007-01-02"},
        {In::English, "10:30", "time 10:30:00"},
        {In::English, "10:30:15.5", "time 10:30:15.500 ms"},
        {In::English, "1:30.5", "time 0:01:30.500 ms"},
        {In::English, "-1:30", "time -1:30:00"},
        {In::German, "24.12.2007", "date 2007-12-24"},
        {In::German, "5.2007", "date 2007-05-01"},
        {In::German, "24.12", thisYear("12-24")},
        // One field, or no digits, is no date.
        {In::English, "12", "nil"},
        {In::English, "1.5", "nil"},
        {In::English, "", "nil"},
        {In::English, "abc", "nil"},
        {In::English, "a/b/c", "nil"},
        {In::English, "2/30/2007", "nil"},
        {In::English, "0/5/2007", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parser(c.locale).parseDateFromString(c.text, Offset)).toStdString(), c.expected.toStdString())
            << nameOf(c.locale) << " " << c.text;
}

TEST_F(Readers, TwoDigitYearPivotComesFromTheLocale)
{
    QVariantMap locale = TSLocale::internalLocale();
    locale[TSTwoDigitsYear] = 50;
    TSParser late(locale);
    EXPECT_EQ(describe(late.parseDate("1/2/49", Offset)).toStdString(), "date 2049-01-02");
    EXPECT_EQ(describe(late.parseDate("1/2/51", Offset)).toStdString(), "date 1951-01-02");
    locale.remove(TSTwoDigitsYear);
    TSParser absent(locale);
    EXPECT_EQ(describe(absent.parseDate("1/2/29", Offset)).toStdString(), "date 2029-01-02");
    EXPECT_EQ(describe(absent.parseDateFromString("1/2/30", Offset)).toStdString(), "date 1930-01-02");
}

TEST_F(Readers, TimesCountFromTheWorkbooksSerialZero)
{
    // With the 1900 date system serial 0 lies elsewhere; a time is still its duration.
    const double offset1900 = 3187296000.0;
    Ref<TSExpression> time = parser(In::English).parseDate("1:30", offset1900);
    ASSERT_TRUE(time);
    EXPECT_DOUBLE_EQ(doubleValueWithDateOffset(time->dateValue(), offset1900), 1.5 / 24.0);
    Ref<TSExpression> date = parser(In::English).parseDate("1/1/2001", offset1900);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->dateValue(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(Readers, MonthNamesOfTheLocale)
{
    EXPECT_EQ(parser(In::English).monthFromString("Jan"), 1);
    EXPECT_EQ(parser(In::English).monthFromString("ju"), 6);
    EXPECT_EQ(parser(In::English).monthFromString("DECEMBER"), 12);
    EXPECT_EQ(parser(In::English).monthFromString("Janvier"), 0);
    EXPECT_EQ(parser(In::English).monthFromString(""), 0);
    EXPECT_EQ(parser(In::German).monthFromString("mär"), 3);
    EXPECT_EQ(parser(In::German).monthFromString("Dez"), 12);
    EXPECT_EQ(parser(In::Internal).literalReader().monthNames().size(), 12);
    EXPECT_EQ(parser(In::Internal).monthFromString("oct"), 10);
}
