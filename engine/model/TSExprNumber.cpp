#include "TSExprNumber.h"

#include "TSLocaleEntry.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <unicode/numberformatter.h>

namespace {

// Immutable once built, so every thread may format through it: plain digits with "." and
// no grouping; the locale's separators and signs are put in afterwards.
const icu::number::LocalizedNumberFormatter& plainFormatter()
{
    static const icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::with()
                                                                       .precision(icu::number::Precision::minMaxFraction(0, 20))
                                                                       .grouping(UNUM_GROUPING_OFF)
                                                                       .locale(icu::Locale::getRoot());
    return formatter;
}

QString plainDigits(double magnitude)
{
    // Between these bounds the shortest digits that read back as the number, written without
    // exponent, are what the formatter gives (it rounds to 20 places below and pads the
    // shortest digits with zeros above), at a fraction of its cost.
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        char digits[48];
        const auto written = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed);
        if (written.ec == std::errc())
            return QString::fromLatin1(digits, written.ptr - digits);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = plainFormatter().formatDouble(magnitude, status).toString(status);
    if (U_FAILURE(status))
        return QStringLiteral("0");
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

TSExprNumber::TSExprNumber(double value)
    : m_value(value)
{
}

Ref<TSExprNumber> TSExprNumber::numberWithDouble(double value)
{
    return makeRef<TSExprNumber>(value);
}

Ref<TSExprNumber> TSExprNumber::numberWithString(const QString& text, bool negative)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    double value = match.hasMatch() ? QLocale::c().toDouble(match.capturedView(1)) : 0.0;
    return numberWithDouble(negative ? -value : value);
}

QString TSExprNumber::descriptionWithLocale(const QVariantMap& givenLocale, double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    const QVariantMap& locale = localeOrDefault(givenLocale);
    QString digits = plainDigits(std::fabs(value));
    const QString separator = localeEntry(locale, NSDecimalSeparator, QStringLiteral("."));
    if (separator != QLatin1String("."))
        digits.replace(QLatin1Char('.'), separator);
    if (!std::signbit(value))
        return digits;
    const QString prefix = localeEntry(locale, TSNegativePrefix, localeEntry(locale, TSMinusSign, QStringLiteral("-")));
    return prefix + digits + localeEntry(locale, TSNegativeSuffix);
}

QString TSExprNumber::descriptionWithLocale(const QVariantMap& locale) const
{
    return descriptionWithLocale(locale, m_value);
}

QString TSExprNumber::content() const
{
    return literalContent();
}

QStringList TSExprNumber::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprNumber")} + TSExpression::archiveClassChain();
}

void TSExprNumber::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeDouble(m_value, QStringLiteral("value"));
}

void TSExprNumber::initWithCoder(KeyedUnarchiver& coder)
{
    m_value = coder.decodeDouble(QStringLiteral("value"));
}

TSExprScientific::TSExprScientific(double value, int exponent)
    : TSExprNumber(value)
    , m_exponent(exponent)
{
}

Ref<TSExprScientific> TSExprScientific::numberWithDouble(double value, int exponent)
{
    return makeRef<TSExprScientific>(value, exponent);
}

QString TSExprScientific::descriptionWithLocale(const QVariantMap& locale) const
{
    if (value() == 0.0)
        return QStringLiteral("0");
    const double mantissa = value() / std::pow(10.0, m_exponent);
    return TSExprNumber::descriptionWithLocale(locale, mantissa) + QLatin1Char('E') + QString::number(m_exponent);
}

QStringList TSExprScientific::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprScientific")} + TSExprNumber::archiveClassChain();
}
