#include "TSExprNumber.h"

#include "DecimalText.h"
#include "TSLocaleEntry.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// Digits written with "." in the locale's decimal separator and negative form.
QString localized(QString digits, const QVariantMap& givenLocale, bool negative)
{
    const QVariantMap& locale = localeOrDefault(givenLocale);
    const QString separator = localeEntry(locale, NSDecimalSeparator, QStringLiteral("."));
    if (separator != QLatin1String("."))
        digits.replace(QLatin1Char('.'), separator);
    if (!negative)
        return digits;
    const QString prefix = localeEntry(locale, TSNegativePrefix, localeEntry(locale, TSMinusSign, QStringLiteral("-")));
    return prefix + digits + localeEntry(locale, TSNegativeSuffix);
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
    // The shortest digits that read back as the value: a file or a formula typed again keeps it.
    return localized(DecimalText::shortest(std::fabs(value)), givenLocale, std::signbit(value));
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
    // The digits of the value itself with the point moved, not of a quotient that may round.
    return localized(DecimalText::mantissa(std::fabs(value()), m_exponent) + QLatin1Char('E') + QString::number(m_exponent),
                     locale, std::signbit(value()));
}

QStringList TSExprScientific::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprScientific")} + TSExprNumber::archiveClassChain();
}
