#include "TSCSVSettings.h"

#include "UserDefaults.h"

namespace TSCSVSettings {

QString separator()
{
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
    const QVariant value = UserDefaults::standard().value(TSUserDefaultsCSVEncoding);
    return value.isValid() ? quint32(UserDefaults::standard().integerForKey(TSUserDefaultsCSVEncoding)) : 1;
}

} // namespace TSCSVSettings
