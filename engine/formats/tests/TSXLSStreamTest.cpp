#include "TSXLSCellRecords.h"
#include "TSXLSGlobalsRecords.h"
#include "TSXLSSstRecord.h"
#include "TSXLSStream.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

using namespace xlstest;

TEST(TSXLSStream, CutsTheStreamIntoRecords)
{
    const QByteArray stream = record(0x0203, pattern(14)) + record(0x0201, QByteArray()) + record(0x0204, pattern(3, 2));
    TSXLSStream reader(stream);
    TSXLSRecord record;
    ASSERT_TRUE(reader.readRecord(record));
    EXPECT_EQ(record.offset(), 0u);
    EXPECT_EQ(record.code(), 0x0203u);
    EXPECT_EQ(record.length(), 14u);
    EXPECT_EQ(record.data(), pattern(14));
    ASSERT_TRUE(reader.readRecord(record));
    EXPECT_EQ(record.offset(), 18u);
    EXPECT_FALSE(record.hasData());
    // The last record ends exactly at the end of the stream and keeps its data.
    ASSERT_TRUE(reader.readRecord(record));
    EXPECT_EQ(record.offset(), 22u);
    EXPECT_EQ(record.data(), pattern(3, 2));
    EXPECT_FALSE(reader.readRecord(record));
    EXPECT_EQ(reader.offset(), quint64(stream.size()));
}

TEST(TSXLSStream, ARecordThatRunsPastTheEndComesWithoutData)
{
    // Announces 100 bytes, holds 8; the next read starts inside it.
    const QByteArray stream = Bytes().u16(0x0203).u16(100).raw(record(0x0201, pattern(4)));
    TSXLSStream reader(stream);
    TSXLSRecord record;
    ASSERT_TRUE(reader.readRecord(record));
    EXPECT_EQ(record.length(), 100u);
    EXPECT_FALSE(record.hasData());
    EXPECT_EQ(reader.offset(), 4u);
    ASSERT_TRUE(reader.readRecord(record));
    EXPECT_EQ(record.code(), 0x0201u);
    EXPECT_EQ(record.data(), pattern(4));
    // A stream that ends inside a header ends there.
    TSXLSStream cut(xlstest::record(0x0201, pattern(2)) + QByteArray(3, '\1'));
    ASSERT_TRUE(cut.readRecord(record));
    EXPECT_FALSE(cut.readRecord(record));
}

TEST(TSXLSStream, ContinueRecordsAttachToTheRecordBeforeThem)
{
    const QByteArray stream = record(0x00E0, pattern(5)) + record(0x003C, pattern(3, 2)) + record(0x003C, QByteArray())
        + record(0x003C, pattern(4, 3)) + record(0x000A, QByteArray());
    TSXLSStream reader(stream);
    TSXLSRecord generic;
    ASSERT_TRUE(reader.readRecord(generic));
    // The generic record keeps the chain apart.
    EXPECT_EQ(generic.data(), pattern(5));
    EXPECT_EQ(generic.length(), 5u);
    ASSERT_EQ(generic.continuations().size(), 3u);
    EXPECT_EQ(generic.continuations()[0].offset, 9u);
    EXPECT_EQ(generic.continuations()[2].data, pattern(4, 3));
    // A record class sees the concatenation.
    const TSXLSCellRecord merged(generic);
    EXPECT_EQ(merged.length(), 12u);
    EXPECT_EQ(merged.data(), pattern(5) + pattern(3, 2) + pattern(4, 3));
    EXPECT_EQ(merged.continuations().size(), 3u);
    // The CONTINUE records are not records of their own.
    ASSERT_TRUE(reader.readRecord(generic));
    EXPECT_EQ(generic.code(), 0x000Au);
    EXPECT_TRUE(generic.continuations().empty());
}

TEST(TSXLSStream, RecordsOutliveTheirStream)
{
    std::optional<TSXLSCellRecord> kept;
    {
        TSXLSStream reader(record(0x0203, pattern(14)) + record(0x003C, pattern(2)));
        TSXLSRecord record;
        ASSERT_TRUE(reader.readRecord(record));
        kept.emplace(record);
    }
    EXPECT_EQ(kept->data(), pattern(14) + pattern(2));
}

TEST(TSXLSStream, ScanningFindsTheFirstBof)
{
    // Two bytes of something else in front of the BOF.
    TSXLSStream reader(QByteArray("\x01\x02", 2) + bof() + eof());
    const std::optional<TSXLSBofRecord> found = reader.scanForBofRecord();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset(), 2u);
    EXPECT_EQ(found->version(), 0x0600);
    EXPECT_EQ(found->type(), 0x0005);
    EXPECT_EQ(reader.offset(), quint64(2 + bof().size()));
    EXPECT_FALSE(TSXLSStream(record(0x0203, pattern(30))).scanForBofRecord());
    EXPECT_FALSE(TSXLSStream(QByteArray("\x09\x08\x10", 3)).scanForBofRecord());
}

namespace {

TSXLSSstRecord sstOf(const QByteArray& stream)
{
    TSXLSStream reader(stream);
    TSXLSRecord record;
    reader.readRecord(record);
    return TSXLSSstRecord(record);
}

QStringList stringsOf(const QByteArray& stream)
{
    TSXLSSstRecord table = sstOf(stream);
    return table.readStrings();
}

} // namespace

