#include "TSXLSCompoundDocument.h"

#include "Exception.h"
#include "TSXLSData.h"

#include <algorithm>

namespace {

constexpr qsizetype MasterEntriesInHeader = 109;
constexpr qsizetype MasterTableOffset = 76;

// The sector sizes this reader accepts: 128 bytes (one directory entry) to 64 KB; real
// files use 512 or 4096.
constexpr int MinimumSectorShift = 7;
constexpr int MaximumSectorShift = 16;

[[noreturn]] void raiseDamaged(const QString& reason)
{
    throw Exception(Exception::RangeError, reason, {{TSXLSCompoundDocument::Damaged, true}});
}

qint32 signedAt(QByteArrayView data, qsizetype offset)
{
    return static_cast<qint32>(TSXLSData::getInt4AtOffset(data, offset));
}

} // namespace

TSXLSCompoundDocument::TSXLSCompoundDocument(const QByteArray& data)
    : m_data(data)
{
    if (m_data.size() < HeaderSize)
        raiseDamaged(QStringLiteral("The file ends before its own header: it was cut short."));
    const int sectorShift = TSXLSData::getInt2AtOffset(m_data, 30);
    const int shortSectorShift = TSXLSData::getInt2AtOffset(m_data, 32);
    if (sectorShift < MinimumSectorShift || sectorShift > MaximumSectorShift || shortSectorShift > sectorShift)
        raiseDamaged(QStringLiteral("The file's header gives block sizes that no Excel file has."));
    m_sectorSize = 1u << sectorShift;
    m_shortSectorSize = 1u << shortSectorShift;
    m_sidOfDirectory = signedAt(m_data, 48);
    m_minimumSizeOfStandardStream = TSXLSData::getInt4AtOffset(m_data, 56);

    buildMasterTable();
    buildSectorAllocationTable();
    m_shortSectorAllocationTable = readChain(signedAt(m_data, 60), false, -1);
    m_directory = readChain(m_sidOfDirectory, false, -1);
    if (!m_directory.isEmpty())
        m_shortSectorData = dataForDirectoryIndex(0);
}

qint64 TSXLSCompoundDocument::sectorCount() const
{
    const qint64 afterHeader = qint64(m_data.size()) - m_sectorSize;
    return afterHeader <= 0 ? 0 : (afterHeader + m_sectorSize - 1) / m_sectorSize;
}

void TSXLSCompoundDocument::buildMasterTable()
{
    // The allocation table needs one 4-byte entry per sector of the file and no more, which
    // bounds the master table even when its own chain is damaged.
    const qint64 needed = std::max<qint64>(1, (sectorCount() * 4 + m_sectorSize - 1) / m_sectorSize);
    for (qsizetype i = 0; i < MasterEntriesInHeader && qint64(m_masterTable.size()) < needed; ++i) {
        const qint32 sector = signedAt(m_data, MasterTableOffset + 4 * i);
        if (sector < 0)
            return;
        m_masterTable.push_back(sector);
    }
    const qsizetype entriesPerSector = m_sectorSize / 4 - 1;
    std::vector<bool> seen(size_t(sectorCount()), false);
    qint32 masterSector = signedAt(m_data, 68);
    while (masterSector >= 0 && masterSector < qint64(seen.size()) && !seen[size_t(masterSector)]
           && qint64(m_masterTable.size()) < needed) {
        seen[size_t(masterSector)] = true;
        const QByteArrayView sector = dataAtSector(masterSector);
        if (sector.size() < qsizetype(m_sectorSize))
            return;
        for (qsizetype i = 0; i < entriesPerSector && qint64(m_masterTable.size()) < needed; ++i) {
            const qint32 entry = signedAt(sector, 4 * i);
            if (entry < 0)
                return;
            m_masterTable.push_back(entry);
        }
        masterSector = signedAt(sector, 4 * entriesPerSector);
    }
}

void TSXLSCompoundDocument::buildSectorAllocationTable()
{
    for (const qint32 sector : m_masterTable) {
        const QByteArrayView bytes = dataAtSector(sector);
        if (bytes.isEmpty())
            return;
        m_sectorAllocationTable.append(bytes.data(), bytes.size());
    }
}

qint32 TSXLSCompoundDocument::sidOfMasterSectorAllocationTableIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_masterTable.size())
        return EndOfChain;
    return m_masterTable[size_t(index)];
}

QByteArrayView TSXLSCompoundDocument::dataAtSector(qint32 sector) const
{
    if (sector < 0)
        return {};
    const qint64 start = (qint64(sector) + 1) * m_sectorSize;
    if (start >= m_data.size())
        return {};
    return QByteArrayView(m_data).sliced(start, std::min<qint64>(m_sectorSize, m_data.size() - start));
}

QByteArrayView TSXLSCompoundDocument::dataAtShortSector(qint32 sector) const
{
    if (sector < 0)
        return {};
    const qint64 start = qint64(sector) * m_shortSectorSize;
    if (start >= m_shortSectorData.size())
        return {};
    return QByteArrayView(m_shortSectorData)
        .sliced(start, std::min<qint64>(m_shortSectorSize, m_shortSectorData.size() - start));
}

