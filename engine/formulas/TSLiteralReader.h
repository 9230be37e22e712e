#pragma once

#include "RefCounted.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class TSExprDate;
class TSExpression;

// Reads literal values from text under a locale dictionary: numbers (also with grouping, an
// exponent or a trailing "%"), dates and times, and truth values. These are the readers of
// the workbook parser (TSParser), shared by cell input, quoted text used as a value and the
// text-to-value functions. Nothing here reads a formula or binds a reference, and nothing
// raises: a null result means that the text is not of the kind asked for.
//
// The dictionary supplies the decimal and thousands separators, the date field order
// (NSDateTimeOrdering), the date, time and millisecond separators, the two-digit-year pivot
// (TSTwoDigitsYear, 29 when absent) and the language of month names; an empty dictionary
// stands for the user's settings. A reader may be used from several threads at once.
// Whether the text holds a character of the Unicode decimal-digit class: cell input that has
// none is never a number or a date.
bool containsDecimalDigit(QStringView text);

class TSLiteralReader {
public:
    explicit TSLiteralReader(const QVariantMap& locale = {});

    const QVariantMap& locale() const { return m_locale; }
    // The length limit of number texts: beyond it only zeros may follow. -1: no limit.
    int maxSignificantDigitsForNumbers() const { return m_maxSignificantDigits; }
    void setMaxSignificantDigitsForNumbers(int digits) { m_maxSignificantDigits = digits; }

    // A number (TSExprNumber, its negative flag set for a leading "-"), a number with an
    // exponent (TSExprScientific) or a percentage (TSExprPercent around the typed number).
    // Grouping separators must stand every three digits, and a grouped number is at least
    // 1000. The whole text must be the number; one that is not finite is refused.
    Ref<TSExpression> parseNumber(const QString& text) const;
    // The common field, read in one pass: ASCII digits with an optional leading sign and at
    // most one decimal separator, nothing else. It gives the node that parseNumber() gives
    // for a text that no date reading takes, and nothing for any other text, which is then
    // for the full readers to decide.
    Ref<TSExpression> parsePlainNumber(QStringView text) const;
    // The strict reading of a date, a date and time, or a time or duration (TSExprTime) as typed
    // into a cell: the fields in the locale's order, the whole text consumed.
    Ref<TSExprDate> parseDate(const QString& text, double dateOffset) const;
    // ISO 8601 (2026-12-19, 2026-12-19 14:30, 2026-12-19T14:30:00), which cell input reads in
    // every locale beside the locale's own forms. Text used as a value in formulas keeps the
    // locale's forms only.
    static Ref<TSExprDate> parseISODate(const QString& text, double dateOffset);
    // The lenient reading of a date or time found at the start of a text: numbers separated by
    // any character, text after the last field ignored. A day or month outside the calendar
    // gives nothing.
    Ref<TSExprDate> parseDateFromString(const QString& text, double dateOffset) const;
    // The literal kinds of cell input: after optional blanks and an "=", text with a digit is
    // read as a date, then as a number; other text as a truth value in the locale's words.
    // Forced text (a leading apostrophe), formulas and plain text give nothing.
    Ref<TSExpression> parseLiteral(const QString& text, double dateOffset) const;

    // 1 to 12 for the first month whose full name in the locale's language begins with the
    // text (in any letter case); 0 for none, and for the empty text.
    int monthFromString(const QString& text) const;
    // The twelve full month names of the locale's language, in lower case.
    QStringList monthNames() const;
    // Whether the strict date reader can take the text at all: it needs a date or a time
    // separator, or, where the date separator is not one that numbers use too, a letter of
    // a month name.
    bool canBeDateOrTime(QStringView text) const;

private:
    struct DateReading;
    struct Entries;
    static std::shared_ptr<const Entries> entriesOf(const QVariantMap& locale);
    // The entries of the reader's dictionary, taken out once; those of the user's settings
    // when the dictionary is empty.
    std::shared_ptr<const Entries> entries() const;
    DateReading readStrict(QStringView text, QStringView ordering) const;
    QString entry(const QString& key) const;
    int fullYear(int year) const;

    QVariantMap m_locale;
    std::shared_ptr<const Entries> m_entries;
    int m_maxSignificantDigits = -1;
};
