#pragma once

// Private to the formatters: the ICU objects behind them. Each is built once from a
// formatter's settings and then only read, so formatting from another thread is safe.

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

inline icu::UnicodeString toUnicode(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

inline QString toQString(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// The identifier of the user's current locale ("en_US_POSIX" for the C locale).
QString currentLocaleIdentifier();
// The locale of an identifier when it is set and known to ICU, else the current locale.
icu::Locale resolvedLocale(const QString& identifier);

// Whether the symbols write the digits 0 to 9 as ASCII ones.
bool hasLatinDigitSymbols(const icu::DecimalFormatSymbols& symbols);

// Elapsed hours into a date text: "[##]" takes the hours with at least two digits, "[#]"
// the hours as they are (each only when asked), and a negative value's text gets a minus
// sign in front unless it has one.
QString withElapsedHours(QString text, double serial, bool twoDigits, bool oneDigit);

// A configured DecimalFormat and the immutable formatter it stands for.
class TSICUNumberFormat {
public:
    // Takes a fully configured format; null when ICU cannot give its formatter.
    static std::unique_ptr<TSICUNumberFormat> adopt(std::unique_ptr<icu::DecimalFormat> format, const QString& pattern);

    QString format(double value) const;
    // The pattern as the formatter built it.
    const QString& pattern() const { return m_pattern; }
    const icu::DecimalFormat& decimalFormat() const { return *m_format; }

private:
    TSICUNumberFormat() = default;
    std::unique_ptr<icu::DecimalFormat> m_format;
    const icu::number::LocalizedNumberFormatter* m_formatter = nullptr;
    QString m_pattern;
};

// A DecimalFormat of the given style for the locale, with the pattern when one is given (null
// when ICU cannot make it).
std::unique_ptr<icu::DecimalFormat> createDecimalFormat(const icu::Locale& locale, UNumberFormatStyle style, const QString& pattern = QString());

// A SimpleDateFormat in GMT on the proleptic Gregorian calendar, with its own calendar
// for formatting, guarded so that two threads may share it.
class TSICUDateFormat {
public:
    // A format with the locale's date and time styles (ICU style codes; both kNone gives the
    // empty pattern), or with a pattern. Null when ICU cannot make it.
    static std::unique_ptr<TSICUDateFormat> createWithStyles(const icu::Locale& locale, int dateStyle, int timeStyle);
    static std::unique_ptr<TSICUDateFormat> createWithPattern(const icu::Locale& locale, const QString& pattern);

    struct Result {
        QString text;
        int month = 0; // 1 to 12
    };
    // The text of a moment given as milliseconds since 1970 (GMT).
    Result format(double unixMilliseconds) const;

    QString pattern() const;
    // Only while the owner is being built or changed, never while it is in use.
    void applyPattern(const QString& pattern);

    // The locale's full month names in formatting context, January first.
    QStringList monthNames() const;

private:
    TSICUDateFormat() = default;
    bool finish();

    std::unique_ptr<icu::SimpleDateFormat> m_format;
    mutable std::mutex m_mutex;
    std::unique_ptr<icu::Calendar> m_calendar;
};