qint32 TSXLSCompoundDocument::nextSIDForSector(qint32 sector) const
{
    if (sector < 0 || (qint64(sector) + 1) * 4 > m_sectorAllocationTable.size())
        return EndOfChain;
    return signedAt(m_sectorAllocationTable, qsizetype(sector) * 4);
}

qint32 TSXLSCompoundDocument::nextSIDForShortSector(qint32 sector) const
{
    if (sector < 0 || (qint64(sector) + 1) * 4 > m_shortSectorAllocationTable.size())
        return EndOfChain;
    return signedAt(m_shortSectorAllocationTable, qsizetype(sector) * 4);
}

std::vector<qint32> TSXLSCompoundDocument::chain(qint32 first, bool shortSectors, qint64 needed) const
{
    const qint64 limit = shortSectors
        ? (qint64(m_shortSectorData.size()) + m_shortSectorSize - 1) / m_shortSectorSize
        : sectorCount();
    const QByteArray& table = shortSectors ? m_shortSectorAllocationTable : m_sectorAllocationTable;
    std::vector<bool> seen(size_t(limit), false);
    std::vector<qint32> sectors;
    qint32 sector = first;
    while (sector >= 0 && (needed < 0 || qint64(sectors.size()) < needed)) {
        // A stream that goes on past the file or past the allocation table is cut or damaged:
        // reading on would show it short, as if it held less.
        if (sector >= limit)
            raiseDamaged(QStringLiteral("Part of the workbook lies beyond the end of the file: it was cut short."));
        // A chain that comes back to one of its blocks ends there; what it held beyond is
        // lost, which names the cause should the shorter stream not read.
        if (seen[size_t(sector)]) {
            m_damage = QStringLiteral("Part of the workbook leads back to itself in the file's table of its blocks.");
            break;
        }
        seen[size_t(sector)] = true;
        sectors.push_back(sector);
        if (needed >= 0 && qint64(sectors.size()) == needed)
            break;
        if ((qint64(sector) + 1) * 4 > table.size())
            raiseDamaged(QStringLiteral("Part of the workbook lies beyond the file's table of its blocks."));
        sector = shortSectors ? nextSIDForShortSector(sector) : nextSIDForSector(sector);
    }
    return sectors;
}

QByteArray TSXLSCompoundDocument::readChain(qint32 first, bool shortSectors, qint64 size) const
{
    const qint64 unit = shortSectors ? m_shortSectorSize : m_sectorSize;
    const std::vector<qint32> sectors = chain(first, shortSectors, size < 0 ? -1 : (size + unit - 1) / unit);
    qint64 missing = size < 0 ? qint64(sectors.size()) * unit : size;
    QByteArray result;
    result.reserve(qsizetype(std::min(missing, qint64(sectors.size()) * unit)));
    for (const qint32 sector : sectors) {
        if (missing <= 0)
            break;
        const QByteArrayView bytes = shortSectors ? dataAtShortSector(sector) : dataAtSector(sector);
        const qsizetype take = qsizetype(std::min<qint64>(bytes.size(), missing));
        result.append(bytes.data(), take);
        missing -= take;
    }
    return result;
}

QString TSXLSCompoundDocument::nameOfDirectoryEntryAtIndex(int index) const
{
    if (index < 0 || index >= numberOfDirectoryEntries())
        return QString();
    const qsizetype entry = qsizetype(index) * DirectoryEntrySize;
    const int length = TSXLSData::getInt2AtOffset(m_directory, entry + 64);
    if (length < 2)
        return QString();
    // The name field holds 32 characters with the terminating zero; a longer length is damage.
    const qsizetype characters = (std::min(length, 64) - 2) / 2;
    return TSXLSData::stringFromUtf16LE(m_directory.constData() + entry, characters);
}

int TSXLSCompoundDocument::directoryIndexForName(const QString& name) const
{
    for (int i = 0; i < numberOfDirectoryEntries(); ++i) {
        const QString entryName = nameOfDirectoryEntryAtIndex(i);
        // Writers differ in the case of stream names ("WORKBOOK", "BOOK"); the format ignores it.
        if (!entryName.isEmpty() && entryName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray TSXLSCompoundDocument::dataForDirectoryIndex(int index) const
{
    if (index < 0 || index >= numberOfDirectoryEntries())
        return QByteArray();
    const qsizetype entry = qsizetype(index) * DirectoryEntrySize;
    const qint32 first = signedAt(m_directory, entry + 116);
    const quint32 size = TSXLSData::getInt4AtOffset(m_directory, entry + 120);
    const bool shortSectors = index != 0 && size < m_minimumSizeOfStandardStream;
    return readChain(first, shortSectors, size);
}

QByteArray TSXLSCompoundDocument::dataForWorkbook() const
{
    for (const QString& name : {QStringLiteral("Workbook"), QStringLiteral("Book")}) {
        const int index = directoryIndexForName(name);
        if (index >= 0)
            return dataForDirectoryIndex(index);
    }
    return QByteArray();
}
