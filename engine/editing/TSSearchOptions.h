#pragma once

#include <QString>

// The string-compare options of find and replace, as the find panel passes them. Texts are
// compared by UTF-16 code units; only the case can be ignored.
class TSSearchOptions {
public:
    enum : unsigned {
        CaseInsensitive = 1,
    };

    static Qt::CaseSensitivity sensitivity(unsigned options)
    {
        return (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    }
    static bool contains(const QString& text, const QString& string, unsigned options)
    {
        return !string.isEmpty() && text.contains(string, sensitivity(options));
    }
    // The userInfo key of a cycle raised by a replace-all: the occurrences it had replaced
    // (all of them stay written) before the cycle showed.
    static inline const QString ReplacedCountKey = QStringLiteral("replaced");

    // Replaces every occurrence in place; answers how many.
    static unsigned replace(QString& text, const QString& string, const QString& replacement, unsigned options);
};
