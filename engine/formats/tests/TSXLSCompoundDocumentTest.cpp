#include "Exception.h"
#include "SharedData.h"
#include "TSXLSCompoundDocument.h"
#include "XLSTestBytes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace xlstest;

namespace {

QByteArray workbookOf(const CompoundFile& file)
{
    return TSXLSCompoundDocument(file.bytes).dataForWorkbook();
}

} // namespace

TEST(TSXLSCompoundDocument, StreamsComeOutExactlyTheirSize)
{
    // Below 4096 bytes through short sectors, from 4096 on through sectors; sizes that fill
    // no last sector completely.
    for (const qsizetype size : {1, 64, 100, 4095, 4096, 5000, 70000}) {
        SCOPED_TRACE(size);
        const QByteArray data = pattern(size);
        const CompoundFile file =
            compoundDocument({{QStringLiteral("Other"), pattern(300, 2)}, {QStringLiteral("Workbook"), data}});
        const TSXLSCompoundDocument document(file.bytes);
        EXPECT_EQ(document.dataForWorkbook(), data);
        EXPECT_EQ(document.dataForDirectoryIndex(document.directoryIndexForName(QStringLiteral("Other"))),
                  pattern(300, 2));
    }
}

TEST(TSXLSCompoundDocument, DirectoryNamesAndLookup)
{
    const CompoundFile file = compoundDocument({{QStringLiteral("Book"), pattern(5000)}}, 9, true);
    const TSXLSCompoundDocument document(file.bytes);
    EXPECT_EQ(document.numberOfDirectoryEntries(), 4); // root, an unused entry, Book, one spare
    EXPECT_EQ(document.nameOfDirectoryEntryAtIndex(0), QStringLiteral("Root Entry"));
    EXPECT_TRUE(document.nameOfDirectoryEntryAtIndex(1).isNull());
    EXPECT_TRUE(document.nameOfDirectoryEntryAtIndex(99).isNull());
    EXPECT_TRUE(document.nameOfDirectoryEntryAtIndex(-1).isNull());
    EXPECT_EQ(document.directoryIndexForName(QStringLiteral("Book")), 2);
    EXPECT_EQ(document.directoryIndexForName(QStringLiteral("book")), 2);
    EXPECT_EQ(document.directoryIndexForName(QStringLiteral("Books")), -1);
    // Found through the second name, also behind an unused entry.
    EXPECT_EQ(document.dataForWorkbook(), pattern(5000));
    EXPECT_TRUE(TSXLSCompoundDocument(compoundDocument({{QStringLiteral("Sheet"), pattern(10)}}).bytes)
                    .dataForWorkbook()
                    .isNull());
}

TEST(TSXLSCompoundDocument, WorkbookStreamNamesIgnoreCase)
{
    // Some writers name the stream in capitals; the format does not tell case apart.
    for (const char* name : {"WORKBOOK", "workbook", "BOOK"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(workbookOf(compoundDocument({{QString::fromLatin1(name), pattern(900)}})), pattern(900));
    }
}

TEST(TSXLSCompoundDocument, LargeSectors)
{
    const QByteArray big = pattern(20000);
    const QByteArray small = pattern(700, 3);
    const CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), big}, {QStringLiteral("Small"), small}}, 12);
    const TSXLSCompoundDocument document(file.bytes);
    EXPECT_EQ(document.sectorSize(), 4096u);
    EXPECT_EQ(document.dataForWorkbook(), big);
    EXPECT_EQ(document.dataForDirectoryIndex(document.directoryIndexForName(QStringLiteral("Small"))), small);
}

TEST(TSXLSCompoundDocument, FileCutInsideTheLastSector)
{
    const QByteArray data = pattern(6000);
    CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), data}});
    file.bytes.chop(file.bytes.size() - (file.bytes.size() - 512 + 100)); // keep 100 bytes of the last sector
    const TSXLSCompoundDocument document(file.bytes);
    const qint32 last = file.firstSector.at(QStringLiteral("Workbook")) + 11;
    EXPECT_EQ(document.dataAtSector(last).size(), 100);
    EXPECT_TRUE(document.dataAtSector(last + 1).isEmpty());
    EXPECT_EQ(document.dataForWorkbook(), data.left(11 * 512 + 100));
}

