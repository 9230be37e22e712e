/*
 * Tests object graphs going through KeyedArchiver and back through KeyedUnarchiver. Archives come
 * either from the archiver, for round trips, sharing, cycles and ownership, or from a hand-built
 * property list, for layouts it does not write; the reader then decodes by key and has to give the
 * value, a default, or its own exception. Live, decode and reference counts of the test classes
 * show who owns a decoded object. Other tests feed in truncated and altered bytes, push the depth
 * limit, and compare the layout with what plistlib reads.
 */
#include "ArchiveTestClasses.h"
#include "BinaryPropertyList.h"
#include "Exception.h"
#include "KeyedArchiver.h"
#include "ObjectVariant.h"
#include "QtTestPrinters.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Registers the two test classes once before the suite's first test, because the unarchiver
// refuses an object whose archived class name is not registered. ArchiveNode is reference counted
// and held by Ref; ArchivePlain has no count and needs an explicit owner.
class KeyedArchiverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ArchiveNode::registerClass();
        ArchivePlain::registerClass();
    }
};

Ref<ArchiveNode> node(const QString& name)
{
    auto n = makeRef<ArchiveNode>();
    n->name = name;
    return n;
}

// Goes through the bytes and returns the new root under a Ref of its own. The Ref is null when the
// root is not an ArchiveNode, so callers assert it before use.
Ref<ArchiveNode> roundTrip(const ArchiveNode* root)
{
    const QByteArray data = KeyedArchiver::archivedData(root);
    return Ref<ArchiveNode>(dynamic_cast<ArchiveNode*>(KeyedUnarchiver::unarchiveRoot(data)));
}

// Expects `f` to fail the decode with the unarchiver's exception and a reason holding `words`.
void expectRefused(const std::function<void()>& f, const QString& words = QString())
{
    // ADD_FAILURE records the failure without throwing, so a decode that wrongly succeeds is
    // reported once and the test goes on. Comparing the exception name tells the unarchiver's
    // refusal from an Exception raised elsewhere.
    try {
        f();
        ADD_FAILURE() << "decode did not fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), KeyedUnarchiver::ExceptionName) << e.what();
        if (!words.isEmpty()) {
            EXPECT_TRUE(e.reason().contains(words)) << e.what();
        }
    }
}

// Builds archives by hand, for layouts that KeyedArchiver would never write.
class Crafted {
public:
    using R = BinaryPropertyListWriter::Ref;
    // Must stay ahead of objects and top: their initializers call it, and members are initialized
    // in declaration order.
    BinaryPropertyListWriter w;
    R objects = w.addArray();
    R top = w.addDictionary();

    // Places $null at index 0 of the object table, so UID 0 stands for no object and the first
    // thing a test adds has UID 1.
    Crafted() { add(w.addString(QStringLiteral("$null"))); }
    // Returns the value's index in the object table, which is what a UID refers to; it is not the
    // writer's own Ref. With only $null present the size becomes 2 and the result is 1.
    std::uint64_t add(R value)
    {
        w.append(objects, value);
        return w.arraySize(objects) - 1;
    }
    // Builds a dictionary that is not yet in the object table. It gets a UID only when passed to
    // add, so it can also be placed inline.
    R dict(std::initializer_list<std::pair<QString, R>> entries)
    {
        R d = w.addDictionary();
        for (const auto& [k, v] : entries)
            w.setValue(d, w.addString(k), v);
        return d;
    }
    R uid(std::uint64_t u) { return w.addUid(u); }
    R str(const QString& s) { return w.addString(s); }
    R uids(std::initializer_list<std::uint64_t> list)
    {
        R a = w.addArray();
        for (std::uint64_t u : list)
            w.append(a, w.addUid(u));
        return a;
    }
    std::uint64_t classDict(const QString& name)
    {
        R chain = w.addArray();
        w.append(chain, str(name));
        return add(dict({{QStringLiteral("$classname"), str(name)}, {QStringLiteral("$classes"), chain}}));
    }
    void setTop(const QString& key, R value) { w.setValue(top, str(key), value); }
    // Links the top dictionary and the object table into the archive's outer dictionary. Whatever
    // is added after this call is missing from the returned bytes.
    QByteArray finish()
    {
        return w.finish(dict({{QStringLiteral("$archiver"), str(QStringLiteral("NSKeyedArchiver"))},
                              {QStringLiteral("$version"), w.addInteger(100000)},
                              {QStringLiteral("$top"), top},
                              {QStringLiteral("$objects"), objects}}));
    }
};

