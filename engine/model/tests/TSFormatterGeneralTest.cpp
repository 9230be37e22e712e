// The general format formats Latin-digit locales by hand for speed; ICU, with the patterns of
// the general format, is the reference it must agree with everywhere.

#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"
#include "QtTestPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>

namespace {
class Reference {
public:
    explicit Reference(const char* locale)
    {
        for (int n = 0; n <= 9; ++n)
            m_plain[n] = make(locale, n == 0 ? icu::UnicodeString(u"0") : icu::UnicodeString(u"0.") + icu::UnicodeString(n, UChar32(u'#'), n));
        m_scientific = make(locale, u"0.#####E00");
    }

    QString text(double x) const
    {
        if (x == 0)
            return format(*m_plain[0], 0.0);
        const double magnitude = std::fabs(x);
        if (magnitude >= 1e11)
            return format(*m_scientific, x);
        int n = 9;
        for (double y = magnitude; y >= 10 && n > 0; y /= 10)
            --n;
        return format(*m_plain[n], x);
    }

private:
    static std::unique_ptr<icu::DecimalFormat> make(const char* locale, const icu::UnicodeString& pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        auto symbols = new icu::DecimalFormatSymbols(icu::Locale(locale), status);
        symbols->setSymbol(icu::DecimalFormatSymbols::kExponentialSymbol, u"E");
        auto format = std::make_unique<icu::DecimalFormat>(pattern, symbols, status);
        format->setGroupingUsed(false);
        EXPECT_TRUE(U_SUCCESS(status));
        return format;
    }
    static QString format(const icu::DecimalFormat& f, double x)
    {
        icu::UnicodeString text;
        f.format(x, text);
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

    std::unique_ptr<icu::DecimalFormat> m_plain[10];
    std::unique_ptr<icu::DecimalFormat> m_scientific;
};

// Values of every magnitude, short decimals (whose last digit may be a tie) and exact ties
// at the ninth fraction digit.
std::vector<double> sampleValues()
{
    std::mt19937_64 random(20240521);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 16);
    std::uniform_int_distribution<long long> integer(0, 999999999999LL);
    std::uniform_int_distribution<int> places(0, 12);
    std::vector<double> values{0.0, -0.0, 1e-300, -1e-300, 5e-10, 1.5e-9, 0.5, 9.5, 99999999999.5,
        1e11, 99999950000, 999999.5e6, 1.7976931348623157e308, std::nan(""), INFINITY, -INFINITY,
        // Whole numbers up to the last one shown without exponent.
        1.0, -7.0, 100.0, -1e10, 99999999999.0, -99999999999.0, 4294967296.0};
    for (int i = 0; i < 20000; ++i) {
        const double sign = (i & 1) ? -1.0 : 1.0;
        values.push_back(sign * mantissa(random) * std::pow(10.0, exponent(random)));
        values.push_back(sign * double(integer(random)) / std::pow(10.0, places(random)));
        values.push_back(sign * (double(integer(random) % 100000) + double(integer(random) % 1000000000) * 1e-9 + 5e-10));
    }
    return values;
}

class TSFormatterGeneral : public ::testing::TestWithParam<const char*> {};

TEST_P(TSFormatterGeneral, AgreesWithICU)
{
    const Reference reference(GetParam());
    Ref<TSFormatter> general = TSStandardFormatter::formatter()->copy();
    general->setLocaleIdentifier(QString::fromLatin1(GetParam()));
    int mismatches = 0;
    for (double x : sampleValues()) {
        const QString expected = reference.text(x);
        const QString actual = general->stringWithDouble(x, 0, {});
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << GetParam() << ' ' << std::hexfloat << x << std::defaultfloat << " (" << x << "): "
                          << actual.toStdString() << " != " << expected.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

// Latin digits with other separators and minus signs, and a locale with other digits.
INSTANTIATE_TEST_SUITE_P(Locales, TSFormatterGeneral, ::testing::Values("en_US", "de_DE", "sv_SE", "fr_CH", "ar_EG", "fa_IR"));

TEST(TSFormatterGeneralShared, OneInstancePerClass)
{
    EXPECT_EQ(TSStandardFormatter::formatter(), TSStandardFormatter::formatter());
    EXPECT_EQ(TSFormatter::standardFormatter(), TSStandardFormatter::formatter());
    EXPECT_EQ(TSTextFormatter::formatter(), TSTextFormatter::formatter());
    EXPECT_NE(static_cast<TSFormatter*>(TSTextFormatter::formatter()), TSFormatter::standardFormatter());
    Ref<TSFormatter> copy = TSStandardFormatter::formatter()->copy();
    EXPECT_NE(copy.get(), TSFormatter::standardFormatter());
    EXPECT_TRUE(copy->isEqual(TSFormatter::standardFormatter()));
}
}