TEST(TSXLSCompoundDocument, ChainsThatLoopEndAtTheFirstSectorSeenTwice)
{
    const QByteArray data = pattern(8192);
    CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), data}});
    const qint32 first = file.firstSector.at(QStringLiteral("Workbook"));
    // Sector 3 of the stream leads back to sector 1.
    file.setNextSector(first + 3, first + 1);
    EXPECT_EQ(workbookOf(file), data.left(4 * 512));
    // A sector that leads to itself.
    file.setNextSector(first, first);
    EXPECT_EQ(workbookOf(file), data.left(512));
    // A chain into sectors beyond the file is damage, not a shorter stream.
    file.setNextSector(first, 1'000'000);
    try {
        workbookOf(file);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& exception) {
        EXPECT_TRUE(exception.userInfo().value(TSXLSCompoundDocument::Damaged).toBool());
    }
}

TEST(TSXLSCompoundDocument, ShortSectorChainsThatLoop)
{
    const QByteArray data = pattern(1000);
    CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), data}});
    // The short-sector table is the sector after the directory; make short sector 2 lead to 0.
    const TSXLSCompoundDocument intact(file.bytes);
    ASSERT_EQ(intact.dataForWorkbook(), data);
    const qsizetype shortTable = (qsizetype(1 + 1) + 1) * 512; // table sector 0, directory 1, short table 2
    qToLittleEndian<qint32>(0, file.bytes.data() + shortTable + 4 * 2);
    EXPECT_EQ(workbookOf(file), data.left(3 * 64));
}

TEST(TSXLSCompoundDocument, MasterTableLoopsAreBounded)
{
    CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), pattern(5000)}});
    // Enough trailing sectors that the header's 109 master entries do not cover the file, all
    // of them naming the table's own sector, and a master chain whose sector links to itself.
    const qint32 last = qint32(file.bytes.size() / 512) - 2 + 15000; // the last sector
    file.bytes.append(QByteArray(15000 * 512, '\0'));
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<qint32>(0, file.bytes.data() + 76 + 4 * i);
    qToLittleEndian<qint32>(last, file.bytes.data() + 68);
    qToLittleEndian<qint32>(last, file.bytes.data() + (qsizetype(last) + 1) * 512 + 508);
    const TSXLSCompoundDocument document(file.bytes);
    EXPECT_EQ(document.dataForWorkbook(), pattern(5000));
    // One table entry per sector of the file is all the table can use.
    EXPECT_LE(document.sectorAllocationTable().size(), (file.bytes.size() / 512 + 127) * 4);
    EXPECT_EQ(document.sidOfMasterSectorAllocationTableIndex(0), 0);
    EXPECT_EQ(document.sidOfMasterSectorAllocationTableIndex(109), 0);
    EXPECT_EQ(document.sidOfMasterSectorAllocationTableIndex(100000), TSXLSCompoundDocument::EndOfChain);
}

TEST(TSXLSCompoundDocument, DamagedHeadersRaise)
{
    auto raises = [](const QByteArray& bytes) { return raisesRange([&] { TSXLSCompoundDocument document(bytes); }); };
    const QByteArray intact = compoundDocument({{QStringLiteral("Workbook"), pattern(100)}}).bytes;
    EXPECT_FALSE(raises(intact));
    EXPECT_TRUE(raises(intact.left(8)));
    EXPECT_TRUE(raises(intact.left(511)));
    for (const int shift : {0, 6, 17, 40, 0xFFFF}) {
        QByteArray bytes = intact;
        qToLittleEndian<quint16>(quint16(shift), bytes.data() + 30);
        EXPECT_TRUE(raises(bytes)) << shift;
    }
    QByteArray shortSectors = intact;
    qToLittleEndian<quint16>(10, shortSectors.data() + 32);
    EXPECT_TRUE(raises(shortSectors));
}

TEST(TSXLSCompoundDocument, TablesThatNameNothingGiveNoStreams)
{
    QByteArray bytes = compoundDocument({{QStringLiteral("Workbook"), pattern(5000)}}).bytes;
    // No allocation table, no directory.
    qToLittleEndian<qint32>(-1, bytes.data() + 76);
    qToLittleEndian<qint32>(-2, bytes.data() + 48);
    const TSXLSCompoundDocument document(bytes);
    EXPECT_EQ(document.numberOfDirectoryEntries(), 0);
    EXPECT_TRUE(document.dataForWorkbook().isNull());
}

TEST(TSXLSCompoundDocument, ReadsTheSampleWorkbooks)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls/Simple.xls");
    QFile file(plenartest::sharedData(QStringLiteral("data/xls/Simple.xls")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TSXLSCompoundDocument document(file.readAll());
    const QByteArray workbook = document.dataForWorkbook();
    ASSERT_GE(workbook.size(), 4);
    // The stream opens with a BOF record.
    EXPECT_EQ(qFromLittleEndian<quint16>(workbook.constData()), 0x0809);
}
