#include "Exception.h"
#include "TSXLSData.h"
#include "TSXLSDataReader.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

using namespace xlstest;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

TEST(TSXLSData, IntegersAreLittleEndianAndUnsigned)
{
    EXPECT_EQ(TSXLSData::getInt2AtOffset(hex("3412"), 0), 0x1234);
    EXPECT_EQ(TSXLSData::getInt1AtOffset(hex("FF"), 0), 255);
    EXPECT_EQ(TSXLSData::getInt2AtOffset(hex("FFFF"), 0), 65535);
    EXPECT_EQ(TSXLSData::getInt4AtOffset(hex("0078563412"), 1), 0x12345678u);
    EXPECT_EQ(TSXLSData::getDouble8AtOffset(Bytes().u8(0).f64(-2.5), 1), -2.5);
}

TEST(TSXLSData, ReadsOutsideTheBufferRaise)
{
    const QByteArray data = hex("010203");
    EXPECT_TRUE(raisesRange([&] { TSXLSData::getInt2AtOffset(data, 2); }));
    EXPECT_TRUE(raisesRange([&] { TSXLSData::getInt1AtOffset(data, -1); }));
    EXPECT_TRUE(raisesRange([&] { TSXLSData::getInt4AtOffset(data, 0); }));
    EXPECT_TRUE(raisesRange([&] { TSXLSData::getDouble8AtOffset(data, 0); }));
    EXPECT_TRUE(raisesRange([&] { TSXLSData::getInt1AtOffset(QByteArray(), 0); }));
}

TEST(TSXLSData, RkNumbers)
{
    const struct {
        quint32 rk;
        double value;
    } cases[] = {
        {6, 1.0},                               // integer 1
        {7, 0.01},                              // integer 1, divided by 100
        {0xFFFFFFFEu, -1.0},                    // integer -1
        {0x3FF00000u, 1.0},                     // upper half of the double 1.0
        {0x3FF00001u, 0.01},                    // the same divided by 100
        {12345u * 4 + 3, 123.45},               // integer 12345 divided by 100
        {0xFFFFFF82u, -32.0},                    // integer -32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rk);
        EXPECT_DOUBLE_EQ(TSXLSData::doubleFromRk(c.rk), c.value);
        EXPECT_DOUBLE_EQ(TSXLSData::getDouble4AtOffset(Bytes().u32(c.rk), 0), c.value);
    }
}

TEST(TSXLSData, StringsFromTheirFlagsAndCount)
{
    qsizetype end = 0;
    // Compressed characters, count 3.
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(hex("00616263"), 0, &end, 3), QStringLiteral("abc"));
    EXPECT_EQ(end, 4);
    // Through the 8-bit count at offset o = 2: the next field is at o + 5.
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffsetUse16BitLength(hex("FFFF0300616263"), 2, &end, false),
              QStringLiteral("abc"));
    EXPECT_EQ(end, 2 + 5);
    // Sixteen-bit characters, count 2: four character bytes.
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(hex("0141004200"), 0, &end, 2), QStringLiteral("AB"));
    EXPECT_EQ(end, 5);
    // A 16-bit count.
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffsetUse16BitLength(Bytes().biffString(QStringLiteral("Zürich"), 2, true),
                                                                0, &end, true),
              QStringLiteral("Zürich"));
    EXPECT_EQ(end, 3 + 12);
    // Compressed characters are Latin-1.
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(hex("00E9"), 0, nullptr, 1), QStringLiteral("é"));
}

TEST(TSXLSData, RunsAndFarEastDataLieBehindTheCharacters)
{
    qsizetype end = 0;
    // Rich text: flags 0x08, run count 2 -> 8 bytes of runs behind the characters.
    const QByteArray rich = Bytes().u8(0x08).u16(2).latin1(QStringLiteral("ab")).zeros(8);
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(rich, 0, &end, 2), QStringLiteral("ab"));
    EXPECT_EQ(end, 1 + 2 + 2 + 8);
    // Far-east data: flags 0x04, size 6; the characters start 4 bytes later.
    const QByteArray farEast = Bytes().u8(0x04).u32(6).latin1(QStringLiteral("ab")).zeros(6);
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(farEast, 0, &end, 2), QStringLiteral("ab"));
    EXPECT_EQ(end, 1 + 4 + 2 + 6);
    // Both, with 16-bit characters.
    const QByteArray both = Bytes().u8(0x0D).u16(1).u32(3).utf16(QStringLiteral("€")).zeros(4 + 3);
    EXPECT_EQ(TSXLSData::getUnicodeStringAtOffset(both, 0, &end, 1), QStringLiteral("€"));
    EXPECT_EQ(end, both.size());
    // Characters that the buffer does not hold raise.
    EXPECT_TRUE(raisesRange([] { TSXLSData::getUnicodeStringAtOffset(hex("01410042"), 0, nullptr, 2); }));
    EXPECT_TRUE(raisesRange([] { TSXLSData::getUnicodeStringAtOffset(hex("0861"), 0, nullptr, 1); }));
}

