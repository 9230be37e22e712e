#pragma once

#include <QString>

// Localized strings, looked up by key in tables compiled in with Qt's resource system:
// ":/strings/<table>/<language>.json" holds one JSON object of key → text (for example
// ":/strings/Functions/de.json"). A lookup tries the language itself ("de_CH"), then its
// base language ("de"), then "en", and answers the key itself when none has it (or the
// table does not exist). Each file is parsed once; lookups may come from any thread.
class StringTable {
public:
    // `language` is a locale name such as "de_CH" or "de-CH"; empty means the current UI
    // language (the pinned one, see below, or QLocale's first UI language).
    static QString localizedString(const QString& table, const QString& key, const QString& language = QString());

    // The language that lookups without one use; an empty name returns to QLocale's.
    static void setLanguageForTesting(const QString& language);
    static QString currentLanguage();
};
