#include "TSExprDate.h"

#include "TSCalendarFormat.h"
#include "TSDateSerial.h"
#include "TSLocaleEntry.h"

#include <algorithm>
#include <cmath>

namespace {

// Formats of the internal locale, for dictionaries that lack one.
const QString InternalDateFormat = QStringLiteral("%m/%d/%Y");
const QString InternalDateTimeFormat = QStringLiteral("%m/%d/%Y %H:%M:%S");
const QString InternalTimeFormat = QStringLiteral("[#]:%M:%S");

// Formats and separators: an empty entry counts as none.
QString entry(const QVariantMap& locale, const QString& key, const QString& fallback)
{
    const QString value = localeEntry(locale, key);
    return value.isEmpty() ? fallback : value;
}

// Drops the zeros that end the printed milliseconds, then a separator left bare.
void trimFraction(QString& text, const QString& separator)
{
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(separator))
        text.chop(separator.size());
}

QString hours(qint64 value, bool twoDigits)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    return (value < 0 ? QStringLiteral("-") : QString()) + (twoDigits ? digits.rightJustified(2, QLatin1Char('0')) : digits);
}

} // namespace

TSExprDate::TSExprDate(const QDateTime& date)
    : m_date(date)
{
}

Ref<TSExprDate> TSExprDate::dateWithCalendarDate(const QDateTime& date)
{
    return makeRef<TSExprDate>(date);
}

double TSExprDate::doubleValue() const
{
    return doubleValueWithDateOffset(m_date, dateOffset());
}

QString TSExprDate::millisecondSeparator(const QVariantMap& locale)
{
    // Never empty: the trailing zeros of the fraction are trimmed up to the separator.
    return entry(locale, TSMillisecondSeparator, entry(locale, NSDecimalSeparator, QStringLiteral(".")));
}

bool TSExprDate::printsMilliseconds(const QVariantMap& locale) const
{
    return m_hasMilliseconds || isInternalLocale(locale);
}

QString TSExprDate::descriptionWithLocale(const QVariantMap& givenLocale) const
{
    const QVariantMap& locale = localeOrDefault(givenLocale);
    const QTime time = m_date.time();
    const bool timeOfDay = time.hour() > 0 || time.minute() > 0 || time.second() > 0;
    QString format = timeOfDay ? entry(locale, NSShortTimeDateFormatString, InternalDateTimeFormat)
                               : entry(locale, NSShortDateFormatString, InternalDateFormat);
    const bool fraction = printsMilliseconds(locale);
    const QString separator = millisecondSeparator(locale);
    if (fraction)
        format += separator + QStringLiteral("%F");
    QString text = formatCalendarDate(m_date, format);
    if (fraction)
        trimFraction(text, separator);
    return text;
}

QString TSExprDate::content() const
{
    return literalContent();
}

QStringList TSExprDate::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprDate")} + TSExpression::archiveClassChain();
}

void TSExprDate::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodePropertyList(m_date, QStringLiteral("date"));
    coder.encodeBool(m_hasMilliseconds, QStringLiteral("hasMilliseconds"));
}

void TSExprDate::initWithCoder(KeyedUnarchiver& coder)
{
    m_date = coder.decodePropertyList(QStringLiteral("date")).toDateTime().toUTC();
    m_hasMilliseconds = coder.decodeBool(QStringLiteral("hasMilliseconds"));
}

TSExprTime::TSExprTime(const QDateTime& date)
    : TSExprDate(date)
{
}

Ref<TSExprTime> TSExprTime::dateWithCalendarDate(const QDateTime& date)
{
    return makeRef<TSExprTime>(date);
}

QString TSExprTime::descriptionWithLocale(const QVariantMap& givenLocale) const
{
    const QVariantMap& locale = localeOrDefault(givenLocale);
    QString format = entry(locale, NSTimeFormatString, InternalTimeFormat);
    const double offset = dateOffset();
    const double serial = doubleValueWithDateOffset(date(), offset);
    if (!std::isfinite(serial))
        return QString();
    const auto total = qint64(std::trunc(serial * 24.0));
    const qint64 total12 = total >= 13 && total <= 23 ? total - 12 : total;

    // Past a day there is no half of the day to mark.
    const qsizetype marker = format.indexOf(QLatin1String("%p"));
    if (total > 23 && marker >= 0) {
        qsizetype cut = marker;
        while (cut > 0 && format[cut - 1].isSpace())
            --cut;
        format.truncate(cut);
    }
    const bool fraction = printsMilliseconds(locale);
    const QString separator = millisecondSeparator(locale);
    if (fraction)
        format += separator + QStringLiteral("%F");

    QString text = formatCalendarDate(serial < 0 ? dateWithDouble(-serial, offset) : date(), format);
    if (fraction)
        trimFraction(text, separator);

    static const QString codes[] = {QStringLiteral("[##]"), QStringLiteral("[#]"), QStringLiteral("[**]"), QStringLiteral("[*]")};
    if (std::none_of(std::begin(codes), std::end(codes), [&](const QString& code) { return format.contains(code); }))
        return text;
    text.replace(codes[0], hours(total, true));
    text.replace(codes[1], hours(total, false));
    text.replace(codes[2], hours(total12, true));
    text.replace(codes[3], hours(total12, false));
    if (serial < 0 && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    return text;
}

Ref<TSExpression> TSExprTime::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    if (this == old)
        return replacement;
    Ref<TSExprTime> copy = dateWithCalendarDate(date());
    copy->setHasMilliseconds(hasMilliseconds());
    copy->setSheet(sheet());
    return copy;
}

QStringList TSExprTime::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprTime")} + TSExprDate::archiveClassChain();
}