TEST(TSXLSData, ByteStringsOfOlderVersionsUseTheCodepage)
{
    qsizetype end = 0;
    EXPECT_EQ(TSXLSData::getStringAtOffset(hex("0380E9FC"), 0, &end, false, 1252), QStringLiteral("€éü"));
    EXPECT_EQ(end, 4);
    EXPECT_EQ(TSXLSData::getStringAtOffset(hex("0200C0E0"), 0, &end, true, 1251), QStringLiteral("Аа"));
    EXPECT_EQ(end, 4);
    EXPECT_EQ(TSXLSData::getStringAtOffset(hex("018A"), 0, nullptr, false, 10000), QStringLiteral("ä"));
}

TEST(TSXLSData, WideningAndSwapping)
{
    EXPECT_TRUE(TSXLSData::uncompress(QByteArray()).isEmpty());
    EXPECT_EQ(TSXLSData::uncompress(hex("4142")), hex("00410042"));
    EXPECT_EQ(TSXLSData::swapHiLo(hex("4100")), hex("0041"));
    EXPECT_EQ(TSXLSData::swapHiLo(hex("410042")), hex("0041"));
}

TEST(TSXLSData, CompoundDocumentSignature)
{
    EXPECT_TRUE(TSXLSData::isValidCompoundDocument(hex("D0CF11E0A1B11AE1") + "anything"));
    EXPECT_TRUE(TSXLSData::isValidCompoundDocument(hex("D0CF11E0A1B11AE1")));
    EXPECT_FALSE(TSXLSData::isValidCompoundDocument(hex("D0CF11E1A1B11AE1")));
    EXPECT_FALSE(TSXLSData::isValidCompoundDocument(hex("D0CF11E0A1B11AE2")));
    // Short buffers are not compound documents; they do not raise.
    EXPECT_FALSE(TSXLSData::isValidCompoundDocument(hex("414243")));
    EXPECT_FALSE(TSXLSData::isValidCompoundDocument(hex("D0CF11E0A1B1")));
}

TEST(TSXLSDataReader, WalksFieldsAndStopsAtTheEnd)
{
    const QByteArray data = Bytes().u8(0x17).u16(0xFFFE).u32(6).f64(1.5).biffString(QStringLiteral("x"), 1).u8(9);
    TSXLSDataReader reader(data);
    EXPECT_EQ(reader.readUInt8(), 0x17);
    EXPECT_EQ(reader.readInt16(), -2);
    EXPECT_EQ(reader.readRk(), 1.0);
    EXPECT_EQ(reader.readDouble(), 1.5);
    EXPECT_EQ(reader.readUnicodeString(1), QStringLiteral("x"));
    EXPECT_EQ(reader.remaining(), 1);
    // A failed read leaves the cursor where it was.
    EXPECT_TRUE(raisesRange([&] { reader.readUInt16(); }));
    EXPECT_EQ(reader.position(), data.size() - 1);
    EXPECT_EQ(reader.readUInt8(), 9);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(raisesRange([&] { reader.readUInt8(); }));
    EXPECT_TRUE(raisesRange([&] { reader.skip(1); }));
    EXPECT_TRUE(raisesRange([&] { reader.setPosition(data.size() + 1); }));
    EXPECT_TRUE(raisesRange([&] { reader.setPosition(-1); }));
}

TEST(TSXLSDataReader, StringsWhoseRunsLeaveTheBufferRaise)
{
    // Two runs announced, the buffer ends behind the characters.
    const QByteArray data = Bytes().u8(1).u8(0x08).u16(2).latin1(QStringLiteral("a"));
    TSXLSDataReader reader(data);
    EXPECT_TRUE(raisesRange([&] { reader.readUnicodeString(1); }));
    EXPECT_EQ(reader.position(), 0);
}
