#include "TSPlatformLookups.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <mutex>

// The platform layer's string tables and user defaults take these over once they exist;
// until then the table is read straight from the resource it lives in.
QString localizedDateFormatString(const QString& key, const QString& language)
{
    static std::mutex mutex;
    static QHash<QString, QVariantMap> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(language);
    if (it == tables.end()) {
        QVariantMap table;
        QFile file(QStringLiteral(":/strings/DateFormat/%1.json").arg(language));
        if (file.open(QIODevice::ReadOnly))
            table = QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
        it = tables.insert(language, table);
    }
    const QVariant value = it->value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariant userDefaultValue(const QString& key)
{
    return QVariant();
}