TEST_F(KeyedArchiverTest, RoundTripsEveryValueKind)
{
    auto root = node(QStringLiteral("Grüße, 世界 \U0001F600"));
    root->flag = true;
    root->count = std::numeric_limits<std::int64_t>::min();
    root->small = -123456;
    root->ratio = 0.1;
    root->scale = 2.5f;
    // The length is given because a NUL comes first and would end the text at once. Nine counts
    // the eight characters and the literal's own terminator.
    root->bytes = QByteArray("\0\x01\xFF data", 9);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // Covers the property-list value kinds together with cases that are easily confused: an empty
    // string, an invalid value, an empty list, and a key that begins with $ like the archive's own
    // keys.
    const QVariantMap props{
        {QStringLiteral("text"), QStringLiteral("a")},
        {QStringLiteral("empty"), QString(QLatin1String(""))},
        {QStringLiteral("yes"), true},
        {QStringLiteral("big"), qint64(1) << 40},
        {QStringLiteral("negative"), -7},
        {QStringLiteral("real"), 1.0 / 3.0},
        {QStringLiteral("bytes"), QByteArray("xyz")},
        {QStringLiteral("when"), when},
        {QStringLiteral("nothing"), QVariant()},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}, QVariantMap{{QStringLiteral("k"), 3.5}}}},
        {QStringLiteral("names"), QStringList{QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("$dollar"), QStringLiteral("escaped key")},
    };
    root->properties = props;
    root->next = node(QStringLiteral("second"));
    root->next->count = std::numeric_limits<std::int64_t>::max();
    root->next->properties = QVariantList{};
    // The literal's length comes from its array size, so the text keeps its embedded NUL and the
    // characters after it.
    root->next->nullText = QString(QStringLiteral("nul\0inside"));
    // A null between two nodes must keep its place, and the last child's empty name must come back
    // empty rather than null.
    root->children = {node(QStringLiteral("c1")), nullptr, node(QStringLiteral(""))};

    Ref<ArchiveNode> back = roundTrip(root.get());
    ASSERT_TRUE(back);
    // The unarchiver used inside roundTrip holds no count any more, so only this Ref remains.
    EXPECT_EQ(back->refCount(), 1u);
    EXPECT_EQ(back->name, root->name);
    EXPECT_TRUE(back->nullText.isNull());
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->count, root->count);
    EXPECT_EQ(back->small, root->small);
    EXPECT_EQ(back->ratio, root->ratio);
    EXPECT_EQ(back->scale, root->scale);
    EXPECT_EQ(back->bytes, root->bytes);

    const QVariantMap got = back->properties.toMap();
    // QVariantMap keeps its keys sorted, so both lists have the same order whatever order the
    // archive used.
    EXPECT_EQ(got.keys(), props.keys());
    EXPECT_EQ(got.value(QStringLiteral("text")), QStringLiteral("a"));
    EXPECT_FALSE(got.value(QStringLiteral("empty")).toString().isNull());
    // Compared by type, because an integer 1 would also convert to true.
    EXPECT_EQ(got.value(QStringLiteral("yes")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(got.value(QStringLiteral("big")).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(got.value(QStringLiteral("negative")).toLongLong(), -7);
    EXPECT_EQ(got.value(QStringLiteral("real")).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(got.value(QStringLiteral("bytes")).toByteArray(), QByteArray("xyz"));
    EXPECT_EQ(got.value(QStringLiteral("when")).toDateTime(), when);
    // The key exists with an invalid value, which differs from a missing key; the next check tells
    // them apart.
    EXPECT_FALSE(got.value(QStringLiteral("nothing")).isValid());
    EXPECT_TRUE(got.contains(QStringLiteral("nothing")));
    const QVariantList list = got.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].toInt(), 1);
    EXPECT_EQ(list[1].toString(), QStringLiteral("two"));
    EXPECT_EQ(list[2].metaType().id(), QMetaType::QVariantList);
    EXPECT_EQ(list[3].toMap().value(QStringLiteral("k")).toDouble(), 3.5);
    EXPECT_EQ(got.value(QStringLiteral("names")).toStringList(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(got.value(QStringLiteral("$dollar")).toString(), QStringLiteral("escaped key"));

    ASSERT_TRUE(back->next);
    EXPECT_EQ(back->next->name, QStringLiteral("second"));
    EXPECT_EQ(back->next->count, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(back->next->properties.metaType().id(), QMetaType::QVariantList);
    EXPECT_EQ(back->next->nullText, root->next->nullText);
    ASSERT_EQ(back->children.size(), 3);
    EXPECT_EQ(back->children[0]->name, QStringLiteral("c1"));
    EXPECT_FALSE(back->children[1]);
    EXPECT_FALSE(back->children[2]->name.isNull());
    EXPECT_TRUE(back->children[2]->name.isEmpty());
    EXPECT_EQ(back->back, nullptr);
}

TEST_F(KeyedArchiverTest, AbsentKeysDecodeAsDefaults)
{
    // An archive with a single integer key. The requests for the absent key must give zero, false,
    // null or empty instead of throwing.
    KeyedArchiver archiver;
    archiver.encodeInt(5, QStringLiteral("present"));
    KeyedUnarchiver reader(archiver.finishEncoding());
    EXPECT_TRUE(reader.containsValueForKey(QStringLiteral("present")));
    EXPECT_FALSE(reader.containsValueForKey(QStringLiteral("absent")));
    EXPECT_EQ(reader.decodeInt(QStringLiteral("absent")), 0);
    EXPECT_FALSE(reader.decodeBool(QStringLiteral("absent")));
    EXPECT_EQ(reader.decodeDouble(QStringLiteral("absent")), 0.0);
    EXPECT_TRUE(reader.decodeString(QStringLiteral("absent")).isNull());
    EXPECT_TRUE(reader.decodeData(QStringLiteral("absent")).isNull());
    EXPECT_FALSE(reader.decodePropertyList(QStringLiteral("absent")).isValid());
    EXPECT_EQ(reader.decodeObject(QStringLiteral("absent")), nullptr);
    EXPECT_TRUE(reader.decodeObjectArray(QStringLiteral("absent")).isEmpty());
    // Numbers convert between the scalar kinds.
    EXPECT_EQ(reader.decodeDouble(QStringLiteral("present")), 5.0);
    EXPECT_TRUE(reader.decodeBool(QStringLiteral("present")));
}

TEST_F(KeyedArchiverTest, SharedObjectsDecodeAsOneObject)
{
    auto root = node(QStringLiteral("root"));
    auto shared = node(QStringLiteral("shared"));
    root->next = shared;
    root->children = {shared, shared};
    // The same node is also reached through variants, so sharing has to hold across links, object
    // arrays and property-list values.
    root->properties = QVariantList{objectVariant(shared.get()), objectVariant(shared.get())};

    const QByteArray once = KeyedArchiver::archivedData(root.get());
    Ref<ArchiveNode> back = roundTrip(root.get());
    ASSERT_TRUE(back && back->next);
    EXPECT_EQ(back->children[0].get(), back->next.get());
    EXPECT_EQ(back->children[1].get(), back->next.get());
    const QVariantList props = back->properties.toList();
    // variantObject gives back the pointer inside the variant, which makes this a test of identity
    // and not of equal content.
    EXPECT_EQ(variantObject<ArchiveNode>(props.value(0)), back->next.get());
    EXPECT_EQ(variantObject<ArchiveNode>(props.value(1)), back->next.get());

    // Stored once: a second copy of the shared node would make the archive longer.
    auto apart = node(QStringLiteral("root"));
    apart->next = node(QStringLiteral("shared"));
    apart->children = {node(QStringLiteral("shared")), node(QStringLiteral("shared"))};
    // These variants still point at the first graph's shared node, so apart archives four separate
    // nodes with that name where root has one: the link, two children and this one.
    apart->properties = root->properties;
    EXPECT_LT(once.size(), KeyedArchiver::archivedData(apart.get()).size());
}

TEST_F(KeyedArchiverTest, CycleResolvesToTheObjectBeingDecoded)
{
    auto parent = node(QStringLiteral("parent"));
    auto child = node(QStringLiteral("child"));
    // The children list owns the child, while back is a plain pointer and takes no count. So the
    // graph is a cycle for the archiver without being one of ownership, and it is freed normally.
    parent->children = {child};
    child->back = parent.get();
    parent->back = parent.get();

    Ref<ArchiveNode> back = roundTrip(parent.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), 1);
    EXPECT_EQ(back->children[0]->back, back.get());
    EXPECT_EQ(back->back, back.get());
    EXPECT_EQ(back->refCount(), 1u);
}

TEST_F(KeyedArchiverTest, UnarchiverKeepsCountedObjectsAlive)
{
    auto root = node(QStringLiteral("root"));
    root->next = node(QStringLiteral("next"));
    std::unique_ptr<KeyedUnarchiver> keep;
    // Passing keep hands the unarchiver to the caller, so the raw root pointer stays valid as long
    // as keep does.
    Codable* decoded = KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(root.get()), &keep);
    auto* r = dynamic_cast<ArchiveNode*>(decoded);
    ASSERT_TRUE(r && keep);
    EXPECT_EQ(r->refCount(), 1u); // the unarchiver's count
    {
        Ref<ArchiveNode> held(r);
        EXPECT_EQ(r->refCount(), 2u);
        // Destroying the unarchiver drops its count on each node: the root lives on through held,
        // and next through the root's own link.
        keep.reset();
        EXPECT_EQ(r->refCount(), 1u);
        EXPECT_EQ(r->next->refCount(), 1u);
    }
}

TEST_F(KeyedArchiverTest, UncountedObjectsBelongToTheirFirstDecoder)
{
    ArchivePlain plain;
    plain.value = 42;
    KeyedArchiver archiver;
    archiver.encodeObject(&plain, QStringLiteral("a"));
    archiver.encodeObject(&plain, QStringLiteral("b"));
    archiver.encodeObject(&plain, QStringLiteral("c"));
    const QByteArray data = archiver.finishEncoding();
    const int before = ArchivePlain::liveCount;
    {
        KeyedUnarchiver reader(data);
        // The first decode passes ownership to the caller, and the later request for b returns the
        // same pointer without a second claim. A second unique_ptr around it would free the object
        // twice.
        std::unique_ptr<ArchivePlain> owned(reader.decodeObjectOfClass<ArchivePlain>(QStringLiteral("a")));
        ASSERT_TRUE(owned);
        EXPECT_EQ(owned->value, 42);
        EXPECT_EQ(reader.decodeObject(QStringLiteral("b")), owned.get());
        // A wrong class fails the decode; the object stays with its owner.
        expectRefused([&] { reader.decodeObjectOfClass<ArchiveNode>(QStringLiteral("c")); }, ArchivePlain::ClassName);
    }
    // Both the object and the reader are gone here, so an unchanged count shows that the object
    // was freed and that no extra one was built and left.
    EXPECT_EQ(ArchivePlain::liveCount, before);
    {
        // Refused on its first decode: the unarchiver takes it back and frees it.
        KeyedUnarchiver reader(data);
        expectRefused([&] { reader.decodeObjectOfClass<ArchiveNode>(QStringLiteral("a")); });
        // The refusal sticks to the object: asking under another key, without any class demand,
        // does not build it again.
        expectRefused([&] { reader.decodeObject(QStringLiteral("b")); }, QStringLiteral("could not be decoded"));
    }
    EXPECT_EQ(ArchivePlain::liveCount, before);
}

TEST_F(KeyedArchiverTest, ObjectOfAnotherClassIsRefusedBeforeItReadsItsKeys)
{
    ArchivePlain plain;
    auto root = node(QStringLiteral("root"));
    root->next = node(QStringLiteral("next"));
    KeyedArchiver archiver;
    archiver.encodeObject(&plain, QStringLiteral("plain"));
    archiver.encodeObject(root.get(), QStringLiteral("root"));
    const QByteArray data = archiver.finishEncoding();
    // Both counters are compared as differences, since they are static and other tests move them
    // too.
    const int decodes = ArchivePlain::decodeCount;
    const int live = ArchivePlain::liveCount;
    {
        KeyedUnarchiver reader(data);
        expectRefused([&] { reader.decodeObjectOfClass<ArchiveNode>(QStringLiteral("plain")); }, ArchivePlain::ClassName);
        // An unchanged decode count shows that the class was compared before the object read any
        // of its keys.
        EXPECT_EQ(ArchivePlain::decodeCount, decodes);
        expectRefused([&] { reader.decodeObject(QStringLiteral("plain")); }, QStringLiteral("could not be decoded"));

        // What the reader keeps alive: the counted objects it built, the refused one not.
        auto* decodedRoot = reader.decodeObjectOfClass<ArchiveNode>(QStringLiteral("root"));
        ASSERT_TRUE(decodedRoot && decodedRoot->next);
        QList<Codable*> kept = reader.decodedObjects();
        // The order of decodedObjects is not part of what is tested, so both lists are sorted by
        // address before comparing.
        std::sort(kept.begin(), kept.end());
        QList<Codable*> expected{decodedRoot, decodedRoot->next.get()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
    EXPECT_EQ(ArchivePlain::liveCount, live);
}

TEST_F(KeyedArchiverTest, UnknownClassIsRefusedWithoutBuildingAnything)
{
    auto root = node(QStringLiteral("root"));
    root->next = node(QStringLiteral("stranger"));
    // Gives this one node a foreign class name in the archive. The root's class is registered, so
    // the refusal comes from the object one link below it and must name NSTask.
    root->next->setArchiveClassName(QStringLiteral("NSTask"));
    const QByteArray data = KeyedArchiver::archivedData(root.get());
    EXPECT_FALSE(KeyedUnarchiver::isRegistered(QStringLiteral("NSTask")));
    expectRefused([&] { KeyedUnarchiver::unarchiveRoot(data); }, QStringLiteral("(NSTask)"));

    // Foundation classes are values, not registrable objects.
    EXPECT_THROW(KeyedUnarchiver::registerClass(QStringLiteral("NSArray"), [] () -> Codable* { return new ArchivePlain; }), Exception);
}

TEST_F(KeyedArchiverTest, PlainValuesOnlyLeaveObjectsInsideValuesAbsent)
{
    ArchivePlain plain;
    auto counted = node(QStringLiteral("inside"));
    KeyedArchiver archiver;
    archiver.encodePropertyList(QVariantMap{{QStringLiteral("title"), QStringLiteral("Plan")},
                                            {QStringLiteral("style"), objectVariant(counted.get())},
                                            {QStringLiteral("list"), QVariantList{1, objectVariant(counted.get()), QStringLiteral("x")}}},
                                QStringLiteral("values"));
    archiver.encodePropertyList(objectVariant(counted.get()), QStringLiteral("object"));
    archiver.encodeObject(&plain, QStringLiteral("plain"));
    const QByteArray data = archiver.finishEncoding();

    KeyedUnarchiver reader(data);
    reader.setPlainValuesOnly(true);
    const QVariantMap values = reader.decodePropertyList(QStringLiteral("values")).toMap();
    EXPECT_EQ(values.value(QStringLiteral("title")).toString(), QStringLiteral("Plan"));
    // The entry stays with an invalid value: the key is kept, and in the list the object's slot
    // still counts, so x remains at index 2.
    ASSERT_TRUE(values.contains(QStringLiteral("style")));
    EXPECT_FALSE(values.value(QStringLiteral("style")).isValid());
    const QVariantList list = values.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toLongLong(), 1);
    EXPECT_FALSE(list[1].isValid());
    EXPECT_EQ(list[2].toString(), QStringLiteral("x"));
    EXPECT_FALSE(reader.decodePropertyList(QStringLiteral("object")).isValid());
    // No node was built, not even for the value that was an object as a whole.
    EXPECT_TRUE(reader.decodedObjects().isEmpty());
    // Objects asked for as objects are still built.
    const int decodes = ArchivePlain::decodeCount;
    // The object is uncounted and this is its first decode, so the caller has to own it.
    std::unique_ptr<Codable> decoded(reader.decodeObject(QStringLiteral("plain")));
    EXPECT_EQ(ArchivePlain::decodeCount, decodes + 1);
}

TEST_F(KeyedArchiverTest, WrongTypesAndBadReferencesAreRefused)
{
    // Each case names a fault, builds an archive with it, runs one decode call and gives words the
    // reason must contain.
    struct Case {
        const char* what;
        std::function<void(Crafted&)> craft;
        std::function<void(KeyedUnarchiver&)> decode;
        QString words;
    };
    using C = Crafted;
    // Adds an ArchiveNode with the given members and returns its UID. The $class entry is filled
    // in here, so a case supplies just the members it wants wrong.
    const auto objectOf = [](C& c, std::initializer_list<std::pair<QString, C::R>> extra) {
        const std::uint64_t cls = c.classDict(ArchiveNode::ClassName);
        C::R d = c.dict(extra);
        c.w.setValue(d, c.str(QStringLiteral("$class")), c.uid(cls));
        return c.add(d);
    };
    const QString k = QStringLiteral("k");
    // Object numbers follow the order of add: 0 is $null, the first class description 1, the next
    // object 2. References such as 99 and 1000 therefore lie beyond these small tables. Values are
    // placed directly under the key or behind a UID, and the reader has to follow a UID before it
    // judges the type.
    const std::vector<Case> cases = {
        {"int read as string", [&](C& c) { c.setTop(k, c.w.addInteger(3)); }, [&](KeyedUnarchiver& u) { u.decodeString(k); }, "not a string"},
        {"string read as int", [&](C& c) { c.setTop(k, c.uid(c.add(c.str(QStringLiteral("x"))))); }, [&](KeyedUnarchiver& u) { u.decodeInt(k); }, "not a number"},
        {"string read as bool", [&](C& c) { c.setTop(k, c.str(QStringLiteral("x"))); }, [&](KeyedUnarchiver& u) { u.decodeBool(k); }, "not a boolean"},
        {"int read as data", [&](C& c) { c.setTop(k, c.uid(c.add(c.w.addInteger(1)))); }, [&](KeyedUnarchiver& u) { u.decodeData(k); }, "not data"},
        {"int beyond 32 bits", [&](C& c) { c.setTop(k, c.w.addInteger(qint64(1) << 33)); }, [&](KeyedUnarchiver& u) { u.decodeInt32(k); }, "32 bits"},
        {"real beyond 64 bits", [&](C& c) { c.setTop(k, c.w.addReal(1e30)); }, [&](KeyedUnarchiver& u) { u.decodeInt(k); }, "does not fit"},
        {"object key holding an int", [&](C& c) { c.setTop(k, c.w.addInteger(1)); }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "not an object reference"},
        {"UID past the end", [&](C& c) { c.setTop(k, c.uid(99)); }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "refers to object 99"},
        {"UID past the end in a list", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSArray"));
             // UID 1 is this class description and exists, so 1000 is the reference out of range.
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.objects"), c.uids({1, 1000})}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "refers to object 1000"},
        {"object without $class", [&](C& c) { c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("x"), c.w.addInteger(1)}})))); }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "not an object reference"},
        {"class without name", [&](C& c) {
             const std::uint64_t cls = c.add(c.dict({{QStringLiteral("$classname"), c.w.addInteger(4)}}));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}}))));
         }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "no class name"},
        {"plain value read as object", [&](C& c) { c.setTop(k, c.uid(c.add(c.str(QStringLiteral("x"))))); }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "not an archived object"},
        {"NSArray read as object", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSArray"));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.objects"), c.uids({})}}))));
         }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "NSArray"},
        {"array without NS.objects", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSMutableArray"));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}}))));
         }, [&](KeyedUnarchiver& u) { u.decodeObjectArray(k); }, "NS.objects"},
        {"dictionary with more keys than values", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSDictionary"));
             // One string serves as both keys and as the value, so the lists disagree only in
             // length, 2 against 1.
             const std::uint64_t key = c.add(c.str(QStringLiteral("a")));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.keys"), c.uids({key, key})}, {QStringLiteral("NS.objects"), c.uids({key})}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "2 keys but 1 values"},
        {"dictionary with a number key", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSDictionary"));
             const std::uint64_t key = c.add(c.w.addInteger(1));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.keys"), c.uids({key})}, {QStringLiteral("NS.objects"), c.uids({key})}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "not a string"},
        {"array that contains itself", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSArray"));
             // The size before add is the index the array is about to get, here 2. It has to be
             // read after classDict, which adds an object itself.
             const std::uint64_t self = c.w.arraySize(c.objects);
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.objects"), c.uids({self})}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "contains itself"},
        {"date without time", [&](C& c) {
             const std::uint64_t cls = c.classDict(QStringLiteral("NSDate"));
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "no time"},
        {"member of the wrong type", [&](C& c) { c.setTop(k, c.uid(objectOf(c, {{QStringLiteral("count"), c.str(QStringLiteral("many"))}}))); }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "'count'"},
        {"member object of the wrong class", [&](C& c) {
             const std::uint64_t plainClass = c.classDict(ArchivePlain::ClassName);
             // This object's class is registered and its description is complete; it is refused
             // because next expects an ArchiveNode.
             const std::uint64_t plain = c.add(c.dict({{QStringLiteral("$class"), c.uid(plainClass)}}));
             c.setTop(k, c.uid(objectOf(c, {{QStringLiteral("next"), c.uid(plain)}})));
         }, [&](KeyedUnarchiver& u) { u.decodeObject(k); }, "ArchivePlain"},
        {"uncounted object as a property-list value", [&](C& c) {
             const std::uint64_t plainClass = c.classDict(ArchivePlain::ClassName);
             c.setTop(k, c.uid(c.add(c.dict({{QStringLiteral("$class"), c.uid(plainClass)}}))));
         }, [&](KeyedUnarchiver& u) { u.decodePropertyList(k); }, "not a property-list value"},
    };
    const int before = ArchivePlain::liveCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Crafted crafted;
        c.craft(crafted);
        // The reader is built outside expectRefused: these archives are well formed as a whole,
        // and the fault must show only when the key is decoded.
        KeyedUnarchiver reader(crafted.finish());
        expectRefused([&] { c.decode(reader); }, c.words);
    }
    // Failed decodes may have built an ArchivePlain on the way; an equal count shows that none was
    // left alive.
    EXPECT_EQ(ArchivePlain::liveCount, before);
}

TEST_F(KeyedArchiverTest, NotAnArchiveIsRefused)
{
    KeyedArchiver plainList;
    const QByteArray good = plainList.finishEncoding();
    BinaryPropertyListWriter w;
    const QByteArray notKeyed = w.finish(w.addArray());
    BinaryPropertyListWriter w2;
    const auto d = w2.addDictionary();
    w2.setValue(d, w2.addString(QStringLiteral("$archiver")), w2.addString(QStringLiteral("NSArchiver")));
    const QByteArray otherArchiver = w2.finish(d);

    const std::vector<std::pair<const char*, QByteArray>> inputs = {
        {"empty", QByteArray()},
        {"text", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>")},
        {"array", notKeyed},
        {"other archiver", otherArchiver},
        {"truncated", good.left(good.size() - 1)},
    };
    for (const auto& [what, data] : inputs) {
        SCOPED_TRACE(what);
        // The constructor itself has to refuse the bytes, so no reader exists to decode from.
        expectRefused([&] { KeyedUnarchiver reader(data); }, QStringLiteral("keyed archive"));
    }
    EXPECT_NO_THROW(KeyedUnarchiver reader(good));
}

// Drops every owning link of a decoded graph, so that cycles in it are freed as well.
void unlinkGraph(const Ref<ArchiveNode>& root)
{
    // Explicit lists instead of recursion, so a long chain does not use up the stack. Nodes and
    // values feed each other: a variant may hold a node, and a node holds a variant.
    std::vector<Ref<ArchiveNode>> pending{root};
    std::vector<QVariant> values;
    QSet<ArchiveNode*> seen;
    while (!pending.empty() || !values.empty()) {
        if (!values.empty()) {
            const QVariant v = values.back();
            values.pop_back();
            if (ArchiveNode* n = variantObject<ArchiveNode>(v))
                pending.push_back(Ref<ArchiveNode>(n));
            for (const QVariant& item : v.toList())
                values.push_back(item);
            // For a map toList gives an empty list, so its entries need a pass of their own.
            if (v.metaType().id() == QMetaType::QVariantMap)
                for (const QVariant& item : v.toMap())
                    values.push_back(item);
            continue;
        }
        // This Ref keeps the node alive while its links are taken out.
        Ref<ArchiveNode> n = pending.back();
        pending.pop_back();
        if (!n || seen.contains(n.get()))
            continue;
        seen.insert(n.get());
        // The links are copied to the pending lists before they are cleared below. In the other
        // order the rest of the graph could be freed or lost before the walk reached it.
        pending.push_back(n->next);
        pending.insert(pending.end(), n->children.begin(), n->children.end());
        values.push_back(n->properties);
        n->next = nullptr;
        n->children.clear();
        n->properties = QVariant();
    }
}

// Every prefix and many single-byte changes of a real archive either decode or fail with
// the unarchiver's exception; none may crash (the tests run under the address sanitizer).
TEST_F(KeyedArchiverTest, CorruptArchivesFailCleanly)
{
    auto root = node(QStringLiteral("root"));
    root->properties = QVariantMap{{QStringLiteral("list"), QVariantList{1, 2.5, QStringLiteral("x")}},
                                   {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}};
    root->children = {node(QStringLiteral("a")), node(QStringLiteral("b"))};
    root->children[1]->back = root.get();
    // The archive now holds a back reference to the root and a node shared by next and children,
    // so changed bytes can hit those paths as well.
    root->next = root->children[0];
    const QByteArray data = KeyedArchiver::archivedData(root.get());

    int decoded = 0;
    int refused = 0;
    auto attempt = [&](const QByteArray& bytes) {
        try {
            // A root of another class gives a null Ref, which unlinkGraph skips; the attempt still
            // counts as decoded.
            Ref<ArchiveNode> root(dynamic_cast<ArchiveNode*>(KeyedUnarchiver::unarchiveRoot(bytes)));
            unlinkGraph(root); // changed links may close a cycle of owning references
            ++decoded;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), KeyedUnarchiver::ExceptionName) << e.what();
            ++refused;
        }
    };
    for (qsizetype n = 0; n < data.size(); ++n)
        attempt(data.left(n));
    // Every shortened copy must be refused, from 0 bytes up to one byte short, which makes exactly
    // size refusals.
    EXPECT_EQ(refused, data.size());

    QRandomGenerator random(20240611);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = data;
        // The bounded call gives 0 to 2, so one to three bytes are overwritten. A position can
        // come up twice, and a new byte can equal the old one.
        const int changes = 1 + random.bounded(3);
        for (int j = 0; j < changes; ++j)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        attempt(bytes);
    }
    EXPECT_GT(decoded, 0);
}

