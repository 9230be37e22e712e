#include "BinaryPropertyList.h"

#include "Exception.h"

#include <algorithm>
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

char* putBigEndian(char* p, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
    return p + bytes;
}

void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    char buffer[8];
    out.append(buffer, putBigEndian(buffer, value, bytes) - buffer);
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

// Counts below 15 fit in the marker; larger ones follow it as an integer object.
int lengthBytesLog2(std::uint64_t count)
{
    const int bytes = bytesFor(count);
    return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
}

std::uint64_t headerSize(std::uint64_t count)
{
    return count < 15 ? 1 : 2 + (1u << lengthBytesLog2(count));
}

char* putHeader(char* p, std::uint8_t type, std::uint64_t count)
{
    if (count < 15) {
        *p++ = char((type << 4) | count);
        return p;
    }
    *p++ = char((type << 4) | 0xF);
    const int log2 = lengthBytesLog2(count);
    *p++ = char((TypeInteger << 4) | log2);
    return putBigEndian(p, count, 1 << log2);
}

void appendHeader(QByteArray& out, std::uint8_t type, std::uint64_t count)
{
    char buffer[16];
    out.append(buffer, putHeader(buffer, type, count) - buffer);
}

void appendDouble(QByteArray& out, std::uint8_t type, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.append(char((type << 4) | 3));
    appendBigEndian(out, bits, 8);
}

} // namespace

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::beginScalar()
{
    m_objects.push_back({m_scalars.size(), 0});
    return Ref(m_objects.size() - 1);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addBool(bool value)
{
    if (!m_haveBool[value]) {
        m_bools[value] = beginScalar();
        m_scalars.append(char(value ? MarkerTrue : MarkerFalse));
        m_haveBool[value] = true;
    }
    return m_bools[value];
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addInteger(std::int64_t value)
{
    auto it = m_integers.constFind(value);
    if (it != m_integers.constEnd())
        return *it;
    const Ref ref = beginScalar();
    appendInteger(m_scalars, value);
    m_integers.insert(value, ref);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addReal(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = m_reals.constFind(bits);
    if (it != m_reals.constEnd())
        return *it;
    const Ref ref = beginScalar();
    appendDouble(m_scalars, TypeReal, value);
    m_reals.insert(bits, ref);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addDate(double secondsSince2001)
{
    const Ref ref = beginScalar();
    appendDouble(m_scalars, TypeDate, secondsSince2001);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addString(const QString& value, bool unique)
{
    if (unique) {
        auto it = m_strings.constFind(value);
        if (it != m_strings.constEnd())
            return *it;
    }
    // libplist cuts a one-byte string at a NUL character; its UTF-16 form keeps it whole.
    bool ascii = true;
    for (QChar c : value) {
        if (c.unicode() >= 0x80 || c.unicode() == 0) {
            ascii = false;
            break;
        }
    }
    const Ref ref = beginScalar();
    appendHeader(m_scalars, ascii ? TypeAscii : TypeUtf16, std::uint64_t(value.size()));
    const qsizetype at = m_scalars.size();
    const qsizetype needed = at + (ascii ? 1 : 2) * value.size();
    // resize() alone allocates exactly what it is asked for: grow by halves instead.
    if (needed > m_scalars.capacity())
        m_scalars.reserve(std::max(needed, m_scalars.capacity() + m_scalars.capacity() / 2));
    m_scalars.resize(needed);
    char* p = m_scalars.data() + at;
    for (QChar c : value) {
        if (!ascii)
            *p++ = char(c.unicode() >> 8);
        *p++ = char(c.unicode() & 0xFF);
    }
    if (unique)
        m_strings.insert(value, ref);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addData(const QByteArray& value)
{
    const Ref ref = beginScalar();
    appendHeader(m_scalars, TypeData, std::uint64_t(value.size()));
    m_scalars.append(value);
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addUid(std::uint64_t value)
{
    // Readers (CoreFoundation, libplist) take UIDs of at most four bytes.
    if (value > 0xFFFFFFFFull)
        throw Exception(Exception::InvalidArgument, QStringLiteral("UID %1 does not fit in 32 bits").arg(value));
    // UIDs count the objects of an archive, so they index a plain table; a sparse caller
    // (a UID far beyond the objects written) is not worth the room.
    const bool dense = value <= m_objects.size() + 1024;
    if (dense && value < m_uids.size() && m_uids[value] != NoKey)
        return m_uids[value];
    const int bytes = bytesFor(value);
    const Ref ref = beginScalar();
    m_scalars.append(char((TypeUid << 4) | (bytes - 1)));
    appendBigEndian(m_scalars, value, bytes);
    if (dense) {
        if (value >= m_uids.size())
            m_uids.resize(std::max<std::size_t>(value + 1, 2 * m_uids.size()), NoKey);
        m_uids[value] = ref;
    }
    return ref;
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addContainer(bool dictionary)
{
    m_objects.push_back({-1, std::uint32_t(m_sizes.size())});
    m_isDictionary.push_back(dictionary);
    m_sizes.push_back(0);
    return Ref(m_objects.size() - 1);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addArray()
{
    return addContainer(false);
}

BinaryPropertyListWriter::Ref BinaryPropertyListWriter::addDictionary()
{
    return addContainer(true);
}

std::uint32_t BinaryPropertyListWriter::containerOf(Ref ref) const
{
    if (ref >= m_objects.size() || m_objects[ref].scalarOffset >= 0)
        throw Exception(Exception::InvalidArgument, QStringLiteral("property list object %1 is not a container").arg(ref));
    return m_objects[ref].container;
}

void BinaryPropertyListWriter::append(Ref array, Ref value)
{
    const std::uint32_t c = containerOf(array);
    m_members.push_back({c, NoKey, value});
    ++m_sizes[c];
}

void BinaryPropertyListWriter::setValue(Ref dictionary, Ref key, Ref value)
{
    const std::uint32_t c = containerOf(dictionary);
    m_members.push_back({c, key, value});
    ++m_sizes[c];
}

std::size_t BinaryPropertyListWriter::arraySize(Ref array) const
{
    return m_sizes[containerOf(array)];
}

QByteArray BinaryPropertyListWriter::finish(Ref top) const
{
    const std::size_t count = m_objects.size();
    if (top >= count)
        throw Exception(Exception::InvalidArgument, QStringLiteral("property list has no top object"));
    const int refSize = bytesFor(count - 1);

    // Members grouped by container, each group in the order it was filled.
    std::vector<std::size_t> start(m_sizes.size() + 1, 0);
    for (std::size_t c = 0; c < m_sizes.size(); ++c)
        start[c + 1] = start[c] + m_sizes[c];
    std::vector<std::uint32_t> grouped(m_members.size());
    {
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::uint32_t i = 0; i < m_members.size(); ++i)
            grouped[next[m_members[i].container]++] = i;
    }

    // Each container's references (keys, then values) as written, back to back.
    std::vector<Ref> refs;
    refs.reserve(m_members.size() * 2);
    std::vector<std::size_t> refStart(m_sizes.size() + 1, 0);
    std::vector<std::size_t> entries(m_sizes.size(), 0);
    std::vector<Ref> keys;
    std::vector<Ref> values;
    QHash<Ref, std::size_t> seen;
    std::uint64_t containerBytes = 0;
    for (std::size_t c = 0; c < m_sizes.size(); ++c) {
        keys.clear();
        values.clear();
        seen.clear();
        const bool manyKeys = m_isDictionary[c] && m_sizes[c] > 8;
        for (std::size_t m = start[c]; m < start[c + 1]; ++m) {
            const Member& member = m_members[grouped[m]];
            if (member.key == NoKey) {
                values.push_back(member.value);
                continue;
            }
            // A key set again keeps its place and takes the new value.
            std::size_t at = keys.size();
            if (manyKeys) {
                at = seen.value(member.key, keys.size());
            } else {
                for (std::size_t k = 0; k < keys.size(); ++k)
                    if (keys[k] == member.key)
                        at = k;
            }
            if (at < keys.size()) {
                values[at] = member.value;
                continue;
            }
            if (manyKeys)
                seen.insert(member.key, keys.size());
            keys.push_back(member.key);
            values.push_back(member.value);
        }
        refs.insert(refs.end(), keys.begin(), keys.end());
        refs.insert(refs.end(), values.begin(), values.end());
        refStart[c + 1] = refs.size();
        entries[c] = values.size();
        containerBytes += headerSize(values.size()) + (keys.size() + values.size()) * std::uint64_t(refSize);
    }

    const std::uint64_t offsetTable = 8 + std::uint64_t(m_scalars.size()) + containerBytes;
    const int offsetSize = bytesFor(offsetTable);
    QByteArray out(qsizetype(offsetTable + count * std::uint64_t(offsetSize) + TrailerSize), Qt::Uninitialized);
    char* p = out.data();
    std::memcpy(p, Magic, 8);
    std::memcpy(p + 8, m_scalars.constData(), std::size_t(m_scalars.size()));
    // Scalars lie in the order they were added; containers follow them.
    char* containers = p + 8 + m_scalars.size();
    char* offsets = p + offsetTable;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t offset;
        if (m_objects[i].scalarOffset >= 0) {
            offset = 8 + std::uint64_t(m_objects[i].scalarOffset);
        } else {
            const std::uint32_t c = m_objects[i].container;
            offset = std::uint64_t(containers - p);
            containers = putHeader(containers, m_isDictionary[c] ? TypeDictionary : TypeArray, entries[c]);
            for (std::size_t r = refStart[c]; r < refStart[c + 1]; ++r)
                containers = putBigEndian(containers, refs[r], refSize);
        }
        offsets = putBigEndian(offsets, offset, offsetSize);
    }
    char* trailer = offsets;
    std::memset(trailer, 0, 6);
    trailer[6] = char(offsetSize);
    trailer[7] = char(refSize);
    putBigEndian(putBigEndian(putBigEndian(trailer + 8, count, 8), top, 8), offsetTable, 8);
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
        m_keyUnfit.assign(m_count, 0);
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
            if (type == TypeAscii)
                m_keyUnfit[index] = std::memchr(m_p + pos, 0, count) != nullptr;
            break;
        case TypeUtf16:
            if (!readCount(info, &pos, &count))
                return false;
            if (count > m_offsetTable / 2 || !fits(pos, 2 * count))
                return fail("truncated object");
            m_keyUnfit[index] = hasZeroUnit(m_p + pos, count);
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
                // libplist keeps keys as C strings and aborts on one that a NUL cuts short.
                if (type == TypeDictionary && i < count && m_keyUnfit[child])
                    return fail("dictionary key holds a NUL character");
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

    static bool hasZeroUnit(const std::uint8_t* p, std::uint64_t units)
    {
        for (std::uint64_t i = 0; i < units; ++i)
            if (p[2 * i] == 0 && p[2 * i + 1] == 0)
                return true;
        return false;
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
    std::vector<std::uint8_t> m_keyUnfit; // strings that cannot serve as dictionary keys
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
