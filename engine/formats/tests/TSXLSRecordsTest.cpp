/*
 * Checks the typed record classes one by one, without a reader or a walk. Each test lays out a
 * payload by hand, wraps it in a record class and compares the accessors with the values that were
 * packed in. Cell formats are the exception in how they are built: a factory picks their class
 * from the record's size and the workbook's version. Fields are decoded when they are asked for,
 * so a record can be built from a payload that is too short and raises a range error only from the
 * accessor that misses its bytes.
 */
#include "Exception.h"
#include "TSXLSCellRecords.h"
#include "TSXLSGlobalsRecords.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSStream.h"
#include "TSXLSXfRecord.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// Turns the code and the payload into a raw record and constructs the typed class from it. The
// class is the caller's choice; nothing here checks that it suits the code.
template <class Record>
Record make(int code, const QByteArray& payload)
{
    return Record(readRecord(code, payload));
}

} // namespace

TEST(TSXLSRecords, WorkbookGlobals)
{
    // The two offsets differ by 126316800 seconds, which is 1462 days, the distance between
    // Excel's 1900 and 1904 date systems.
    EXPECT_EQ(make<TSXLSDateModeRecord>(0x22, Bytes().u16(0)).dateOffset(), 3187468800.0);
    EXPECT_EQ(make<TSXLSDateModeRecord>(0x22, Bytes().u16(1)).dateOffset(), 3061152000.0);
    EXPECT_EQ(make<TSXLSCodepageRecord>(0x42, Bytes().u16(1252)).codepageIdentifier(), 1252);

    // Offset, visibility and type come first, then the name with a one-byte length and 16-bit
    // characters.
    const auto sheet = make<TSXLSBoundsheetRecord>(0x85, Bytes().u32(0x12345).u8(2).u8(0).biffString("Data", 1, true));
    EXPECT_EQ(sheet.offsetInFile(), 0x12345u);
    EXPECT_EQ(sheet.visibility(), 2);
    EXPECT_EQ(sheet.sheetType(), 0);
    EXPECT_EQ(sheet.sheetName(), QStringLiteral("Data"));

    // The option word 0x000A has bits 1 and 3 set, for italic and struck out. The bold flag stays
    // false beside a weight of 700, so flag and weight are separate answers.
    const auto font = make<TSXLSFontRecord>(
        0x31, Bytes().u16(240).u16(0x000A).u16(0x7FFF).u16(700).u16(0).u8(1).u8(0).u8(0).u8(0).biffString("Arial", 1));
    EXPECT_EQ(font.fontHeight(), 240);
    EXPECT_FALSE(font.isBold());
    EXPECT_TRUE(font.isItalic());
    EXPECT_FALSE(font.isUnderline());
    EXPECT_TRUE(font.isStruckOut());
    EXPECT_EQ(font.colorIndex(), 0x7FFF);
    EXPECT_EQ(font.fontWeight(), 700);
    EXPECT_EQ(font.fontName(), QStringLiteral("Arial"));

    const auto format = make<TSXLSFormatRecord>(0x41E, Bytes().u16(164).biffString("0.000", 2));
    EXPECT_EQ(format.formatIndex(), 164);
    EXPECT_EQ(format.stringWithVersion(0x0600, 1252), QStringLiteral("0.000"));
    // Before BIFF8 the text has a one-byte length and is in the given code page, where byte 0x80
    // of 1252 is the euro sign. The same class reads both forms, so the caller must pass the right
    // version.
    const auto oldFormat = make<TSXLSFormatRecord>(0x41E, Bytes().u16(5).u8(2).raw("\x80\x30"));
    EXPECT_EQ(oldFormat.stringWithVersion(0x0500, 1252), QStringLiteral("€0"));

    // A colour is stored as red, green, blue and an unused byte. Written little-endian, 0x00FFEEDD
    // gives DD, EE, FF in that order.
    const auto palette = make<TSXLSPaletteRecord>(0x92, Bytes().u16(2).u32(0x00332211).u32(0x00FFEEDD));
    EXPECT_EQ(palette.numberOfColors(), 2);
    EXPECT_EQ(palette.colorAtIndex(1), QColor(0xDD, 0xEE, 0xFF));
    EXPECT_TRUE(raisesRange([&] { palette.colorAtIndex(2); }));

    EXPECT_TRUE(make<TSXLSSupbookRecord>(0x1AE, Bytes().u16(3).u16(0x0401)).isOwnSupbook());
    EXPECT_FALSE(make<TSXLSSupbookRecord>(0x1AE, Bytes().u16(3).u16(0x3A01)).isOwnSupbook());
    // After the count come triples of supbook, first sheet and last sheet: (0, 1, 1) and (4, 2,
    // 3).
    const auto externSheet = make<TSXLSExternSheetRecord>(0x17, Bytes().u16(2).u16(0).u16(1).u16(1).u16(4).u16(2).u16(3));
    EXPECT_EQ(externSheet.numberOfReferences(), 2);
    EXPECT_EQ(externSheet.supbookIndexAtIndex(1), 4);
    EXPECT_EQ(externSheet.firstSheetIndexAtIndex(1), 2);
    EXPECT_EQ(externSheet.lastSheetIndexAtIndex(0), 1);
    EXPECT_TRUE(raisesRange([&] { externSheet.supbookIndexAtIndex(2); }));
}

