#include "KeyedArchiver.h"

#include "BinaryPropertyList.h"
#include "Exception.h"
#include "ObjectVariant.h"
#include "PlistScalar.h"
#include "RefCounted.h"

#include <QDateTime>
#include <QHash>
#include <QReadWriteLock>
#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <pthread.h>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double SecondsFrom1970To2001 = 978307200.0;
// A keyed archive is flat (objects refer to each other by UID): its property list nests
// five levels at most, so anything much deeper is not an archive.
constexpr int MaxPropertyListDepth = 32;

const QString ClassKey = QStringLiteral("$class");
const QString ClassNameKey = QStringLiteral("$classname");
const QString ObjectsKey = QStringLiteral("NS.objects");
const QString KeysKey = QStringLiteral("NS.keys");
const QString TimeKey = QStringLiteral("NS.time");

enum class Foundation { None, Array, Dictionary, Date, String, Data };

Foundation foundationClass(const QString& name)
{
    static const QHash<QString, Foundation> classes = {
        {QStringLiteral("NSArray"), Foundation::Array},
        {QStringLiteral("NSMutableArray"), Foundation::Array},
        {QStringLiteral("NSDictionary"), Foundation::Dictionary},
        {QStringLiteral("NSMutableDictionary"), Foundation::Dictionary},
        {QStringLiteral("NSDate"), Foundation::Date},
        {QStringLiteral("NSString"), Foundation::String},
        {QStringLiteral("NSMutableString"), Foundation::String},
        {QStringLiteral("NSData"), Foundation::Data},
        {QStringLiteral("NSMutableData"), Foundation::Data},
    };
    return classes.value(name, Foundation::None);
}

// Keys of the archiver's own start with "$"; a caller's key that does gets one more.
QString escapedKey(const QString& key)
{
    return key.startsWith(u'$') ? QLatin1Char('$') + key : key;
}

[[noreturn]] void refuse(const QString& reason)
{
    throw Exception(KeyedUnarchiver::ExceptionName, reason);
}

[[noreturn]] void refuseEncoding(const QString& reason)
{
    throw Exception(Exception::InvalidArgument, reason);
}

struct Registry {
    QReadWriteLock lock;
    QHash<QString, KeyedUnarchiver::Factory> factories;
};

Registry& registry()
{
    static Registry r;
    return r;
}

KeyedUnarchiver::Factory factoryFor(const QString& className)
{
    Registry& r = registry();
    QReadLocker lock(&r.lock);
    return r.factories.value(className, nullptr);
}

// Room left on this thread's stack. Nesting runs through the objects' own coding methods,
// whose frames may be large, so a count of levels alone cannot keep the stack safe.
std::size_t stackRoom()
{
#if defined(__GLIBC__)
    thread_local const char* const low = [] {
        void* addr = nullptr;
        std::size_t size = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &addr, &size);
            pthread_attr_destroy(&attr);
        }
        return static_cast<const char*>(addr);
    }();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (!low)
        return std::numeric_limits<std::size_t>::max();
    return here > low ? std::size_t(here - low) : 0;
#else
    return std::numeric_limits<std::size_t>::max();
#endif
}

// Kept free for the deepest object's own work (and the sanitizers' reports).
constexpr std::size_t StackReserve = 256 * 1024;

