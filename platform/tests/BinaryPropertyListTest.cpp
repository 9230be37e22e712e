/*
 * Checks the binary property-list writer against libplist, and the structure checker against
 * damaged input. One test writes values, passes the bytes through the checker and reads them back
 * with libplist in the order they were appended. The malformed lists are put together from raw
 * object bytes, an offset table and a trailer, and the checker has to refuse each with a message.
 */
#include "BinaryPropertyList.h"
#include "Exception.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>
#include <memory>

namespace {

// A binary property list assembled object by object from raw bytes (one-byte references
// unless said otherwise), for shapes that no writer makes.
QByteArray rawPlist(const std::vector<QByteArray>& objects, std::uint64_t top = 0, int refSize = 1)
{
    // The header is eight bytes, so the first object lies at offset 8. With the single object A0
    // the offset table starts at 9, the trailer at 13, and the whole list is 45 bytes.
    QByteArray out("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const QByteArray& o : objects) {
        offsets.push_back(std::uint64_t(out.size()));
        out.append(o);
    }
    const std::uint64_t table = std::uint64_t(out.size());
    for (std::uint64_t off : offsets)
        for (int i = 3; i >= 0; --i)
            out.append(char((off >> (8 * i)) & 0xFF));
    // The trailer is 32 bytes: the offset width at 6, the reference width at 7, then the object
    // count, top index and table position as big-endian 64-bit numbers at 8, 16 and 24. The width
    // 4 must match the four bytes written per offset above.
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = char(refSize);
    auto put = [&](int at, std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = char((v >> (8 * (7 - i))) & 0xFF);
    };
    put(8, objects.size());
    put(16, top);
    put(24, table);
    return out + trailer;
}

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

struct PlistDeleter {
    void operator()(void* p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// A failed parse leaves a null pointer for the caller to assert on. Items read from the result
// later are borrowed from this root and go with it.
PlistPtr parse(const QByteArray& data)
{
    plist_t p = nullptr;
    plist_from_bin(data.constData(), std::uint32_t(data.size()), &p);
    return PlistPtr(p);
}

// libplist hands a negative integer over as its unsigned 64-bit pattern, so -1 arrives as 2^64 - 1
// and the cast restores the sign.
std::int64_t intAt(plist_t array, std::uint32_t i)
{
    std::uint64_t v = 0;
    plist_get_uint_val(plist_array_get_item(array, i), &v);
    return std::int64_t(v);
}

QString stringAt(plist_t array, std::uint32_t i)
{
    std::uint64_t length = 0;
    const char* p = plist_get_string_ptr(plist_array_get_item(array, i), &length);
    return QString::fromUtf8(p, qsizetype(length));
}

// What the writer produces is what libplist reads back, for every width of every kind.
TEST(BinaryPropertyListTest, LibplistReadsWhatTheWriterWrites)
{
    // Values on both sides of each storage width: 255 and 256, 65535 and 65536, 0xFFFFFFFF and
    // 0x100000000, with the 64-bit limits at the ends.
    const std::vector<std::int64_t> ints = {0, 1, 255, 256, 65535, 65536, 0xFFFFFFFFll, 0x100000000ll, -1, -300,
                                           std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    // Fourteen is the largest length that fits in an object's marker byte; longer strings carry a
    // separate length. The non-ASCII ones need UTF-16, and the emoji takes a surrogate pair.
    const std::vector<QString> strings = {QString(QLatin1String("")), QStringLiteral("short"), QStringLiteral("a string longer than fifteen"),
                                          QStringLiteral("Grüße €"), QString(200, QChar(u'x')), QStringLiteral("\U0001F600 smile")};
    const std::vector<std::uint64_t> uids = {0, 255, 256, 70000, 0xFFFFFFFFull};

    BinaryPropertyListWriter w;
    const auto top = w.addArray();
    for (std::int64_t v : ints)
        w.append(top, w.addInteger(v));
    for (const QString& s : strings)
        w.append(top, w.addString(s));
    for (std::uint64_t u : uids)
        w.append(top, w.addUid(u));
    w.append(top, w.addReal(0.1));
    w.append(top, w.addBool(true));
    w.append(top, w.addBool(false));
    w.append(top, w.addData(QByteArray(40, '\x7f')));
    const auto dict = w.addDictionary();
    w.setValue(dict, w.addString(QStringLiteral("k")), w.addInteger(1));
    w.setValue(dict, w.addString(QStringLiteral("k")), w.addInteger(2)); // replaces
    w.append(top, dict);
    // Enough distinct objects for two-byte references.
    const auto many = w.addArray();
    // The 300 values differ from one another because equal values are stored once, and more than
    // 256 objects no longer fit one-byte references.
    for (int i = 0; i < 300; ++i)
        w.append(many, w.addInteger(1000 + i));
    w.append(top, many);

    const QByteArray data = w.finish(top);
    QString problem;
    ASSERT_TRUE(checkBinaryPropertyList(data, 8, &problem)) << problem.toStdString();
    PlistPtr p = parse(data);
    ASSERT_TRUE(p);
    plist_t a = p.get();
    std::uint32_t i = 0;
    for (std::int64_t v : ints)
        EXPECT_EQ(intAt(a, i++), v);
    for (const QString& s : strings)
        EXPECT_EQ(stringAt(a, i++), s);
    for (std::uint64_t u : uids) {
        // Starts at 1 so that a read that leaves it untouched fails for UID 0.
        std::uint64_t got = 1;
        plist_get_uid_val(plist_array_get_item(a, i++), &got);
        EXPECT_EQ(got, u);
    }
    double real = 0;
    plist_get_real_val(plist_array_get_item(a, i++), &real);
    EXPECT_EQ(real, 0.1);
    std::uint8_t b = 0;
    plist_get_bool_val(plist_array_get_item(a, i++), &b);
    EXPECT_EQ(b, 1);
    plist_get_bool_val(plist_array_get_item(a, i++), &b);
    EXPECT_EQ(b, 0);
    std::uint64_t length = 0;
    plist_get_data_ptr(plist_array_get_item(a, i++), &length);
    EXPECT_EQ(length, 40u);
    plist_t d = plist_array_get_item(a, i++);
    EXPECT_EQ(plist_dict_get_size(d), 1u);
    std::uint64_t k = 0;
    plist_get_uint_val(plist_dict_get_item(d, "k"), &k);
    EXPECT_EQ(k, 2u);
    plist_t m = plist_array_get_item(a, i++);
    ASSERT_EQ(plist_array_get_size(m), 300u);
    EXPECT_EQ(intAt(m, 299), 1299);

    EXPECT_THROW(w.addUid(0x100000000ull), Exception);
}

TEST(BinaryPropertyListTest, EqualValuesAreStoredOnce)
{
    BinaryPropertyListWriter once;
    auto a = once.addArray();
    // Each repeat should cost only another reference; the repeated text is even the longer one, 13
    // characters against 9.
    for (int i = 0; i < 100; ++i)
        once.append(a, once.addString(QStringLiteral("the same text")));
    BinaryPropertyListWriter apart;
    auto b = apart.addArray();
    for (int i = 0; i < 100; ++i)
        apart.append(b, apart.addString(QStringLiteral("text %1").arg(i, 4)));
    EXPECT_LT(once.finish(a).size() * 5, apart.finish(b).size());
}

TEST(BinaryPropertyListTest, MalformedStructuresAreRefused)
{
    const QByteArray emptyArray = bytes({0xA0});
    // 100,000 arrays, each holding the next: libplist alone would recurse off the stack.
    std::vector<QByteArray> deep;
    const int levels = 100000;
    for (int i = 0; i < levels; ++i)
        deep.push_back(i + 1 < levels ? bytes({0xA1, (i + 1) >> 16, ((i + 1) >> 8) & 0xFF, (i + 1) & 0xFF}) : emptyArray);
    // Thirty arrays each holding the next one twice: 2^30 nodes once expanded.
    std::vector<QByteArray> bomb;
    for (int i = 0; i < 30; ++i)
        bomb.push_back(bytes({0xA2, i + 1, i + 1}));
    bomb.push_back(bytes({0x10, 0x07}));

    QByteArray badTrailer = rawPlist({emptyArray});
    badTrailer[badTrailer.size() - 32 + 7] = 0; // reference size 0
    QByteArray topOutside = rawPlist({emptyArray}, 5);
    QByteArray offsetOutside = rawPlist({emptyArray});
    // Byte 12 is the low byte of the only offset: eight header bytes, one object byte, then the
    // fourth byte of the table. The offset becomes 127 in a file of 45 bytes.
    offsetOutside[8 + 1 + 3] = char(0x7F); // the one offset points past the objects

    // A marker's high four bits give the kind and the low four the size or count, where F means
    // that an integer object with the length follows. So 5F 12 00 10 00 00 claims 1,048,576
    // characters but has one, AF 13 claims 2^63 - 1 entries, and in 4F 22 the length's marker is
    // that of a real.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"only the magic", QByteArray("bplist00")},
        {"wrong magic", QByteArray("bplist01") + rawPlist({emptyArray}).mid(8)},
        {"deep nesting", rawPlist(deep, 0, 3)},
        {"expansion bomb", rawPlist(bomb)},
        {"array holding itself", rawPlist({bytes({0xA1, 0x00})})},
        {"reference out of range", rawPlist({bytes({0xA1, 0x05})})},
        {"dictionary key not a string", rawPlist({bytes({0xD1, 0x01, 0x01}), bytes({0x10, 0x01})})},
        {"dictionary key with a NUL", rawPlist({bytes({0xD1, 0x01, 0x02}), bytes({0x53, 'a', 0, 'b'}), bytes({0x10, 0x01})})},
        {"UTF-16 dictionary key with a NUL",
         rawPlist({bytes({0xD1, 0x01, 0x02}), bytes({0x62, 0, 'a', 0, 0}), bytes({0x10, 0x01})})},
        {"unknown object type", rawPlist({bytes({0x70})})},
        {"null object", rawPlist({bytes({0x00})})},
        {"eight-byte UID", rawPlist({bytes({0x87, 0, 0, 0, 0, 0, 0, 0, 1})})},
        {"sixteen-byte integer", rawPlist({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})})},
        {"string longer than the file", rawPlist({bytes({0x5F, 0x12, 0x00, 0x10, 0x00, 0x00, 'a'})})},
        {"array longer than the file", rawPlist({bytes({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})})},
        {"bad length marker", rawPlist({bytes({0x4F, 0x22, 0x00})})},
        {"bad trailer", badTrailer},
        {"top outside the table", topOutside},
        {"offset outside the objects", offsetOutside},
    };
    for (const auto& [what, data] : cases) {
        QString problem;
        // The bomb has 31 levels at most, which the bound of 32 admits, so depth alone cannot be
        // what refuses it.
        EXPECT_FALSE(checkBinaryPropertyList(data, 32, &problem)) << what;
        EXPECT_FALSE(problem.isEmpty()) << what;
    }
    EXPECT_TRUE(checkBinaryPropertyList(rawPlist({bytes({0xA2, 0x01, 0x01}), bytes({0x5F, 0x10, 20}) + QByteArray(20, 'x')}), 32, nullptr));
    // A NUL inside a value is data, not a fault.
    EXPECT_TRUE(checkBinaryPropertyList(rawPlist({bytes({0xD1, 0x01, 0x02}), bytes({0x51, 'k'}), bytes({0x53, 'a', 0, 'b'})}), 32, nullptr));
    // The nesting bound is the caller's.
    EXPECT_TRUE(checkBinaryPropertyList(rawPlist({bytes({0xA1, 0x01}), emptyArray}), 2, nullptr));
    // The empty inner array counts as a level, so this pair needs a bound of 2.
    EXPECT_FALSE(checkBinaryPropertyList(rawPlist({bytes({0xA1, 0x01}), emptyArray}), 1, nullptr));
}

} // namespace
