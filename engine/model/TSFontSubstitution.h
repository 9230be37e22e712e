#pragma once

#include <QString>

// The family a font named by a document is shown in: the family itself when it is installed,
// else the one fontconfig chooses for it. The choice fits when it is the family or one the
// font configuration names as its stand-in (the metric-compatible Liberation Sans for Arial);
// a general fallback of the configuration (any sans-serif for Verdana) does not fit.
class TSFontSubstitution {
public:
    struct Choice {
        QString family;
        bool fits = false;
    };

    TSFontSubstitution() = delete;
    // Safe on any thread; each name is asked of fontconfig once per process.
    static Choice familyFor(const QString& requested);
};