TEST(TSXLSSstRecord, StringsWithRunsAndFarEastData)
{
    const QByteArray table = Bytes()
                                 .u32(3)
                                 .u32(3)
                                 .biffString(QStringLiteral("plain"))
                                 .u16(2).u8(0x09).u16(2).utf16(QStringLiteral("ΩΩ")).zeros(8)           // runs
                                 .u16(1).u8(0x0C).u16(1).u32(5).latin1(QStringLiteral("x")).zeros(4 + 5); // both
    EXPECT_EQ(stringsOf(record(0x00FC, table)), QStringList({"plain", "ΩΩ", "x"}));
}

TEST(TSXLSSstRecord, CharactersSplitByAContinueChangeTheirWidth)
{
    // "ABCDEF" in 16-bit characters; the record ends after "ABC" and the CONTINUE says 8-bit.
    const QByteArray first = Bytes().u32(2).u32(2).u16(6).u8(0x01).utf16(QStringLiteral("ABC"));
    const QByteArray second = Bytes().u8(0x00).latin1(QStringLiteral("DEF")).biffString(QStringLiteral("next"));
    EXPECT_EQ(stringsOf(record(0x00FC, first) + record(0x003C, second)), QStringList({"ABCDEF", "next"}));
    // And back: 8-bit characters continued as 16-bit ones.
    const QByteArray narrow = Bytes().u32(1).u32(1).u16(4).u8(0x00).latin1(QStringLiteral("ab"));
    const QByteArray wide = Bytes().u8(0x01).utf16(QStringLiteral("€€"));
    EXPECT_EQ(stringsOf(record(0x00FC, narrow) + record(0x003C, wide)), QStringList({"ab€€"}));
}

TEST(TSXLSSstRecord, RunsAndFarEastDataAcrossContinueBoundaries)
{
    // The runs of the first string end in the CONTINUE record, the far-east block of the
    // second string runs through a third record; no flags byte precedes those continuations.
    const QByteArray first = Bytes().u32(3).u32(3).u16(2).u8(0x08).u16(3).latin1(QStringLiteral("ab")).zeros(5);
    const QByteArray second = Bytes().zeros(7).u16(1).u8(0x04).u32(10).latin1(QStringLiteral("c")).zeros(4);
    const QByteArray third = Bytes().zeros(6).biffString(QStringLiteral("last"));
    EXPECT_EQ(stringsOf(record(0x00FC, first) + record(0x003C, second) + record(0x003C, third)),
              QStringList({"ab", "c", "last"}));
    // A string whose characters start in the continuation: it begins with the flags byte.
    const QByteArray header = Bytes().u32(1).u32(1).u16(3);
    EXPECT_EQ(stringsOf(record(0x00FC, header + QByteArray(1, '\1')) + record(0x003C, Bytes().u8(1).utf16("xyz"))),
              QStringList({"xyz"}));
}

TEST(TSXLSSstRecord, AHeaderSplitBetweenRecords)
{
    // The count in the SST record, the flags and characters in the CONTINUE record.
    const QByteArray first = Bytes().u32(1).u32(1).u8(2);
    const QByteArray second = Bytes().u8(0).u8(0).latin1(QStringLiteral("ok"));
    EXPECT_EQ(stringsOf(record(0x00FC, first) + record(0x003C, QByteArray()) + record(0x003C, second)),
              QStringList({"ok"}));
}

TEST(TSXLSSstRecord, AByteOrderMarkIsDropped)
{
    const QByteArray table = Bytes().u32(1).u32(1).u16(3).u8(0x01).u16(0xFEFF).utf16(QStringLiteral("ab"));
    const QStringList strings = stringsOf(record(0x00FC, table));
    ASSERT_EQ(strings.size(), 1);
    EXPECT_EQ(strings.front(), QStringLiteral("ab"));
}

TEST(TSXLSSstRecord, ATableThatPromisesMoreThanItHoldsEnds)
{
    // 1000 strings announced, two held, the second cut short.
    const QByteArray table = Bytes().u32(1000).u32(1000).biffString(QStringLiteral("one")).u16(50).u8(0).latin1("tw");
    TSXLSSstRecord sst = sstOf(record(0x00FC, table));
    EXPECT_EQ(sst.numberOfStrings(), 1000u);
    EXPECT_EQ(sst.nextString(), QStringLiteral("one"));
    EXPECT_EQ(sst.nextString(), QStringLiteral("tw"));
    EXPECT_TRUE(sst.atEnd());
    EXPECT_FALSE(sst.nextString());
    EXPECT_EQ(stringsOf(record(0x00FC, table)).size(), 2);
    // Runs announced beyond the data, a table without its counts.
    EXPECT_EQ(stringsOf(record(0x00FC, Bytes().u32(5).u32(5).u16(1).u8(0x08).u16(60000).latin1("z"))),
              QStringList({"z"}));
    EXPECT_TRUE(stringsOf(record(0x00FC, Bytes().u16(1))).isEmpty());
    EXPECT_TRUE(stringsOf(record(0x00FC, QByteArray())).isEmpty());
}
