#include "TSLiteralReader.h"

#include "TSCustomDateFormatter.h"
#include "TSDateSerial.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprWrapper.h"
#include "TSLocaleEntry.h"
#include "TSTextScanner.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr double SecondsPerDay = 86400.0;

// Trimmed off strict date input: white space, newlines, control and format characters and
// unassigned code points.
bool isNonDateCharacter(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return c.isSpace();
    }
}

QStringView trimmedOfNonDateCharacters(QStringView text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isNonDateCharacter(text[start]))
        ++start;
    while (end > start && isNonDateCharacter(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QChar firstCharacter(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

int currentYear()
{
    return QDateTime::currentDateTimeUtc().date().year();
}

// The whole milliseconds that a typed fraction of a second adds; fractions below a
// millisecond add nothing. The small addend keeps 0.5 from reading as 0.4999...
double fractionMilliseconds(double fraction)
{
    return fraction >= 0.001 ? std::round((fraction + 0.0001) * 1000.0) : 0.0;
}

// Whether a digit 1 to 9 stands beyond the first `limit` significant digits of a number text:
// the digits from the first that is not 0, up to the power of ten, whose digits are none of
// the number's own (-1.01498312357553E-118 has 15).
bool beyondSignificantDigits(QStringView text, int limit)
{
    int counted = 0;
    for (const QChar c : text) {
        if (c == u'e' || c == u'E')
            break;
        if (c < u'0' || c > u'9' || (counted == 0 && c == u'0'))
            continue;
        if (++counted > limit && c != u'0')
            return true;
    }
    return false;
}

double fractionValue(QStringView digits)
{
    return (QStringLiteral("0.") + digits.toString()).toDouble();
}

// ISO 8601 as every locale reads it beside its own forms: yyyy-mm-dd, then optionally a blank
// or "T" and hh:mm, hh:mm:ss or hh:mm:ss.fff. Fills the fields and says whether the whole text
// is one.
struct ISOReading {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0.0;
    bool hasTime = false;
};

bool looksLikeISODate(QStringView text)
{
    if (text.size() < 8 || text[4] != u'-')
        return false;
    for (int i = 0; i < 4; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

bool readISODate(QStringView text, ISOReading& r)
{
    if (!looksLikeISODate(text))
        return false;
    qsizetype at = 0;
    auto number = [&](int least, int most, int* value) {
        const qsizetype start = at;
        int v = 0;
        while (at < text.size() && at - start < most && text[at] >= u'0' && text[at] <= u'9')
            v = v * 10 + (text[at++].unicode() - u'0');
        *value = v;
        return at - start >= least;
    };
    auto take = [&](QChar c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    if (!number(4, 4, &r.year) || !take(u'-') || !number(1, 2, &r.month) || !take(u'-') || !number(1, 2, &r.day))
        return false;
    if (at == text.size())
        return true;
    if (!take(u' ') && !take(u'T'))
        return false;
    if (!number(1, 2, &r.hour) || !take(u':') || !number(2, 2, &r.minute))
        return false;
    r.hasTime = true;
    if (take(u':')) {
        if (!number(2, 2, &r.second))
            return false;
        if (take(u'.') || take(u',')) {
            const qsizetype start = at;
            while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
                ++at;
            if (at == start)
                return false;
            r.fraction = fractionValue(text.mid(start, at - start));
        }
    }
    return at == text.size() && r.hour <= 23 && r.minute <= 59 && r.second <= 59;
}

// The platform locale whose month names a dictionary stands for: the identifier it was made
// from, English for the fixed file dictionaries, the user's own for the rest.
QString monthNameLocaleIdentifier(const QVariantMap& locale)
{
    const QString type = locale.value(TSLocaleType).toString();
    if (type == TSInternalLocaleType || type == TSExcelLocaleType || type == TSOpenDocumentLocaleType)
        return QStringLiteral("en_US");
    if (type.isEmpty() || type == TSDefaultLocaleType || type == TSAppleWorksLocaleType
        || type == TSUniversalAccessLocaleType)
        return QString();
    return type;
}

// Month names by platform locale, made once each: a reader is made for every quoted text
// that is read as a value.
QStringList monthNamesForIdentifier(const QString& identifier)
{
    static std::mutex mutex;
    static QHash<QString, QStringList> cache;
    std::lock_guard lock(mutex);
    auto found = cache.constFind(identifier);
    if (found != cache.constEnd())
        return *found;
    Ref<TSCustomDateFormatter> formatter = TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("MMMM"));
    formatter->setLocaleIdentifier(identifier);
    QStringList names;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime date(QDate(2007, month, 15), QTime(0, 0), Qt::UTC);
        names << formatter->stringWithDate(date, 0.0, {}).toLower();
    }
    cache.insert(identifier, names);
    return names;
}

} // namespace

// The entries the readers use, taken out of a dictionary once rather than looked up by key
// for every text read.
struct TSLiteralReader::Entries {
    QString decimalSeparator;
    QString thousandsSeparator;
    QString dateSeparator;
    QString timeSeparator;
    QString millisecondSeparator;
    QString ordering;
    QVariant twoDigitsYear;
    QString monthLocale;

    // The plain number form: its decimal character, whether it can be read without the
    // date reader at all, and which of its characters stand in a separator (a text holding
    // one goes to the full readers).
    QChar decimal;
    bool plainNumbers = false;
    bool minusInSeparator = false;
    bool plusInSeparator = false;
    bool decimalInSeparator = false;

    // A date separator that numbers use too: a date then takes two of them, where a month
    // name counts as one.
    bool dateSeparatorIsAmbiguous() const
    {
        return dateSeparator == decimalSeparator || dateSeparator == QLatin1String("/") || dateSeparator == QLatin1String("-");
    }

    // Made on the first month name read.
    mutable std::once_flag monthsMade;
    mutable QStringList months;

    const QStringList& monthNames() const
    {
        std::call_once(monthsMade, [this] { months = monthNamesForIdentifier(monthLocale); });
        return months;
    }
};

// The entries of the dictionary last asked for on this thread. The cache keeps a copy of that
// dictionary, so sharing its data means the same contents: a changed dictionary (or a switch
// of the user's settings, which makes a new one) no longer shares it.
std::shared_ptr<const TSLiteralReader::Entries> TSLiteralReader::entriesOf(const QVariantMap& locale)
{
    struct Cache {
        QVariantMap source;
        std::shared_ptr<const Entries> entries;
    };
    thread_local Cache cache;
    if (cache.entries && cache.source.isSharedWith(locale))
        return cache.entries;
    auto entries = std::make_shared<Entries>();
    entries->decimalSeparator = localeEntry(locale, NSDecimalSeparator);
    entries->thousandsSeparator = localeEntry(locale, NSThousandsSeparator);
    entries->dateSeparator = localeEntry(locale, TSDateSeparator);
    entries->timeSeparator = localeEntry(locale, TSTimeSeparator);
    entries->millisecondSeparator = localeEntry(locale, TSMillisecondSeparator);
    entries->ordering = localeEntry(locale, NSDateTimeOrdering);
    entries->twoDigitsYear = locale.value(TSTwoDigitsYear);
    entries->monthLocale = monthNameLocaleIdentifier(locale);

    const QChar decimal = firstCharacter(entries->decimalSeparator, u'.');
    entries->decimal = decimal;
    const QString separators = entries->dateSeparator + entries->timeSeparator + entries->thousandsSeparator;
    bool digitInSeparator = false;
    for (const QChar c : separators)
        digitInSeparator = digitInSeparator || (c >= u'0' && c <= u'9');
    entries->minusInSeparator = separators.contains(u'-');
    entries->plusInSeparator = separators.contains(u'+');
    entries->decimalInSeparator = separators.contains(decimal);
    entries->plainNumbers = !entries->dateSeparator.isEmpty() && !entries->timeSeparator.isEmpty() && !digitInSeparator
        && decimal != u'-' && decimal != u'+' && !(decimal >= u'0' && decimal <= u'9') && !decimal.isLetter();
    cache.source = locale;
    cache.entries = entries;
    return entries;
}

// What the strict reader found in one pass over the text.
struct TSLiteralReader::DateReading {
    bool negative = false;
    int day = 0;
    int month = 0;
    int year = 0;
    bool hasYear = false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0.0;
    int separators = 0;
    int timeParts = 0;
    // The whole text was read, and no field was out of range.
    bool complete = false;
};

bool containsDecimalDigit(QStringView text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

TSLiteralReader::TSLiteralReader(const QVariantMap& locale)
    : m_locale(locale)
{
    // The user's settings may change under an empty dictionary; any other is fixed.
    if (!m_locale.isEmpty())
        m_entries = entriesOf(m_locale);
}

std::shared_ptr<const TSLiteralReader::Entries> TSLiteralReader::entries() const
{
    return m_entries ? m_entries : entriesOf(TSLocale::defaultLocale());
}

QString TSLiteralReader::entry(const QString& key) const
{
    return localeEntry(localeOrDefault(m_locale), key);
}

int TSLiteralReader::fullYear(int year) const
{
    const QVariant value = entries()->twoDigitsYear;
    const int pivot = value.isValid() ? value.toInt() : 29;
    if (year >= 0 && year <= pivot)
        return year + 2000;
    if (year > pivot && year <= 99)
        return year + 1900;
    return year;
}

// --- Numbers ----------------------------------------------------------------------------

Ref<TSExpression> TSLiteralReader::parseNumber(const QString& givenText) const
{
    const std::shared_ptr<const Entries> held = entries();
    const Entries& e = *held;
    QString text = givenText;
    bool grouped = false;
    const QString& grouping = e.thousandsSeparator;
    if (!text.isEmpty() && !grouping.isEmpty()) {
        bool valid = true;
        bool found = false;
        qsizetype previous = -1;
        for (qsizetype at = text.indexOf(grouping); at >= 0; at = text.indexOf(grouping, at + grouping.size())) {
            found = true;
            if (text.size() - (at + grouping.size()) < 3)
                valid = false;
            if (previous >= 0 && at != previous + grouping.size() + 3)
                valid = false;
            previous = at;
        }
        if (found && valid) {
            text = text.trimmed();
            text.remove(grouping);
            grouped = true;
        }
    }

    if (m_maxSignificantDigits > 0 && text.size() > m_maxSignificantDigits && beyondSignificantDigits(text, m_maxSignificantDigits))
        return nullptr;

    TSTextScanner scanner(text, firstCharacter(e.decimalSeparator, u'.'));
    double value = 0.0;
    if (!scanner.scanDouble(&value) || !std::isfinite(value))
        return nullptr;
    if (grouped && std::fabs(value) < 1000.0)
        return nullptr;

    const QString trimmed = text.trimmed();
    qsizetype exponentAt = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (trimmed[i] == u'e' || trimmed[i] == u'E') {
            exponentAt = i;
            break;
        }
    Ref<TSExprNumber> number;
    if (exponentAt > 0) {
        TSTextScanner exponentScanner(QStringView(trimmed).mid(exponentAt + 1));
        int exponent = 0;
        exponentScanner.scanInt(&exponent);
        number = Ref<TSExprNumber>(TSExprScientific::numberWithDouble(value, exponent));
    } else {
        number = TSExprNumber::numberWithDouble(value);
    }
    number->setNegative(trimmed.startsWith(u'-'));

    Ref<TSExpression> result = number;
    if (!scanner.isAtEnd()) {
        scanner.skipBlanks();
        if (scanner.scanString(u"%")) {
            result = Ref<TSExpression>(TSExprPercent::wrapperForExpression(number.get()));
        }
    }
    return scanner.isAtEnd() ? result : nullptr;
}

Ref<TSExpression> TSLiteralReader::parsePlainNumber(QStringView text) const
{
    const std::shared_ptr<const Entries> held = entries();
    const Entries& e = *held;
    if (!e.plainNumbers || text.isEmpty())
        return nullptr;
    // The characters scanDouble() would collect, collected in the same pass that checks them.
    QVarLengthArray<char, 64> number;
    qsizetype i = 0;
    const QChar first = text.front();
    if (first == u'-' || first == u'+') {
        if (first == u'-' ? e.minusInSeparator : e.plusInSeparator)
            return nullptr;
        if (first == u'-')
            number.append('-');
        ++i;
    }
    bool digits = false;
    bool decimal = false;
    // Beyond the limit of significant digits only zeros may follow: the full reader refuses
    // the rest.
    if (m_maxSignificantDigits > 0 && text.size() > m_maxSignificantDigits && beyondSignificantDigits(text, m_maxSignificantDigits))
        return nullptr;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            number.append(char(c.unicode()));
            digits = true;
        } else if (c == e.decimal && !decimal && !e.decimalInSeparator) {
            number.append('.');
            decimal = true;
        } else {
            return nullptr;
        }
    }
    if (!digits)
        return nullptr;
    const double value = TSTextScanner::valueOfCollected(QByteArrayView(number.constData(), number.size()));
    if (!std::isfinite(value))
        return nullptr;
    Ref<TSExprNumber> node = TSExprNumber::numberWithDouble(value);
    node->setNegative(first == u'-');
    return node;
}

// --- Month names ------------------------------------------------------------------------

QStringList TSLiteralReader::monthNames() const
{
    return entries()->monthNames();
}

int TSLiteralReader::monthFromString(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    const QString lower = text.toLower();
    const std::shared_ptr<const Entries> e = entries();
    const QStringList& names = e->monthNames();
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty() && names[i].startsWith(lower))
            return i + 1;
    return 0;
}

// --- Strict dates -----------------------------------------------------------------------

TSLiteralReader::DateReading TSLiteralReader::readStrict(QStringView text, QStringView ordering) const
{
    const std::shared_ptr<const Entries> held = entries();
    const QString& dateSeparator = held->dateSeparator;
    const QString& timeSeparator = held->timeSeparator;
    const QString& fractionSeparator = held->millisecondSeparator;
    DateReading reading;
    TSTextScanner scanner(text, firstCharacter(held->decimalSeparator, u'.'));
    reading.negative = scanner.scanString(u"-");

    // One letter of the ordering; false stops the reading.
    auto readField = [&](QChar letter) {
        switch (letter.unicode()) {
        case 'D':
            scanner.scanInt(&reading.day);
            if (scanner.scanString(dateSeparator))
                ++reading.separators;
            return true;
        case 'M': {
            scanner.skipBlanks();
            const QStringView rest = scanner.rest();
            const qsizetype end = dateSeparator.isEmpty() ? -1 : rest.indexOf(dateSeparator);
            const QStringView piece = end < 0 ? rest : rest.left(end);
            if (piece.size() > 2) {
                reading.month = monthFromString(piece.toString());
                if (reading.month > 0) {
                    scanner.setPosition(scanner.position() + piece.size());
                    scanner.scanString(dateSeparator);
                    ++reading.separators;
                }
            } else {
                scanner.scanInt(&reading.month);
                if (scanner.scanString(dateSeparator))
                    ++reading.separators;
            }
            return true;
        }
        case 'Y': {
            int year = 0;
            reading.year = scanner.scanInt(&year) ? fullYear(year) : currentYear();
            reading.hasYear = true;
            if (scanner.scanString(dateSeparator))
                ++reading.separators;
            return true;
        }
        case 'H': {
            int hour = 0;
            if (!scanner.scanInt(&hour))
                return true;
            if (hour < 0)
                return false;
            reading.hour = hour;
            if (!scanner.scanString(timeSeparator))
                return true;
            int minute = 0;
            if (!scanner.scanInt(&minute) || minute < 0 || minute > 59)
                return false;
            reading.minute = minute;
            reading.timeParts = 1;
            if (scanner.scanString(timeSeparator)) {
                int second = 0;
                if (!scanner.scanInt(&second) || second < 0 || second > 59)
                    return false;
                reading.second = second;
                reading.timeParts = 2;
            }
            if (scanner.isAtEnd())
                return true;
            const QString rest = scanner.rest().trimmed().toString().toUpper();
            if (rest.startsWith(u"AM")) {
                scanner.scanString(scanner.rest().trimmed().left(2));
                if (reading.hour > 12)
                    return false;
                if (reading.hour == 12)
                    reading.hour = 0;
            } else if (rest.startsWith(u"PM")) {
                scanner.scanString(scanner.rest().trimmed().left(2));
                if (reading.hour <= 11)
                    reading.hour += 12;
            } else if (rest.size() == 1) {
                return false;
            } else if (!fractionSeparator.isEmpty() && rest.startsWith(fractionSeparator.toUpper())) {
                scanner.scanString(fractionSeparator);
                const QStringView digits = scanner.scanDigits();
                if (!digits.isEmpty())
                    reading.fraction = fractionValue(digits);
                if (reading.fraction > 0 && reading.timeParts == 1) {
                    reading.second = reading.minute;
                    reading.minute = reading.hour;
                    reading.hour = 0;
                }
            } else {
                return false;
            }
            return true;
        }
        default:
            return true;
        }
    };

    bool valid = true;
    for (QChar letter : ordering)
        if (!readField(letter)) {
            valid = false;
            break;
        }
    reading.complete = valid && !scanner.overflowed() && scanner.isAtEnd();
    return reading;
}

Ref<TSExprDate> TSLiteralReader::parseDate(const QString& givenText, double dateOffset) const
{
    const QStringView text = trimmedOfNonDateCharacters(givenText);
    const std::shared_ptr<const Entries> held = entries();
    const Entries& e = *held;
    const QString& timeSeparator = e.timeSeparator;
    const QStringView ordering = e.ordering.isEmpty() ? QStringView(u"MDYH") : QStringView(e.ordering);

    DateReading reading = readStrict(text, ordering);
    if (reading.separators == 0 && reading.timeParts == 0 && !timeSeparator.isEmpty() && text.contains(timeSeparator))
        reading = readStrict(text, u"H");

    const bool isDate = reading.separators >= (e.dateSeparatorIsAmbiguous() ? 2 : 1);
    if (!isDate && reading.timeParts == 0)
        return nullptr;
    if (!reading.complete)
        return nullptr;

    const double timeSeconds = double(reading.hour) * 3600.0 + double(reading.minute) * 60.0 + double(reading.second)
        + fractionMilliseconds(reading.fraction) / 1000.0;
    Ref<TSExprDate> node;
    if (isDate) {
        const int year = reading.hasYear ? reading.year : currentYear();
        if (reading.day < 1 || reading.day > 31 || reading.month < 1 || reading.month > 12 || year < 0 || year > 9999)
            return nullptr;
        const QDate day(year, reading.month, reading.day);
        if (!day.isValid())
            return nullptr;
        const double serial = doubleValueWithDateOffset(QDateTime(day, QTime(0, 0), Qt::UTC), dateOffset)
            + timeSeconds / SecondsPerDay;
        const QDateTime date = dateWithDouble(serial, dateOffset);
        if (!date.isValid())
            return nullptr;
        node = TSExprDate::dateWithCalendarDate(date);
    } else {
        const double serial = (reading.negative ? -timeSeconds : timeSeconds) / SecondsPerDay;
        const QDateTime date = dateWithDouble(serial, dateOffset);
        if (!date.isValid())
            return nullptr;
        node = Ref<TSExprDate>(TSExprTime::dateWithCalendarDate(date));
    }
    node->setHasMilliseconds(reading.fraction >= 0.001);
    return node;
}

Ref<TSExprDate> TSLiteralReader::parseISODate(const QString& givenText, double dateOffset)
{
    const QStringView text = trimmedOfNonDateCharacters(givenText);
    ISOReading iso;
    if (!readISODate(text, iso))
        return nullptr;
    const QDate day(iso.year, iso.month, iso.day);
    if (!day.isValid())
        return nullptr;
    const double seconds = double(iso.hour) * 3600.0 + double(iso.minute) * 60.0 + double(iso.second)
        + fractionMilliseconds(iso.fraction) / 1000.0;
    const double serial = doubleValueWithDateOffset(QDateTime(day, QTime(0, 0), Qt::UTC), dateOffset) + seconds / SecondsPerDay;
    const QDateTime date = dateWithDouble(serial, dateOffset);
    if (!date.isValid())
        return nullptr;
    Ref<TSExprDate> node = TSExprDate::dateWithCalendarDate(date);
    node->setHasMilliseconds(iso.fraction >= 0.001);
    return node;
}

// --- Lenient dates ----------------------------------------------------------------------

Ref<TSExprDate> TSLiteralReader::parseDateFromString(const QString& text, double dateOffset) const
{
    const std::shared_ptr<const Entries> held = entries();
    const Entries& e = *held;
    QString fields = e.ordering;
    if (fields.isEmpty())
        fields = QStringLiteral("MDYH");
    fields += QStringLiteral("ms");
    const QString& timeSeparator = e.timeSeparator;
    const QString& fractionSeparator = e.millisecondSeparator;
    const qsizetype hourField = fields.indexOf(u'H');
    const qsizetype secondField = fields.lastIndexOf(u's');

    std::vector<int> values(fields.size(), 0);
    std::vector<bool> isSet(fields.size(), false);
    double fraction = -1.0;
    TSTextScanner scanner(text, firstCharacter(e.decimalSeparator, u'.'));
    const bool negative = scanner.scanString(u"-");
    qsizetype field = 0;
    while (!scanner.isAtEnd() && field < fields.size()) {
        int value = 0;
        scanner.scanInt(&value);
        if (!scanner.isAtEnd()) {
            scanner.skipBlanks();
            const QChar next = scanner.rest().front();
            if (!next.isDigit()) {
                scanner.setPosition(scanner.position() + 1);
                const QString separator(next);
                if (separator == timeSeparator && hourField > field) {
                    field = hourField;
                } else if (separator == fractionSeparator) {
                    const QStringView digits = scanner.scanDigits();
                    if (!digits.isEmpty()) {
                        fraction = fractionValue(digits);
                        field = std::max(field, secondField);
                    }
                }
            }
        }
        values[field] = value;
        isSet[field] = true;
        ++field;
    }

    auto fieldValue = [&](QChar letter, bool* wasSet) {
        const qsizetype at = fields.indexOf(letter);
        *wasSet = at >= 0 && isSet[at];
        return *wasSet ? values[at] : 0;
    };
    bool hasDay, hasMonth, hasYear, hasHour, hasMinute, hasSecond;
    int day = fieldValue(u'D', &hasDay);
    int month = fieldValue(u'M', &hasMonth);
    int year = fieldValue(u'Y', &hasYear);
    int hour = fieldValue(u'H', &hasHour);
    int minute = fieldValue(u'm', &hasMinute);
    const int second = fieldValue(u's', &hasSecond);
    const int dateFields = int(hasDay) + int(hasMonth) + int(hasYear);
    const int timeFields = int(hasHour) + int(hasMinute) + int(hasSecond);
    const bool isDate = dateFields > 1;
    const bool isTime = timeFields > 1;
    if (!isDate && !isTime)
        return nullptr;

    double serial = 0.0;
    if (isDate) {
        if (dateFields == 2 && !hasYear) {
            if (month > 12) {
                year = month;
                month = day;
                day = 1;
            } else {
                year = currentYear();
            }
        } else if (dateFields == 2 && !hasDay) {
            day = 1;  // a month and a year: the month's first day
        }
        year = fullYear(year);
        // Fields the calendar would have to stretch (month 0, day 40) are no date.
        const QDate date(year, month, day);
        if (month < 1 || month > 12 || day < 1 || year < 0 || year > 9999 || !date.isValid())
            return nullptr;
        serial = doubleValueWithDateOffset(QDateTime(date, QTime(0, 0), Qt::UTC), dateOffset);
    } else {
        serial = doubleValueWithDateOffset(dateWithDouble(0.0, dateOffset), dateOffset);
    }
    if (isTime) {
        if (timeFields == 2 && !hasMinute) {
            minute = hour;
            hour = 0;
        }
        const double seconds = double(hour) * 3600.0 + double(minute) * 60.0 + double(second)
            + fractionMilliseconds(fraction) / 1000.0;
        if (isDate)
            serial += seconds / SecondsPerDay;
        else
            serial = (negative ? -seconds : seconds) / SecondsPerDay;
    }
    const QDateTime date = dateWithDouble(serial, dateOffset);
    if (!date.isValid() || scanner.overflowed())
        return nullptr;
    Ref<TSExprDate> node = isDate ? TSExprDate::dateWithCalendarDate(date) : Ref<TSExprDate>(TSExprTime::dateWithCalendarDate(date));
    node->setHasMilliseconds(isTime && fraction >= 0.001);
    return node;
}

// The strict reading counts a date only at a date separator or a month name, and a time only
// at a time separator: a text with neither (most numbers) need not be read as one.
bool TSLiteralReader::canBeDateOrTime(QStringView text) const
{
    const std::shared_ptr<const Entries> held = entries();
    const QString& dateSeparator = held->dateSeparator;
    const QString& timeSeparator = held->timeSeparator;
    if (dateSeparator.isEmpty() || timeSeparator.isEmpty() || text.contains(dateSeparator) || text.contains(timeSeparator))
        return true;
    // Without either separator only month names can make a date, each counting as one
    // separator: the one an ordering reads is too few where numbers use the date separator.
    if (held->dateSeparatorIsAmbiguous() && held->ordering.count(u'M') <= 1)
        return false;
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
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
    if (containsDecimalDigit(examined)) {
        if (Ref<TSExpression> plain = parsePlainNumber(examined))
            return plain;
        if (canBeDateOrTime(examined))
            if (Ref<TSExprDate> date = parseDate(examined, dateOffset))
                return date;
        if (Ref<TSExpression> number = parseNumber(examined))
            return number;
    }
    if (formula)
        return nullptr;
    return TSExprBoolean::booleanWithString(text, m_locale);
}
