#pragma once

#include <QString>
#include <QVariantMap>

// Keys of a locale dictionary. The NS... keys keep the names of the platform's
// regional-settings keys, so dictionaries read the same wherever they come from.
inline const QString TSLocaleType = QStringLiteral("LocaleType");
inline const QString TSDateSeparator = QStringLiteral("DateSeparator");
inline const QString TSTimeSeparator = QStringLiteral("TimeSeparator");
inline const QString TSMillisecondSeparator = QStringLiteral("MillisecondSeparator");
inline const QString TSMinusSign = QStringLiteral("MinusSign");
inline const QString TSNegativePrefix = QStringLiteral("NegativePrefix");
inline const QString TSNegativeSuffix = QStringLiteral("NegativeSuffix");
inline const QString TSTwoDigitsYear = QStringLiteral("TwoDigitsYear");
inline const QString TSArgumentSeparator = QStringLiteral("ArgumentSeparator");
inline const QString TSLocalizeFunctions = QStringLiteral("LocalizeFunctions");
inline const QString NSDateTimeOrdering = QStringLiteral("NSDateTimeOrdering");
inline const QString NSShortDateFormatString = QStringLiteral("NSShortDateFormatString");
inline const QString NSShortTimeDateFormatString = QStringLiteral("NSShortTimeDateFormatString");
inline const QString NSTimeFormatString = QStringLiteral("NSTimeFormatString");
inline const QString NSDecimalSeparator = QStringLiteral("NSDecimalSeparator");
inline const QString NSThousandsSeparator = QStringLiteral("NSThousandsSeparator");

// Values of TSLocaleType for the built-in dictionaries; a dictionary made from a
// locale identifier holds the identifier instead.
inline const QString TSDefaultLocaleType = QStringLiteral("Default");
inline const QString TSInternalLocaleType = QStringLiteral("Internal");
inline const QString TSExcelLocaleType = QStringLiteral("Excel");
inline const QString TSOpenDocumentLocaleType = QStringLiteral("OpenDocument");
inline const QString TSAppleWorksLocaleType = QStringLiteral("AppleWorks");
inline const QString TSUniversalAccessLocaleType = QStringLiteral("UniversalAccess");

// Hands out the locale dictionaries that decide how numbers, dates, times and
// argument lists are written. Every dictionary is made once, on first request,
// and kept for the life of the process, so the references returned stay valid;
// all operations may be called from any thread.
class TSLocale {
public:
    TSLocale() = delete;

    // The user's settings, taken from the process locale (ICU's default locale).
    static const QVariantMap& defaultLocale();
    // The fixed form of formulas in the native file; always the same object.
    static const QVariantMap& internalLocale();
    static const QVariantMap& excelLocale();
    static const QVariantMap& openDocumentLocale();
    static const QVariantMap& appleWorksLocale();
    // The Default dictionary typed "UniversalAccess": printers write spoken words.
    static const QVariantMap& universalAccessLocale();
    // The dictionary of one platform locale ("de_DE", "fr-FR"...), cached per identifier.
    // An identifier that names no locale known to the platform gives a copy of the
    // Default dictionary.
    static const QVariantMap& localeWithLocaleIdentifier(const QString& identifier);

    // The process-wide switch that allows translated function names and boolean texts.
    static bool localizeFunctions();
    // Stores the switch, then calls every registered observer (the boolean literals
    // re-read their texts there).
    static void setLocalizeFunctions(bool localize);
    static void addLocalizeFunctionsObserver(void (*observer)());

    // Converts a date or date-and-time format in calendar notation to the engine's
    // form: no "1" flags, "%d" and "%Y" for every day and year, seconds after the
    // minutes. Each out parameter that is given and still empty receives the first
    // date separator, the time separator or the field ordering ("MDYH").
    static QString convertDateFormatString(const QString& format, QString* separator,
                                           QString* timeSeparator, QString* ordering);
    // Replaces the hour directives of a time format by the elapsed-hour codes.
    static QString convertTimeFormatString(const QString& format);
    // Converts an ICU (UTS #35) date pattern to calendar notation ("dd.MM.yy" gives
    // "%d.%m.%Y").
    static QString convertFormatterString(const QString& pattern);

    // For tests: the Default, AppleWorks and UniversalAccess dictionaries are made
    // again, on their next request, from this locale instead of the process locale
    // (an empty identifier returns to the process locale). Earlier references stay valid.
    static void setSystemLocaleIdentifierForTesting(const QString& identifier);
};
