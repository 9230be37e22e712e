#pragma once

#include <QString>

// An error the document architecture shows to the user: the failure reason and what the
// user can do about it, in the application's error domain.
struct PLDocumentError {
    static inline const QString Domain = QStringLiteral("org.plenar.Plenar.ErrorDomain");

    QString domain;
    int code = 0;
    QString reason;
    QString recoverySuggestion;

    bool isSet() const { return !domain.isEmpty(); }
};
