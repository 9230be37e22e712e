#include "TSScientificFormatter.h"

#include "TSICUSupport.h"

#include <cmath>

TSScientificFormatter::TSScientificFormatter()
    : TSScientificFormatter(0, false, 0, 0)
{
}

TSScientificFormatter::TSScientificFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
    const QString& prefix, const QString& suffix)
    : TSNumberFormatter(Unbuilt(), decimals, thousandsSeparator, negativeFormat, zeroFormat, prefix, suffix)
{
    createFormatter();
}

TSScientificFormatter::~TSScientificFormatter() = default;

Ref<TSScientificFormatter> TSScientificFormatter::formatter()
{
    return makeRef<TSScientificFormatter>(2, false, 0, 0);
}

Ref<TSFormatter> TSScientificFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSScientificFormatter> formatter = makeRef<TSScientificFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

int TSScientificFormatter::formatterStyle() const
{
    return UNUM_SCIENTIFIC;
}

void TSScientificFormatter::createFormatter()
{
    {
        std::lock_guard lock(m_exponentMutex);
        m_exponentFormatters.clear();
    }
    TSNumberFormatter::createFormatter();
}

void TSScientificFormatter::invalidateFormatter()
{
    {
        std::lock_guard lock(m_exponentMutex);
        m_exponentFormatters.clear();
    }
    TSNumberFormatter::invalidateFormatter();
}

std::unique_ptr<TSICUNumberFormat> TSScientificFormatter::buildFormatter() const
{
    return buildDecimalFormatter(buildPattern(QStringLiteral("E00"), QString()), false, true);
}

QString TSScientificFormatter::stringWithDoubleExponent(double value, int exponent, double dateOffset, const QVariantMap& locale) const
{
    if (exponent == 0)
        return stringWithDouble(value, dateOffset, locale);
    std::lock_guard lock(m_exponentMutex);
    auto it = m_exponentFormatters.find(exponent);
    if (it == m_exponentFormatters.end()) {
        // The typed exponent is literal text after plain digits, rounded half up.
        const QString pattern = buildPattern(QString(), QStringLiteral("E%1").arg(exponent));
        it = m_exponentFormatters.emplace(exponent, buildDecimalFormatter(pattern, true, true)).first;
    }
    if (!it->second)
        return QStringLiteral("Error!");
    return it->second->format(value / std::pow(10.0, exponent));
}

QStringList TSScientificFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSScientificFormatter")} + TSNumberFormatter::archiveClassChain();
}

Ref<TSFormatter> TSScientificFormatter::makeEmpty() const
{
    return makeRef<TSScientificFormatter>();
}
