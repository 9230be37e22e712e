#include "TSDateFormatter.h"

#include "TSDateSerial.h"
#include "TSICUSupport.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace {
const QString DateStyleKey = QStringLiteral("DateStyle");
const QString TimeStyleKey = QStringLiteral("TimeStyle");
const QString DateStyleArchiveKey = QStringLiteral("dateStyle");
const QString TimeStyleArchiveKey = QStringLiteral("timeStyle");
const QString FormatArchiveKey = QStringLiteral("format");

// A style code as ICU's style (codes outside 1 to 4 mean none).
int icuStyle(int code)
{
    switch (code) {
    case 1: return icu::DateFormat::kShort;
    case 2: return icu::DateFormat::kMedium;
    case 3: return icu::DateFormat::kLong;
    case 4: return icu::DateFormat::kFull;
    default: return icu::DateFormat::kNone;
    }
}
}

TSDateFormatter::TSDateFormatter()
    : TSDateFormatter(0, 0)
{
}

TSDateFormatter::TSDateFormatter(int dateStyle, int timeStyle)
    : m_dateStyle(dateStyle)
    , m_timeStyle(timeStyle)
{
    createFormatter();
}

TSDateFormatter::~TSDateFormatter() = default;

Ref<TSDateFormatter> TSDateFormatter::formatter()
{
    return makeRef<TSDateFormatter>(1, 0);
}

Ref<TSDateFormatter> TSDateFormatter::formatterWithDateStyle(int dateStyle, int timeStyle)
{
    return makeRef<TSDateFormatter>(dateStyle, timeStyle);
}

Ref<TSFormatter> TSDateFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSDateFormatter> formatter = makeRef<TSDateFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

void TSDateFormatter::initWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    TSFormatter::initWithDictionaryRepresentation(dictionary);
    m_dateStyle = dictionary.value(DateStyleKey).toInt();
    m_timeStyle = dictionary.value(TimeStyleKey).toInt();
    createFormatter();
}

QVariantMap TSDateFormatter::dictionaryRepresentation() const
{
    QVariantMap dictionary = TSFormatter::dictionaryRepresentation();
    dictionary.insert(DateStyleKey, m_dateStyle);
    dictionary.insert(TimeStyleKey, m_timeStyle);
    return dictionary;
}

bool TSDateFormatter::isElapsedTime() const
{
    return m_dateStyle == 0 && (m_timeStyle == 3 || m_timeStyle == 4);
}

std::unique_ptr<TSICUDateFormat> TSDateFormatter::newDateFormatter() const
{
    // With a date, the long and full time codes stand for the short and medium time.
    const int platformTimeStyle = m_timeStyle == 3 ? 1 : m_timeStyle == 4 ? 2 : m_timeStyle;
    std::unique_ptr<TSICUDateFormat> format = TSICUDateFormat::createWithStyles(
        resolvedLocale(m_localeIdentifier), icuStyle(m_dateStyle), icuStyle(platformTimeStyle));
    if (format && isElapsedTime())
        format->applyPattern(m_timeStyle == 3 ? QStringLiteral("[#]:mm") : QStringLiteral("[#]:mm:ss"));
    return format;
}

void TSDateFormatter::createFormatter()
{
    m_formatter = newDateFormatter();
}

void TSDateFormatter::invalidateFormatter()
{
    m_formatter.reset();
}

void TSDateFormatter::setDateStyle(int dateStyle)
{
    if (dateStyle == m_dateStyle)
        return;
    m_dateStyle = dateStyle;
    createFormatter();
}

void TSDateFormatter::setTimeStyle(int timeStyle)
{
    if (timeStyle == m_timeStyle)
        return;
    m_timeStyle = timeStyle;
    createFormatter();
}

QString TSDateFormatter::format() const
{
    return m_formatter ? m_formatter->pattern() : QString();
}

QString TSDateFormatter::formatString() const
{
    if (m_formatter)
        return m_formatter->pattern();
    const std::unique_ptr<TSICUDateFormat> transient = newDateFormatter();
    return transient ? transient->pattern() : QString();
}

QString TSDateFormatter::textOfSerial(double serial, double dateOffset) const
{
    const bool elapsed = isElapsedTime();
    double milliseconds = 0;
    if (!unixMillisecondsWithDouble(elapsed ? std::fabs(serial) : serial, dateOffset, &milliseconds))
        return QStringLiteral("Error!");
    std::unique_ptr<TSICUDateFormat> transient;
    const TSICUDateFormat* format = m_formatter.get();
    if (!format) {
        transient = newDateFormatter();
        format = transient.get();
    }
    if (!format)
        return QStringLiteral("Error!");
    const QString text = format->format(milliseconds).text;
    if (!elapsed)
        return text;
    return withElapsedHours(text, serial, true, true);
}

