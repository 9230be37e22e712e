/*
 * Computes the date and time functions of a sheet, each value being available as a calendar date
 * and as a serial day number. DATE, NOW and TODAY build the date first and derive the serial from
 * it; TIME, DATEVALUE and TIMEVALUE work out the serial first and turn it into a date. Both
 * directions use the function's dateOffset, so the two forms agree. Dates are held in GMT
 * throughout, which keeps daylight saving changes out of the arithmetic. Arguments that do not fit
 * raise an error, but the component functions and WEEKDAY put a default in place of an invalid
 * date.
 */
#include "TSDateFunctions.h"

#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSLiteralReader.h"
#include "TSParser.h"
#include "TSSheet.h"
#include "TSExprList.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace {

// Months and days beyond these move a date out of every calendar a workbook can show.
constexpr double MaximumMonths = 12.0 * 400000.0;
// The limits come to 4,800,000 months and 146,400,000 days, so values that pass them fit the
// integer casts in DATE.
constexpr double MaximumDays = 366.0 * 400000.0;

// The user's wall-clock time now, with its fields stored as GMT.
QDateTime shiftedNow()
{
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
    const QDateTime local = QDateTime::currentDateTime();
    // The fields are relabelled, not converted: 14:30 local time becomes 14:30 GMT. A conversion
    // with toUTC would shift the hour and perhaps the day.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The argument's date in GMT; invalid when it names none.
QDateTime argumentDate(const TSFunction& function, int index)
{
    // An invalid date is handed back without raising, and the callers choose the substitute: 0 for
    // the components, the day of serial 0 for WEEKDAY.
    const QDateTime date = function.expressionAtIndex(index)->dateValue();
    return date.isValid() ? date.toUTC() : QDateTime();
}

bool noArgumentsOrEmptyList(const TSExprList* parameter)
{
    return !parameter || parameter->count() == 0;
}

// The serial day of the date or time the text argument names, read with the workbook's
// parser (the user's settings without a workbook).
double parsedSerial(const TSFunction& function)
{
    const TSExpression* argument = function.expressionAtIndex(0);
    if (argument->isError())
        TSFunction::raiseErrorOf(argument);
    // No argument other than a text gets past this block. The number is read only for the error it
    // may raise, and its value is dropped.
    if (!argument->isString()) {
        // A value that fails raises its own error.
        if (argument->isNumber() || argument->isDate() || argument->isBoolean())
            (void)argument->doubleValue();
        TSExprWrongDataType::sharedInstance()->raiseException();
    }
    const QString text = argument->stringValueWithLocaleIdentifier(QString());
    // The same offset serves the parsing and the conversion back to a serial; with different ones
    // the result would be off by whole days.
    const double offset = function.dateOffset();
    TSSheet* sheet = function.sheet();
    TSDocument* document = sheet ? sheet->document() : nullptr;
    const Ref<TSExpression> parsed = document ? document->parser()->parseDateFromString(text, offset)
                                              : Ref<TSExpression>(TSLiteralReader().parseDateFromString(text, offset));
    // A text that names no date becomes NaN, so the one finite test below covers it as well.
    const double serial = parsed ? doubleValueWithDateOffset(parsed->dateValue(), offset) : std::nan("");
    if (!std::isfinite(serial))
        TSExprWrongDataType::sharedInstance()->raiseException();
    return serial;
}

QDateTime validDate(const TSFunction& function, double serial)
{
    const QDateTime date = dateWithDouble(serial, function.dateOffset());
    if (!date.isValid())
        TSExprWrongDataType::sharedInstance()->raiseException();
    return date;
}

} // namespace

// --- DATE

TS_NUMBER_PARAMETERS(TSFuncDate, 3, 3, "year", "month", "day")

