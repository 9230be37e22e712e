#pragma once

#include <QDateTime>

// Serial day numbers. A serial counts days (the time of day as the fraction) from the origin
// of the workbook's date system; the workbook setting "dateOffset" is the number of seconds
// from that origin to the reference moment 2001-01-01 00:00:00 GMT. With the default offset
// (TSDocument::DefaultDateOffset) serial 0 is 1904-01-01 00:00 GMT.

// Seconds from 1970-01-01 00:00:00 GMT to the reference moment.
inline constexpr double TSReferenceDateSince1970 = 978307200.0;

// Seconds since the reference moment of a serial day number: 86400 × serial − dateOffset.
double secondsSinceReferenceWithDouble(double serial, double dateOffset);
// The serial day number of a moment given as seconds since the reference moment.
double doubleWithSecondsSinceReference(double seconds, double dateOffset);

// The date (in GMT) of a serial day number, to the millisecond; an invalid QDateTime when the
// serial names no representable moment (NaN, infinite or beyond the calendar's range).
QDateTime dateWithDouble(double serial, double dateOffset);
// The serial day number of a date; the date's time zone does not enter. NaN for an invalid date.
double doubleValueWithDateOffset(const QDateTime& date, double dateOffset);

// Milliseconds since 1970-01-01 00:00:00 GMT of a serial day number, rounded to the
// millisecond; false when the serial names no moment that the calendar can show.
bool unixMillisecondsWithDouble(double serial, double dateOffset, double* milliseconds);