TEST(TSXLSRecords, NamesAndTheirTokens)
{
    // Option flags, shortcut, name length 5, token size 3, four words, then the name with its
    // flags byte and the tokens.
    const QByteArray payload = Bytes().u16(0).u8(0).u8(5).u16(3).zeros(8).u8(0).latin1("Total").raw(QByteArray("\x1E\x07\x00", 3));
    const auto name = make<TSXLSNameRecord>(0x18, payload);
    EXPECT_EQ(name.name(), QStringLiteral("Total"));
    EXPECT_EQ(name.formulaData(), QByteArray("\x1E\x07\x00", 3));
    // The name length counts characters, not bytes: the 2 stands for four bytes of UTF-16 here,
    // and the token is found only if the flags byte is taken into account.
    const auto wide = make<TSXLSNameRecord>(0x18, Bytes().u16(0).u8(0).u8(2).u16(1).zeros(8).u8(1).utf16("Σx").u8(0x17));
    EXPECT_EQ(wide.name(), QStringLiteral("Σx"));
    EXPECT_EQ(wide.formulaData(), QByteArray("\x17"));
    // Tokens announced beyond the record.
    const auto cut = make<TSXLSNameRecord>(0x18, Bytes().u16(0).u8(0).u8(1).u16(9).zeros(8).u8(0).latin1("a").u8(1));
    // Building the record did not raise; only asking for the nine tokens does, as one byte is
    // there.
    EXPECT_TRUE(raisesRange([&] { cut.formulaData(); }));
}

