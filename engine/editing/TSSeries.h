#pragma once

#include <optional>

// The steps of a fill series over serial values (numbers, or dates as serial day numbers).
class TSSeries {
public:
    enum Type { Linear = 0, Growth = 1, Date = 2 };
    enum DateUnit { Day = 0, Weekday = 1, Month = 2, Year = 3 };

    // The value after v: added, multiplied or stepped by date unit; no increment, or a type
    // or unit outside the lists, repeats v. Weekday steps skip Saturdays and Sundays and keep
    // the time of day; month and year steps move the calendar date.
    static double nextValue(double v, std::optional<double> increment, int type, int dateUnit, double dateOffset);
    // Whether v may be written in a series that starts at s and ends at `end`: a rising one
    // (end above s) up to end, a falling one down to it; with end equal to s nothing is.
    static bool withinEnd(double v, std::optional<double> end, double s)
    {
        if (!end)
            return true;
        const double e = *end;
        return (e >= v && e > s) || (v >= e && s > e);
    }
};