class DepthGuard {
public:
    template <typename Refuse>
    DepthGuard(int& depth, Refuse&& onTooDeep) : m_depth(depth)
    {
        if (m_depth >= KeyedUnarchiver::MaxDepth)
            onTooDeep(QStringLiteral("objects nested deeper than %1 levels").arg(KeyedUnarchiver::MaxDepth));
        if (stackRoom() < StackReserve)
            onTooDeep(QStringLiteral("objects nested too deeply for the stack (%1 levels)").arg(m_depth));
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

template <typename T>
class StackGuard {
public:
    StackGuard(std::vector<T>& stack, T value) : m_stack(stack) { m_stack.push_back(value); }
    ~StackGuard() { m_stack.pop_back(); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    std::vector<T>& m_stack;
};

} // namespace

// ---------------------------------------------------------------------------------------
// KeyedArchiver

struct KeyedArchiver::Impl {
    using PRef = BinaryPropertyListWriter::Ref;

    BinaryPropertyListWriter writer;
    PRef objects = 0;
    PRef top = 0;
    std::vector<PRef> dictionaries; // the objects being encoded, innermost last
    QHash<const Codable*, std::uint64_t> objectUids;
    // Encoded objects stay alive until the archive is done, so a temporary form freed while
    // encoding cannot hand its address to another object.
    std::vector<Ref<const RefCounted>> kept;
    QHash<QString, std::uint64_t> stringUids;
    QHash<QString, std::uint64_t> classUids;
    std::unordered_map<std::type_index, std::ptrdiff_t> countedOffsets;
    int depth = 0;
    bool failed = false;
    bool finished = false;
    QByteArray result;

    Impl()
    {
        objects = writer.addArray();
        top = writer.addDictionary();
        appendObject(writer.addString(QStringLiteral("$null")));
    }

    // Runs one encoding step; a failure leaves the archive unfinishable.
    template <typename F>
    void run(F&& step)
    {
        if (finished)
            refuseEncoding(QStringLiteral("the keyed archiver has already finished encoding"));
        try {
            step();
        } catch (...) {
            failed = true;
            throw;
        }
    }

    std::uint64_t appendObject(PRef value)
    {
        writer.append(objects, value);
        return writer.arraySize(objects) - 1;
    }

    PRef current() const { return dictionaries.empty() ? top : dictionaries.back(); }

    void set(PRef dictionary, const QString& rawKey, PRef value) { writer.setValue(dictionary, writer.addString(rawKey), value); }
    void set(const QString& key, PRef value) { set(current(), escapedKey(key), value); }
    void setUid(const QString& key, std::uint64_t uid) { set(key, writer.addUid(uid)); }

    std::uint64_t stringUid(const QString& value)
    {
        auto it = stringUids.constFind(value);
        if (it != stringUids.constEnd())
            return *it;
        const std::uint64_t uid = appendObject(writer.addString(value, false));
        stringUids.insert(value, uid);
        return uid;
    }

    std::uint64_t classUid(const QString& name, QStringList chain)
    {
        auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        if (name.isEmpty())
            refuseEncoding(QStringLiteral("an object without a class name cannot be archived"));
        if (chain.isEmpty())
            chain = {name, QStringLiteral("NSObject")};
        else if (chain.front() != name)
            chain.prepend(name);
        const PRef dict = writer.addDictionary();
        const PRef classes = writer.addArray();
        for (const QString& c : chain)
            writer.append(classes, writer.addString(c));
        set(dict, QStringLiteral("$classes"), classes);
        set(dict, ClassNameKey, writer.addString(name));
        const std::uint64_t uid = appendObject(dict);
        classUids.insert(name, uid);
        return uid;
    }

    void tooDeep(const QString& reason) { refuseEncoding(reason + QStringLiteral(" cannot be archived")); }

    // A Foundation object in $objects: its dictionary is placed before its members.
    template <typename Fill>
    std::uint64_t foundationObject(const QString& className, Fill&& fill)
    {
        DepthGuard guard(depth, [this](const QString& r) { tooDeep(r); });
        const PRef dict = writer.addDictionary();
        const std::uint64_t uid = appendObject(dict);
        fill(dict);
        set(dict, ClassKey, writer.addUid(classUid(className, {className, QStringLiteral("NSObject")})));
        return uid;
    }

    // The object's count, found by a cross-cast whose result is the same offset for every
    // object of one class: the cast is made once per class, not once per object.
    const RefCounted* countedPart(const Codable* object)
    {
        static constexpr std::ptrdiff_t NotCounted = std::numeric_limits<std::ptrdiff_t>::min();
        auto [it, added] = countedOffsets.try_emplace(std::type_index(typeid(*object)), NotCounted);
        if (added) {
            if (const auto* counted = dynamic_cast<const RefCounted*>(object))
                it->second = reinterpret_cast<const char*>(counted) - reinterpret_cast<const char*>(object);
        }
        if (it->second == NotCounted)
            return nullptr;
        return reinterpret_cast<const RefCounted*>(reinterpret_cast<const char*>(object) + it->second);
    }

    std::uint64_t objectUid(const Codable* object, KeyedArchiver& coder)
    {
        if (!object)
            return 0;
        auto it = objectUids.constFind(object);
        if (it != objectUids.constEnd())
            return *it;
        DepthGuard guard(depth, [this](const QString& r) { tooDeep(r); });
        const PRef dict = writer.addDictionary();
        const std::uint64_t uid = appendObject(dict);
        objectUids.insert(object, uid);
        if (const RefCounted* counted = countedPart(object))
            kept.emplace_back(counted);
        {
            StackGuard<PRef> inside(dictionaries, dict);
            object->encodeWithCoder(coder);
        }
        // The chain of superclass names is made only for the first object of a class.
        const QString name = object->archiveClassName();
        auto known = classUids.constFind(name);
        const std::uint64_t cls = known != classUids.constEnd() ? *known : classUid(name, object->archiveClassChain());
        set(dict, ClassKey, writer.addUid(cls));
        return uid;
    }

    std::uint64_t arrayUid(const QVariantList& list, KeyedArchiver& coder, const QString& key)
    {
        return foundationObject(QStringLiteral("NSArray"), [&](PRef dict) {
            const PRef items = writer.addArray();
            for (const QVariant& v : list)
                writer.append(items, writer.addUid(plistUid(v, coder, key)));
            set(dict, ObjectsKey, items);
        });
    }

    template <typename Map>
    std::uint64_t dictionaryUid(const Map& map, KeyedArchiver& coder, const QString& key)
    {
        QStringList names = map.keys();
        names.sort(); // a QVariantHash has no order of its own: keep archives reproducible
        return foundationObject(QStringLiteral("NSDictionary"), [&](PRef dict) {
            const PRef keys = writer.addArray();
            const PRef values = writer.addArray();
            for (const QString& name : names) {
                writer.append(keys, writer.addUid(stringUid(name)));
                writer.append(values, writer.addUid(plistUid(map.value(name), coder, key)));
            }
            set(dict, KeysKey, keys);
            set(dict, ObjectsKey, values);
        });
    }

    std::uint64_t dateUid(const QDateTime& date)
    {
        if (!date.isValid())
            return 0;
        const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - SecondsFrom1970To2001;
        return foundationObject(QStringLiteral("NSDate"), [&](PRef dict) { set(dict, TimeKey, writer.addReal(seconds)); });
    }

    std::uint64_t plistUid(const QVariant& v, KeyedArchiver& coder, const QString& key)
    {
        if (!v.isValid())
            return 0;
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            return appendObject(writer.addBool(v.toBool()));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return appendObject(writer.addInteger(v.toLongLong()));
        case QMetaType::ULongLong:
        case QMetaType::ULong: {
            const qulonglong u = v.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                refuseEncoding(QStringLiteral("the number %1 under key '%2' is too large to archive").arg(u).arg(key));
            return appendObject(writer.addInteger(qint64(u)));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return appendObject(writer.addReal(v.toDouble()));
        case QMetaType::QString: {
            const QString s = v.toString();
            return s.isNull() ? 0 : stringUid(s);
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return b.isNull() ? 0 : appendObject(writer.addData(b));
        }
        case QMetaType::QDateTime:
            return dateUid(v.toDateTime());
        case QMetaType::QDate:
            return dateUid(v.toDate().startOfDay(Qt::UTC));
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return arrayUid(v.toList(), coder, key);
        case QMetaType::QVariantMap:
            return dictionaryUid(v.toMap(), coder, key);
        case QMetaType::QVariantHash:
            return dictionaryUid(v.toHash(), coder, key);
        default:
            break;
        }
        if (v.metaType() == QMetaType::fromType<Ref<RefCounted>>()) {
            RefCounted* object = v.value<Ref<RefCounted>>().get();
            if (!object)
                return 0;
            if (auto* codable = dynamic_cast<const Codable*>(object))
                return objectUid(codable, coder);
        }
        refuseEncoding(QStringLiteral("a value of type %1 under key '%2' cannot be archived").arg(QString::fromLatin1(v.metaType().name()), key));
    }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeObject(const Codable* object, const QString& key)
{
    d->run([&] { d->setUid(key, d->objectUid(object, *this)); });
}

void KeyedArchiver::encodeString(const QString& value, const QString& key)
{
    d->run([&] { d->setUid(key, value.isNull() ? 0 : d->stringUid(value)); });
}

void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    d->run([&] { d->set(key, d->writer.addBool(value)); });
}

void KeyedArchiver::encodeInt(std::int64_t value, const QString& key)
{
    d->run([&] { d->set(key, d->writer.addInteger(value)); });
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    d->run([&] { d->set(key, d->writer.addReal(value)); });
}

void KeyedArchiver::encodeFloat(float value, const QString& key)
{
    encodeDouble(double(value), key);
}

void KeyedArchiver::encodeData(const QByteArray& value, const QString& key)
{
    d->run([&] { d->setUid(key, value.isNull() ? 0 : d->appendObject(d->writer.addData(value))); });
}

void KeyedArchiver::encodePropertyList(const QVariant& value, const QString& key)
{
    d->run([&] { d->setUid(key, d->plistUid(value, *this, key)); });
}

void KeyedArchiver::encodeObjectArray(const QList<const Codable*>& objects, const QString& key)
{
    d->run([&] {
        const std::uint64_t uid = d->foundationObject(QStringLiteral("NSArray"), [&](Impl::PRef dict) {
            const Impl::PRef items = d->writer.addArray();
            for (const Codable* object : objects)
                d->writer.append(items, d->writer.addUid(d->objectUid(object, *this)));
            d->set(dict, ObjectsKey, items);
        });
        d->setUid(key, uid);
    });
}

QByteArray KeyedArchiver::finishEncoding()
{
    if (d->finished)
        return d->result;
    if (d->failed)
        refuseEncoding(QStringLiteral("the keyed archive is incomplete: an earlier encode failed"));
    if (!d->dictionaries.empty())
        refuseEncoding(QStringLiteral("finishEncoding called while an object is being encoded"));
    BinaryPropertyListWriter& w = d->writer;
    const Impl::PRef root = w.addDictionary();
    d->set(root, QStringLiteral("$version"), w.addInteger(100000));
    d->set(root, QStringLiteral("$archiver"), w.addString(QStringLiteral("NSKeyedArchiver")));
    d->set(root, QStringLiteral("$top"), d->top);
    d->set(root, QStringLiteral("$objects"), d->objects);
    d->result = w.finish(root);
    d->finished = true;
    d->writer = BinaryPropertyListWriter();
    d->objectUids.clear();
    d->stringUids.clear();
    d->classUids.clear();
    return d->result;
}

QByteArray KeyedArchiver::archivedData(const Codable* root)
{
    KeyedArchiver archiver;
    archiver.encodeObject(root, QStringLiteral("root"));
    return archiver.finishEncoding();
}

// ---------------------------------------------------------------------------------------
// KeyedUnarchiver

struct KeyedUnarchiver::Impl {
    enum class State : std::uint8_t { Building, Done, Failed };
    struct Entry {
        Codable* object = nullptr;
        Ref<RefCounted> hold;
        State state = State::Building;
        bool owned = false; // an object without a count that nobody has taken
    };

    plist_t root = nullptr;
    plist_t top = nullptr;
    std::vector<plist_t> objects;
    std::vector<plist_t> dictionaries; // the objects being decoded, innermost last
    std::unordered_map<std::uint64_t, Entry> decoded;
    std::unordered_map<std::uint64_t, QString> classNames; // by the UID of the class
    std::unordered_map<std::uint64_t, QVariant> values;
    std::unordered_set<std::uint64_t> valuesInProgress;
    std::uint64_t lastBuilt = 0; // the uncounted object that the latest decode built
    int depth = 0;
    std::function<bool(const QString&)> allowed;
    bool plainValuesOnly = false;

    ~Impl()
    {
        for (auto& [uid, e] : decoded) {
            if (e.owned)
                delete e.object;
        }
        decoded.clear();
        values.clear();
        if (root)
            plist_free(root);
    }

    static plist_type type(plist_t node) { return node ? plist_get_node_type(node) : PLIST_NONE; }

    static QString stringValue(plist_t node)
    {
        std::uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        return p ? QString::fromUtf8(p, qsizetype(length)) : QString(QLatin1String(""));
    }

    static QByteArray dataValue(plist_t node)
    {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return p ? QByteArray(p, qsizetype(length)) : QByteArray("");
    }

    template <typename F>
    static void forEachItem(plist_t array, F&& f)
    {
        plist_array_iter it = nullptr;
        plist_array_new_iter(array, &it);
        std::unique_ptr<void, void (*)(void*)> release(it, &free);
        plist_t item = nullptr;
        for (plist_array_next_item(array, it, &item); item; plist_array_next_item(array, it, &item))
            f(item);
    }

    plist_t currentDictionary() const { return dictionaries.empty() ? top : dictionaries.back(); }

    static plist_t lookup(plist_t dict, const char* rawKey) { return plist_dict_get_item(dict, rawKey); }
    static plist_t lookup(plist_t dict, const QString& rawKey) { return lookup(dict, rawKey.toUtf8().constData()); }
    plist_t lookup(const QString& key) const { return lookup(currentDictionary(), escapedKey(key)); }

    // `what` names the value for a message; it is only built when the value is refused.
    template <typename What>
    std::uint64_t uidValue(plist_t node, What&& what) const
    {
        if (type(node) != PLIST_UID)
            refuse(QStringLiteral("%1 is not an object reference").arg(what()));
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (uid >= objects.size())
            refuse(QStringLiteral("%1 refers to object %2 of an archive of %3 objects").arg(what()).arg(uid).arg(objects.size()));
        return uid;
    }

    static QString keyText(const QString& key) { return QStringLiteral("the value for key '%1'").arg(key); }
    static auto keyNamed(const QString& key)
    {
        return [&key] { return keyText(key); };
    }

    // The class name of a dictionary in $objects (read once per class).
    QString className(plist_t dict, std::uint64_t uid)
    {
        const auto what = [uid] { return QStringLiteral("the class of object %1").arg(uid); };
        const std::uint64_t classUid = uidValue(lookup(dict, "$class"), what);
        auto known = classNames.find(classUid);
        if (known != classNames.end())
            return known->second;
        const plist_t classDict = objects[classUid];
        const plist_t name = type(classDict) == PLIST_DICT ? lookup(classDict, "$classname") : nullptr;
        if (type(name) != PLIST_STRING)
            refuse(QStringLiteral("%1 has no class name").arg(what()));
        return classNames[classUid] = stringValue(name);
    }

    std::vector<std::uint64_t> uidList(plist_t dict, const char* rawKey, std::uint64_t uid) const
    {
        const plist_t array = lookup(dict, rawKey);
        if (type(array) != PLIST_ARRAY)
            refuse(QStringLiteral("object %1 has no %2 list").arg(uid).arg(QLatin1String(rawKey)));
        std::vector<std::uint64_t> uids;
        uids.reserve(plist_array_get_size(array));
        forEachItem(array, [&](plist_t item) {
            uids.push_back(uidValue(item, [&] { return QStringLiteral("an entry of %1 in object %2").arg(QLatin1String(rawKey)).arg(uid); }));
        });
        return uids;
    }

    Codable* object(std::uint64_t uid, KeyedUnarchiver& coder, KeyedUnarchiver::Acceptor accepts = nullptr)
    {
        if (uid == 0)
            return nullptr;
        auto found = decoded.find(uid);
        if (found != decoded.end()) {
            if (found->second.state == State::Failed)
                refuse(QStringLiteral("object %1 could not be decoded").arg(uid));
            return found->second.object; // possibly still being built: a reference back
        }
        const plist_t dict = objects[uid];
        if (type(dict) != PLIST_DICT)
            refuse(QStringLiteral("object %1 is a plain value, not an archived object").arg(uid));
        const QString name = className(dict, uid);
        if (foundationClass(name) != Foundation::None)
            refuse(QStringLiteral("object %1 is a %2, not an archived object").arg(uid).arg(name));
        const Factory factory = allowed && !allowed(name) ? nullptr : factoryFor(name);
        if (!factory)
            refuse(QStringLiteral("cannot decode object of class (%1): the class is not known to this program").arg(name));
        DepthGuard guard(depth, [](const QString& r) { refuse(r); });
        Codable* made = factory();
        if (!made)
            refuse(QStringLiteral("the class (%1) made no object").arg(name));
        if (accepts && !accepts(made)) {
            delete made;
            decoded.emplace(uid, Entry{nullptr, {}, State::Failed, false});
            refuse(QStringLiteral("object %1 of class (%2) is not of the class expected there").arg(uid).arg(name));
        }
        RefCounted* counted = dynamic_cast<RefCounted*>(made);
        // Known before initWithCoder runs, so that references back to it resolve.
        decoded.emplace(uid, Entry{made, Ref<RefCounted>(counted), State::Building, counted == nullptr});
        try {
            StackGuard<plist_t> inside(dictionaries, dict);
            made->initWithCoder(coder);
        } catch (...) {
            decoded[uid].state = State::Failed;
            throw;
        }
        Entry& entry = decoded[uid];
        entry.state = State::Done;
        if (!counted) {
            entry.owned = false; // the caller of this decode takes it
            lastBuilt = uid;
        } else {
            lastBuilt = 0;
        }
        return made;
    }

    // Takes back an uncounted object that the latest decode handed out, then refuses it.
    [[noreturn]] void reclaimAndRefuse(Codable* object, const QString& reason)
    {
        if (lastBuilt) {
            Entry& entry = decoded[lastBuilt];
            if (entry.object == object) {
                entry.owned = true;
                entry.state = State::Failed;
            }
        }
        lastBuilt = 0;
        refuse(reason);
    }

    QVariant scalarValue(plist_t node) const { return plistScalarValue(node); }

    // A boolean, integer or real under a key, as bool, qint64 or double; invalid when absent.
    QVariant number(const QString& key, const char* kind) const
    {
        const plist_t node = lookup(key);
        switch (type(node)) {
        case PLIST_NONE:
            return QVariant();
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
            return scalarValue(node);
        default:
            refuse(QStringLiteral("%1 is not %2").arg(keyText(key), QLatin1String(kind)));
        }
    }

    static bool isScalar(plist_t node)
    {
        switch (type(node)) {
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
        case PLIST_STRING:
        case PLIST_DATA:
        case PLIST_DATE:
            return true;
        default:
            return false;
        }
    }

    QVariant value(std::uint64_t uid, KeyedUnarchiver& coder)
    {
        if (uid == 0)
            return QVariant();
        auto cached = values.find(uid);
        if (cached != values.end())
            return cached->second;
        const plist_t node = objects[uid];
        if (isScalar(node))
            return values[uid] = scalarValue(node);
        if (type(node) != PLIST_DICT)
            refuse(QStringLiteral("object %1 is not a property-list value").arg(uid));
        if (!valuesInProgress.insert(uid).second)
            refuse(QStringLiteral("object %1 contains itself").arg(uid));
        struct Done {
            std::unordered_set<std::uint64_t>& set;
            std::uint64_t uid;
            ~Done() { set.erase(uid); }
        } done{valuesInProgress, uid};
        DepthGuard guard(depth, [](const QString& r) { refuse(r); });

        const QString name = className(node, uid);
        QVariant result;
        switch (foundationClass(name)) {
        case Foundation::Array: {
            QVariantList list;
            const std::vector<std::uint64_t> items = uidList(node, "NS.objects", uid);
            list.reserve(qsizetype(items.size()));
            for (std::uint64_t item : items)
                list.append(value(item, coder));
            result = list;
            break;
        }
        case Foundation::Dictionary: {
            const std::vector<std::uint64_t> keys = uidList(node, "NS.keys", uid);
            const std::vector<std::uint64_t> items = uidList(node, "NS.objects", uid);
            if (keys.size() != items.size())
                refuse(QStringLiteral("dictionary %1 has %2 keys but %3 values").arg(uid).arg(keys.size()).arg(items.size()));
            QVariantMap map;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const QVariant key = value(keys[i], coder);
                if (key.metaType().id() != QMetaType::QString)
                    refuse(QStringLiteral("dictionary %1 has a key that is not a string").arg(uid));
                map.insert(key.toString(), value(items[i], coder));
            }
            result = map;
            break;
        }
        case Foundation::Date: {
            const QVariant seconds = scalarValue(lookup(node, "NS.time"));
            if (seconds.metaType().id() != QMetaType::Double && seconds.metaType().id() != QMetaType::LongLong)
                refuse(QStringLiteral("date %1 has no time").arg(uid));
            const double ms = (seconds.toDouble() + SecondsFrom1970To2001) * 1000.0;
            if (!std::isfinite(ms) || std::fabs(ms) > 1e17)
                refuse(QStringLiteral("date %1 is out of range").arg(uid));
            result = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
            break;
        }
        case Foundation::String:
            result = stringValue(wrappedValue(node, uid, "NS.string", PLIST_STRING));
            break;
        case Foundation::Data:
            result = dataValue(wrappedValue(node, uid, "NS.data", PLIST_DATA));
            break;
        case Foundation::None: {
            if (plainValuesOnly)
                break;
            lastBuilt = 0;
            Codable* made = object(uid, coder);
            RefCounted* counted = dynamic_cast<RefCounted*>(made);
            if (!counted)
                reclaimAndRefuse(made, QStringLiteral("object %1 of class (%2) is not a property-list value").arg(uid).arg(name));
            result = objectVariant(counted);
            break;
        }
        }
        return values[uid] = result;
    }

    // NSMutableString and NSMutableData keep their contents under one key ("NS.string",
    // "NS.data"), inline or as a reference.
    plist_t wrappedValue(plist_t dict, std::uint64_t uid, const char* innerKey, plist_type plainType) const
    {
        plist_t inner = lookup(dict, innerKey);
        if (type(inner) == PLIST_UID)
            inner = objects[uidValue(inner, [uid] { return QStringLiteral("the contents of object %1").arg(uid); })];
        if (type(inner) != plainType)
            refuse(QStringLiteral("object %1 has no %2").arg(uid).arg(QLatin1String(innerKey)));
        return inner;
    }

    // The string or data node that a key holds: the $objects entry it refers to (plain or
    // wrapped in its Foundation object) or, leniently, an inline value; nullptr for an
    // absent key or $null.
    plist_t textNode(const QString& key, plist_type plainType, Foundation wrapper, const char* innerKey, const char* kind)
    {
        const plist_t node = lookup(key);
        if (!node || type(node) == plainType)
            return node;
        if (type(node) != PLIST_UID)
            refuse(QStringLiteral("%1 is not %2").arg(keyText(key), QLatin1String(kind)));
        const std::uint64_t uid = uidValue(node, keyNamed(key));
        if (uid == 0)
            return nullptr;
        const plist_t target = objects[uid];
        if (type(target) == plainType)
            return target;
        if (type(target) == PLIST_DICT && foundationClass(className(target, uid)) == wrapper)
            return wrappedValue(target, uid, innerKey, plainType);
        refuse(QStringLiteral("%1 is not %2").arg(keyText(key), QLatin1String(kind)));
    }
};

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data) : d(std::make_unique<Impl>())
{
    QString problem;
    if (quint64(data.size()) > std::numeric_limits<std::uint32_t>::max())
        refuse(QStringLiteral("the archive is too large"));
    if (!checkBinaryPropertyList(data, MaxPropertyListDepth, &problem))
        refuse(QStringLiteral("not a keyed archive: %1").arg(problem));
    plist_from_bin(data.constData(), std::uint32_t(data.size()), &d->root);
    if (Impl::type(d->root) != PLIST_DICT)
        refuse(QStringLiteral("not a keyed archive: the property list is not a dictionary"));
    const plist_t archiver = d->lookup(d->root, "$archiver");
    if (Impl::type(archiver) != PLIST_STRING || Impl::stringValue(archiver) != QLatin1String("NSKeyedArchiver"))
        refuse(QStringLiteral("not a keyed archive: $archiver is not NSKeyedArchiver"));
    d->top = d->lookup(d->root, "$top");
    const plist_t objects = d->lookup(d->root, "$objects");
    if (Impl::type(d->top) != PLIST_DICT || Impl::type(objects) != PLIST_ARRAY || plist_array_get_size(objects) == 0)
        refuse(QStringLiteral("not a keyed archive: $top or $objects is missing"));
    d->objects.reserve(plist_array_get_size(objects));
    Impl::forEachItem(objects, [&](plist_t item) { d->objects.push_back(item); });
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

void KeyedUnarchiver::registerClass(const QString& className, Factory factory)
{
    if (className.isEmpty() || !factory)
        throw Exception(Exception::InvalidArgument, QStringLiteral("registerClass needs a class name and a factory"));
    if (foundationClass(className) != Foundation::None)
        throw Exception(Exception::InvalidArgument, QStringLiteral("%1 is decoded as a property-list value and cannot be registered").arg(className));
    Registry& r = registry();
    QWriteLocker lock(&r.lock);
    r.factories.insert(className, factory);
}

void KeyedUnarchiver::setClassFilter(std::function<bool(const QString& className)> allowed)
{
    d->allowed = std::move(allowed);
}

void KeyedUnarchiver::setPlainValuesOnly(bool plain)
{
    d->plainValuesOnly = plain;
}

bool KeyedUnarchiver::isRegistered(const QString& className)
{
    return factoryFor(className) != nullptr;
}

bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return d->lookup(key) != nullptr;
}

