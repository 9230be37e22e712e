#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

// A read-only reader of the compound documents that hold Excel 97 workbooks: the sector and
// short-sector allocation tables, the directory as a flat list and streams by name.
//
// Every chain walk is bounded: a sector seen twice in one chain ends it, so a damaged file
// never loops. A chain that needs a sector beyond the file, or one the allocation table has
// no entry for, is damage and raises; so does a header that cannot describe a compound
// document (cut short, sector sizes out of range). Damage raises Exception::RangeError with
// `Damaged` set in its user info.
class TSXLSCompoundDocument {
public:
    static constexpr qint32 EndOfChain = -2;
    // The user-info key of the exceptions that report damage.
    static inline const QString Damaged = QStringLiteral("damaged");
    static constexpr qsizetype HeaderSize = 512;
    static constexpr qsizetype DirectoryEntrySize = 128;

    explicit TSXLSCompoundDocument(const QByteArray& data);

    // The stream named "Workbook", else the one named "Book"; a null array when there is neither.
    QByteArray dataForWorkbook() const;
    // The damage met while reading chains that did not stop the reading (a chain that loops
    // is read up to the loop), in the user's words; empty when there was none.
    const QString& damage() const { return m_damage; }
    // The first entry with exactly that name, or -1. Unused entries are passed over.
    int directoryIndexForName(const QString& name) const;
    // A null string past the end of the directory and for an entry without a name.
    QString nameOfDirectoryEntryAtIndex(int index) const;
    int numberOfDirectoryEntries() const { return int(m_directory.size() / DirectoryEntrySize); }
    // The entry's stream: its size long, or shorter when its chain ends early.
    QByteArray dataForDirectoryIndex(int index) const;

    // One sector of the file (cut at the end of the file; empty beyond it) and one short sector.
    QByteArrayView dataAtSector(qint32 sector) const;
    QByteArrayView dataAtShortSector(qint32 sector) const;
    // The allocation-table entries: the next sector of a chain, EndOfChain past the table.
    qint32 nextSIDForSector(qint32 sector) const;
    qint32 nextSIDForShortSector(qint32 sector) const;
    // The index-th sector of the sector allocation table, or EndOfChain.
    qint32 sidOfMasterSectorAllocationTableIndex(int index) const;

    quint32 sectorSize() const { return m_sectorSize; }
    quint32 shortSectorSize() const { return m_shortSectorSize; }
    quint32 minimumSizeOfStandardStream() const { return m_minimumSizeOfStandardStream; }
    const QByteArray& sectorAllocationTable() const { return m_sectorAllocationTable; }
    const QByteArray& shortSectorAllocationTable() const { return m_shortSectorAllocationTable; }
    const QByteArray& directory() const { return m_directory; }
    const QByteArray& shortSectorData() const { return m_shortSectorData; }

private:
    // The sectors of the chain that starts at `first`, in order, each at most once; at most
    // `needed` of them when that is not negative.
    std::vector<qint32> chain(qint32 first, bool shortSectors, qint64 needed) const;
    QByteArray readChain(qint32 first, bool shortSectors, qint64 size) const;
    qint64 sectorCount() const;
    void buildMasterTable();
    void buildSectorAllocationTable();

    QByteArray m_data;
    mutable QString m_damage;
    quint32 m_sectorSize = 512;
    quint32 m_shortSectorSize = 64;
    qint32 m_sidOfDirectory = EndOfChain;
    quint32 m_minimumSizeOfStandardStream = 4096;
    std::vector<qint32> m_masterTable;
    QByteArray m_sectorAllocationTable;
    QByteArray m_shortSectorAllocationTable;
    QByteArray m_directory;
    QByteArray m_shortSectorData;
};
