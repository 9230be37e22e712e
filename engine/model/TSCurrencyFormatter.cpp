#include "TSCurrencyFormatter.h"

#include "TSICUSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <unicode/dcfmtsym.h>

namespace {
const QString CurrencySymbolKey = QStringLiteral("CurrencySymbol");
const QString CurrencySymbolArchiveKey = QStringLiteral("currencySymbol");

// Some locales' currency patterns group no digits (the POSIX one is "¤ 0.00"): a thousands
// separator asked for then goes in front of the integer digits of each part.
QString withGrouping(const QString& pattern)
{
    static const QRegularExpression integerDigits(QStringLiteral("#*0"));
    QStringList parts = pattern.split(u';');
    for (QString& part : parts) {
        const QRegularExpressionMatch digits = integerDigits.match(part);
        if (digits.hasMatch() && !part.contains(u',') && !part.contains(u'\''))
            part.replace(digits.capturedStart(), digits.capturedLength(), QStringLiteral("#,##0"));
    }
    return parts.join(u';');
}
}

TSCurrencyFormatter::TSCurrencyFormatter()
    : TSCurrencyFormatter(0, false, 0, 0)
{
}

TSCurrencyFormatter::TSCurrencyFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat)
    : TSNumberFormatter(Unbuilt(), decimals, thousandsSeparator, negativeFormat, zeroFormat, QString(), QString())
{
    createFormatter();
}

TSCurrencyFormatter::~TSCurrencyFormatter() = default;

Ref<TSCurrencyFormatter> TSCurrencyFormatter::formatter()
{
    return makeRef<TSCurrencyFormatter>(2, true, 0, 0);
}

Ref<TSCurrencyFormatter> TSCurrencyFormatter::formatterWithNegativeFormat(int negativeFormat)
{
    return makeRef<TSCurrencyFormatter>(2, defaultThousandsSeparator(), negativeFormat, 0);
}

Ref<TSFormatter> TSCurrencyFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSCurrencyFormatter> formatter = makeRef<TSCurrencyFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

void TSCurrencyFormatter::initWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    auto it = dictionary.constFind(CurrencySymbolKey);
    if (it != dictionary.constEnd())
        m_currencySymbol = it->isNull() ? QString() : it->toString();
    TSNumberFormatter::initWithDictionaryRepresentation(dictionary);
}

QVariantMap TSCurrencyFormatter::dictionaryRepresentation() const
{
    QVariantMap dictionary = TSNumberFormatter::dictionaryRepresentation();
    if (!m_currencySymbol.isNull())
        dictionary.insert(CurrencySymbolKey, m_currencySymbol);
    return dictionary;
}

int TSCurrencyFormatter::formatterStyle() const
{
    return UNUM_CURRENCY;
}

void TSCurrencyFormatter::setCurrencySymbol(const QString& currencySymbol)
{
    if (sameText(currencySymbol, m_currencySymbol))
        return;
    m_currencySymbol = currencySymbol;
    settingChanged();
}

QString TSCurrencyFormatter::formatterCurrencySymbol() const
{
    if (!m_currencySymbol.isNull())
        return m_currencySymbol;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(resolvedLocale(m_localeIdentifier), status);
    if (U_FAILURE(status))
        return QString();
    return toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
}

std::unique_ptr<TSICUNumberFormat> TSCurrencyFormatter::buildFormatter() const
{
    const int decimals = this->decimals();
    const int negative = negativeFormat();
    if (decimals > MaxDecimals)
        return nullptr;
    std::unique_ptr<icu::DecimalFormat> format = createDecimalFormat(resolvedLocale(m_localeIdentifier), UNUM_CURRENCY);
    if (!format)
        return nullptr;

    icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
    symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, toUnicode(formatterCurrencySymbol()));
    symbols.setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol,
        (negative & NegativeNoMinus) ? icu::UnicodeString() : icu::UnicodeString(u"-"));
    format->setDecimalFormatSymbols(symbols);

    icu::UnicodeString localePattern;
    format->toPattern(localePattern);
    QString pattern = toQString(localePattern);
    if (decimals != 2)
        pattern.replace(QStringLiteral("0.00"), decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"));
    if (negative & NegativeParentheses) {
        // The locale's own negative form, if any, gives way to the parentheses.
        const QString positive = pattern.section(u';', 0, 0);
        pattern = positive + QStringLiteral(";(") + positive + u')';
    }
    if (isThousandsSeparator())
        pattern = withGrouping(pattern);
    UErrorCode status = U_ZERO_ERROR;
    format->applyPattern(toUnicode(pattern), status);
    if (U_FAILURE(status))
        return nullptr;
    format->setMaximumFractionDigits(std::max(decimals, 0));
    format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    if (!isThousandsSeparator())
        format->setGroupingUsed(false);
    return TSICUNumberFormat::adopt(std::move(format), pattern);
}

bool TSCurrencyFormatter::isEqual(const TSFormatter* other) const
{
    return TSNumberFormatter::isEqual(other)
        && sameText(m_currencySymbol, static_cast<const TSCurrencyFormatter*>(other)->m_currencySymbol);
}

std::size_t TSCurrencyFormatter::hash() const
{
    return qHashMulti(TSNumberFormatter::hash(), m_currencySymbol);
}

QVariant TSCurrencyFormatter::valueForKey(const QString& key) const
{
    if (key == CurrencySymbolArchiveKey)
        return m_currencySymbol.isNull() ? QVariant() : QVariant(m_currencySymbol);
    return TSNumberFormatter::valueForKey(key);
}

void TSCurrencyFormatter::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == CurrencySymbolArchiveKey)
        return setCurrencySymbol(value.isNull() ? QString() : value.toString());
    TSNumberFormatter::setValueForKey(value, key);
}

QStringList TSCurrencyFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSCurrencyFormatter")} + TSNumberFormatter::archiveClassChain();
}

void TSCurrencyFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    TSNumberFormatter::encodeWithCoder(coder);
    if (!m_currencySymbol.isNull())
        coder.encodeString(m_currencySymbol, CurrencySymbolArchiveKey);
}

void TSCurrencyFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(CurrencySymbolArchiveKey))
        m_currencySymbol = coder.decodeString(CurrencySymbolArchiveKey);
    TSNumberFormatter::initWithCoder(coder);
}

Ref<TSFormatter> TSCurrencyFormatter::makeEmpty() const
{
    return makeRef<TSCurrencyFormatter>();
}

void TSCurrencyFormatter::takeSettings(const TSFormatter& other)
{
    TSNumberFormatter::takeSettings(other);
    m_currencySymbol = static_cast<const TSCurrencyFormatter&>(other).m_currencySymbol;
}
