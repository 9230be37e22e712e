/*
 * Builds the binary input of the reader tests in memory, from single little-endian fields up to
 * whole compound files. Bytes is the base: its writers append to one buffer and return the object,
 * so a layout reads as one chain. Records are made from such chains, workbookStream joins records
 * into a stream with correct sheet offsets, and compoundDocument wraps finished streams in
 * sectors. The resulting CompoundFile keeps enough of the layout for a test to change sector
 * chains afterwards. Small helpers read sample dumps, make test patterns and check for range
 * failures.
 */
#pragma once

// Hand-made bytes for the Excel reader tests: little-endian fields, BIFF records, BIFF8
// strings and small compound documents.

#include "Exception.h"
#include "TSXLSRecord.h"
#include "TSXLSStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace xlstest {

// A little-endian byte writer.
struct Bytes {
    QByteArray data;

    Bytes& u8(int value)
    {
        // Only the low eight bits are kept, so the wider writers can pass their value unmasked and
        // negative numbers come out in two's complement: u16(-2) writes FE FF.
        data.append(char(value & 0xFF));
        return *this;
    }
    Bytes& u16(int value)
    {
        u8(value);
        return u8(value >> 8);
    }
    Bytes& u32(quint32 value)
    {
        u16(int(value & 0xFFFF));
        return u16(int(value >> 16));
    }
    Bytes& f64(double value)
    {
        // The bit pattern is copied, not converted, and its low half goes first: 1.0 ends in the
        // bytes F0 3F after six zeros.
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        u32(quint32(bits));
        return u32(quint32(bits >> 32));
    }
    Bytes& raw(const QByteArray& bytes)
    {
        data.append(bytes);
        return *this;
    }
    Bytes& zeros(int count)
    {
        data.append(QByteArray(count, '\0'));
        return *this;
    }
    // UTF-16LE code units, or Latin-1 bytes, of a text (no count, no flags).
    Bytes& utf16(const QString& text)
    {
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    Bytes& latin1(const QString& text)
    {
        return raw(text.toLatin1());
    }
    // A BIFF8 string: count (8 or 16 bits), flags, characters.
    Bytes& biffString(const QString& text, int countSize = 2, bool wide = false)
    {
        // Any countSize other than 2 writes an 8-bit count, which holds at most 255 characters.
        // The count is in characters, not bytes, so it is the same for wide and narrow text: "ab"
        // with countSize 1 gives 02 00 61 62.
        countSize == 2 ? u16(int(text.size())) : u8(int(text.size()));
        u8(wide ? 1 : 0);
        return wide ? utf16(text) : latin1(text);
    }
    operator QByteArray() const { return data; }
    // The view points into data, so it holds only while this object lives and is not written to
    // again.
    operator QByteArrayView() const { return data; }
};

// A dump of the sample workbooks: "file|<name>" lines, each followed by that file's lines.
// Empty when the dump cannot be read.
inline std::map<QString, QStringList> dumpSections(const QString& path)
{
    std::map<QString, QStringList> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // Lines before the first "file|" line gather under an empty name. A file without lines
        // gets no entry, and a name that occurs twice collects the lines of both places.
        if (line.startsWith(QLatin1String("file|")))
            current = line.mid(5);
        else
            sections[current] << line;
    }
    return sections;
}

inline QByteArray record(int code, const QByteArray& payload)
{
    // The length field has 16 bits, so a payload must stay below 65536 bytes for the header to
    // agree with it.
    return Bytes().u16(code).u16(int(payload.size())).raw(payload);
}

// The record as the stream reads it.
inline TSXLSRecord readRecord(int code, const QByteArray& payload)
{
    TSXLSStream stream(record(code, payload));
    TSXLSRecord generic;
    stream.readRecord(generic);
    return generic;
}

inline QByteArray bof(int type = 0x0005, int version = 0x0600)
{
    // The payload takes the version before the type, the reverse of the parameters. It is 16 bytes
    // long, which makes the whole record 20.
    return record(0x0809, Bytes().u16(version).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
}

inline QByteArray eof()
{
    return record(0x000A, QByteArray());
}

// A workbook stream of globals and sheets; every BOUNDSHEET offset points at its sheet's BOF,
// whose substream type is a worksheet's unless `types` gives another (0x0020 a chart's).
inline QByteArray workbookStream(const QByteArray& globals, const std::vector<std::pair<QString, QByteArray>>& sheets,
                                 const std::vector<int>& types = {})
{
    QByteArray boundsheets;
    // First pass: adds up everything ahead of the first sheet. A placeholder offset of 0 serves
    // here, since a BOUNDSHEET record's length depends on the name alone. With empty globals and
    // one sheet "A" this is 20 + 4 + 13 = 37, the offset of that sheet's BOF.
    qsizetype size = bof().size() + globals.size() + eof().size();
    for (const auto& sheet : sheets)
        size += record(0x0085, Bytes().u32(0).u16(0).biffString(sheet.first, 1)).size();
    QByteArray sheetData;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const quint32 offset = quint32(size + sheetData.size());
        boundsheets += record(0x0085, Bytes().u32(offset).u16(0).biffString(sheets[i].first, 1));
        // Sheets past the end of `types` count as worksheets, so a test need only list types up to
        // the last one that differs.
        sheetData += bof(i < types.size() ? types[i] : 0x0010) + sheets[i].second + eof();
    }
    return bof() + globals + boundsheets + eof() + sheetData;
}

