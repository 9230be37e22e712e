#include "ODObject.h"
#include "ODXMLString.h"
#include "QtTestPrinters.h"

#include <QColor>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

TEST(ODValueTextTests, DoublesUseTheShortestDigitsThatReadBack)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1234567.0, "1234567"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e20, "100000000000000000000"},
        {1e-20, "0.00000000000000000001"},
        // Beyond twenty places the digits carry their power of ten instead of being cut.
        {1e-21, "1E-21"},
        {-1e-25, "-1E-25"},
        {5e-21, "5E-21"},
        {1.5e-20, "1.5E-20"},
        {-1.01498312357553E-118, "-1.01498312357553E-118"},
        {9.99200722162641E-16, "9.99200722162641E-16"},
        {123.456, "123.456"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODObject::stringFromDouble(c.value).toStdString(), c.text) << c.value;
    // Every finite double reads back as itself.
    for (const double value : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(), 0.1 + 0.2, 1.0 / 7e30, 123456789.123456789e-40})
        EXPECT_EQ(ODObject::stringFromDouble(value).toDouble(), value) << value;
}

TEST(ODValueTextTests, FloatsKeepThreeDecimalsRoundedHalfToEven)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {10.5f, "10.5"},
        {0.1f, "0.1"},
        {2.6459999f, "2.646"},
        {0.0625f, "0.062"},
        {0.0635f, "0.064"},
        {0.0004f, "0"},
        {-0.0004f, "0"},
        {-1.25f, "-1.25"},
        {0.9996f, "1"},
        {99.9996f, "100"},
        {12.0f, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODObject::stringFromFloat(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(ODObject::stringFromPoint(12.0f), QStringLiteral("12pt"));
    EXPECT_EQ(ODObject::stringFromPoint(10.5f), QStringLiteral("10.5pt"));
}

TEST(ODValueTextTests, LengthsInCentimetres)
{
    const struct {
        float points;
        const char* text;
    } cases[] = {
        {72.0f, "2.54cm"},   {75.0f, "2.646cm"}, {612.0f, "21.59cm"}, {792.0f, "27.94cm"},
        {842.0f, "29.704cm"}, {595.0f, "20.99cm"}, {0.5f, "0.018cm"},  {0.05f, "0.002cm"},
        {0.0f, "0cm"},       {15.0f, "0.529cm"}, {36.0f, "1.27cm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ODObject::stringFromWidth(c.points).toStdString(), c.text) << c.points;
        EXPECT_EQ(ODObject::stringFromHeight(c.points).toStdString(), c.text) << c.points;
    }
}

TEST(ODValueTextTests, IntegersAndBooleans)
{
    EXPECT_EQ(ODObject::stringFromInt(-42), QStringLiteral("-42"));
    EXPECT_EQ(ODObject::stringFromInt(0), QStringLiteral("0"));
    EXPECT_EQ(ODObject::stringFromBool(true), QStringLiteral("true"));
    EXPECT_EQ(ODObject::stringFromBool(false), QStringLiteral("false"));
}

TEST(ODValueTextTests, DatesLeaveOutMidnight)
{
    const QTimeZone utc = QTimeZone::utc();
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0), utc), "2024-03-05"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1), utc), "2024-03-05T00:00:01"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), utc), "1999-12-31T23:59:59"},
        // Fractions of a second with as many decimals as they need.
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 999), utc), "2024-03-05T14:07:09.999"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), utc), "2024-03-05T14:07:09.25"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 5), utc), "2024-03-05T00:00:00.005"},
        {QDateTime(QDate(812, 1, 2), QTime(1, 0, 0), utc), "0812-01-02T01:00:00"},
        // The date's own zone, not the machine's.
        {QDateTime(QDate(2024, 3, 5), QTime(23, 30, 0), QTimeZone(-5 * 3600)), "2024-03-05T23:30:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODObject::stringFromDate(c.date).toStdString(), c.text);
}

TEST(ODValueTextTests, DurationsCountDaysOfTheMonthAsHours)
{
    const QTimeZone utc = QTimeZone::utc();
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2001, 1, 1), QTime(0, 30, 0), utc), "PT0H30M0S"},
        {QDateTime(QDate(2001, 1, 2), QTime(2, 3, 4), utc), "PT26H3M4S"},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0), utc), "PT0H0M0S"},
        {QDateTime(QDate(2001, 1, 31), QTime(23, 59, 59), utc), "PT743H59M59S"},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 50), utc), "PT0H0M1.05S"},
        // Whole months are not counted: a duration is expected within one month.
        {QDateTime(QDate(2001, 2, 1), QTime(1, 0, 0), utc), "PT1H0M0S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODObject::stringFromTime(c.date).toStdString(), c.text);
}

TEST(ODValueTextTests, ColoursAsHexadecimalRGB)
{
    const struct {
        QColor color;
        const char* text;
    } cases[] = {
        {QColor(Qt::red), "#ff0000"},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#7f7f7f"},
        {QColor(127, 128, 1), "#7f8001"},
        {QColor(0, 0, 0, 10), "#000000"},  // alpha is ignored
        {QColor::fromCmykF(0, 1, 1, 0), "#ff0000"},
        {QColor::fromHsv(240, 255, 255), "#0000ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODObject::stringFromColor(c.color).toStdString(), c.text);
    EXPECT_EQ(ODObject::stringFromColor(QColor()), QStringLiteral("#000000"));
}

TEST(ODValueTextTests, EncodedEntities)
{
    EXPECT_EQ(stringWithEncodedEntities(QStringLiteral("a&b")), QStringLiteral("a&amp;b"));
    EXPECT_EQ(stringWithEncodedEntities(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));
    EXPECT_EQ(stringWithEncodedEntities(QStringLiteral("<\"x\" 'y'>")),
              QStringLiteral("&lt;&quot;x&quot; &apos;y&apos;&gt;"));
    const QString plain = QStringLiteral("plain text");
    EXPECT_EQ(stringWithEncodedEntities(plain), plain);
    EXPECT_EQ(stringWithEncodedEntities(QString()), QString());
}
