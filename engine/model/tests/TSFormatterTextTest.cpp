// Display texts of every formatter class, as one table under pinned locales.

#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"
#include "QtTestPrinters.h"

#include <QDateTime>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {
constexpr double D = TSDocument::DefaultDateOffset;

double serialOf(int year, int month, int day, int hour = 0, int minute = 0)
{
    return doubleValueWithDateOffset(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC), D);
}

Ref<TSFormatter> general() { return TSStandardFormatter::formatter()->copy(); }
Ref<TSFormatter> text() { return TSTextFormatter::formatter()->copy(); }
Ref<TSFormatter> number(int decimals, bool grouping = false, int negative = 0, int zero = 0,
    const QString& prefix = QString(), const QString& suffix = QString())
{
    return makeRef<TSNumberFormatter>(decimals, grouping, negative, zero, prefix, suffix);
}
Ref<TSFormatter> percent(int decimals) { return makeRef<TSPercentFormatter>(decimals, false, 0, 0); }
Ref<TSFormatter> scientific(int decimals, int negative = 0) { return makeRef<TSScientificFormatter>(decimals, false, negative, 0); }
Ref<TSFormatter> currency(int decimals, bool grouping = true, int negative = 0, const QString& symbol = QString())
{
    Ref<TSCurrencyFormatter> f = makeRef<TSCurrencyFormatter>(decimals, grouping, negative, 0);
    if (!symbol.isNull())
        f->setCurrencySymbol(symbol);
    return f;
}
Ref<TSFormatter> date(int dateStyle, int timeStyle) { return makeRef<TSDateFormatter>(dateStyle, timeStyle); }
Ref<TSFormatter> custom(const QString& pattern) { return makeRef<TSCustomDateFormatter>(pattern); }

struct Case {
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
    const char* what;
    std::function<Ref<TSFormatter>()> make;
    const char* locale;
    double value;
    QString expected;
};

const double May17 = serialOf(2008, 5, 17, 15, 30);

