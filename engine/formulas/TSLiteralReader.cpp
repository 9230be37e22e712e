#include "TSLiteralReader.h"

#include "TSCustomDateFormatter.h"
#include "TSDateSerial.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprWrapper.h"
#include "TSLocaleEntry.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A reading position over a text that skips white space and newlines before each item it
// reads, and counts those as consumed when asked whether it is at the end.
class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }
    QStringView rest() const { return m_text.mid(m_position); }
    void skipBlanks()
    {
        while (m_position < m_text.size() && m_text[m_position].isSpace())
            ++m_position;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_position >= m_text.size();
    }
    // The next character, blanks not skipped; a null character at the end.
    QChar peek() const { return m_position < m_text.size() ? m_text[m_position] : QChar(); }
    void advance(qsizetype count) { m_position = std::min(m_position + count, m_text.size()); }

    // The text, in any letter case.
    bool scanString(QStringView text)
    {
        skipBlanks();
        if (text.isEmpty() || !rest().startsWith(text, Qt::CaseInsensitive))
            return false;
        m_position += text.size();
        return true;
    }
    // An optional sign and decimal digits; a value beyond 32 bits is clamped.
    bool scanInt(int* value)
    {
        skipBlanks();
        qsizetype at = m_position;
        const bool negative = at < m_text.size() && m_text[at] == u'-';
        if (at < m_text.size() && (m_text[at] == u'-' || m_text[at] == u'+'))
            ++at;
        const qsizetype digitsStart = at;
        qint64 magnitude = 0;
        while (at < m_text.size() && isAsciiDigit(m_text[at])) {
            magnitude = std::min<qint64>(magnitude * 10 + (m_text[at].unicode() - u'0'), qint64(1) << 40);
            ++at;
        }
        if (at == digitsStart)
            return false;
        const qint64 signedValue = negative ? -magnitude : magnitude;
        *value = int(std::clamp<qint64>(signedValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        m_position = at;
        return true;
    }
    // An optional sign, digits with an optional decimal separator and fraction, and an
    // optional exponent ("e" or "E", an optional sign and digits).
    bool scanDouble(double* value, QStringView decimalSeparator)
    {
        skipBlanks();
        qsizetype at = m_position;
        QString number;
        if (at < m_text.size() && (m_text[at] == u'-' || m_text[at] == u'+'))
            number += m_text[at++];
        bool digits = false;
        for (; at < m_text.size() && isAsciiDigit(m_text[at]); ++at, digits = true)
            number += m_text[at];
        if (!decimalSeparator.isEmpty() && m_text.mid(at).startsWith(decimalSeparator)) {
            qsizetype fraction = at + decimalSeparator.size();
            QString fractionDigits;
            for (; fraction < m_text.size() && isAsciiDigit(m_text[fraction]); ++fraction)
                fractionDigits += m_text[fraction];
            if (digits || !fractionDigits.isEmpty()) {
                number += u'.' + fractionDigits;
                digits = true;
                at = fraction;
            }
        }
        if (!digits)
            return false;
        if (at < m_text.size() && (m_text[at] == u'e' || m_text[at] == u'E')) {
            qsizetype exponent = at + 1;
            QString exponentText = QStringLiteral("e");
            if (exponent < m_text.size() && (m_text[exponent] == u'-' || m_text[exponent] == u'+'))
                exponentText += m_text[exponent++];
            const qsizetype exponentDigits = exponent;
            for (; exponent < m_text.size() && isAsciiDigit(m_text[exponent]); ++exponent)
                exponentText += m_text[exponent];
            if (exponent > exponentDigits) {
                number += exponentText;
                at = exponent;
            }
        }
        *value = std::strtod(number.toLatin1().constData(), nullptr);
        m_position = at;
        return true;
    }
    // The decimal digits right at the position, blanks not skipped.
    QString scanDigits()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size() && isAsciiDigit(m_text[m_position]))
            ++m_position;
        return m_text.mid(start, m_position - start).toString();
    }

