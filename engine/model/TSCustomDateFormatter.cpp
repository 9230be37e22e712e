#include "TSCustomDateFormatter.h"

#include "TSDateSerial.h"
#include "TSICUSupport.h"
#include "TSPlatformLookups.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace {
const QString FormatStringKey = QStringLiteral("FormatString");
const QString FormatStringArchiveKey = QStringLiteral("formatString");
const QString LocaleIdentifierArchiveKey = QStringLiteral("localeIdentifier");

// The extensions and the markers that stand for them in the ICU pattern (characters that ICU
// copies literally), longest first where one begins another.
struct Extension {
    QLatin1String token;
    QLatin1String marker;
};
const Extension Extensions[] = {
    {QLatin1String("[HH]"), QLatin1String("[##]")},
    {QLatin1String("[H]"), QLatin1String("[#]")},
    {QLatin1String("MMMMM"), QLatin1String("[#####]")},
    {QLatin1String("QQ"), QLatin1String("[####]")},
    {QLatin1String("Q"), QLatin1String("[###]")},
};
enum ExtensionBit { ElapsedTwoDigits = 1, ElapsedHours = 2, MonthInitial = 4, LongQuarter = 8, ShortQuarter = 16 };

// The pattern with markers for the extensions outside quoted text (quoted text shows as typed),
// and which extensions it uses.
QString markExtensions(const QString& pattern, int* used)
{
    QString result;
    bool quoted = false;
    *used = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] == u'\'')
            quoted = !quoted;
        if (!quoted) {
            bool matched = false;
            for (int e = 0; e < int(std::size(Extensions)) && !matched; ++e) {
                if (QStringView(pattern).mid(i).startsWith(Extensions[e].token)) {
                    result += Extensions[e].marker;
                    i += Extensions[e].token.size();
                    *used |= 1 << e;
                    matched = true;
                }
            }
            if (matched)
                continue;
        }
        result += pattern[i++];
    }
    return result;
}

QString quarterName(const QString& key, const QString& language)
{
    QStringList languages{language};
    if (language.size() > 2)
        languages << language.left(2);
    languages << QStringLiteral("en");
    for (const QString& candidate : languages) {
        const QString text = localizedDateFormatString(key, candidate);
        if (!text.isNull())
            return text;
    }
    return key;
}
}

struct TSCustomDateFormatter::Engine {
    std::unique_ptr<TSICUDateFormat> format;
    int extensions = 0;
    QStringList monthNames;
    QString shortQuarters[4];
    QString longQuarters[4];

    bool uses(int bits) const { return extensions & bits; }
};

TSCustomDateFormatter::TSCustomDateFormatter()
    : TSCustomDateFormatter(QString())
{
}

TSCustomDateFormatter::TSCustomDateFormatter(const QString& formatString)
    : m_formatString(formatString)
{
    createFormatter();
}

TSCustomDateFormatter::~TSCustomDateFormatter() = default;

Ref<TSCustomDateFormatter> TSCustomDateFormatter::formatter()
{
    return makeRef<TSCustomDateFormatter>();
}

Ref<TSCustomDateFormatter> TSCustomDateFormatter::formatterWithFormatString(const QString& formatString)
{
    return makeRef<TSCustomDateFormatter>(formatString);
}

Ref<TSFormatter> TSCustomDateFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSCustomDateFormatter> formatter = makeRef<TSCustomDateFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

const QString& TSCustomDateFormatter::unknownCharacterSet()
{
    static const QString set = QStringLiteral("bcfgijlnopqrtuvxABCIJLNOPRTUVXZ");
    return set;
}

QString TSCustomDateFormatter::cleanFormatString(const QString& formatString)
{
    const QString& unknown = unknownCharacterSet();
    if (formatString.isEmpty() || std::none_of(formatString.begin(), formatString.end(), [&](QChar c) { return unknown.contains(c); }))
        return formatString;
    QString result;
    bool quoted = false;
    for (QChar c : formatString) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && unknown.contains(c))
            continue;
        result += c;
    }
    return result;
}

void TSCustomDateFormatter::initWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    TSFormatter::initWithDictionaryRepresentation(dictionary);
    auto it = dictionary.constFind(FormatStringKey);
    if (it != dictionary.constEnd()) {
        m_formatString = it->isNull() ? QString() : it->toString();
        createFormatter();
    }
}

QVariantMap TSCustomDateFormatter::dictionaryRepresentation() const
{
    QVariantMap dictionary = TSFormatter::dictionaryRepresentation();
    if (!m_formatString.isNull())
        dictionary.insert(FormatStringKey, m_formatString);
    return dictionary;
}

