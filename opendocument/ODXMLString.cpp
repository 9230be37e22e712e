#include "ODXMLString.h"

QString stringWithEncodedEntities(const QString& text)
{
    static const QString special = QStringLiteral("<>\"'&");
    bool found = false;
    for (QChar c : text) {
        if (special.contains(c)) {
            found = true;
            break;
        }
    }
    if (!found)
        return text;
    QString result = text;
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    result.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return result;
}
