#include "TSCalendarFormat.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace {

const char* const WeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MonthNames[] = {"January", "February", "March", "April", "May", "June",
                                  "July", "August", "September", "October", "November", "December"};

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString timeZoneOffset(int offsetSeconds)
{
    const int minutes = offsetSeconds / 60;
    const int magnitude = minutes < 0 ? -minutes : minutes;
    return QLatin1Char(minutes < 0 ? '-' : '+') + padded(magnitude / 60, 2) + padded(magnitude % 60, 2);
}

} // namespace

QString formatCalendarDate(const QDateTime& date, const QString& format)
{
    if (!date.isValid())
        return QString();
    const QDate day = date.date();
    const QTime time = date.time();
    QString out;
    out.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char code = format[i + 1].toLatin1();
        ++i;
        switch (code) {
        case '%': out += QLatin1Char('%'); break;
        case 'a': out += QLatin1String(WeekdayNames[day.dayOfWeek() % 7]).left(3); break;
        case 'A': out += QLatin1String(WeekdayNames[day.dayOfWeek() % 7]); break;
        case 'b': out += QLatin1String(MonthNames[day.month() - 1]).left(3); break;
        case 'B': out += QLatin1String(MonthNames[day.month() - 1]); break;
        case 'd': out += padded(day.day(), 2); break;
        case 'e': out += QString::number(day.day()); break;
        case 'F': out += padded(time.msec(), 3); break;
        case 'H': out += padded(time.hour(), 2); break;
        case 'I': out += padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2); break;
        case 'j': out += padded(day.dayOfYear(), 3); break;
        case 'm': out += padded(day.month(), 2); break;
        case 'M': out += padded(time.minute(), 2); break;
        case 'p': out += QLatin1String(time.hour() < 12 ? "AM" : "PM"); break;
        case 'S': out += padded(time.second(), 2); break;
        case 'w': out += QString::number(day.dayOfWeek() % 7); break;
        case 'y': out += padded(day.year() % 100 < 0 ? -(day.year() % 100) : day.year() % 100, 2); break;
        case 'Y': out += QString::number(day.year()); break;
        case 'Z': out += date.offsetFromUtc() == 0 ? QStringLiteral("GMT") : date.timeZoneAbbreviation(); break;
        case 'z': out += timeZoneOffset(date.offsetFromUtc()); break;
        default:
            out += QLatin1Char('%');
            out += format[i];
            break;
        }
    }
    return out;
}