TEST_F(KeyedArchiverTest, DepthIsBoundedOnBothSides)
{
    auto chain = [](int length) {
        auto head = node(QStringLiteral("0"));
        ArchiveNode* tail = head.get();
        for (int i = 1; i < length; ++i) {
            tail->next = node(QString::number(i));
            tail = tail->next.get();
        }
        return head;
    };
    // Unwinds without one destructor call per link on the stack.
    auto drop = [](Ref<ArchiveNode>& head) {
        // Takes next out of each node before the node is released, so its destructor finds no
        // successor to destroy.
        for (Ref<ArchiveNode> n = std::move(head); n;)
            n = std::move(n->next);
    };

    // A long chain round-trips...
    Ref<ArchiveNode> head = chain(1000);
    Ref<ArchiveNode> back = roundTrip(head.get());
    int length = 0;
    for (ArchiveNode* n = back.get(); n; n = n->next.get())
        ++length;
    EXPECT_EQ(length, 1000);
    drop(head);
    drop(back);

    // ...one beyond the limit is refused by the writer, which then cannot finish.
    head = chain(KeyedUnarchiver::MaxDepth + 1);
    KeyedArchiver failed;
    // The failed encode leaves the archiver unusable, so a half-written graph cannot be finished
    // into an archive.
    EXPECT_THROW(failed.encodeObject(head.get(), QStringLiteral("root")), Exception);
    EXPECT_THROW(failed.finishEncoding(), Exception);
    drop(head);

    // A crafted chain far deeper than the limit, of objects and of arrays.
    for (const bool arrays : {false, true}) {
        Crafted c;
        const std::uint64_t cls = c.classDict(arrays ? QStringLiteral("NSArray") : ArchiveNode::ClassName);
        const int depth = 3 * KeyedUnarchiver::MaxDepth;
        // Here 2, after $null at 0 and the class description at 1. Object i of the chain then
        // refers to first + i + 1, and the last one to 0, which is $null.
        const std::uint64_t first = c.w.arraySize(c.objects);
        for (int i = 0; i < depth; ++i) {
            const std::uint64_t next = i + 1 < depth ? first + i + 1 : 0;
            if (arrays)
                c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.objects"), c.uids({next})}}));
            else
                c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("next"), c.uid(next)}}));
        }
        c.setTop(QStringLiteral("root"), c.uid(first));
        // Construction succeeds because the objects lie side by side in the table and refer to
        // each other by UID. The depth arises only when the references are followed.
        KeyedUnarchiver reader(c.finish());
        if (arrays)
            expectRefused([&] { reader.decodePropertyList(QStringLiteral("root")); }, QStringLiteral("nested"));
        else
            expectRefused([&] { reader.decodeObject(QStringLiteral("root")); }, QStringLiteral("nested"));
    }
}