// A compound document with 2^sectorShift-byte sectors and 64-byte short sectors; streams
// below 4096 bytes go to short sectors. Layout: allocation table, directory, short-sector
// table, short-sector data, the large streams.
struct CompoundFile {
    QByteArray bytes;
    int sectorSize = 512;
    // Indexed by position in the table: entry 0 is the sector that holds the table's first part.
    std::vector<qint32> allocationTableSectors;
    std::map<QString, qint32> firstSector; // large streams only

    // The file offset of a sector's entry in the allocation table.
    qsizetype allocationEntryOffset(qint32 sector) const
    {
        const int perSector = sectorSize / 4;
        // The header fills the first sectorSize bytes, so sector n starts at (n + 1) * sectorSize.
        // With 512-byte sectors, the entry of sector 130 is number 2 in the second table sector;
        // if that is sector 1, the offset is 2 * 512 + 8 = 1032.
        return (qsizetype(allocationTableSectors[size_t(sector / perSector)]) + 1) * sectorSize
            + 4 * (sector % perSector);
    }
    void setNextSector(qint32 sector, qint32 next)
    {
        // Changes the finished bytes in place, so a test can cut a chain short or bend it.
        // Directory entries and stream sizes keep their old values.
        qToLittleEndian<qint32>(next, bytes.data() + allocationEntryOffset(sector));
    }
};

struct CompoundStream {
    QString name;
    QByteArray data;
};