void TSCustomDateFormatter::createFormatter()
{
    m_engine.reset();
    auto engine = std::make_unique<Engine>();
    const QString pattern = markExtensions(cleanFormatString(m_formatString), &engine->extensions);
    const icu::Locale locale = resolvedLocale(m_localeIdentifier);
    engine->format = TSICUDateFormat::createWithPattern(locale, pattern);
    if (!engine->format)
        return;
    if (engine->uses(MonthInitial)) {
        const QStringList userNames = userDefaultValue(QStringLiteral("NSMonthNameArray")).toStringList();
        engine->monthNames = userNames.size() == 12 ? userNames : engine->format->monthNames();
    }
    if (engine->uses(LongQuarter | ShortQuarter)) {
        const QString language = m_localeIdentifier.isEmpty() ? currentLocaleIdentifier() : m_localeIdentifier;
        for (int q = 0; q < 4; ++q) {
            engine->shortQuarters[q] = quarterName(QStringLiteral("Q%1").arg(q + 1), language);
            engine->longQuarters[q] = quarterName(QStringLiteral("Quarter%1").arg(q + 1), language);
        }
    }
    m_engine = std::move(engine);
}

void TSCustomDateFormatter::invalidateFormatter()
{
    m_engine.reset();
}

void TSCustomDateFormatter::setFormatString(const QString& formatString)
{
    if (sameText(formatString, m_formatString))
        return;
    m_formatString = formatString;
    createFormatter();
}

QString TSCustomDateFormatter::textOfMoment(double serial, double unixMilliseconds) const
{
    if (!m_engine)
        return QString();
    const TSICUDateFormat::Result result = m_engine->format->format(unixMilliseconds);
    QString text = result.text;
    const int month = std::clamp(result.month, 1, 12);
    if (m_engine->uses(MonthInitial)) {
        const QString name = m_engine->monthNames.value(month - 1);
        text.replace(QStringLiteral("[#####]"), name.left(1));
    }
    if (m_engine->uses(LongQuarter | ShortQuarter)) {
        const int quarter = (month + 2) / 3;
        text.replace(QStringLiteral("[####]"), m_engine->longQuarters[quarter - 1]);
        text.replace(QStringLiteral("[###]"), m_engine->shortQuarters[quarter - 1]);
    }
    if (m_engine->uses(ElapsedTwoDigits | ElapsedHours))
        text = withElapsedHours(text, serial, m_engine->uses(ElapsedTwoDigits), m_engine->uses(ElapsedHours));
    return text;
}

QString TSCustomDateFormatter::stringWithDouble(double value, double dateOffset, const QVariantMap&) const
{
    if (!m_engine)
        return QString();
    // Elapsed hours of a negative value show the time of its magnitude after a minus sign.
    const bool magnitude = value < 0 && m_engine->uses(ElapsedTwoDigits | ElapsedHours);
    double milliseconds = 0;
    if (!unixMillisecondsWithDouble(magnitude ? -value : value, dateOffset, &milliseconds))
        return QStringLiteral("Error!");
    QString text = textOfMoment(magnitude ? -value : value, milliseconds);
    if (magnitude && !text.startsWith(u'-'))
        text.prepend(u'-');
    return text;
}

QString TSCustomDateFormatter::stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const
{
    if (!date.isValid())
        return QString();
    return stringWithDouble(doubleValueWithDateOffset(date, dateOffset), dateOffset, locale);
}

QString TSCustomDateFormatter::stringWithDoubleDate(double value, const QDateTime& date, double dateOffset, const QVariantMap& locale) const
{
    if (!m_engine || !date.isValid())
        return QString();
    if (value < 0 && m_engine->uses(ElapsedTwoDigits | ElapsedHours))
        return stringWithDouble(value, dateOffset, locale);
    return textOfMoment(doubleValueWithDateOffset(date, dateOffset), double(date.toMSecsSinceEpoch()));
}

bool TSCustomDateFormatter::isEqual(const TSFormatter* other) const
{
    return TSFormatter::isEqual(other) && sameText(m_formatString, static_cast<const TSCustomDateFormatter*>(other)->m_formatString);
}

std::size_t TSCustomDateFormatter::hash() const
{
    return qHashMulti(TSFormatter::hash(), m_formatString);
}

QVariant TSCustomDateFormatter::valueForKey(const QString& key) const
{
    if (key == FormatStringArchiveKey)
        return m_formatString.isNull() ? QVariant() : QVariant(m_formatString);
    return TSFormatter::valueForKey(key);
}

void TSCustomDateFormatter::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == FormatStringArchiveKey)
        return setFormatString(value.isNull() ? QString() : value.toString());
    TSFormatter::setValueForKey(value, key);
}

QStringList TSCustomDateFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSCustomDateFormatter")} + TSFormatter::archiveClassChain();
}

void TSCustomDateFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    // The locale identifier is written too, so that a custom format keeps its locale; readers
    // of archives without it decode as before.
    TSFormatter::encodeWithCoder(coder);
    coder.encodeString(m_formatString, FormatStringArchiveKey);
}

void TSCustomDateFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(LocaleIdentifierArchiveKey))
        m_localeIdentifier = coder.decodeString(LocaleIdentifierArchiveKey);
    m_formatString = coder.decodeString(FormatStringArchiveKey);
    createFormatter();
}

Ref<TSFormatter> TSCustomDateFormatter::makeEmpty() const
{
    return makeRef<TSCustomDateFormatter>();
}

void TSCustomDateFormatter::takeSettings(const TSFormatter& other)
{
    TSFormatter::takeSettings(other);
    m_formatString = static_cast<const TSCustomDateFormatter&>(other).m_formatString;
}
