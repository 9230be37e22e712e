#include "StringTable.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QStringList>

namespace {

using Table = QHash<QString, QString>;

struct Cache {
    QMutex mutex;
    QHash<QString, Table> tables; // by resource path; a missing file caches as empty
    QString pinnedLanguage;
};

Cache& cache()
{
    static Cache c;
    return c;
}

Table load(const QString& path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qWarning("String table %s is not a JSON object: %s", qPrintable(path), qPrintable(error.errorString()));
        return table;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    return table;
}

// "de-CH" and "de_CH" name the same language; the chain runs from it to English.
QStringList fallbackChain(QString language)
{
    language.replace(u'-', u'_');
    QStringList chain;
    if (!language.isEmpty() && language != QLatin1String("C"))
        chain.append(language);
    const qsizetype cut = language.indexOf(u'_');
    if (cut > 0)
        chain.append(language.left(cut));
    if (!chain.contains(QStringLiteral("en")))
        chain.append(QStringLiteral("en"));
    return chain;
}

} // namespace

QString StringTable::localizedString(const QString& table, const QString& key, const QString& language)
{
    const QStringList chain = fallbackChain(language.isEmpty() ? currentLanguage() : language);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    for (const QString& lang : chain) {
        const QString path = QStringLiteral(":/strings/%1/%2.json").arg(table, lang);
        auto it = c.tables.constFind(path);
        if (it == c.tables.constEnd())
            it = c.tables.insert(path, load(path));
        auto found = it->constFind(key);
        if (found != it->constEnd())
            return *found;
    }
    return key;
}

void StringTable::setLanguageForTesting(const QString& language)
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    c.pinnedLanguage = language;
}

QString StringTable::currentLanguage()
{
    {
        Cache& c = cache();
        QMutexLocker lock(&c.mutex);
        if (!c.pinnedLanguage.isEmpty())
            return c.pinnedLanguage;
    }
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QLocale().name() : languages.first();
}