// Arrays that refer to the next array twice, sixty levels deep: 2^60 elements if each
// reference were decoded anew.
TEST_F(KeyedArchiverTest, SharedValuesAreDecodedOnce)
{
    Crafted c;
    const std::uint64_t cls = c.classDict(QStringLiteral("NSArray"));
    const std::uint64_t leaf = c.add(c.w.addInteger(7));
    std::uint64_t below = leaf;
    // Each round adds an array of two references to the previous one, so the table grows by one
    // object while the element count doubles.
    for (int i = 0; i < 60; ++i)
        below = c.add(c.dict({{QStringLiteral("$class"), c.uid(cls)}, {QStringLiteral("NS.objects"), c.uids({below, below})}}));
    c.setTop(QStringLiteral("root"), c.uid(below));
    KeyedUnarchiver reader(c.finish());
    QVariant v = reader.decodePropertyList(QStringLiteral("root"));
    // Follows one branch only. Visiting or comparing the whole tree would bring back the 2^60
    // elements that sharing avoids.
    for (int i = 0; i < 60; ++i) {
        const QVariantList l = v.toList();
        ASSERT_EQ(l.size(), 2);
        v = l[1];
    }
    EXPECT_EQ(v.toInt(), 7);
}

TEST_F(KeyedArchiverTest, ValuesWithoutArchivedFormAreRefused)
{
    KeyedArchiver archiver;
    // QPoint has no form in a property list. The failure also blocks finishEncoding, as an archive
    // missing this value would look complete.
    EXPECT_THROW(archiver.encodePropertyList(QVariant::fromValue(QPoint(1, 2)), QStringLiteral("p")), Exception);
    EXPECT_THROW(archiver.finishEncoding(), Exception);

    KeyedArchiver other;
    other.encodeInt(1, QStringLiteral("a"));
    const QByteArray data = other.finishEncoding();
    // Finishing twice gives the same bytes, but nothing can be added after the first time.
    EXPECT_EQ(other.finishEncoding(), data);
    EXPECT_THROW(other.encodeInt(2, QStringLiteral("b")), Exception);
}

