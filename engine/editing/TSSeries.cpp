/*
 * Computes the next value of a fill series from the current one, keeping no state between calls.
 * Weekday steps look up only the day of the week and add whole days to the serial number, while
 * month and year steps convert to a calendar date and back. A date that cannot be converted gives
 * v back.
 */
#include "TSSeries.h"

#include "TSDateSerial.h"

#include <cmath>

namespace {

double weekdaysLater(double v, double increment, double dateOffset)
{
    long long n = static_cast<long long>(std::trunc(increment));
    if (n <= 0)
        return v;
    const QDateTime date = dateWithDouble(v, dateOffset);
    if (!date.isValid())
        return v;
    int dow = date.date().dayOfWeek() % 7; // 0 Sunday .. 6 Saturday
    long long weeks = 0;
    if (n > 5) {
        weeks = n / 5;
        n %= 5;
        // A remainder of 0 becomes five single steps, so a weekend start still ends on a weekday:
        // ten steps from a Sunday are five to Friday plus one week.
        if (n == 0) {
            --weeks;
            n = 5;
        }
    }
    // Saturday counts as Sunday, so one step lands on Monday, two days on.
    if (dow == 6) {
        v += 1;
        dow = 0;
    }
    for (long long i = 0; i < n; ++i) {
        v += 1;
        dow = (dow + 1) % 7;
        if (dow == 6) {
            v += 2;
            dow = 1;
        }
    }
    return v + 7.0 * double(weeks);
}

double calendarLater(double v, double increment, bool years, double dateOffset)
{
    const QDateTime date = dateWithDouble(v, dateOffset);
    if (!date.isValid())
        return v;
    const double step = std::trunc(increment);
    if (std::fabs(step) > 1e6)
        return v;
    const int n = int(step);
    // Qt clamps to the month's last day: January 31 plus one month is the end of February.
    const QDateTime moved = years ? date.addYears(n) : date.addMonths(n);
    return moved.isValid() ? doubleValueWithDateOffset(moved, dateOffset) : v;
}

} // namespace

double TSSeries::nextValue(double v, std::optional<double> increment, int type, int dateUnit, double dateOffset)
{
    if (!increment)
        return v;
    const double i = *increment;
    switch (type) {
    case Linear:
        return v + i;
    case Growth:
        return v * i;
    case Date:
        switch (dateUnit) {
        case Day:
            return v + i;
        case Weekday:
            return weekdaysLater(v, i, dateOffset);
        case Month:
            return calendarLater(v, i, false, dateOffset);
        case Year:
            return calendarLater(v, i, true, dateOffset);
        default:
            return v;
        }
    default:
        return v;
    }
}