inline CompoundFile compoundDocument(const std::vector<CompoundStream>& streams, int sectorShift = 9,
                                     bool emptyEntryFirst = false)
{
    const int sectorSize = 1 << sectorShift;
    const int shortSize = 64;
    // Rounds up: for units of 64, 0 bytes need no sector, 64 need one and 65 need two.
    auto sectorsFor = [](qsizetype bytes, int unit) { return qint32((bytes + unit - 1) / unit); };

    QByteArray shortData;
    // -2 marks the end of a chain; an empty stream keeps it as its start because it owns no
    // sector.
    std::vector<qint32> shortStart(streams.size(), -2);
    std::vector<qint32> shortChain; // next short sector of each short sector
    for (size_t i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].data;
        if (data.size() >= 4096 || data.isEmpty())
            continue;
        const qint32 first = qint32(shortData.size() / shortSize);
        const qint32 count = sectorsFor(data.size(), shortSize);
        shortStart[i] = first;
        // A first stream of 130 bytes takes three short sectors, chained 1, 2, -2, and is padded
        // with 62 zeros.
        for (qint32 s = 0; s < count; ++s)
            shortChain.push_back(s + 1 < count ? first + s + 1 : -2);
        shortData += data;
        shortData += QByteArray(qsizetype(count) * shortSize - data.size(), '\0');
    }
    const int entries = 1 + (emptyEntryFirst ? 1 : 0) + int(streams.size());
    const qint32 directorySectors = sectorsFor(qsizetype(entries) * 128, sectorSize);
    const qint32 shortTableSectors = sectorsFor(qsizetype(shortChain.size()) * 4, sectorSize);
    const qint32 shortDataSectors = sectorsFor(shortData.size(), sectorSize);
    qint32 largeSectors = 0;
    for (const CompoundStream& stream : streams)
        if (stream.data.size() >= 4096)
            largeSectors += sectorsFor(stream.data.size(), sectorSize);
    const qint32 others = directorySectors + shortTableSectors + shortDataSectors + largeSectors;
    qint32 tableSectors = 1;
    // The table also needs entries for its own sectors. With 128 entries per sector, 127 other
    // sectors fit one table sector, but 128 others make 129 and need two.
    while (qint64(tableSectors) * (sectorSize / 4) < tableSectors + others)
        ++tableSectors;
    const qint32 total = tableSectors + others;

    std::vector<qint32> table(size_t(tableSectors) * (sectorSize / 4), -1);
    qint32 next = 0;
    // Hands out consecutive sectors. A marker other than 0 goes into every entry; 0 links the
    // sectors into a chain. The order of these calls must match the order in which the body is
    // written below, or the entries point at the wrong data.
    auto allocate = [&](qint32 count, qint32 marker) {
        const qint32 first = next;
        for (qint32 s = 0; s < count; ++s)
            table[size_t(first + s)] = marker != 0 ? marker : (s + 1 < count ? first + s + 1 : -2);
        next += count;
        return count ? first : -2;
    };
    CompoundFile file;
    file.sectorSize = sectorSize;
    const qint32 tableFirst = allocate(tableSectors, -3);
    for (qint32 s = 0; s < tableSectors; ++s)
        file.allocationTableSectors.push_back(tableFirst + s);
    const qint32 directoryFirst = allocate(directorySectors, 0);
    const qint32 shortTableFirst = allocate(shortTableSectors, 0);
    const qint32 shortDataFirst = allocate(shortDataSectors, 0);
    std::vector<qint32> largeFirst(streams.size(), -2);
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i].data.size() >= 4096) {
            largeFirst[i] = allocate(sectorsFor(streams[i].data.size(), sectorSize), 0);
            file.firstSector[streams[i].name] = largeFirst[i];
        }

    Bytes header;
    header.u32(0xE011CFD0u).u32(0xE11AB1A1u).zeros(16).u16(0x3E).u16(sectorShift == 12 ? 4 : 3).u16(0xFFFE);
    header.u16(sectorShift).u16(6).zeros(10).u32(quint32(tableSectors)).u32(quint32(directoryFirst)).u32(0);
    header.u32(4096).u32(quint32(shortTableFirst)).u32(quint32(shortTableSectors)).u32(quint32(-2)).u32(0);
    // The header has 109 places for table sectors and no continuation is written, so a document
    // must fit in 109 of them.
    for (int i = 0; i < 109; ++i)
        header.u32(quint32(i < tableSectors ? tableFirst + i : -1));
    header.zeros(sectorSize - int(header.data.size()));

    Bytes body;
    for (qint32 entry : table)
        body.u32(quint32(entry));
    auto directoryEntry = [&](const QString& name, int type, qint32 first, quint32 size) {
        Bytes entry;
        entry.utf16(name).zeros(64 - 2 * int(name.size()));
        // The stored length counts bytes and includes the closing zero, so a name may have at most
        // 31 characters. An empty entry stores 0.
        entry.u16(name.isEmpty() ? 0 : int(2 * name.size() + 2)).u8(type).u8(1);
        // All three links are -1: the entries form no tree and are found by going through the
        // directory in order.
        entry.u32(quint32(-1)).u32(quint32(-1)).u32(quint32(-1)).zeros(16 + 4 + 16);
        entry.u32(quint32(first)).u32(size).u32(0);
        body.raw(entry);
    };
    // The root entry's start and size describe the short-sector data, where the small streams lie.
    directoryEntry(QStringLiteral("Root Entry"), 5, shortDataFirst, quint32(shortData.size()));
    if (emptyEntryFirst)
        directoryEntry(QString(), 0, -2, 0);
    for (size_t i = 0; i < streams.size(); ++i) {
        const bool large = streams[i].data.size() >= 4096;
        directoryEntry(streams[i].name, 2, large ? largeFirst[i] : shortStart[i], quint32(streams[i].data.size()));
    }
    body.zeros(int(qsizetype(directorySectors) * sectorSize - qsizetype(entries) * 128));
    for (qint32 entry : shortChain)
        body.u32(quint32(entry));
    body.zeros(int(qsizetype(shortTableSectors) * sectorSize - qsizetype(shortChain.size()) * 4));
    body.raw(shortData).zeros(int(qsizetype(shortDataSectors) * sectorSize - shortData.size()));
    for (const CompoundStream& stream : streams)
        if (stream.data.size() >= 4096) {
            body.raw(stream.data);
            body.zeros(int(qsizetype(sectorsFor(stream.data.size(), sectorSize)) * sectorSize - stream.data.size()));
        }
    file.bytes = header.data + body.data;
    // One sector more than the total, for the header.
    Q_ASSERT(file.bytes.size() == qsizetype(total + 1) * sectorSize);
    return file;
}

// A byte pattern that shows where a copy went wrong.
inline QByteArray pattern(qsizetype size, int seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 251 term keeps blocks of 256 bytes from being alike: with seed 1, byte 0 is 13 but
    // byte 256 is 14, so a swapped sector shows.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return bytes;
}

// True when the read raises the range failure of the byte readers.
inline bool raisesRange(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Exception& exception) {
        // An Exception of another name gives false, as does a read that raises nothing; exceptions
        // of other types pass through to the test.
        return exception.name() == Exception::RangeError;
    }
    return false;
}

} // namespace xlstest