private:
    QStringView m_text;
    qsizetype m_position = 0;
};

// White space, newlines, control and format characters and code points that are no
// characters: what is trimmed off date input.
bool isNonDateCharacter(QChar c)
{
    if (c.isSpace() || c.isNonCharacter())
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_NotAssigned;
}

QString trimmedDateText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isNonDateCharacter(text[start]))
        ++start;
    while (end > start && isNonDateCharacter(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int currentYear()
{
    return QDateTime::currentDateTimeUtc().date().year();
}

// What the date readers take from the locale dictionary.
struct DateSettings {
    QString ordering;
    QString dateSeparator;
    QString timeSeparator;
    QString millisecondSeparator;
    int twoDigitsYear = 29;
    bool ambiguousSeparator = false;

    explicit DateSettings(const QVariantMap& locale)
        : ordering(localeEntry(locale, NSDateTimeOrdering, QStringLiteral("MDYH")))
        , dateSeparator(localeEntry(locale, TSDateSeparator))
        , timeSeparator(localeEntry(locale, TSTimeSeparator))
        , millisecondSeparator(localeEntry(locale, TSMillisecondSeparator))
    {
        const QVariant pivot = locale.value(TSTwoDigitsYear);
        if (pivot.isValid())
            twoDigitsYear = pivot.toInt();
        ambiguousSeparator = dateSeparator == localeEntry(locale, NSDecimalSeparator) || dateSeparator == QStringLiteral("/")
            || dateSeparator == QStringLiteral("-");
    }

    // Two-digit years: up to the pivot in this century, above it in the last.
    int fullYear(int year) const
    {
        if (year >= 0 && year <= twoDigitsYear)
            return year + 2000;
        if (year > twoDigitsYear && year <= 99)
            return year + 1900;
        return year;
    }
};

// The fields of one strict reading.
struct StrictFields {
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0.0;
    int separators = 0;
    int timeParts = 0;
    bool negative = false;
};

// Reads the time fields at the "H" letter; true when reading must stop. A field out of range
// is left unread, so that the text counts as not consumed.
bool readStrictTime(Scanner& scanner, const DateSettings& settings, StrictFields& fields)
{
    const qsizetype hourAt = scanner.position();
    int hour = 0;
    if (!scanner.scanInt(&hour))
        return false;
    if (hour < 0) {
        scanner.setPosition(hourAt);
        return true;
    }
    fields.hour = hour;
    if (!scanner.scanString(settings.timeSeparator))
        return false;
    const qsizetype minuteAt = scanner.position();
    int minute = 0;
    if (!scanner.scanInt(&minute) || minute < 0 || minute > 59) {
        scanner.setPosition(minuteAt);
        return true;
    }
    fields.minute = minute;
    ++fields.timeParts;
    const qsizetype secondAt = scanner.position();
    if (scanner.scanString(settings.timeSeparator)) {
        int second = 0;
        if (!scanner.scanInt(&second) || second < 0 || second > 59) {
            scanner.setPosition(secondAt);
            return true;
        }
        fields.second = second;
        ++fields.timeParts;
    }
    if (scanner.atEnd())
        return false;
    const QString rest = scanner.rest().trimmed().toString().toUpper();
    if (rest.startsWith(QStringLiteral("AM"))) {
        if (fields.hour > 12)
            return true;
        scanner.scanString(u"AM");
        if (fields.hour == 12)
            fields.hour = 0;
    } else if (rest.startsWith(QStringLiteral("PM"))) {
        scanner.scanString(u"PM");
        if (fields.hour <= 11)
            fields.hour += 12;
    } else if (rest.size() == 1) {
        return true;
    } else if (!settings.millisecondSeparator.isEmpty() && rest.startsWith(settings.millisecondSeparator.toUpper())) {
        scanner.scanString(settings.millisecondSeparator);
        const QString digits = scanner.scanDigits();
        if (!digits.isEmpty())
            fields.fraction = (QStringLiteral("0.") + digits).toDouble();
        // A fraction after one time part: the reading was minutes and seconds.
        if (fields.fraction > 0 && fields.timeParts == 1) {
            fields.second = fields.minute;
            fields.minute = fields.hour;
            fields.hour = 0;
        }
    } else {
        return true;
    }
    return false;
}

// One strict reading in the given field order; true when the whole text was consumed.
bool readStrict(QStringView text, QStringView ordering, const DateSettings& settings, StrictFields& fields)
{
    Scanner scanner(text);
    if (scanner.scanString(u"-"))
        fields.negative = true;
    const QString& separator = settings.dateSeparator;
    for (QChar letter : ordering) {
        int value = 0;
        if (letter == u'D') {
            if (scanner.scanInt(&value))
                fields.day = value;
            if (scanner.scanString(separator))
                ++fields.separators;
        } else if (letter == u'M') {
            const QStringView rest = scanner.rest();
            const qsizetype end = separator.isEmpty() ? -1 : rest.indexOf(separator);
            const QStringView field = end < 0 ? rest : rest.left(end);
            if (field.size() > 2) {
                const int month = TSLiteralReader::monthFromString(field.toString());
                fields.month = month;
                if (month > 0) {
                    scanner.setPosition(scanner.position() + field.size());
                    scanner.scanString(separator);
                    ++fields.separators;
                }
            } else {
                if (scanner.scanInt(&value))
                    fields.month = value;
                if (scanner.scanString(separator))
                    ++fields.separators;
            }
        } else if (letter == u'Y') {
            fields.year = scanner.scanInt(&value) ? settings.fullYear(value) : currentYear();
            if (scanner.scanString(separator))
                ++fields.separators;
        } else if (letter == u'H') {
            if (readStrictTime(scanner, settings, fields))
                break;
        }
    }
    return scanner.atEnd();
}

// A calendar date at 00:00 GMT, or an invalid one when a field lies outside the calendar.
QDateTime calendarDate(std::optional<int> year, std::optional<int> month, std::optional<int> day)
{
    if (!year || !month || !day || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < 0 || *year > 9999)
        return QDateTime();
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

// A fraction of a second counts from a millisecond on, rounded up by a tenth of one.
double fractionDays(double fraction)
{
    return fraction >= 0.001 ? (fraction + 0.0001) / 86400.0 : 0.0;
}

double timeDays(int hour, int minute, int second)
{
    return (double(hour) * 3600.0 + double(minute) * 60.0 + double(second)) / 86400.0;
}

QStringList monthNamesOfUserLanguage()
{
    static std::mutex mutex;
    static QString language;
    static QStringList names;
    const QString current = QLocale().name();
    std::lock_guard lock(mutex);
    if (names.isEmpty() || language != current) {
        const TSCustomDateFormatter formatter(QStringLiteral("MMMM"));
        QStringList built;
        for (int month = 1; month <= 12; ++month) {
            const QDateTime date(QDate(2007, month, 15), QTime(0, 0), Qt::UTC);
            built.append(formatter.stringWithDate(date, 0.0, TSLocale::defaultLocale()).toLower());
        }
        names = built;
        language = current;
    }
    return names;
}

} // namespace

TSLiteralReader::TSLiteralReader(const QVariantMap& locale)
    : m_locale(locale)
{
}

int TSLiteralReader::monthFromString(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QString lower = text.toLower();
    const QStringList names = monthNamesOfUserLanguage();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(lower))
            return int(i) + 1;
    }
    return 0;
}

