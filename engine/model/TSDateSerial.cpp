#include "TSDateSerial.h"

#include <cmath>

namespace {

// Milliseconds from 1970-01-01 to 2001-01-01.
constexpr qint64 ReferenceMSecs = 978307200000LL;
// Far beyond any calendar a sheet shows, well inside what QDateTime and qint64 hold.
constexpr double LimitMSecs = 1e17;

} // namespace

QDateTime referenceDate()
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceMSecs, Qt::UTC);
}

QDateTime dateFromSerial(double serial, double dateOffset)
{
    const double msecs = std::round((86400.0 * serial - dateOffset) * 1000.0);
    if (!std::isfinite(msecs) || std::fabs(msecs) > LimitMSecs)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(ReferenceMSecs + qint64(msecs), Qt::UTC);
}

double serialFromDate(const QDateTime& date, double dateOffset)
{
    if (!date.isValid())
        return std::nan("");
    const double seconds = double(date.toMSecsSinceEpoch() - ReferenceMSecs) / 1000.0;
    return (seconds + dateOffset) / 86400.0;
}
