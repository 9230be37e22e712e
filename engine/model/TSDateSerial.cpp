#include "TSDateSerial.h"

#include <cmath>

namespace {
constexpr double SecondsPerDay = 86400.0;
// About 5.7 million years either side of 1970: the range in which the calendar computes
// fields (and far inside QDateTime's).
constexpr double MaxMilliseconds = 1.8e17;
}

double secondsSinceReferenceWithDouble(double serial, double dateOffset)
{
    return SecondsPerDay * serial - dateOffset;
}

double doubleWithSecondsSinceReference(double seconds, double dateOffset)
{
    return (seconds + dateOffset) / SecondsPerDay;
}

bool unixMillisecondsWithDouble(double serial, double dateOffset, double* milliseconds)
{
    const double ms = std::round((secondsSinceReferenceWithDouble(serial, dateOffset) + TSReferenceDateSince1970) * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) > MaxMilliseconds)
        return false;
    *milliseconds = ms;
    return true;
}

QDateTime dateWithDouble(double serial, double dateOffset)
{
    double ms = 0;
    if (!unixMillisecondsWithDouble(serial, dateOffset, &ms))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

double doubleValueWithDateOffset(const QDateTime& date, double dateOffset)
{
    if (!date.isValid())
        return std::nan("");
    const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - TSReferenceDateSince1970;
    return doubleWithSecondsSinceReference(seconds, dateOffset);
}