const Case cases[] = {
    // General format: nine fraction digits at most, fewer as the integer part grows.
    {"pi", general, "en_US", 3.14159265358979, "3.141592654"},
    {"plain", general, "en_US", 1234.5, "1234.5"},
    {"zero", general, "en_US", 0.0, "0"},
    {"negative zero", general, "en_US", -0.0, "0"},
    {"negative", general, "en_US", -1234.56789012345, "-1234.56789"},
    {"negative like positive", general, "en_US", 1234.56789012345, "1234.56789"},
    {"nine integer digits", general, "en_US", 123456789.26, "123456789.3"},
    {"ten integer digits", general, "en_US", 1234567890.4, "1234567890"},
    {"just below 1e11", general, "en_US", 99999999999.25, "99999999999"},
    {"half to even", general, "en_US", 2.5e-9, "0.000000002"},
    {"scientific", general, "en_US", 1.5e11, "1.5E11"},
    {"scientific digits", general, "en_US", 2.468013579e11, "2.46801E11"},
    {"negative scientific", general, "en_US", -2e11, "-2E11"},
    {"huge negative", general, "en_US", -1e300, "-1E300"},
    {"German separator", general, "de_DE", -1234.5, "-1234,5"},
    {"German scientific", general, "de_DE", 1.5e11, "1,5E11"},
    {"text format", text, "en_US", 3.14159265358979, "3.141592654"},

    // Number format.
    {"grouping", [] { return number(2, true); }, "en_US", 1234567.891, "1,234,567.89"},
    {"German grouping", [] { return number(2, true); }, "de_DE", 1234567.891, "1.234.567,89"},
    {"half up", [] { return number(2); }, "en_US", 2.125, "2.13"},
    {"half up negative", [] { return number(2); }, "en_US", -2.125, "-2.13"},
    {"no decimals", [] { return number(0); }, "en_US", 2.5, "3"},
    {"zero empty", [] { return number(2, false, 0, 1); }, "en_US", 0.0, ""},
    {"negative zero empty", [] { return number(2, false, 0, 1); }, "en_US", -0.0, ""},
    {"small not zero", [] { return number(2, false, 0, 1); }, "en_US", 0.001, "0.00"},
    {"red without minus", [] { return number(2, false, 17); }, "en_US", -5, "5.00"},
    {"parentheses with suffix", [] { return number(2, false, 32, 0, QString(), "kg"); }, "en_US", -5, "(5.00kg)"},
    {"positive with suffix", [] { return number(2, false, 32, 0, QString(), "kg"); }, "en_US", 5, "5.00kg"},
    {"parentheses with prefix", [] { return number(2, true, 32, 0, "$"); }, "en_US", -1234.5, "($1,234.50)"},
    {"apostrophe in prefix", [] { return number(2, false, 0, 0, "it's "); }, "en_US", 5, "it's 5.00"},
    {"apostrophe in suffix", [] { return number(0, false, 0, 0, QString(), " o'clock"); }, "en_US", 5, "5 o'clock"},
    {"apostrophe in parentheses", [] { return number(0, false, 32, 0, "'", "'"); }, "en_US", -5, "('5')"},
    {"pattern characters as text", [] { return number(1, false, 0, 0, "#%", "E0;"); }, "en_US", 5, "#%5.0E0;"},

    {"percent", [] { return percent(2); }, "en_US", 0.1234, "12.34%"},
    {"percent half up", [] { return percent(0); }, "en_US", 0.125, "13%"},

    {"scientific format", [] { return scientific(2); }, "en_US", 1234, "1.23E03"},
    {"scientific negative exponent", [] { return scientific(2); }, "en_US", 0.001234, "1.23E-03"},
    {"scientific without minus", [] { return scientific(2, 16); }, "en_US", -0.001234, "1.23E-03"},

    {"currency", [] { return currency(2); }, "en_US", -1234.567, "-$1,234.57"},
    {"currency no decimals", [] { return currency(0); }, "en_US", 1234.5, "$1,235"},
    {"currency three decimals", [] { return currency(3, false); }, "en_US", 1234.5, "$1234.500"},
    {"currency parentheses", [] { return currency(2, true, 32); }, "en_US", -1234.5, "($1,234.50)"},
    {"currency own symbol", [] { return currency(2, true, 0, "EUR"); }, "en_US", 5, "EUR\u00a05.00"},
    {"currency German", [] { return currency(2); }, "de_DE", 1234.5, "1.234,50\u00a0\u20ac"},
    // The POSIX locale's currency pattern groups no digits: the separator is the formatter's.
    {"currency grouped in POSIX", [] { return currency(0); }, "en_US_POSIX", 22000, "$\u00a022,000"},
    {"currency grouped in POSIX with parentheses", [] { return currency(2, true, 32); }, "en_US_POSIX", -1234.5, "($\u00a01,234.50)"},
    {"currency ungrouped in POSIX", [] { return currency(2, false); }, "en_US_POSIX", 1234.5, "$\u00a01234.50"},

    // Dates by style.
    {"no date, no time", [] { return date(0, 0); }, "en_US", May17, ""},
    {"short date", [] { return date(1, 0); }, "en_US", May17, "5/17/08"},
    {"German medium date", [] { return date(2, 0); }, "de_DE", May17, "17.05.2008"},
    {"medium date and time", [] { return date(2, 4); }, "de_DE", May17, "17.05.2008, 15:30:00"},
    {"serial zero", [] { return date(1, 0); }, "de_DE", 0, "01.01.04"},
    {"elapsed hours", [] { return date(0, 3); }, "en_US", 1.5, "36:00"},
    {"elapsed quarter hour", [] { return date(0, 3); }, "en_US", 0.0104167, "0:15"},
    {"negative elapsed", [] { return date(0, 3); }, "en_US", -0.75, "-18:00"},
    {"small negative elapsed", [] { return date(0, 3); }, "en_US", -0.01, "-0:14"},
    {"elapsed seconds", [] { return date(0, 4); }, "en_US", 2.5, "60:00:00"},
    {"no calendar date", [] { return date(1, 0); }, "en_US", 1e300, "Error!"},

    // Custom patterns.
    {"elapsed pattern", [] { return custom("[H]:mm"); }, "en_US", 1.25, "30:00"},
    {"two-digit elapsed", [] { return custom("[HH]:mm"); }, "en_US", 0.25, "06:00"},
    {"negative elapsed pattern", [] { return custom("[H]:mm"); }, "en_US", -0.75, "-18:00"},
    {"long quarter", [] { return custom("QQ yyyy"); }, "en_US", May17, "2nd quarter 2008"},
    {"German quarter", [] { return custom("QQ yyyy"); }, "de_DE", May17, "2. Quartal 2008"},
    {"quoted q", [] { return custom("yyyy'q'Q"); }, "en_US", May17, "2008qQ2"},
    {"unquoted q", [] { return custom("yyyyqQ"); }, "en_US", May17, "2008Q2"},
    {"quoted extension", [] { return custom("'Q' Q"); }, "en_US", May17, "Q Q2"},
    {"month initial", [] { return custom("MMMMM d"); }, "en_US", serialOf(2008, 3, 9), "M 9"},
    {"German month initial", [] { return custom("MMMMM"); }, "de_DE", serialOf(2008, 10, 9), "O"},
    {"unsupported letters", [] { return custom("yyyy-MM-dd xX"); }, "en_US", May17, "2008-05-17 "},
    {"before 1582", [] { return custom("yyyy-MM-dd"); }, "en_US", serialOf(1500, 3, 1), "1500-03-01"},
    {"no pattern", [] { return custom(QString()); }, "en_US", May17, ""},
};

class TSFormatterText : public ::testing::TestWithParam<Case> {};

TEST_P(TSFormatterText, ShowsValue)
{
    const Case& c = GetParam();
    Ref<TSFormatter> formatter = c.make();
    formatter->setLocaleIdentifier(QString::fromLatin1(c.locale));
    EXPECT_EQ(formatter->stringWithDouble(c.value, D, QVariantMap()), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, TSFormatterText, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});
}