Codable* KeyedUnarchiver::decodeObject(const QString& key)
{
    return decodeObject(key, nullptr);
}

Codable* KeyedUnarchiver::decodeObject(const QString& key, Acceptor accepts)
{
    d->lastBuilt = 0;
    const plist_t node = d->lookup(key);
    if (!node)
        return nullptr;
    return d->object(d->uidValue(node, Impl::keyNamed(key)), *this, accepts);
}

QList<Codable*> KeyedUnarchiver::decodedObjects() const
{
    QList<Codable*> objects;
    for (const auto& [uid, entry] : d->decoded)
        if (entry.hold)
            objects.append(entry.object);
    return objects;
}

void KeyedUnarchiver::refuseObject(Codable* object, const QString& key)
{
    d->reclaimAndRefuse(object, QStringLiteral("%1 is an object of class (%2), not of the class expected there").arg(Impl::keyText(key), object->archiveClassName()));
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    const plist_t node = d->textNode(key, PLIST_STRING, Foundation::String, "NS.string", "a string");
    return node ? Impl::stringValue(node) : QString();
}

QByteArray KeyedUnarchiver::decodeData(const QString& key)
{
    const plist_t node = d->textNode(key, PLIST_DATA, Foundation::Data, "NS.data", "data");
    return node ? Impl::dataValue(node) : QByteArray();
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant v = d->number(key, "a boolean");
    return v.metaType().id() == QMetaType::Double ? v.toDouble() != 0.0 : v.toLongLong() != 0;
}

