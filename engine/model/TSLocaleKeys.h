#pragma once

#include <QString>
#include <QVariantMap>

// Keys of the locale dictionaries that decide how formulas and literals are written.
// The engine's own keys are their own text; the NS* keys are the platform's regional
// setting names, used only as dictionary keys.
inline const QString TSLocaleType = QStringLiteral("LocaleType");
inline const QString TSArgumentSeparator = QStringLiteral("ArgumentSeparator");
inline const QString TSDateSeparator = QStringLiteral("DateSeparator");
inline const QString TSTimeSeparator = QStringLiteral("TimeSeparator");
inline const QString TSMillisecondSeparator = QStringLiteral("MillisecondSeparator");
inline const QString TSMinusSign = QStringLiteral("MinusSign");
inline const QString TSNegativePrefix = QStringLiteral("NegativePrefix");
inline const QString TSNegativeSuffix = QStringLiteral("NegativeSuffix");
inline const QString TSTwoDigitsYear = QStringLiteral("TwoDigitsYear");
inline const QString TSLocalizeFunctions = QStringLiteral("LocalizeFunctions");
inline const QString NSDecimalSeparator = QStringLiteral("NSDecimalSeparator");
inline const QString NSThousandsSeparator = QStringLiteral("NSThousandsSeparator");
inline const QString NSDateTimeOrdering = QStringLiteral("NSDateTimeOrdering");
inline const QString NSShortDateFormatString = QStringLiteral("NSShortDateFormatString");
inline const QString NSShortTimeDateFormatString = QStringLiteral("NSShortTimeDateFormatString");
inline const QString NSTimeFormatString = QStringLiteral("NSTimeFormatString");

inline const QString TSDefaultLocaleType = QStringLiteral("Default");
inline const QString TSInternalLocaleType = QStringLiteral("Internal");
inline const QString TSUniversalAccessLocaleType = QStringLiteral("UniversalAccess");

// The dictionary of formulas stored in the native file. Dictionaries are values here, so
// "the internal locale" is recognised by its type rather than by identity.
inline bool isInternalLocale(const QVariantMap& locale)
{
    return locale.value(TSLocaleType).toString() == TSInternalLocaleType;
}

// The text under the key, or the fallback when the dictionary has no such entry.
inline QString localeEntry(const QVariantMap& locale, const QString& key, const QString& fallback = QString())
{
    auto it = locale.constFind(key);
    return it == locale.constEnd() ? fallback : it->toString();
}