Ref<TSExpression> TSLiteralReader::parseNumber(const QString& input) const
{
    const QVariantMap& locale = localeOrDefault(m_locale);
    QString text = input;

    // Grouping separators count only where each stands three digits after the one before.
    const QString grouping = localeEntry(locale, NSThousandsSeparator);
    bool grouped = false;
    if (!text.isEmpty() && !grouping.isEmpty()) {
        qsizetype at = text.indexOf(grouping);
        bool valid = at >= 0;
        for (qsizetype previous = -1; valid && at >= 0; previous = at, at = text.indexOf(grouping, at + grouping.size())) {
            if (text.size() - (at + grouping.size()) < 3 || (previous >= 0 && at - previous != 3 + grouping.size()))
                valid = false;
        }
        if (valid) {
            text = text.trimmed();
            text.remove(grouping);
            grouped = true;
        }
    }

    if (m_maxSignificantDigits > 0 && text.size() > m_maxSignificantDigits) {
        for (qsizetype i = m_maxSignificantDigits; i < text.size(); ++i) {
            if (text[i] >= u'1' && text[i] <= u'9')
                return nullptr;
        }
    }

    Scanner scanner(text);
    double value = 0.0;
    if (!scanner.scanDouble(&value, localeEntry(locale, NSDecimalSeparator, QStringLiteral("."))) || !std::isfinite(value))
        return nullptr;
    if (grouped && std::fabs(value) < 1000.0)
        return nullptr;

    const QString trimmed = text.trimmed();
    qsizetype exponentAt = -1;
    for (qsizetype i = 0; i < trimmed.size() && exponentAt < 0; ++i) {
        if (trimmed[i] == u'e' || trimmed[i] == u'E')
            exponentAt = i;
    }
    Ref<TSExprNumber> number;
    if (exponentAt > 0) {
        Scanner exponentScanner(QStringView(trimmed).mid(exponentAt + 1));
        int exponent = 0;
        exponentScanner.scanInt(&exponent);
        number = Ref<TSExprNumber>(TSExprScientific::numberWithDouble(value, exponent));
    } else {
        number = TSExprNumber::numberWithDouble(value);
    }
    number->setNegative(trimmed.startsWith(u'-'));

    Ref<TSExpression> result = number;
    if (!scanner.atEnd() && scanner.scanString(u"%"))
        result = Ref<TSExpression>(TSExprPercent::wrapperForExpression(number.get()));
    return scanner.atEnd() ? result : nullptr;
}