TEST(TSXLSRecords, BIFF8CellFormats)
{
    // Font 5, format 164, locked and quoted with parent 0xFFF, horizontal 3 wrapped vertical 2,
    // use flags all set but the text settings, lines and colours, pattern 1 with colours 8 and 9.
    const quint32 lines = 1u | 2u << 4 | 3u << 8 | 4u << 12 | 10u << 16 | 11u << 23;
    // The top and bottom colours start at bits 0 and 7, and the fill pattern at bit 26.
    const quint32 more = 12u | 13u << 7 | 1u << 26;
    // In 0xFFF9, bit 0 is locked, bit 3 is quoted and the upper twelve bits are the parent. In
    // 0x2B, the low three bits give horizontal 3, bit 3 the wrapping and the bits from 4 on
    // vertical 2. The whole comes to the 20 bytes that BIFF8 requires.
    const QByteArray payload = Bytes().u16(5).u16(164).u16(0xFFF9).u8(0x2B).u8(0).u8(0).u8(0xEC).u32(lines).u32(more).u16(8 | 9 << 7);
    const std::unique_ptr<TSXLSXfRecord> xf = TSXLSXfRecord::recordWithRecord(readRecord(0xE0, payload), 0x0600);
    ASSERT_EQ(xf->layout(), TSXLSXfRecord::Layout::BIFF8);
    EXPECT_EQ(xf->fontIndex(), 5);
    EXPECT_EQ(xf->formatIndex(), 164);
    EXPECT_EQ(xf->parentIndex(), 0xFFF);
    EXPECT_TRUE(xf->isLocked());
    EXPECT_TRUE(xf->isQuoted());
    EXPECT_EQ(xf->horizontalAlignment(), 3);
    EXPECT_TRUE(xf->textWrapped());
    EXPECT_EQ(xf->verticalAlignment(), 2);
    // The flags sit in the upper six bits of their byte: 0xEC >> 2 = 0x3B. Bit 2 of the result is
    // clear, which is why the text settings alone are reported as unused.
    EXPECT_EQ(xf->useFlags(), 0x3B);
    EXPECT_TRUE(xf->useNumberFormat() && xf->useFont() && xf->useBorders() && xf->useBackground()
                && xf->useCellProtection());
    EXPECT_FALSE(xf->useTextSettings());
    EXPECT_EQ(xf->leftLineStyle(), 1);
    EXPECT_EQ(xf->rightLineStyle(), 2);
    EXPECT_EQ(xf->topLineStyle(), 3);
    EXPECT_EQ(xf->bottomLineStyle(), 4);
    EXPECT_EQ(xf->leftLineColorIndex(), 10);
    EXPECT_EQ(xf->rightLineColorIndex(), 11);
    EXPECT_EQ(xf->topLineColorIndex(), 12);
    EXPECT_EQ(xf->bottomLineColorIndex(), 13);
    EXPECT_EQ(xf->pattern(), 1);
    EXPECT_EQ(xf->patternColorIndex(), 8);
    EXPECT_EQ(xf->backgroundColorIndex(), 9);
}

TEST(TSXLSRecords, BIFF5CellFormatsAndUnexpectedLayouts)
{
    // BIFF5 packs the same properties differently: here the two fill colours, the pattern from bit
    // 16, and the bottom line's style and colour from bits 22 and 25.
    const quint32 word8 = 8u | 9u << 7 | 2u << 16 | 5u << 22 | 20u << 25;
    // Three-bit styles for top, left and right, then their colours from bits 9, 16 and 23. The
    // order differs from BIFF8, where left comes first.
    const quint32 word12 = 1u | 2u << 3 | 3u << 6 | 21u << 9 | 22u << 16 | 23u << 23;
    const QByteArray payload = Bytes().u16(1).u16(2).u16(0x0010).u8(0x01).u8(0).u32(word8).u32(word12);
    const std::unique_ptr<TSXLSXfRecord> xf = TSXLSXfRecord::recordWithRecord(readRecord(0xE0, payload), 0x0500);
    ASSERT_EQ(xf->layout(), TSXLSXfRecord::Layout::BIFF5);
    EXPECT_EQ(xf->parentIndex(), 1);
    EXPECT_EQ(xf->horizontalAlignment(), 1);
    EXPECT_EQ(xf->useFlags(), 0);
    EXPECT_TRUE(xf->isLocked());
    EXPECT_FALSE(xf->isQuoted());
    EXPECT_EQ(xf->topLineStyle(), 1);
    EXPECT_EQ(xf->leftLineStyle(), 2);
    EXPECT_EQ(xf->rightLineStyle(), 3);
    EXPECT_EQ(xf->bottomLineStyle(), 5);
    EXPECT_EQ(xf->topLineColorIndex(), 21);
    EXPECT_EQ(xf->leftLineColorIndex(), 22);
    EXPECT_EQ(xf->rightLineColorIndex(), 23);
    EXPECT_EQ(xf->bottomLineColorIndex(), 20);
    EXPECT_EQ(xf->pattern(), 2);
    EXPECT_EQ(xf->patternColorIndex(), 8);
    EXPECT_EQ(xf->backgroundColorIndex(), 9);
    // A 16-byte record in a BIFF8 workbook, a 20-byte one in a BIFF5 workbook.
    EXPECT_EQ(TSXLSXfRecord::recordWithRecord(readRecord(0xE0, payload), 0x0600)->layout(), TSXLSXfRecord::Layout::Unexpected);
    EXPECT_EQ(TSXLSXfRecord::recordWithRecord(readRecord(0xE0, payload + QByteArray(4, 0)), 0x0500)->layout(),
              TSXLSXfRecord::Layout::Unexpected);
    // With an unexpected layout the accessors give fixed neutral answers, no pattern and locked,
    // instead of reading bytes whose meaning is unknown.
    const std::unique_ptr<TSXLSXfRecord> neutral = TSXLSXfRecord::recordWithRecord(readRecord(0xE0, pattern(20)), 0x0500);
    EXPECT_EQ(neutral->pattern(), 0);
    EXPECT_TRUE(neutral->isLocked());
}

