#include "TSICUSupport.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>

QString currentLocaleIdentifier()
{
    const QString name = QLocale().name();
    return name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name;
}

namespace {
bool isKnownLanguage(const char* language)
{
    static const std::set<std::string> languages = [] {
        std::set<std::string> result;
        int32_t count = 0;
        const icu::Locale* available = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i)
            result.insert(available[i].getLanguage());
        return result;
    }();
    return language && *language && languages.count(language);
}

icu::Locale localeNamed(const QString& identifier)
{
    QString name = identifier;
    name.replace(u'-', u'_');
    return icu::Locale(name.toLatin1().constData());
}
}

icu::Locale resolvedLocale(const QString& identifier)
{
    if (!identifier.isEmpty()) {
        icu::Locale locale = localeNamed(identifier);
        if (!locale.isBogus() && isKnownLanguage(locale.getLanguage()))
            return locale;
    }
    return localeNamed(currentLocaleIdentifier());
}

QString withElapsedHours(QString text, double serial, bool twoDigits, bool oneDigit)
{
    const long long hours = static_cast<long long>(std::trunc(serial * 24.0));
    if (twoDigits)
        text.replace(QStringLiteral("[##]"), QString::asprintf("%02lld", hours));
    if (oneDigit)
        text.replace(QStringLiteral("[#]"), QString::number(hours));
    if (serial < 0 && !text.startsWith(u'-'))
        text.prepend(u'-');
    return text;
}

std::unique_ptr<TSICUNumberFormat> TSICUNumberFormat::adopt(std::unique_ptr<icu::DecimalFormat> format, const QString& pattern)
{
    if (!format)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::LocalizedNumberFormatter* formatter = format->toNumberFormatter(status);
    if (U_FAILURE(status) || !formatter)
        return nullptr;
    std::unique_ptr<TSICUNumberFormat> result(new TSICUNumberFormat);
    result->m_format = std::move(format);
    result->m_formatter = formatter;
    result->m_pattern = pattern;
    return result;
}

QString TSICUNumberFormat::format(double value) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = m_formatter->formatDouble(value, status);
    const icu::UnicodeString text = formatted.toTempString(status);
    if (U_FAILURE(status))
        return QStringLiteral("Error!");
    return toQString(text);
}

std::unique_ptr<icu::DecimalFormat> createDecimalFormat(const icu::Locale& locale, UNumberFormatStyle style, const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, style, status));
    if (U_FAILURE(status) || !dynamic_cast<icu::DecimalFormat*>(format.get()))
        return nullptr;
    std::unique_ptr<icu::DecimalFormat> result(static_cast<icu::DecimalFormat*>(format.release()));
    if (!pattern.isNull()) {
        result->applyPattern(toUnicode(pattern), status);
        if (U_FAILURE(status))
            return nullptr;
    }
    return result;
}

std::unique_ptr<TSICUDateFormat> TSICUDateFormat::createWithStyles(const icu::Locale& locale, int dateStyle, int timeStyle)
{
    if (dateStyle == icu::DateFormat::kNone && timeStyle == icu::DateFormat::kNone)
        return createWithPattern(locale, QString());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::EStyle(dateStyle), icu::DateFormat::EStyle(timeStyle), locale));
    if (!dynamic_cast<icu::SimpleDateFormat*>(format.get()))
        return nullptr;
    std::unique_ptr<TSICUDateFormat> result(new TSICUDateFormat);
    result->m_format.reset(static_cast<icu::SimpleDateFormat*>(format.release()));
    return result->finish() ? std::move(result) : nullptr;
}

std::unique_ptr<TSICUDateFormat> TSICUDateFormat::createWithPattern(const icu::Locale& locale, const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<TSICUDateFormat> result(new TSICUDateFormat);
    result->m_format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return result->finish() ? std::move(result) : nullptr;
}

bool TSICUDateFormat::finish()
{
    m_format->setTimeZone(*icu::TimeZone::getGMT());
    // Dates before 1582 keep the Gregorian rules, as dates made from serials do elsewhere.
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(m_format->getCalendar()->clone())) {
        UErrorCode status = U_ZERO_ERROR;
        gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
        m_format->adoptCalendar(gregorian);
    }
    m_calendar.reset(m_format->getCalendar()->clone());
    return m_calendar != nullptr;
}

TSICUDateFormat::Result TSICUDateFormat::format(double unixMilliseconds) const
{
    Result result;
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard lock(m_mutex);
    m_calendar->setTime(unixMilliseconds, status);
    if (U_FAILURE(status))
        return result;
    m_format->format(*m_calendar, text, position);
    result.month = m_calendar->get(UCAL_MONTH, status) + 1;
    result.text = toQString(text);
    return result;
}

QString TSICUDateFormat::pattern() const
{
    icu::UnicodeString pattern;
    m_format->toPattern(pattern);
    return toQString(pattern);
}

void TSICUDateFormat::applyPattern(const QString& pattern)
{
    m_format->applyPattern(toUnicode(pattern));
}

QStringList TSICUDateFormat::monthNames() const
{
    QStringList names;
    const icu::DateFormatSymbols* symbols = m_format->getDateFormatSymbols();
    if (!symbols)
        return names;
    int32_t count = 0;
    const icu::UnicodeString* months = symbols->getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
    for (int32_t i = 0; i < count && i < 12; ++i)
        names << toQString(months[i]);
    return names;
}

bool hasLatinDigitSymbols(const icu::DecimalFormatSymbols& symbols)
{
    static const icu::DecimalFormatSymbols::ENumberFormatSymbol digitSymbols[] = {
        icu::DecimalFormatSymbols::kZeroDigitSymbol, icu::DecimalFormatSymbols::kOneDigitSymbol,
        icu::DecimalFormatSymbols::kTwoDigitSymbol, icu::DecimalFormatSymbols::kThreeDigitSymbol,
        icu::DecimalFormatSymbols::kFourDigitSymbol, icu::DecimalFormatSymbols::kFiveDigitSymbol,
        icu::DecimalFormatSymbols::kSixDigitSymbol, icu::DecimalFormatSymbols::kSevenDigitSymbol,
        icu::DecimalFormatSymbols::kEightDigitSymbol, icu::DecimalFormatSymbols::kNineDigitSymbol};
    for (int i = 0; i < 10; ++i)
        if (symbols.getSymbol(digitSymbols[i]) != icu::UnicodeString(char16_t(u'0' + i)))
            return false;
    return true;
}