Ref<TSExprDate> TSLiteralReader::parseDate(const QString& input, double dateOffset) const
{
    const DateSettings settings(localeOrDefault(m_locale));
    const QString text = trimmedDateText(input);

    StrictFields fields;
    bool consumed = readStrict(text, settings.ordering, settings, fields);
    // Nothing but a time separator: the text may be a time alone.
    if (fields.separators == 0 && fields.timeParts == 0 && !settings.timeSeparator.isEmpty() && text.contains(settings.timeSeparator)) {
        fields = StrictFields();
        consumed = readStrict(text, u"H", settings, fields);
    }

    const bool isDate = fields.separators >= (settings.ambiguousSeparator ? 2 : 1);
    Ref<TSExprDate> result;
    if (isDate) {
        QDateTime date = calendarDate(fields.year, fields.month, fields.day);
        if (!date.isValid())
            return nullptr;
        date = date.addSecs(qint64(fields.hour) * 3600 + qint64(fields.minute) * 60 + fields.second);
        if (fields.fraction >= 0.001)
            date = dateWithDouble(doubleValueWithDateOffset(date, dateOffset) + fractionDays(fields.fraction), dateOffset);
        result = TSExprDate::dateWithCalendarDate(date);
    } else if (fields.timeParts >= 1) {
        double serial = timeDays(fields.hour, fields.minute, fields.second) + fractionDays(fields.fraction);
        if (fields.negative)
            serial = -serial;
        result = Ref<TSExprDate>(TSExprTime::dateWithCalendarDate(dateWithDouble(serial, dateOffset)));
    } else {
        return nullptr;
    }
    if (!consumed || !result->date().isValid())
        return nullptr;
    if (fields.fraction >= 0.001)
        result->setHasMilliseconds(true);
    return result;
}

