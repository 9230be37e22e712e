#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class QSettings;

// The user's preferences, kept with QSettings in the standard place for the application,
// in front of the defaults registered at start. Values keep their exact type across runs
// (QSettings' own INI and native forms return top-level numbers, booleans and one-element
// lists as strings after a restart), so the file is QSettings in a binary format of ours.
// Keys are QSettings keys: a "/" in a key is a group separator. Every call may come from
// any thread; writes reach the file at once.
class UserDefaults {
public:
    // Storage at `path` instead of the standard place (tests, tools).
    explicit UserDefaults(const QString& path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standard();
    // Points standard() at another file (tests); an empty path restores the standard place.
    // Registered defaults stay.
    static void setStoragePath(const QString& path);

    // Registered defaults answer for keys without a stored value; registering again merges.
    void registerDefaults(const QVariantMap& defaults);

    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void removeValue(const QString& key);

    // Typed readers: a missing value or one of another kind reads as empty, false or 0;
    // numbers and texts ("YES", "true", "12", "3.7") convert as Foundation converts them.
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;

private:
    UserDefaults();
    void open(const QString& path);

    struct Impl;
    std::unique_ptr<Impl> d;
};
