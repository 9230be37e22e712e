#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>

namespace {

constexpr quint32 FileMagic = 0x504C4446; // "PLDF"
constexpr quint32 FileVersion = 1;

bool readDefaults(QIODevice& device, QSettings::SettingsMap& map)
{
    if (device.atEnd())
        return true;
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (magic != FileMagic || version != FileVersion)
        return false;
    QVariantMap values;
    in >> values;
    if (in.status() != QDataStream::Ok)
        return false;
    map = values;
    return true;
}

bool writeDefaults(QIODevice& device, const QSettings::SettingsMap& map)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << FileMagic << FileVersion << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format defaultsFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("defaults"), readDefaults, writeDefaults);
    return format;
}

QString orDefault(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Plenar") : name;
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// The number that a text begins with, as Foundation's integerValue and doubleValue read it
// (leading blanks skipped, the rest ignored); 0 when there is none.
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// As Foundation's boolValue of a text: true when, after blanks, a sign and leading zeros,
// it starts with Y, T or a digit 1 to 9 ("YES", "true", "12").
bool leadingTruth(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace

struct UserDefaults::Impl {
    mutable QMutex mutex;
    QString path; // empty: the standard place
    std::unique_ptr<QSettings> store;
    QVariantMap registered;

    // Opened on first use, so that a test that redirects the storage first never reads
    // the user's own file.
    QSettings& settings()
    {
        if (!store) {
            if (path.isEmpty())
                store = std::make_unique<QSettings>(defaultsFormat(), QSettings::UserScope,
                                                    orDefault(QCoreApplication::organizationName()),
                                                    orDefault(QCoreApplication::applicationName()));
            else
                store = std::make_unique<QSettings>(path, defaultsFormat());
        }
        return *store;
    }

    QVariant value(const QString& key)
    {
        QSettings& s = settings();
        return s.contains(key) ? s.value(key) : registered.value(key);
    }
};

UserDefaults::UserDefaults() : d(std::make_unique<Impl>()) {}

UserDefaults::UserDefaults(const QString& path) : UserDefaults()
{
    d->path = path;
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::setStoragePath(const QString& path)
{
    standard().open(path);
}

void UserDefaults::open(const QString& path)
{
    QMutexLocker lock(&d->mutex);
    d->store.reset();
    d->path = path;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker lock(&d->mutex);
    d->registered.insert(defaults);
}

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&d->mutex);
    return d->value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    QMutexLocker lock(&d->mutex);
    QSettings& s = d->settings();
    s.setValue(key, value);
    s.sync();
}

void UserDefaults::removeValue(const QString& key)
{
    QMutexLocker lock(&d->mutex);
    QSettings& s = d->settings();
    s.remove(key);
    s.sync();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = value(key);
    if (isString(v))
        return v.toString();
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return isNumber(v) ? v.toString() : QString();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = value(key);
    if (isNumber(v))
        return v.toDouble() != 0.0;
    return isString(v) && leadingTruth(v.toString());
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = value(key);
    if (isNumber(v))
        return v.metaType().id() == QMetaType::Double ? qint64(v.toDouble()) : v.toLongLong();
    if (!isString(v))
        return 0;
    const QString text = v.toString().trimmed();
    bool exact = false;
    const qint64 n = text.toLongLong(&exact);
    return exact ? n : qint64(leadingNumber(text));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = value(key);
    if (isNumber(v))
        return v.toDouble();
    return isString(v) ? leadingNumber(v.toString()) : 0.0;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap:
        return v.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return {};
    }
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = value(key);
    const int type = v.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList ? v.toList() : QVariantList();
}
