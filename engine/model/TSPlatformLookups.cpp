#include "TSPlatformLookups.h"

#include "StringTable.h"
#include "UserDefaults.h"

QString localizedDateFormatString(const QString& key, const QString& language)
{
    const QString text = StringTable::localizedString(QStringLiteral("DateFormat"), key, language);
    // The table answers the key itself when it has no entry.
    return text == key ? QString() : text;
}

QVariant userDefaultValue(const QString& key)
{
    return UserDefaults::standard().value(key);
}