QDateTime TSFuncDate::dateValue() const
{
    // All three arguments are checked, left to right, before any value is read.
    for (int i = 0; i < 3; ++i)
        checkForNumberAtIndex(i);
    // Fractions are cut toward zero: 2024.9 counts as 2024, and month -1.5 as -1.
    double year = std::trunc(expressionAtIndex(0)->doubleValue());
    const double month = std::trunc(expressionAtIndex(1)->doubleValue());
    const double day = std::trunc(expressionAtIndex(2)->doubleValue());
    // A year before the common era has no date here; months and days may count back.
    if (!(year >= 0.0) || year > 400000.0)
        raiseValueRangeAtIndex(0);
    // The negated comparison also catches NaN, which would slip through a plain "greater than"
    // test and reach the integer cast.
    if (!(std::fabs(month) <= MaximumMonths))
        raiseValueRangeAtIndex(1);
    if (!(std::fabs(day) <= MaximumDays))
        raiseValueRangeAtIndex(2);
    // Short years are completed: 0 to 29 become 2000 to 2029 and 30 to 99 become 1930 to 1999, so
    // 24 means 2024 and 85 means 1985. Years from 100 on stay as given.
    if (year <= 29.0)
        year += 2000.0;
    else if (year <= 99.0)
        year += 1900.0;
    // Counting from January 1 lets months and days overflow either way: 2024, 14, 1 gives February
    // 1, 2025, and 2024, 3, 0 gives February 29, 2024. Months go first, while the day is still 1,
    // because addMonths would shorten a later day to fit the month.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month) - 1).addDays(qint64(day) - 1);
    if (!date.isValid())
        raiseValueRangeAtIndex(-1);
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

double TSFuncDate::doubleValue() const
{
    return finiteResult(doubleValueWithDateOffset(dateValue(), dateOffset()));
}

// --- TIME

TS_NUMBER_PARAMETERS(TSFuncTime, 3, 3, "hour", "minute", "second")

double TSFuncTime::doubleValue() const
{
    for (int i = 0; i < 3; ++i)
        checkForNumberAtIndex(i);
    const double hours = std::trunc(expressionAtIndex(0)->doubleValue());
    const double minutes = std::trunc(expressionAtIndex(1)->doubleValue());
    const double seconds = std::trunc(expressionAtIndex(2)->doubleValue());
    // The units carry into one another over the 86400 seconds of a day: 0, 90, 0 and 1, 30, 0 both
    // give 5400 / 86400 = 0.0625.
    return finiteResult((hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0);
}

QDateTime TSFuncTime::dateValue() const
{
    const QDateTime date = dateWithDouble(doubleValue(), dateOffset());
    if (!date.isValid())
        raiseValueRangeAtIndex(-1);
    return date;
}

// --- NOW and TODAY

const TSParameterDescriptions* TSFuncNow::parameterDescriptions()
{
    return nullptr;
}

bool TSFuncNow::validateParameter(TSExprList* parameter)
{
    return noArgumentsOrEmptyList(parameter);
}

QDateTime TSFuncNow::dateValue() const
{
    return shiftedNow();
}

double TSFuncNow::doubleValue() const
{
    // Each call reads the clock again, so two readings of one function may differ slightly.
    return doubleValueWithDateOffset(dateValue(), dateOffset());
}

const TSParameterDescriptions* TSFuncToday::parameterDescriptions()
{
    return nullptr;
}

bool TSFuncToday::validateParameter(TSExprList* parameter)
{
    return noArgumentsOrEmptyList(parameter);
}

QDateTime TSFuncToday::dateValue() const
{
    // The day is the user's local one, set to midnight, so the serial changes when the local date
    // does and not at midnight GMT.
    return QDateTime(shiftedNow().date(), QTime(0, 0), Qt::UTC);
}

double TSFuncToday::doubleValue() const
{
    return doubleValueWithDateOffset(dateValue(), dateOffset());
}

// --- Components

#define TS_DATE_COMPONENT_VALUE(Class, Field)                  \
    TS_NUMBER_PARAMETERS(Class, 1, 1, "number")                \
    double Class::doubleValue() const                          \
    {                                                          \
        checkForNumberAtIndex(0);                              \
        const QDateTime date = argumentDate(*this, 0);         \
        return date.isValid() ? double(date.Field) : 0.0;      \
    }

// The second macro argument is appended to the date, so this one reads date.date().day(). An
// argument without a valid date gives 0 rather than an error.
TS_DATE_COMPONENT_VALUE(TSFuncDay, date().day())
TS_DATE_COMPONENT_VALUE(TSFuncMonth, date().month())
TS_DATE_COMPONENT_VALUE(TSFuncYear, date().year())
TS_DATE_COMPONENT_VALUE(TSFuncHour, time().hour())
TS_DATE_COMPONENT_VALUE(TSFuncMinute, time().minute())
TS_DATE_COMPONENT_VALUE(TSFuncSecond, time().second())

// --- WEEKDAY

const TSParameterDescriptions* TSFuncWeekday::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("number")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("weekday_type"), true),
    };
    return &descriptions;
}

bool TSFuncWeekday::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 2);
}

double TSFuncWeekday::doubleValue() const
{
    const bool typed = count() > 1;
    if (typed)
        checkForNumberAtIndex(1);
    // An invalid date is replaced by the day of serial 0 in the workbook's date system, so a
    // weekday still results.
    QDateTime date = argumentDate(*this, 0);
    if (!date.isValid())
        date = dateWithDouble(0.0, dateOffset());
    const double type = typed ? doubleValueAtIndex(1) : 1.0;
    // 0 for Sunday to 6 for Saturday.
    const int weekday = date.date().dayOfWeek() % 7;
    // Types 1, 2 and 3 number Sunday as 1, 7 and 6, and Monday as 2, 1 and 0. The type is not
    // truncated, so 2.5 matches none of them and raises below.
    if (type == 1.0)
        return weekday + 1;
    if (type == 2.0)
        return weekday == 0 ? 7 : weekday;
    if (type == 3.0)
        return weekday == 0 ? 6 : weekday - 1;
    raiseValueRangeAtIndex(1);
}

// --- DATEVALUE and TIMEVALUE

const TSParameterDescriptions* TSFuncDateValue::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Text, QStringLiteral("date_text"))};
    return &descriptions;
}

bool TSFuncDateValue::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

QDateTime TSFuncDateValue::dateValue() const
{
    // The time of day is cut off before the conversion, so the date falls on the start of the day.
    return validDate(*this, std::trunc(parsedSerial(*this)));
}

double TSFuncDateValue::doubleValue() const
{
    return std::trunc(parsedSerial(*this));
}

const TSParameterDescriptions* TSFuncTimeValue::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Text, QStringLiteral("time_text"))};
    return &descriptions;
}

bool TSFuncTimeValue::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

double TSFuncTimeValue::doubleValue() const
{
    const double serial = parsedSerial(*this);
    // Only the part within the day is kept: 45000.75 gives 0.75. A serial below 1 has no whole
    // days to remove and is returned unchanged.
    return serial >= 1.0 ? serial - std::trunc(serial) : serial;
}

QDateTime TSFuncTimeValue::dateValue() const
{
    // The date is built from the day fraction alone, so a date named in the text does not survive
    // in it.
    return validDate(*this, doubleValue());
}
