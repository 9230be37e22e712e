#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class KeyedArchiver;
class KeyedUnarchiver;

// An object that writes itself into a keyed archive under named keys. The class name
// (and its chain of superclass names) is stored data: readers rebuild objects only for
// names in the registry below.
class Codable {
public:
    virtual ~Codable() = default;
    virtual QString archiveClassName() const = 0;
    // The class followed by its superclasses as they are written under "$classes".
    virtual QStringList archiveClassChain() const { return {archiveClassName(), QStringLiteral("NSObject")}; }
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on a freshly made object; the object is already known to the reader, so
    // references back to it (cycles) resolve to it.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

// Writes the standard keyed-archive layout ($archiver "NSKeyedArchiver", $version 100000,
// $top, $objects with "$null" first, $class dictionaries with $classname and $classes) as
// a binary property list. Objects encoded twice are stored once (by address), so shared
// objects and cycles come back as they were. A failure (a value that has no archived form,
// an object graph nested deeper than KeyedUnarchiver::MaxDepth) raises an Exception named
// "NSInvalidArgumentException"; the archiver cannot be finished afterwards.
class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Outside encodeWithCoder these write into $top.
    void encodeObject(const Codable* object, const QString& key); // nullptr writes the $null reference
    void encodeString(const QString& value, const QString& key);  // a string object (null QString: $null)
    void encodeBool(bool value, const QString& key);
    void encodeInt(std::int64_t value, const QString& key);
    void encodeInt32(std::int32_t value, const QString& key) { encodeInt(value, key); }
    void encodeDouble(double value, const QString& key);
    void encodeFloat(float value, const QString& key);
    void encodeData(const QByteArray& value, const QString& key); // a data object (null: $null)
    // Property-list values as Foundation objects: QString → string, bool/int/double → number,
    // QByteArray → data, QDateTime (and QDate) → NSDate, QVariantList/QStringList → NSArray,
    // QVariantMap/QVariantHash → NSDictionary, an invalid QVariant → $null. A QVariant
    // holding a Ref<RefCounted> to a Codable object encodes that object. Any other type
    // fails the encode rather than being dropped.
    void encodePropertyList(const QVariant& value, const QString& key);
    // An NSArray of objects (nullptr entries become $null).
    void encodeObjectArray(const QList<const Codable*>& objects, const QString& key);

    QByteArray finishEncoding(); // the binary property list

    // An archive of one root object under the key "root".
    static QByteArray archivedData(const Codable* root);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Reads what KeyedArchiver writes (and the binary archives of any other writer of the
// standard layout). Failures (not a binary property list, a missing class, a class outside
// the registry, a bad reference, a value of the wrong type, nesting deeper than MaxDepth)
// raise Exception named "NSInvalidUnarchiveOperationException"; nothing is built from a
// class name outside the registry. Absent keys decode as 0, false, null or empty.
class KeyedUnarchiver {
public:
    using Factory = Codable* (*)();

    explicit KeyedUnarchiver(const QByteArray& data);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // The fixed registry: classes are added by the library that defines them, once.
    static void registerClass(const QString& className, Factory factory);
    static bool isRegistered(const QString& className);
    // Narrows the registry for this reader: a class the filter refuses fails the decode as
    // an unknown one would (data from outside the process names only what it may build).
    void setClassFilter(std::function<bool(const QString& className)> allowed);
    // Property-list values only: an archived object met inside a value decodes as absent (an
    // invalid QVariant), and nothing is built from its class, for readers of data from
    // anywhere that want plain values alone.
    void setPlainValuesOnly(bool plain);

    bool containsValueForKey(const QString& key) const;
    // Reference-counted objects stay alive while the unarchiver lives (it keeps a count); an
    // object of another kind belongs to the caller whose decode built it (later decodes of
    // the same object, such as references back to it, get the same pointer, not owned).
    Codable* decodeObject(const QString& key);
    // As decodeObject, but an object of another class fails the decode, before a new one of
    // that class reads anything (a workbook named where a text belongs is never built).
    template <typename T>
    T* decodeObjectOfClass(const QString& key)
    {
        Codable* object = decodeObject(key, [](const Codable* made) { return dynamic_cast<const T*>(made) != nullptr; });
        T* typed = dynamic_cast<T*>(object);
        if (object && !typed)
            refuseObject(object, key);
        return typed;
    }
    QString decodeString(const QString& key);
    bool decodeBool(const QString& key);
    std::int64_t decodeInt(const QString& key);
    std::int32_t decodeInt32(const QString& key); // a value outside 32 bits fails
    double decodeDouble(const QString& key);
    float decodeFloat(const QString& key) { return float(decodeDouble(key)); }
    QByteArray decodeData(const QString& key);
    // Foundation objects as property-list values: string → QString, number → bool, qint64
    // or double, data → QByteArray, NSDate → QDateTime (UTC), NSArray → QVariantList,
    // NSDictionary (string keys) → QVariantMap, $null → an invalid QVariant. A registered
    // reference-counted object comes back as objectVariant().
    QVariant decodePropertyList(const QString& key);
    QList<Codable*> decodeObjectArray(const QString& key);
    // Every reference-counted object decoded so far, complete or not, in no fixed order; the
    // unarchiver keeps each alive while it lives. Objects that link to each other (a sheet
    // and its workbook) are closed through this when a decode fails or leaves them unused.
    QList<Codable*> decodedObjects() const;

    // Decodes the object under "root". With `keep` the unarchiver (and its counts) is handed
    // to the caller; without it a reference-counted root comes back as a fresh object whose
    // first Ref takes ownership (everything else the unarchiver held is released).
    static Codable* unarchiveRoot(const QByteArray& data, std::unique_ptr<KeyedUnarchiver>* keep = nullptr);

    static inline const QString ExceptionName = QStringLiteral("NSInvalidUnarchiveOperationException");
    // Objects and property-list values nested deeper than this, or deeper than the thread's
    // stack allows with room to spare, fail the decode (and the encode): a crafted archive
    // cannot exhaust the stack.
    static constexpr int MaxDepth = 10000;

private:
    using Acceptor = bool (*)(const Codable*);
    Codable* decodeObject(const QString& key, Acceptor accepts);
    [[noreturn]] void refuseObject(Codable* object, const QString& key);
    struct Impl;
    std::unique_ptr<Impl> d;
};