TEST(TSXLSRecords, Cells)
{
    const QByteArray header = Bytes().u16(7).u16(3).u16(15);
    const auto number = make<TSXLSNumberRecord>(0x203, Bytes().raw(header).f64(-1.25));
    EXPECT_EQ(number.rowIndex(), 7);
    EXPECT_EQ(number.columnIndex(), 3);
    EXPECT_EQ(number.xfIndex(), 15);
    EXPECT_EQ(number.doubleValue(), -1.25);
    // The low bits 3 mean an integer to be divided by 100, so the value is 12345 / 100.
    EXPECT_EQ(make<TSXLSRkRecord>(0x27E, Bytes().raw(header).u32(12345 * 4 + 3)).doubleValue(), 123.45);
    EXPECT_EQ(make<TSXLSLabelRecord>(0x204, Bytes().raw(header).biffString("Ünïcode", 2, true)).stringValue(),
              QStringLiteral("Ünïcode"));
    // 70000 does not fit in 16 bits, so an accessor that read only half of the index would fail.
    EXPECT_EQ(make<TSXLSLabelSstRecord>(0xFD, Bytes().raw(header).u32(70000)).SstIndex(), 70000u);
    const auto error = make<TSXLSBoolErrRecord>(0x205, Bytes().raw(header).u8(0x07).u8(1));
    EXPECT_EQ(error.intValue(), 7);
    EXPECT_TRUE(error.isError());
    EXPECT_FALSE(make<TSXLSBoolErrRecord>(0x205, Bytes().raw(header).u8(1).u8(0)).isError());

    // Both values are 1.0 in different forms: 6 is the integer 1 shifted left by two with the
    // integer bit set, 0x3FF00000 the upper half of a double. No field holds the count; 18 bytes
    // less 6 for row and columns leave two entries of 6.
    const auto mulRk = make<TSXLSMulRkRecord>(0xBD, Bytes().u16(2).u16(4).u16(20).u32(6).u16(21).u32(0x3FF00000).u16(5));
    EXPECT_EQ(mulRk.count(), 2);
    EXPECT_EQ(mulRk.lastColumnIndex(), 5);
    EXPECT_EQ(mulRk.xfIndexAtIndex(1), 21);
    EXPECT_EQ(mulRk.doubleValueAtIndex(0), 1.0);
    EXPECT_EQ(mulRk.doubleValueAtIndex(1), 1.0);
    EXPECT_TRUE(raisesRange([&] { mulRk.doubleValueAtIndex(2); }));
    const auto mulBlank = make<TSXLSMulBlankRecord>(0xBE, Bytes().u16(2).u16(1).u16(30).u16(31).u16(32).u16(3));
    EXPECT_EQ(mulBlank.count(), 3);
    EXPECT_EQ(mulBlank.lastColumnIndex(), 3);
    EXPECT_EQ(mulBlank.xfIndexAtIndex(2), 32);
    // The last column is the closing word of the record, and a single byte cannot hold it.
    EXPECT_TRUE(raisesRange([] { make<TSXLSMulBlankRecord>(0xBE, Bytes().u8(1)).lastColumnIndex(); }));
    // A record shorter than its layout raises from the accessor.
    EXPECT_TRUE(raisesRange([] { make<TSXLSNumberRecord>(0x203, Bytes().u16(1).u16(2).u16(3).u32(0)).doubleValue(); }));
}

