#pragma once

#include "TSFunction.h"

// The date and time functions. Dates and serial day numbers convert with the "dateOffset"
// of the node's workbook; every date they make is in GMT.

#define TS_DATE_FUNCTION(Class, Name, Category)                        \
    TS_FUNCTION_CLASS(Class, TSFunction, Name)                         \
    static int functionCategory() { return Category; }                 \
    static const TSParameterDescriptions* parameterDescriptions();     \
    static bool validateParameter(TSExprList* parameter);

// DATE(year; month; day): months and days beyond the end run forward, zero and negative ones
// count back, by calendar arithmetic. Years 0 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
class TSFuncDate : public TSFunction {
    TS_DATE_FUNCTION(TSFuncDate, "DATE", 0x10)
    bool isDate() const override { return true; }
    QDateTime dateValue() const override;
    double doubleValue() const override;
};

// TIME(hour; minute; second): a time near the origin; nothing wraps.
class TSFuncTime : public TSFunction {
    TS_DATE_FUNCTION(TSFuncTime, "TIME", 0x20)
    bool isDate() const override { return true; }
    bool isTime() const override { return true; }
    QDateTime dateValue() const override;
    double doubleValue() const override;
};

// NOW and TODAY: the user's wall-clock date and time, or date, as a GMT date; volatile.
class TSFuncNow : public TSFunction {
    TS_DATE_FUNCTION(TSFuncNow, "NOW", 0x30)
    bool isDate() const override { return true; }
    bool isTransient() const override { return true; }
    QDateTime dateValue() const override;
    double doubleValue() const override;
};

class TSFuncToday : public TSFunction {
    TS_DATE_FUNCTION(TSFuncToday, "TODAY", 0x10)
    bool isDate() const override { return true; }
    bool isTransient() const override { return true; }
    QDateTime dateValue() const override;
    double doubleValue() const override;
};

// The fields of a date or serial day number; 0 when the argument names no date.
#define TS_DATE_COMPONENT(Class, Name, Category)   \
    TS_DATE_FUNCTION(Class, Name, Category)        \
    bool isNumber() const override { return true; } \
    double doubleValue() const override;

class TSFuncDay : public TSFunction {
    TS_DATE_COMPONENT(TSFuncDay, "DAY", 0x10)
};
class TSFuncMonth : public TSFunction {
    TS_DATE_COMPONENT(TSFuncMonth, "MONTH", 0x10)
};
class TSFuncYear : public TSFunction {
    TS_DATE_COMPONENT(TSFuncYear, "YEAR", 0x10)
};
class TSFuncHour : public TSFunction {
    TS_DATE_COMPONENT(TSFuncHour, "HOUR", 0x20)
};
class TSFuncMinute : public TSFunction {
    TS_DATE_COMPONENT(TSFuncMinute, "MINUTE", 0x20)
};
class TSFuncSecond : public TSFunction {
    TS_DATE_COMPONENT(TSFuncSecond, "SECOND", 0x20)
};

// WEEKDAY(date; type): type 1 counts Sunday 1 to Saturday 7, type 2 Monday 1 to Sunday 7,
// type 3 Monday 0 to Sunday 6; any other type is "#NUM!".
class TSFuncWeekday : public TSFunction {
    TS_DATE_COMPONENT(TSFuncWeekday, "WEEKDAY", 0x10)
};

// DATEVALUE(text) and TIMEVALUE(text): the date, or the time of day, a text names, read
// leniently as the workbook's parser reads dates and times in its locale (never as a
// formula). "#VALUE!" for a value that is no text and for a text that names no date.
class TSFuncDateValue : public TSFunction {
    TS_DATE_FUNCTION(TSFuncDateValue, "DATEVALUE", 0x10)
    bool isDate() const override { return true; }
    // The day at 00:00 GMT; the serial is truncated toward zero.
    QDateTime dateValue() const override;
    double doubleValue() const override;
};

class TSFuncTimeValue : public TSFunction {
    TS_DATE_FUNCTION(TSFuncTimeValue, "TIMEVALUE", 0x20)
    bool isDate() const override { return true; }
    bool isTime() const override { return true; }
    // The time of day on day 0; a serial below 1 (a bare time) stays as it was read.
    QDateTime dateValue() const override;
    double doubleValue() const override;
};
