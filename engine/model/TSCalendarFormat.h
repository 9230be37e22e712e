#pragma once

class QDateTime;
class QString;

// Prints a date with a calendar format ("%m/%d/%Y %H:%M:%S", the notation of the locale
// dictionaries' date and time formats), reading the fields in the date's own time zone.
// Codes: %% %a %A %b %B %d %e %F %H %I %j %m %M %p %S %w %y %Y %Z %z; names are the
// English ones. Any other text, unknown codes and the bracketed elapsed-hour codes
// ("[#]", "[**]") are copied unchanged; an invalid date prints as the empty text. Pure
// function: safe from any thread.
QString formatCalendarDate(const QDateTime& date, const QString& format);