TEST(TSXLSRecords, FormulaTokens)
{
    // The length is given because the tokens contain zero bytes, at which a plain string literal
    // would end.
    const QByteArray tokens("\x1E\x01\x00\x1E\x02\x00\x03", 7);
    const QByteArray eight = Bytes().u16(1).u16(2).u16(15).f64(3.0).u16(0x0002).u32(0).u16(7).raw(tokens);
    const auto formula8 = make<TSXLSFormulaRecord8>(0x06, eight);
    EXPECT_EQ(formula8.doubleValue(), 3.0);
    EXPECT_EQ(formula8.optionFlags(), 2);
    EXPECT_EQ(formula8.formulaData(), tokens);
    // Calling through the base class must still use the BIFF8 layout, as handlers receive formulas
    // by this type.
    const TSXLSFormulaRecord& base = formula8;
    EXPECT_EQ(base.formulaData(), tokens);
    // The BIFF4 layout: the first non-zero word at 16, 20, 24 ... is the size.
    const QByteArray four = Bytes().u16(1).u16(2).u16(15).f64(3.0).u16(0).zeros(8).u16(7).raw(tokens);
    EXPECT_EQ(make<TSXLSFormulaRecord4>(0x406, four).formulaData(), tokens);
    // If every candidate word is zero, no size is found, and this raises instead of returning
    // empty tokens.
    EXPECT_TRUE(raisesRange([] { make<TSXLSFormulaRecord4>(0x406, Bytes().zeros(30)).formulaData(); }));
    // The tokens start at byte 22, so 25 bytes hold three of the seven announced.
    EXPECT_TRUE(raisesRange([&] { make<TSXLSFormulaRecord8>(0x06, eight.left(25)).formulaData(); }));

    // The rows of the range take two bytes each, the columns one.
    const auto shared = make<TSXLSSharedFormulaRecord>(0x4BC, Bytes().u16(1).u16(9).u8(2).u8(4).u16(0).u16(7).raw(tokens));
    EXPECT_EQ(shared.firstRowIndex(), 1);
    EXPECT_EQ(shared.lastRowIndex(), 9);
    EXPECT_EQ(shared.firstColumnIndex(), 2);
    EXPECT_EQ(shared.lastColumnIndex(), 4);
    EXPECT_EQ(shared.formulaData(), tokens);
}