// The layout as an independent reader (Python's plistlib) sees it.
TEST_F(KeyedArchiverTest, LayoutReadsBackWithPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";

    auto root = node(QStringLiteral("Grüße"));
    root->count = -5;
    root->ratio = 0.5;
    root->flag = true;
    root->next = node(QStringLiteral("shared"));
    root->children = {root->next, node(QStringLiteral("other"))};
    // 978307200 is 2001-01-01 00:00 UTC in Unix seconds, the epoch from which NS.time counts, so
    // the date below must read 60.
    root->properties = QVariantMap{{QStringLiteral("a"), QVariantList{1, QStringLiteral("x")}},
                                   {QStringLiteral("d"), QDateTime::fromSecsSinceEpoch(978307200 + 60, Qt::UTC)}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("archive.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(KeyedArchiver::archivedData(root.get()));
    file.close();

    // In plistlib a reference is a UID object whose data is the index, and the helper named at
    // looks it up in $objects. Numbers and booleans are read straight from the object, strings and
    // lists through that helper. The result goes to standard output as JSON, which the checks
    // below parse with Qt.
    const QString script = QStringLiteral(R"(
import json, plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'), fmt=plistlib.FMT_BINARY)
objs = a['$objects']
def at(u): return objs[u.data]
root = at(a['$top']['root'])
cls = at(root['$class'])
props = at(root['properties'])
kids = [at(u) for u in at(root['children'])['NS.objects']]
print(json.dumps({
    'archiver': a['$archiver'], 'version': a['$version'], 'top': sorted(a['$top'].keys()),
    'null': objs[0], 'classname': cls['$classname'], 'classes': cls['$classes'],
    'name': at(root['name']), 'count': root['count'], 'ratio': root['ratio'], 'flag': root['flag'],
    'nullText': root['nullText'].data, 'sharedOnce': root['next'] == at(root['children'])['NS.objects'][0],
    'sameClass': kids[0]['$class'] == kids[1]['$class'] == root['$class'],
    'propsClass': at(props['$class'])['$classname'],
    'propKeys': [at(u) for u in props['NS.keys']],
    'list': [at(u) for u in at(props['NS.objects'][0])['NS.objects']],
    'date': at(props['NS.objects'][1])['NS.time'],
    'dateClass': at(at(props['NS.objects'][1])['$class'])['$classes'],
}))
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(o.value(QStringLiteral("archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(o.value(QStringLiteral("version")).toInt(), 100000);
    EXPECT_EQ(o.value(QStringLiteral("top")).toArray(), QJsonArray{QStringLiteral("root")});
    EXPECT_EQ(o.value(QStringLiteral("null")).toString(), QStringLiteral("$null"));
    EXPECT_EQ(o.value(QStringLiteral("classname")).toString(), QStringLiteral("ArchiveNode"));
    EXPECT_EQ(o.value(QStringLiteral("classes")).toArray(), (QJsonArray{QStringLiteral("ArchiveNode"), QStringLiteral("ArchiveBase"), QStringLiteral("NSObject")}));
    EXPECT_EQ(o.value(QStringLiteral("name")).toString(), QStringLiteral("Grüße"));
    EXPECT_EQ(o.value(QStringLiteral("count")).toInt(), -5);
    EXPECT_EQ(o.value(QStringLiteral("ratio")).toDouble(), 0.5);
    EXPECT_TRUE(o.value(QStringLiteral("flag")).toBool());
    // The default of -1 tells a missing result from UID 0, which is what a null string is stored
    // as.
    EXPECT_EQ(o.value(QStringLiteral("nullText")).toInt(-1), 0);
    // Compares the UIDs of the two references, which shows one stored object and not just equal
    // contents.
    EXPECT_TRUE(o.value(QStringLiteral("sharedOnce")).toBool());
    EXPECT_TRUE(o.value(QStringLiteral("sameClass")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("propsClass")).toString(), QStringLiteral("NSDictionary"));
    // The keys come in the map's sorted order, and the script relies on that when it takes value 0
    // as the list and value 1 as the date.
    EXPECT_EQ(o.value(QStringLiteral("propKeys")).toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(o.value(QStringLiteral("list")).toArray(), (QJsonArray{1, QStringLiteral("x")}));
    EXPECT_EQ(o.value(QStringLiteral("date")).toDouble(), 60.0);
    EXPECT_EQ(o.value(QStringLiteral("dateClass")).toArray(), (QJsonArray{QStringLiteral("NSDate"), QStringLiteral("NSObject")}));
}

} // namespace
