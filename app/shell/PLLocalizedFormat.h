#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Every user-visible message and undo action name of the application goes through here:
// the format is looked up as a key in the application's "Localizable" strings (a missing
// key is used as it stands) and its placeholders ("%@", "%d", "%.2f", "%1$@", "%%") are
// replaced in one pass by the arguments. An argument's text is never read as a format.
QString PLLocalizedFormatList(const QString& format, const QVariantList& arguments);
// The localized text of a key without arguments.
QString PLLocalizedString(const QString& key);

template <typename... Arguments>
QString PLLocalizedFormat(const QString& format, const Arguments&... arguments)
{
    return PLLocalizedFormatList(format, QVariantList{QVariant::fromValue(arguments)...});
}
