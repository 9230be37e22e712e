#pragma once

#include <QDateTime>

// Serial day numbers: a date is 2001-01-01 00:00:00 GMT plus (86400 × serial − dateOffset)
// seconds, where dateOffset is the workbook setting "dateOffset" (3061152000.0 by default,
// which makes serial 0 the first of January 1904).

inline constexpr double TSDefaultDateOffset = 3061152000.0;

// The date of a serial day number, in UTC, rounded to the millisecond. Not-a-number,
// infinite and astronomically large serials give an invalid QDateTime.
QDateTime dateFromSerial(double serial, double dateOffset = TSDefaultDateOffset);

// The serial day number of a date (its time zone does not enter). An invalid date gives NaN.
double serialFromDate(const QDateTime& date, double dateOffset = TSDefaultDateOffset);

// 2001-01-01 00:00:00 GMT, the moment serial numbers count from.
QDateTime referenceDate();
