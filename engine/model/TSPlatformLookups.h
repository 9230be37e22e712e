#pragma once

// Private to the formatters: the one place where they read string tables and user defaults.

#include <QString>
#include <QVariant>

// The text of a key in the "DateFormat" string table for a language; null when missing.
QString localizedDateFormatString(const QString& key, const QString& language);
// A user default (an invalid QVariant when it is not set).
QVariant userDefaultValue(const QString& key);