QString TSDateFormatter::stringWithDouble(double value, double dateOffset, const QVariantMap&) const
{
    return textOfSerial(value, dateOffset);
}

QString TSDateFormatter::stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap&) const
{
    if (!date.isValid())
        return QString();
    return textOfSerial(doubleValueWithDateOffset(date, dateOffset), dateOffset);
}

QString TSDateFormatter::convertedFormat(const QString& pattern)
{
    // Minutes are set aside first, so that the m's that remain are months.
    static const char16_t* const minutes[][2] = {{u":mm", u":xx"}, {u":m", u":x"}, {u"mm:", u"xx:"}, {u"m:", u"x:"}};
    static const char16_t* const months[][2] = {{u"nnnn", u"EEEE"}, {u"mmmmm", u"MMMMM"}, {u"mmmm", u"MMMM"},
        {u"mmm", u"MMM"}, {u"mm", u"MM"}, {u"m", u"M"}};
    static const char16_t* const hours[][2] = {{u"hh", u"HH"}, {u"h", u"H"}};
    static const char16_t* const fractions[][2] = {{u"000", u"SSS"}, {u"00", u"SS"}};
    QString p = pattern;
    auto replace = [&p](const char16_t* from, const char16_t* to) { p.replace(QString::fromUtf16(from), QString::fromUtf16(to)); };
    for (const auto& r : minutes)
        replace(r[0], r[1]);
    for (const auto& r : months)
        replace(r[0], r[1]);
    if (p.contains(QStringLiteral("AM/PM"))) {
        replace(u"AM/PM", u"a");
    } else {
        for (const auto& r : hours)
            replace(r[0], r[1]);
    }
    for (const auto& r : minutes)
        replace(r[1], r[0]);
    for (const auto& r : fractions)
        replace(r[0], r[1]);
    return p;
}

void TSDateFormatter::convertFormat(const QString& pattern)
{
    if (!m_formatter)
        createFormatter();
    if (m_formatter)
        m_formatter->applyPattern(convertedFormat(pattern));
    m_customFormat = true;
}

bool TSDateFormatter::isEqual(const TSFormatter* other) const
{
    if (!TSFormatter::isEqual(other))
        return false;
    const auto* o = static_cast<const TSDateFormatter*>(other);
    return m_dateStyle == o->m_dateStyle && m_timeStyle == o->m_timeStyle && sameText(format(), o->format());
}

std::size_t TSDateFormatter::hash() const
{
    return qHashMulti(TSFormatter::hash(), m_dateStyle, m_timeStyle);
}

QVariant TSDateFormatter::valueForKey(const QString& key) const
{
    if (key == DateStyleArchiveKey)
        return m_dateStyle;
    if (key == TimeStyleArchiveKey)
        return m_timeStyle;
    return TSFormatter::valueForKey(key);
}

void TSDateFormatter::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == DateStyleArchiveKey)
        return setDateStyle(value.toInt());
    if (key == TimeStyleArchiveKey)
        return setTimeStyle(value.toInt());
    TSFormatter::setValueForKey(value, key);
}

QStringList TSDateFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSDateFormatter")} + TSFormatter::archiveClassChain();
}

void TSDateFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    TSFormatter::encodeWithCoder(coder);
    coder.encodeInt32(m_dateStyle, DateStyleArchiveKey);
    coder.encodeInt32(m_timeStyle, TimeStyleArchiveKey);
}

void TSDateFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    TSFormatter::initWithCoder(coder);
    if (coder.containsValueForKey(FormatArchiveKey)) {
        convertFormat(coder.decodeString(FormatArchiveKey));
        return;
    }
    m_dateStyle = coder.decodeInt32(DateStyleArchiveKey);
    m_timeStyle = coder.decodeInt32(TimeStyleArchiveKey);
    if (m_dateStyle != 0 || m_timeStyle != 0)
        createFormatter();
}

Ref<TSFormatter> TSDateFormatter::makeEmpty() const
{
    return makeRef<TSDateFormatter>();
}

void TSDateFormatter::takeSettings(const TSFormatter& other)
{
    TSFormatter::takeSettings(other);
    const auto& o = static_cast<const TSDateFormatter&>(other);
    m_dateStyle = o.m_dateStyle;
    m_timeStyle = o.m_timeStyle;
}
