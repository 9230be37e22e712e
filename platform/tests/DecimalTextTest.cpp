/*
 * Checks how doubles become decimal text: the shortest text must parse back to the same double,
 * rounding to a number of places must send ties to the even digit, and a mantissa must be the
 * value divided by a power of ten. Random bit patterns cover the range, and a table holds the
 * edges where the notation changes.
 */
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace {

double fromBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every finite double, drawn from its bits so that every power of ten comes up, prints as a
// text that reads back as the very same double, plainly while twenty places suffice.
TEST(DecimalText, ShortestTextReadsBackAsTheSameDouble)
{
    std::mt19937_64 random(20260219);
    for (int i = 0; i < 50000; ++i) {
        const double value = fromBits(random());
        if (!std::isfinite(value))
            continue;
        const QString text = DecimalText::shortest(value);
        bool ok = false;
        const double back = text.toDouble(&ok);
        ASSERT_TRUE(ok) << text.toStdString();
        ASSERT_EQ(back, value) << text.toStdString();
        const bool plain = !text.contains(u'E');
        const qsizetype point = text.indexOf(u'.');
        // For 0.00012 the point is at index 1 of 7 characters, which gives 5 places.
        const qsizetype places = point < 0 ? 0 : text.size() - point - 1;
        // From 1e-4 upwards 17 significant digits fit in twenty places, three zeros and the
        // digits, so an exponent can appear only below it.
        if (plain)
            ASSERT_LE(places, DecimalText::MaximumFractionDigits) << text.toStdString();
        else
            ASSERT_LT(std::fabs(value), 1e-4) << text.toStdString();
    }
}

TEST(DecimalText, TextsOfTheEdges)
{
    // Zero and results that round to zero carry no minus sign. 1.2345678901234567e-4 uses exactly
    // twenty places, while a tenth of it needs 21 and goes to an exponent.
    const struct {
        double value;
        const char* shortest;
        const char* rounded20;
    } cases[] = {
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1e20, "100000000000000000000", "100000000000000000000"},
        {1e-20, "0.00000000000000000001", "0.00000000000000000001"},
        {1e-21, "1E-21", "0"},
        {5e-21, "5E-21", "0"},                                   // a tie rounds to the even 0
        {1.5e-20, "1.5E-20", "0.00000000000000000002"},        // and to the even 2
        {1.2345678901234567e-4, "0.00012345678901234567", "0.00012345678901234567"},
        {1.2345678901234567e-5, "1.2345678901234568E-5", "0.00001234567890123457"},
        {-1.01498312357553E-118, "-1.01498312357553E-118", "0"},
                {std::numeric_limits<double>::denorm_min(), "5E-324", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText::shortest(c.value).toStdString(), c.shortest);
        if (c.rounded20)
            EXPECT_EQ(DecimalText::rounded(c.value, 20).toStdString(), c.rounded20) << c.shortest;
    }
    EXPECT_EQ(DecimalText::shortest(std::numeric_limits<double>::max()), "17976931348623157" + QString(292, u'0'));
    // 0.0625 is exact in binary, so this is a true tie and the even 2 stays.
    EXPECT_EQ(DecimalText::rounded(0.0625, 3), QStringLiteral("0.062"));
    EXPECT_EQ(DecimalText::rounded(99.9996, 3), QStringLiteral("100"));
    // The digits of the value itself, the point moved by the exponent.
    EXPECT_EQ(DecimalText::mantissa(0.0003, -4), QStringLiteral("3"));
    EXPECT_EQ(DecimalText::mantissa(1500, 3), QStringLiteral("1.5"));
    EXPECT_EQ(DecimalText::mantissa(-1500, 0), QStringLiteral("-1500"));
    // 1e-7 divided by 100 is 1e-9, written without an exponent.
    EXPECT_EQ(DecimalText::mantissa(1e-7, 2), QStringLiteral("0.000000001"));
}

} // namespace
