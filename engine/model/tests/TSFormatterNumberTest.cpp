// Plain number and percent formats are written by hand for speed where the locale writes
// Latin digits; ICU, with the format's own pattern rounded half up, is the reference they must
// agree with everywhere, and the formats they leave to ICU must still show ICU's text.

#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "QtTestPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>

namespace {

// ICU with the formatter's pattern, its fraction digits rounded half up and "-" as minus.
class Reference {
public:
    Reference(const TSNumberFormatter& formatter, const char* locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        auto symbols = new icu::DecimalFormatSymbols(icu::Locale(locale), status);
        symbols->setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, u"-");
        const QString pattern = formatter.formatString();
        m_format = std::make_unique<icu::DecimalFormat>(
            icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size())), symbols, status);
        EXPECT_TRUE(U_SUCCESS(status)) << pattern.toStdString();
        m_format->setMaximumFractionDigits(formatter.decimals());
        m_format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    }
    QString text(double x) const
    {
        icu::UnicodeString text;
        m_format->format(x, text);
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

private:
    std::unique_ptr<icu::DecimalFormat> m_format;
};

// Values of every magnitude, ties at each of the first fraction digits (of the value and of
// its percent), values that round to zero from below, and the edge of the hand-written range.
std::vector<double> sampleValues()
{
    std::mt19937_64 random(20261219);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 16);
    std::uniform_int_distribution<long long> integer(0, 999999999999LL);
    std::uniform_int_distribution<int> places(0, 8);
    std::vector<double> values{0.0, -0.0, 0.5, -0.5, 0.125, 0.005, 0.015, 1.005, -1.005, 0.0049999, -0.0001, -4e-7,
        2.675, 9.995, 99.5, 0.995, 1e-300, 999999999999999.0, 1e15, -1e15, 123456789012345.67, 1e17, 1e20,
        1.7976931348623157e308, std::nan(""), INFINITY, -INFINITY};
    for (int i = 0; i < 4000; ++i) {
        const double sign = (i & 1) ? -1.0 : 1.0;
        values.push_back(sign * mantissa(random) * std::pow(10.0, exponent(random)));
        values.push_back(sign * double(integer(random)) / std::pow(10.0, places(random)));
        values.push_back(sign * (double(integer(random) % 10000) + 0.5 / std::pow(10.0, places(random))));
    }
    return values;
}

struct Case {
    const char* locale;
    bool percent;
    int decimals;
};

class TSFormatterNumber : public ::testing::TestWithParam<Case> {};

TEST_P(TSFormatterNumber, AgreesWithICU)
{
    const Case c = GetParam();
    Ref<TSNumberFormatter> formatter = c.percent ? Ref<TSNumberFormatter>(makeRef<TSPercentFormatter>(c.decimals, false, 0, 0))
                                                 : makeRef<TSNumberFormatter>(c.decimals, false, 0, 0, QString(), QString());
    formatter->setLocaleIdentifier(QString::fromLatin1(c.locale));
    const Reference reference(*formatter, c.locale);
    int mismatches = 0;
    for (const double x : sampleValues()) {
        const QString expected = reference.text(x);
        const QString actual = formatter->stringWithDouble(x, 0, {});
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << c.locale << (c.percent ? " percent " : " number ") << c.decimals << ' ' << std::hexfloat << x
                          << std::defaultfloat << " (" << x << "): " << actual.toStdString() << " != " << expected.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

// Latin digits with other separators, a percent sign apart from the digits, and locales of
// other digits, which stay with ICU.
INSTANTIATE_TEST_SUITE_P(Formats, TSFormatterNumber,
                         ::testing::Values(Case{"en_US", true, 2}, Case{"en_US", true, 0}, Case{"en_US", false, 2},
                                           Case{"en_US", false, 0}, Case{"en_US", false, 5}, Case{"de_DE", true, 2},
                                           Case{"de_DE", false, 3}, Case{"fr_CH", true, 1}, Case{"sv_SE", false, 2},
                                           Case{"ar_EG", true, 2}, Case{"fa_IR", false, 2}));

// Settings the hand-written path does not take (grouping, a prefix and suffix, parentheses,
// no minus, an empty zero) still show what ICU shows, and a change of setting is followed.
TEST(TSFormatterNumberSettings, FormsLeftToICU)
{
    Ref<TSNumberFormatter> formatter = makeRef<TSNumberFormatter>(2, true, 0, 0, QString(), QString());
    formatter->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_EQ(formatter->stringWithDouble(1234567.891, 0, {}), "1,234,567.89");
    formatter->setThousandsSeparator(false);
    EXPECT_EQ(formatter->stringWithDouble(1234567.891, 0, {}), "1234567.89");
    formatter->setPrefix(QStringLiteral("about "));
    formatter->setSuffix(QStringLiteral(" units"));
    EXPECT_EQ(formatter->stringWithDouble(-2.5, 0, {}), Reference(*formatter, "en_US").text(-2.5));
    formatter->setPrefix(QString());
    formatter->setSuffix(QString());
    formatter->setNegativeFormat(TSNumberFormatter::NegativeParentheses);
    EXPECT_EQ(formatter->stringWithDouble(-2.5, 0, {}), "(2.50)");
    formatter->setNegativeFormat(TSNumberFormatter::NegativeRed);
    EXPECT_EQ(formatter->stringWithDouble(-2.5, 0, {}), "-2.50");
    formatter->setZeroFormat(TSNumberFormatter::ZeroEmpty);
    EXPECT_EQ(formatter->stringWithDouble(0.0, 0, {}), "");
    formatter->setDecimals(0);
    EXPECT_EQ(formatter->stringWithDouble(2.5, 0, {}), "3");
    Ref<TSPercentFormatter> percent = makeRef<TSPercentFormatter>(2, false, 0, 0);
    percent->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_EQ(percent->stringWithDouble(0.12345, 0, {}), "12.35%");
    percent->setLocaleIdentifier(QStringLiteral("de_DE"));
    EXPECT_EQ(percent->stringWithDouble(0.12345, 0, {}), Reference(*percent, "de_DE").text(0.12345));
}

} // namespace
