#include "BinaryPropertyList.h"

#include "Exception.h"

#include <cstring>
#include <limits>

namespace {

// Object markers: the high nibble is the type, the low nibble the size or a count.
enum : std::uint8_t {
    MarkerFalse = 0x08,
    MarkerTrue = 0x09,
    TypeInteger = 0x1,
    TypeReal = 0x2,
    TypeDate = 0x3,
    TypeData = 0x4,
    TypeAscii = 0x5,
    TypeUtf16 = 0x6,
    TypeUid = 0x8,
    TypeArray = 0xA,
    TypeDictionary = 0xD,
};

constexpr std::size_t TrailerSize = 32;
constexpr char Magic[] = "bplist00";

void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

int bytesFor(std::uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

void appendInteger(QByteArray& out, std::int64_t value)
{
    // Negative numbers always take eight bytes; shorter forms are read as unsigned.
    const int bytes = value < 0 ? 8 : bytesFor(std::uint64_t(value));
    const int log2 = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
    out.append(char((TypeInteger << 4) | log2));
    appendBigEndian(out, std::uint64_t(value), bytes);
}

void appendHeader(QByteArray& out, std::uint8_t type, std::uint64_t count)
{
    if (count < 15) {
        out.append(char((type << 4) | count));
    } else {
        out.append(char((type << 4) | 0xF));
        appendInteger(out, std::int64_t(count));
    }
}

void appendDouble(QByteArray& out, std::uint8_t type, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.append(char((type << 4) | 3));
    appendBigEndian(out, bits, 8);
}

} // namespace

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addScalar(const QByteArray& encoded)
{
    m_objects.push_back({m_scalars.size(), 0});
    m_scalars.append(encoded);
    return Ref(m_objects.size() - 1);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addBool(bool value)
{
    if (!m_haveBool[value]) {
        m_bools[value] = addScalar(QByteArray(1, char(value ? MarkerTrue : MarkerFalse)));
        m_haveBool[value] = true;
    }
    return m_bools[value];
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addInteger(std::int64_t value)
{
    auto it = m_integers.find(value);
    if (it != m_integers.end())
        return it->second;
    QByteArray encoded;
    appendInteger(encoded, value);
    return m_integers[value] = addScalar(encoded);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addReal(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = m_reals.find(bits);
    if (it != m_reals.end())
        return it->second;
    QByteArray encoded;
    appendDouble(encoded, TypeReal, value);
    return m_reals[bits] = addScalar(encoded);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addDate(double secondsSince2001)
{
    QByteArray encoded;
    appendDouble(encoded, TypeDate, secondsSince2001);
    return addScalar(encoded);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addString(const QString& value)
{
    auto it = m_strings.constFind(value);
    if (it != m_strings.constEnd())
        return *it;
    // libplist cuts a one-byte string at a NUL character; its UTF-16 form keeps it whole.
    bool ascii = true;
    for (QChar c : value) {
        if (c.unicode() >= 0x80 || c.unicode() == 0) {
            ascii = false;
            break;
        }
    }
    QByteArray encoded;
    if (ascii) {
        appendHeader(encoded, TypeAscii, std::uint64_t(value.size()));
        encoded.append(value.toLatin1());
    } else {
        appendHeader(encoded, TypeUtf16, std::uint64_t(value.size()));
        encoded.reserve(encoded.size() + 2 * value.size());
        for (QChar c : value) {
            encoded.append(char(c.unicode() >> 8));
            encoded.append(char(c.unicode() & 0xFF));
        }
    }
    const Ref ref = addScalar(encoded);
    m_strings.insert(value, ref);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addData(const QByteArray& value)
{
    QByteArray encoded;
    appendHeader(encoded, TypeData, std::uint64_t(value.size()));
    encoded.append(value);
    return addScalar(encoded);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addUid(std::uint64_t value)
{
    auto it = m_uids.find(value);
    if (it != m_uids.end())
        return it->second;
    // Readers (CoreFoundation, libplist) take UIDs of at most four bytes.
    if (value > 0xFFFFFFFFull)
        throw Exception(Exception::InvalidArgument, QStringLiteral("UID %1 does not fit in 32 bits").arg(value));
    const int bytes = bytesFor(value);
    QByteArray encoded;
    encoded.append(char((TypeUid << 4) | (bytes - 1)));
    appendBigEndian(encoded, value, bytes);
    return m_uids[value] = addScalar(encoded);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addArray()
{
    m_containers.push_back({});
    m_objects.push_back({-1, std::uint32_t(m_containers.size() - 1)});
    return Ref(m_objects.size() - 1);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addDictionary()
{
    m_containers.push_back({true, {}, {}});
    m_objects.push_back({-1, std::uint32_t(m_containers.size() - 1)});
    return Ref(m_objects.size() - 1);
}

BinaryPropertyListWriter::Container& BinaryPropertyListWriter::container(Ref ref)
{
    if (ref >= m_objects.size() || m_objects[ref].scalarOffset >= 0)
        throw Exception(Exception::InvalidArgument, QStringLiteral("property list object %1 is not a container").arg(ref));
    return m_containers[m_objects[ref].container];
}

const BinaryPropertyListWriter::Container& BinaryPropertyListWriter::container(Ref ref) const
{
    return const_cast<BinaryPropertyListWriter*>(this)->container(ref);
}

void BinaryPropertyListWriter::append(Ref array, Ref value)
{
    container(array).values.push_back(value);
}

void BinaryPropertyListWriter::setValue(Ref dictionary, Ref key, Ref value)
{
    Container& c = container(dictionary);
    // Dictionaries of an archive hold a handful of keys: a scan is cheapest.
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        if (c.keys[i] == key) {
            c.values[i] = value;
            return;
        }
    }
    c.keys.push_back(key);
    c.values.push_back(value);
}

std::size_t BinaryPropertyListWriter::arraySize(Ref array) const
{
    return container(array).values.size();
}

QByteArray BinaryPropertyListWriter::finish(Ref top) const
{
    const std::size_t count = m_objects.size();
    if (top >= count)
        throw Exception(Exception::InvalidArgument, QStringLiteral("property list has no top object"));
    const int refSize = bytesFor(count - 1);

    QByteArray out;
    out.reserve(8 + m_scalars.size() + qsizetype(m_containers.size()) * 16 + qsizetype(count) * 5 + 32);
    out.append(Magic, 8);
    out.append(m_scalars);
    std::vector<std::uint64_t> offsets(count);
    // Scalars lie in the order they were added; containers follow them.
    for (std::size_t i = 0; i < count; ++i) {
        if (m_objects[i].scalarOffset >= 0)
            offsets[i] = 8 + std::uint64_t(m_objects[i].scalarOffset);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (m_objects[i].scalarOffset >= 0)
            continue;
        const Container& c = m_containers[m_objects[i].container];
        offsets[i] = std::uint64_t(out.size());
        appendHeader(out, c.dictionary ? TypeDictionary : TypeArray, c.values.size());
        for (Ref k : c.keys)
            appendBigEndian(out, k, refSize);
        for (Ref v : c.values)
            appendBigEndian(out, v, refSize);
    }
    const std::uint64_t offsetTable = std::uint64_t(out.size());
    const int offsetSize = bytesFor(offsetTable);
    for (std::uint64_t off : offsets)
        appendBigEndian(out, off, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, offsetTable, 8);
    return out;
}

namespace {

class StructureCheck {
public:
    StructureCheck(const QByteArray& data, int maxDepth)
        : m_p(reinterpret_cast<const std::uint8_t*>(data.constData()))
        , m_size(std::uint64_t(data.size()))
        , m_maxDepth(maxDepth)
    {
    }

    bool run()
    {
        if (m_size < 8 + 1 + TrailerSize || std::memcmp(m_p, Magic, 8) != 0)
            return fail("not a binary property list");
        const std::uint8_t* trailer = m_p + m_size - TrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        m_offsetTable = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return fail("bad trailer");
        const std::uint64_t tableRoom = m_size - TrailerSize;
        if (m_count == 0 || top >= m_count || m_offsetTable < 9 || m_offsetTable > tableRoom
            || m_count > (tableRoom - m_offsetTable) / m_offsetSize)
            return fail("bad object table");
        m_state.assign(m_count, 0);
        m_weight.assign(m_count, 0);
        // libplist builds one node per reference; a sound file needs about one per byte.
        m_budget = 2 * m_size + 1024;
        std::uint64_t weight = 0;
        return visit(top, 1, &weight);
    }

    QString problem;

private:
    static std::uint64_t readBigEndian(const std::uint8_t* p, unsigned bytes)
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    bool fail(const char* why)
    {
        problem = QString::fromLatin1(why);
        return false;
    }

    // Bytes [pos, pos + length) lie inside the object area.
    bool fits(std::uint64_t pos, std::uint64_t length) const { return pos <= m_offsetTable && length <= m_offsetTable - pos; }

    bool readCount(std::uint8_t info, std::uint64_t* pos, std::uint64_t* count)
    {
        if (info != 0xF) {
            *count = info;
            return true;
        }
        if (!fits(*pos, 1))
            return fail("truncated object");
        const std::uint8_t marker = m_p[*pos];
        if ((marker >> 4) != TypeInteger || (marker & 0xF) > 3)
            return fail("bad object length");
        const unsigned bytes = 1u << (marker & 0xF);
        if (!fits(*pos + 1, bytes))
            return fail("truncated object");
        *count = readBigEndian(m_p + *pos + 1, bytes);
        *pos += 1 + bytes;
        return true;
    }

    bool visit(std::uint64_t index, int depth, std::uint64_t* weightOut)
    {
        if (m_state[index] == 2) {
            *weightOut = m_weight[index];
            return true;
        }
        if (m_state[index] == 1)
            return fail("a container contains itself");
        if (depth > m_maxDepth)
            return fail("containers nested too deeply");
        const std::uint64_t offset = readBigEndian(m_p + m_offsetTable + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || !fits(offset, 1))
            return fail("object offset out of range");
        const std::uint8_t marker = m_p[offset];
        const std::uint8_t type = marker >> 4;
        const std::uint8_t info = marker & 0xF;
        std::uint64_t pos = offset + 1;
        std::uint64_t weight = 1;
        std::uint64_t count = 0;
        switch (type) {
        case 0x0:
            if (marker != MarkerFalse && marker != MarkerTrue)
                return fail("unsupported object type");
            break;
        case TypeInteger:
            if (info > 3 || !fits(pos, 1u << info))
                return fail("bad integer");
            break;
        case TypeReal:
            if ((info != 2 && info != 3) || !fits(pos, 1u << info))
                return fail("bad real");
            break;
        case TypeDate:
            if (info != 3 || !fits(pos, 8))
                return fail("bad date");
            break;
        case TypeData:
        case TypeAscii:
            if (!readCount(info, &pos, &count))
                return false;
            if (!fits(pos, count))
                return fail("truncated object");
            break;
        case TypeUtf16:
            if (!readCount(info, &pos, &count))
                return false;
            if (count > m_offsetTable / 2 || !fits(pos, 2 * count))
                return fail("truncated object");
            break;
        case TypeUid:
            if (info > 3 || !fits(pos, info + 1u))
                return fail("bad UID");
            break;
        case TypeArray:
        case TypeDictionary: {
            if (!readCount(info, &pos, &count))
                return false;
            const std::uint64_t refs = type == TypeDictionary ? 2 : 1;
            if (count > m_offsetTable / (refs * m_refSize) || !fits(pos, count * refs * m_refSize))
                return fail("truncated container");
            m_state[index] = 1;
            for (std::uint64_t i = 0; i < count * refs; ++i) {
                const std::uint64_t child = readBigEndian(m_p + pos + i * m_refSize, m_refSize);
                if (child >= m_count)
                    return fail("object reference out of range");
                if (type == TypeDictionary && i < count && !isString(child))
                    return fail("dictionary key is not a string");
                std::uint64_t childWeight = 0;
                if (!visit(child, depth + 1, &childWeight))
                    return false;
                weight += childWeight;
                if (weight > m_budget)
                    return fail("property list expands too far");
            }
            break;
        }
        default:
            return fail("unsupported object type");
        }
        m_state[index] = 2;
        m_weight[index] = weight;
        *weightOut = weight;
        return true;
    }

    bool isString(std::uint64_t index) const
    {
        const std::uint64_t offset = readBigEndian(m_p + m_offsetTable + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || !fits(offset, 1))
            return false;
        const std::uint8_t type = m_p[offset] >> 4;
        return type == TypeAscii || type == TypeUtf16;
    }

    const std::uint8_t* m_p;
    std::uint64_t m_size;
    int m_maxDepth;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_offsetTable = 0;
    std::uint64_t m_budget = 0;
    std::vector<std::uint8_t> m_state; // 0 unseen, 1 being checked, 2 checked
    std::vector<std::uint64_t> m_weight; // nodes that libplist will build for the object
};

} // namespace

bool checkBinaryPropertyList(const QByteArray& data, int maxDepth, QString* problem)
{
    StructureCheck check(data, maxDepth);
    const bool ok = check.run();
    if (!ok && problem)
        *problem = check.problem;
    return ok;
}