TEST(TSXLSRecords, SheetLayoutAndPageSetup)
{
    // The record stores the first unused row and column, and the accessors subtract one: 10
    // becomes 9 and 4 becomes 3.
    const auto dimensions = make<TSXLSDimensionsRecord>(0x200, Bytes().u32(2).u32(10).u16(1).u16(4).u16(0));
    EXPECT_EQ(dimensions.firstUsedRow(), 2);
    EXPECT_EQ(dimensions.lastUsedRow(), 9);
    EXPECT_EQ(dimensions.firstUsedColumn(), 1);
    EXPECT_EQ(dimensions.lastUsedColumn(), 3);
    // For an empty sheet this gives -1, one before the first row, so callers must allow for a
    // negative last row.
    EXPECT_EQ(make<TSXLSDimensionsRecord>(0x200, Bytes().u32(0).u32(0).u16(0).u16(0)).lastUsedRow(), -1);

    // The top bit of the height word marks a default height and is masked off, leaving 255. The
    // format index 0x123 comes from the upper half of the last four bytes.
    const auto row = make<TSXLSRowRecord>(0x208, Bytes().u16(300).u16(0).u16(5).u16(0x8000 | 255).u16(0).u16(0).u32(0x0123'00A0));
    EXPECT_EQ(row.rowIndex(), 300);
    EXPECT_EQ(row.rowHeight(), 255);
    EXPECT_TRUE(row.isDefaultHeight());
    EXPECT_TRUE(row.isHidden());
    EXPECT_TRUE(row.isDefaultFormat());
    EXPECT_EQ(row.xfIndex(), 0x123);

    const auto colinfo = make<TSXLSColinfoRecord>(0x7D, Bytes().u16(0).u16(255).u16(2560).u16(17).u16(1).u16(0));
    EXPECT_EQ(colinfo.firstColumnIndex(), 0);
    EXPECT_EQ(colinfo.lastColumnIndex(), 255);
    EXPECT_EQ(colinfo.columnWidth(), 2560);
    EXPECT_EQ(colinfo.xfIndex(), 17);
    EXPECT_TRUE(colinfo.hidden());
    EXPECT_EQ(make<TSXLSDefColWidthRecord>(0x55, Bytes().u16(8)).defaultColumnWidth(), 8);
    EXPECT_EQ(make<TSXLSDefRowHeightRecord>(0x225, Bytes().u16(0).u16(255)).defaultRowHeight(), 255);
    // Margins are stored in inches and returned in points: 0.75 * 72 = 54.
    EXPECT_EQ(make<TSXLSPageMarginRecord>(0x26, Bytes().f64(0.75)).pageMargin(), 54.0);

    // Varies only the scale and the option bits; the other fields stay the same for all the checks
    // below.
    auto setup = [](int scale, int options) {
        return make<TSXLSSetupRecord>(0xA1, Bytes().u16(9).u16(scale).u16(1).u16(1).u16(1).u16(options).u16(600).u16(600).f64(0.5).f64(0.25).u16(1));
    };
    // A stored scale of 0 is read as full size, not as a factor of zero; other values are
    // percentages.
    EXPECT_EQ(setup(0, 0).scaleFactor(), 1.0f);
    EXPECT_EQ(setup(75, 0).scaleFactor(), 0.75f);
    EXPECT_EQ(setup(75, 0).paperSizeIndex(), 9);
    EXPECT_TRUE(setup(75, 0).isInitialised());
    // Bit 0x04 says that the settings were not initialised, so the accessor returns its opposite.
    EXPECT_FALSE(setup(75, 0x04).isInitialised());
    EXPECT_EQ(setup(75, 0x00).orientation(), 1);
    EXPECT_EQ(setup(75, 0x02).orientation(), 0);
    EXPECT_EQ(setup(75, 0).headerMargin(), 36.0);
    EXPECT_EQ(setup(75, 0).footerMargin(), 18.0);

    // Each break takes three words, of which the accessors read the first, so the second index is
    // found six bytes after the first.
    const auto rowBreaks = make<TSXLSHorizontalPageBreaksRecord>(0x1B, Bytes().u16(2).u16(10).u16(0).u16(255).u16(20).u16(0).u16(255));
    EXPECT_EQ(rowBreaks.numberOfRowIndexes(), 2);
    EXPECT_EQ(rowBreaks.indexOfRow(1), 20);
    const auto columnBreaks = make<TSXLSVerticalPageBreaksRecord>(0x1A, Bytes().u16(1).u16(3).u16(0).u16(65535));
    EXPECT_EQ(columnBreaks.numberOfColumnIndexes(), 1);
    EXPECT_EQ(columnBreaks.indexOfColumn(0), 3);
    EXPECT_TRUE(raisesRange([&] { columnBreaks.indexOfColumn(1); }));

    // The order within a range is first row, last row, first column, last column, with both ends
    // included: the first entry is rows 0 to 1 and columns 0 to 2.
    const auto merged = make<TSXLSCellRangeListRecord>(0xE5, Bytes().u16(2).u16(0).u16(1).u16(0).u16(2).u16(5).u16(6).u16(7).u16(8));
    EXPECT_EQ(merged.count(), 2);
    EXPECT_EQ(merged.lastRowOfIndex(0), 1);
    EXPECT_EQ(merged.lastColumnOfIndex(0), 2);
    EXPECT_EQ(merged.firstRowOfIndex(1), 5);
    EXPECT_EQ(merged.firstColumnOfIndex(1), 7);
}