std::int64_t KeyedUnarchiver::decodeInt(const QString& key)
{
    const QVariant v = d->number(key, "a number");
    if (v.metaType().id() != QMetaType::Double)
        return v.toLongLong();
    const double r = v.toDouble();
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        refuse(QStringLiteral("%1 (%2) does not fit in an integer").arg(Impl::keyText(key)).arg(r));
    return std::int64_t(r);
}

std::int32_t KeyedUnarchiver::decodeInt32(const QString& key)
{
    const std::int64_t v = decodeInt(key);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        refuse(QStringLiteral("%1 (%2) does not fit in 32 bits").arg(Impl::keyText(key)).arg(v));
    return std::int32_t(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    return d->number(key, "a number").toDouble();
}

QVariant KeyedUnarchiver::decodePropertyList(const QString& key)
{
    d->lastBuilt = 0;
    const plist_t node = d->lookup(key);
    if (!node)
        return QVariant();
    if (Impl::isScalar(node))
        return d->scalarValue(node);
    return d->value(d->uidValue(node, Impl::keyNamed(key)), *this);
}

QList<Codable*> KeyedUnarchiver::decodeObjectArray(const QString& key)
{
    const plist_t node = d->lookup(key);
    if (!node)
        return {};
    const std::uint64_t uid = d->uidValue(node, Impl::keyNamed(key));
    if (uid == 0)
        return {};
    const plist_t dict = d->objects[uid];
    if (Impl::type(dict) != PLIST_DICT || foundationClass(d->className(dict, uid)) != Foundation::Array)
        refuse(QStringLiteral("%1 is not an array").arg(Impl::keyText(key)));
    QList<Codable*> result;
    for (std::uint64_t item : d->uidList(dict, "NS.objects", uid))
        result.append(d->object(item, *this));
    return result;
}

Codable* KeyedUnarchiver::unarchiveRoot(const QByteArray& data, std::unique_ptr<KeyedUnarchiver>* keep)
{
    auto unarchiver = std::make_unique<KeyedUnarchiver>(data);
    Codable* root = unarchiver->decodeObject(QStringLiteral("root"));
    if (keep) {
        *keep = std::move(unarchiver);
        return root;
    }
    RefCounted* counted = dynamic_cast<RefCounted*>(root);
    Ref<RefCounted> hold(counted);
    unarchiver.reset();
    if (counted) {
        hold.leak();
        counted->relinquish();
    }
    return root;
}
