#pragma once

#include "TSLocale.h"

// Reading locale dictionaries. Dictionaries are values here, so the internal locale is
// recognised by its type rather than by identity.
inline bool isInternalLocale(const QVariantMap& locale)
{
    return locale.value(TSLocaleType).toString() == TSInternalLocaleType;
}

// A dictionary that asks for spoken formula texts.
inline bool isUniversalAccessLocale(const QVariantMap& locale)
{
    return locale.value(TSLocaleType).toString() == TSUniversalAccessLocaleType;
}

// An empty dictionary stands for none: the user's settings.
inline const QVariantMap& localeOrDefault(const QVariantMap& locale)
{
    return locale.isEmpty() ? TSLocale::defaultLocale() : locale;
}

// The text under the key, or the fallback when the dictionary has no such entry.
inline QString localeEntry(const QVariantMap& locale, const QString& key, const QString& fallback = QString())
{
    auto it = locale.constFind(key);
    return it == locale.constEnd() ? fallback : it->toString();
}