Ref<TSExprDate> TSLiteralReader::parseDateFromString(const QString& text, double dateOffset) const
{
    const DateSettings settings(localeOrDefault(m_locale));
    const QString letters = settings.ordering + QStringLiteral("ms");
    const qsizetype hourAt = letters.indexOf(u'H');
    const qsizetype secondAt = letters.indexOf(u's');

    Scanner scanner(text);
    const bool negative = scanner.scanString(u"-");
    QList<std::optional<int>> values(letters.size());
    double fraction = -1.0;
    qsizetype at = 0;
    while (!scanner.atEnd() && at < letters.size()) {
        int value = 0;
        scanner.scanInt(&value);
        if (!scanner.atEnd()) {
            scanner.skipBlanks();
            const QChar separator = scanner.peek();
            // A digit after blanks belongs to the next field: the blanks were the separator.
            if (!separator.isDigit()) {
                scanner.advance(1);
                if (QStringView(&separator, 1) == settings.timeSeparator) {
                    at = std::max(at, hourAt);
                } else if (QStringView(&separator, 1) == settings.millisecondSeparator && isAsciiDigit(scanner.peek())) {
                    fraction = (QStringLiteral("0.") + scanner.scanDigits()).toDouble();
                    at = std::max(at, secondAt);
                }
            }
        }
        if (at < letters.size())
            values[at] = value;
        ++at;
    }

    auto field = [&](QChar letter) { return values.value(letters.indexOf(letter)); };
    auto count = [&](QStringView of) {
        int set = 0;
        for (QChar letter : of)
            set += field(letter).has_value() ? 1 : 0;
        return set;
    };

    QDateTime date;
    const int dateFields = count(u"DMY");
    if (dateFields > 1) {
        std::optional<int> day = field(u'D');
        std::optional<int> month = field(u'M');
        std::optional<int> year = field(u'Y');
        if (dateFields == 2 && !year) {
            // A "month" above 12 was a year: month and year were typed.
            if (month && *month > 12) {
                year = month;
                month = day;
                day = 1;
            } else {
                year = currentYear();
            }
        }
        if (!day)
            day = 1;
        date = calendarDate(settings.fullYear(*year), month, day);
        if (!date.isValid())
            return nullptr;
    }

    const int timeFields = count(u"Hms");
    const bool isTime = timeFields > 1;
    if (isTime) {
        int hour = field(u'H').value_or(0);
        int minute = field(u'm').value_or(0);
        const int second = field(u's').value_or(0);
        // Two fields without minutes: the reading was minutes and seconds.
        if (timeFields == 2 && !field(u'm')) {
            minute = hour;
            hour = 0;
        }
        const double base = date.isValid() ? doubleValueWithDateOffset(date, dateOffset) : 0.0;
        double serial = base + timeDays(hour, minute, second) + fractionDays(fraction);
        if (negative && !date.isValid())
            serial = -serial;
        date = dateWithDouble(serial, dateOffset);
        if (!date.isValid())
            return nullptr;
    }

    if (!date.isValid())
        return nullptr;
    Ref<TSExprDate> result = dateFields > 1 ? TSExprDate::dateWithCalendarDate(date) : Ref<TSExprDate>(TSExprTime::dateWithCalendarDate(date));
    if (isTime && fraction >= 0.001)
        result->setHasMilliseconds(true);
    return result;
}

Ref<TSExpression> TSLiteralReader::parseLiteral(const QString& text, double dateOffset) const
{
    if (text.isEmpty() || text.front() == u'\'')
        return nullptr;
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\n'))
        ++start;
    const bool formula = start < text.size() && text[start] == u'=';
    const QString examined = formula ? text.mid(start + 1) : text;
    if (examined.isEmpty())
        return nullptr;
    bool hasDigit = false;
    for (QChar c : examined)
        hasDigit = hasDigit || c.isDigit();
    if (hasDigit) {
        if (Ref<TSExprDate> date = parseDate(examined, dateOffset))
            return date;
        if (Ref<TSExpression> number = parseNumber(examined))
            return number;
    }
    if (formula)
        return nullptr;
    return TSExprBoolean::booleanWithString(text, m_locale);
}
