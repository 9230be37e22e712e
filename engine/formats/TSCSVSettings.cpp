/*
 * Looks up the settings of delimited text in the standard user defaults on each call and keeps
 * nothing in between.
 */
#include "TSCSVSettings.h"

#include "TSTextCodec.h"
#include "UserDefaults.h"

#include <QByteArray>
#include <langinfo.h>

namespace TSCSVSettings {

QString separator()
{
    // An empty stored text counts as unset, so callers always get a separator.
    const QString value = UserDefaults::standard().stringForKey(TSUserDefaultsCSVSeparator);
    return value.isEmpty() ? QStringLiteral(",") : value;
}

QString endOfLine()
{
    const QString value = UserDefaults::standard().stringForKey(TSUserDefaultsCSVEndOfLine);
    return value.isEmpty() ? QStringLiteral("\r\n") : value;
}

bool endsLastLine()
{
    return UserDefaults::standard().boolForKey(TSUserDefaultsCSVEOFLastLine);
}

quint32 encoding()
{
    // Validity is tested first so that a stored 0 is returned as it is, not replaced by the
    // default.
    const QVariant value = UserDefaults::standard().value(TSUserDefaultsCSVEncoding);
    return value.isValid() ? quint32(UserDefaults::standard().integerForKey(TSUserDefaultsCSVEncoding)) : defaultEncoding();
}

// The answer follows the locale set with setlocale() at the time of the call.
quint32 defaultEncoding()
{
    // The character set of the locale the program runs in ("UTF-8", "utf8").
    const QByteArray name = QByteArray(nl_langinfo(CODESET)).toLower().replace('-', "").replace('_', "");
    return name == "utf8" ? TSTextCodec::UTF8 : TSTextCodec::ASCII;
}

} // namespace TSCSVSettings
