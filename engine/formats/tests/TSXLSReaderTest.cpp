/*
 * Tests how TSXLSReader opens a workbook, walks its globals and its sheets, and answers input it
 * cannot read. The streams are put together byte by byte with the xlstest helpers, except in the
 * last test, which reads sample files. Two handlers take the walk's callbacks: Globals logs events
 * and keeps the boundsheet records, Sheet logs events and keeps cell values and dropped records.
 * The globals have to be walked first, because readSheet needs a boundsheet record that Globals
 * collected. Both handlers call the accessors of what they are given, so that a field missing from
 * a record comes to light during the walk.
 */
#include "Exception.h"
#include "SharedData.h"
#include "TSXLSCellRecords.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSXfRecord.h"
#include "XLSTestBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

using namespace xlstest;

namespace {

// Collects what the globals walk delivers and reads every field of it.
struct Globals : TSXLSGlobalsHandler {
    // One line of text for each callback, in the order of the calls. The tests compare the whole
    // list, so a callback that is missing, extra or out of order fails them.
    QStringList events;
    // Copies of the records, which have to outlast the callback: the tests hand them to readSheet
    // later, and one test still reads a name from them after the reader has dropped part of its
    // stream.
    std::vector<TSXLSBoundsheetRecord> sheets;
    QStringList strings;

    void handleBoundsheet(const TSXLSBoundsheetRecord& record) override
    {
        sheets.push_back(record);
        events << QStringLiteral("sheet ") + record.sheetName();
    }
    void handleCodepage(const TSXLSCodepageRecord& record) override
    {
        events << QStringLiteral("codepage %1").arg(record.codepageIdentifier());
    }
    void handleDateMode(const TSXLSDateModeRecord& record) override
    {
        // Fixed notation without decimals keeps all the digits: the default format of arg would
        // shorten 3061152000 to six significant digits with an exponent.
        events << QStringLiteral("datemode %1").arg(record.dateOffset(), 0, 'f', 0);
    }
    void handleFont(const TSXLSFontRecord& record) override
    {
        events << QStringLiteral("font %1 %2").arg(record.fontName()).arg(record.fontHeight());
        // The values are thrown away. The calls are made for their side effect alone, since an
        // accessor raises when its field lies beyond the end of the record.
        record.isBold(), record.isItalic(), record.isUnderline(), record.isStruckOut(), record.colorIndex(),
            record.fontWeight();
    }
    void handleFormat(const TSXLSFormatRecord& record) override
    {
        events << QStringLiteral("format %1 %2").arg(record.formatIndex()).arg(record.stringWithVersion(0x0600, 1252));
    }
    void handlePalette(const TSXLSPaletteRecord& record) override
    {
        // Reading up to the count that the record itself reports checks that the count and the
        // payload agree.
        for (int i = 0; i < record.numberOfColors(); ++i)
            record.colorAtIndex(i);
        events << QStringLiteral("palette %1").arg(record.numberOfColors());
    }
    // Returns whether the walk may go on. The answer comes from the base class, so the tests see
    // the default behaviour, which stops at an unexpected layout.
    bool handleXf(const TSXLSXfRecord& record) override
    {
        events << QStringLiteral("xf %1").arg(int(record.layout()));
        // Only a record whose layout was recognised has its fields read here; the neutral values
        // of the unexpected layout are tested with the records themselves.
        if (record.layout() != TSXLSXfRecord::Layout::Unexpected) {
            record.fontIndex(), record.formatIndex(), record.parentIndex(), record.horizontalAlignment(),
                record.textWrapped(), record.verticalAlignment(), record.useFlags(), record.isLocked(),
                record.isQuoted(), record.leftLineStyle(), record.rightLineStyle(), record.topLineStyle(),
                record.bottomLineStyle(), record.leftLineColorIndex(), record.rightLineColorIndex(),
                record.topLineColorIndex(), record.bottomLineColorIndex(), record.pattern(),
                record.patternColorIndex(), record.backgroundColorIndex();
        }
        return TSXLSGlobalsHandler::handleXf(record);
    }
    void handleSharedStrings(const QStringList& table) override
    {
        // Appends instead of assigning, so a second table would show both in the strings and as a
        // second event.
        strings += table;
        events << QStringLiteral("sst %1").arg(table.size());
    }
    void handleSupbook(const TSXLSSupbookRecord& record) override { events << QStringLiteral("supbook %1").arg(record.isOwnSupbook()); }
    void handleExternSheet(const TSXLSExternSheetRecord& record) override
    {
        for (int i = 0; i < record.numberOfReferences(); ++i)
            record.supbookIndexAtIndex(i), record.firstSheetIndexAtIndex(i), record.lastSheetIndexAtIndex(i);
        events << QStringLiteral("externsheet %1").arg(record.numberOfReferences());
    }
    void handleName(const TSXLSNameRecord& record) override
    {
        events << QStringLiteral("name %1 %2").arg(record.name()).arg(record.formulaData().size());
    }
    void handleProtect(bool isProtected) override { events << QStringLiteral("protect %1").arg(isProtected); }
    void handlePassword() override { events << QStringLiteral("password"); }
};

// Collects the cells of a sheet as the last record for each position leaves them (a number,
// or none for a text or another value) and reads every field of every record.
struct Sheet : TSXLSSheetHandler {
    // Keyed by row, then column. An empty optional marks a position whose last record held no
    // number, which differs from a position that has no entry at all.
    std::map<std::pair<int, int>, std::optional<double>> cells;
    QStringList events;
    // Each entry is the record code as four hexadecimal digits and the reason, so a BOOLERR that
    // fails begins with "0205: ".
    QStringList dropped;
    int records = 0;

    void handleRecord(const TSXLSRecord&) override { ++records; }
    void handleDroppedRecord(const TSXLSRecord& record, const Exception& exception) override
    {
        dropped << QStringLiteral("%1: %2").arg(record.code(), 4, 16, QLatin1Char('0')).arg(exception.reason());
    }
    // Stores the value for the record's position and replaces an earlier one there. The format
    // index is read first and discarded, so that a record without it raises before the map
    // changes.
    void set(const TSXLSCellRecord& record, std::optional<double> value)
    {
        record.xfIndex();
        cells[{record.rowIndex(), record.columnIndex()}] = value;
    }
    // Blank cells leave neither an event nor an entry in the map, so they count neither as numbers
    // nor as texts.
    void handleBlank(const TSXLSCellRecord& record) override { record.rowIndex(), record.columnIndex(), record.xfIndex(); }
    void handleLabel(const TSXLSLabelRecord& record) override
    {
        events << QStringLiteral("label ") + record.stringValue();
        set(record, std::nullopt);
    }
    void handleLabelSst(const TSXLSLabelSstRecord& record) override
    {
        events << QStringLiteral("labelsst %1").arg(record.SstIndex());
        set(record, std::nullopt);
    }
    void handleNumber(const TSXLSNumberRecord& record) override
    {
        events << QStringLiteral("number %1").arg(record.doubleValue());
        set(record, record.doubleValue());
    }
    void handleRk(const TSXLSRkRecord& record) override
    {
        events << QStringLiteral("rk %1").arg(record.doubleValue());
        set(record, record.doubleValue());
    }
    // One record holds a run of neighbouring cells in one row. With first column 2 and a count of
    // 2, the loop fills columns 2 and 3.
    void handleMulRk(const TSXLSMulRkRecord& record) override
    {
        events << QStringLiteral("mulrk %1").arg(record.count());
        for (int i = 0; i < record.count(); ++i) {
            record.xfIndexAtIndex(i);
            cells[{record.rowIndex(), record.columnIndex() + i}] = record.doubleValueAtIndex(i);
        }
        record.lastColumnIndex();
    }
    void handleMulBlank(const TSXLSMulBlankRecord& record) override
    {
        for (int i = 0; i < record.count(); ++i)
            record.xfIndexAtIndex(i);
        record.lastColumnIndex();
    }
    void handleBoolErr(const TSXLSBoolErrRecord& record) override
    {
        events << QStringLiteral("boolerr %1 %2").arg(record.intValue()).arg(record.isError());
        set(record, std::nullopt);
    }
    // Logs the size of the tokens, not the result, and stores the cached result only if it is a
    // number. The result takes bytes 6 to 13, behind the row, the column and the format index, so
    // its last two bytes are at offset 12.
    void handleFormula(const TSXLSFormulaRecord& record) override
    {
        events << QStringLiteral("formula %1").arg(record.formulaData().size());
        record.optionFlags();
        // Bytes 12 and 13 of the result hold FFFF when it is not a number.
        const bool number = record.getInt2AtOffset(12) != 0xFFFF;
        set(record, number ? std::optional<double>(record.doubleValue()) : std::nullopt);
    }
    // The record covers a range and carries tokens but no values, so it adds an event and leaves
    // the cells alone.
    void handleSharedFormula(const TSXLSSharedFormulaRecord& record) override
    {
        record.firstRowIndex(), record.lastRowIndex(), record.firstColumnIndex(), record.lastColumnIndex();
        events << QStringLiteral("shared formula %1").arg(record.formulaData().size());
    }
    void handleDimensions(const TSXLSDimensionsRecord& record) override
    {
        events << QStringLiteral("dimensions %1").arg(record.lastUsedRow());
        record.firstUsedRow(), record.firstUsedColumn(), record.lastUsedColumn();
    }
    void handleRow(const TSXLSRowRecord& record) override
    {
        record.rowIndex(), record.rowHeight(), record.isDefaultHeight(), record.isHidden(), record.isDefaultFormat(),
            record.xfIndex();
    }
    void handleColinfo(const TSXLSColinfoRecord& record) override
    {
        record.firstColumnIndex(), record.lastColumnIndex(), record.columnWidth(), record.xfIndex(), record.hidden();
    }
    void handleDefColWidth(const TSXLSDefColWidthRecord& record) override { record.defaultColumnWidth(); }
    void handleDefRowHeight(const TSXLSDefRowHeightRecord& record) override { record.defaultRowHeight(); }
    void handlePageMargin(const TSXLSPageMarginRecord& record) override { record.pageMargin(); }
    void handleSetup(const TSXLSSetupRecord& record) override
    {
        record.paperSizeIndex(), record.scaleFactor(), record.isInitialised(), record.orientation(),
            record.headerMargin(), record.footerMargin();
    }
    void handleHorizontalPageBreaks(const TSXLSHorizontalPageBreaksRecord& record) override
    {
        for (int i = 0; i < record.numberOfRowIndexes(); ++i)
            record.indexOfRow(i);
    }
    void handleVerticalPageBreaks(const TSXLSVerticalPageBreaksRecord& record) override
    {
        for (int i = 0; i < record.numberOfColumnIndexes(); ++i)
            record.indexOfColumn(i);
    }
    void handleMergedCells(const TSXLSCellRangeListRecord& record) override
    {
        for (int i = 0; i < record.count(); ++i)
            record.firstRowOfIndex(i), record.lastRowOfIndex(i), record.firstColumnOfIndex(i), record.lastColumnOfIndex(i);
    }
};

// Builds a cell record: the six bytes of row, column and format index 0, followed by whatever the
// kind of cell adds.
QByteArray cell(int code, int row, int column, const QByteArray& value)
{
    return record(code, Bytes().u16(row).u16(column).u16(0).raw(value));
}

// One record each of nine kinds, in the order in which the expected events list them. The SST
// announces two strings, the second stored with 16-bit characters, and the NAME holds a one-letter
// name with a single token byte, which gives "name N 1".
QByteArray sampleGlobals()
{
    return record(0x0042, Bytes().u16(1200)) + record(0x0022, Bytes().u16(1)) + record(0x0012, Bytes().u16(1))
        + record(0x0031, Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).zeros(6).biffString("Arial", 1))
        + record(0x041E, Bytes().u16(164).biffString("0.0%"))
        + record(0x00E0, Bytes().zeros(20))
        + record(0x00FC, Bytes().u32(2).u32(2).biffString("first").biffString("second", 2, true))
        + record(0x01AE, Bytes().u16(1).u16(0x0401))
        + record(0x0018, Bytes().u16(0).u8(0).u8(1).u16(1).zeros(8).u8(0).latin1("N").u8(0x17));
}

} // namespace

TEST(TSXLSReader, WalksTheGlobalsAndTheSheets)
{
    // DIMENSIONS stores the row after the last used one, so the 3 here is reported as "dimensions
    // 2".
    const QByteArray first = record(0x0200, Bytes().u32(0).u32(3).u16(0).u16(2).u16(0))
        + cell(0x0203, 0, 0, Bytes().f64(2.5)) + cell(0x00FD, 1, 0, Bytes().u32(1))
        + cell(0x0205, 2, 0, Bytes().u8(1))                      // cut short: dropped
        + cell(0x0204, 2, 1, Bytes().biffString("after"))        // the walk goes on
        + bof(0x0020) + cell(0x0203, 9, 9, Bytes().f64(9)) + eof() // an embedded chart, passed over
        + cell(0x0203, 8, 8, Bytes().f64(8));
    // The two low bits of an RK value choose its form. With both clear, 0x3FF00000 is the upper
    // half of the double 1.0. In the MULRK, 6 has bit 1 set and is the integer 6 >> 2 = 1; 43 has
    // both set and is 10 / 100 = 0.1, which lands in row 1, column 3.
    const QByteArray second = cell(0x027E, 0, 0, Bytes().u32(0x3FF00000))
        + record(0x00BD, Bytes().u16(1).u16(2).u16(0).u32(6).u16(0).u32(43).u16(3));
    const QByteArray stream = workbookStream(sampleGlobals(), {{"One", first}, {"Two", second}});
    const CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), stream}});

    TSXLSReader reader(file.bytes);
    ASSERT_EQ(reader.status(), TSXLSReader::Status::Ok);
    EXPECT_EQ(reader.version(), 0x0600);
    // The stream must come back out of the compound document byte for byte.
    EXPECT_EQ(reader.workbookStream(), stream);
    EXPECT_EQ(reader.fileSize(), quint64(file.bytes.size()));
    Globals globals;
    EXPECT_TRUE(reader.readGlobals(globals));
    EXPECT_EQ(globals.events, QStringList({"codepage 1200", "datemode 3061152000", "protect 1", "font Arial 200",
                                           "format 164 0.0%", "xf 2", "sst 2", "supbook 1", "name N 1", "sheet One",
                                           "sheet Two"}));
    EXPECT_EQ(globals.strings, QStringList({"first", "second"}));
    ASSERT_EQ(globals.sheets.size(), 2u);

    Sheet one;
    reader.readSheet(globals.sheets[0], one);
    // The number 9 of the embedded chart is absent while the number 8 behind it is there: the
    // inner EOF closes the chart, not the sheet. The short BOOLERR left no event, because its
    // second accessor raised before the text was complete.
    EXPECT_EQ(one.events, QStringList({"dimensions 2", "number 2.5", "labelsst 1", "label after", "number 8"}));
    ASSERT_EQ(one.dropped.size(), 1);
    EXPECT_TRUE(one.dropped.front().startsWith(QLatin1String("0205: ")));
    Sheet two;
    reader.readSheet(globals.sheets[1], two);
    EXPECT_EQ(two.events, QStringList({"rk 1", "mulrk 2"}));
    EXPECT_EQ(two.cells.at({1, 3}), 0.1);
    // The sheets can be walked again, as the import's second pass does.
    Sheet again;
    reader.readSheet(globals.sheets[0], again);
    EXPECT_EQ(again.events, one.events);
}

// Logs each record a walk meets as its code and number of continuations.
struct Codes : Sheet {
    // Entries look like "0207/1": the code in hexadecimal, then how many CONTINUE records were
    // joined to it.
    QStringList met;
    void handleRecord(const TSXLSRecord& record) override
    {
        met << QStringLiteral("%1/%2").arg(record.code(), 4, 16, QLatin1Char('0')).arg(record.continuations().size());
        Sheet::handleRecord(record);
    }
};

// Follows the order the dropping needs: name the codes to keep, walk the globals and the sheets
// once, drop, then walk again. Later walks see the kept codes between a BOF and an EOF, and
// nothing else.
TEST(TSXLSReader, WalksAfterTheDropMeetOnlyTheKeptRecords)
{
    // A formula whose result is not a number: the 0xFFFF fills bytes 12 and 13. Three bytes of
    // tokens follow their size, hence "formula 3".
    const QByteArray formula = cell(0x0006, 3, 0, Bytes().u16(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(3).raw(QByteArray("\x1E\x07\x00", 3)));
    // A STRING of five characters split over a CONTINUE: "ab" in the record, "cde" in the
    // continuation, which starts with a flags byte of its own. It shows that a kept record takes
    // its continuations along.
    const QByteArray text = record(0x0207, Bytes().u16(5).u8(0).latin1("ab")) + record(0x003C, Bytes().u8(0).latin1("cde"));
    const QByteArray first = record(0x0200, Bytes().u32(0).u32(3).u16(0).u16(2).u16(0)) + cell(0x0203, 0, 0, Bytes().f64(2.5))
        + formula + text + cell(0x0204, 2, 1, Bytes().biffString("label"))
        + bof(0x0020) + formula + eof(); // an embedded chart, whose records the walk passes over
    const QByteArray second = cell(0x0203, 0, 0, Bytes().f64(1)) + formula;
    QByteArray stream = workbookStream(sampleGlobals(), {{"One", first}, {"Two", second}, {"Three", second}});
    stream.chop(eof().size()); // the last sheet runs to the end of the stream

    TSXLSReader reader = TSXLSReader::readerForWorkbookStream(stream);
    // Has to precede the walks, since the records to keep are noted while a sheet is being read.
    reader.keepSheetRecords({0x0006, 0x0207});
    Globals globals;
    ASSERT_TRUE(reader.readGlobals(globals));
    ASSERT_EQ(globals.sheets.size(), 3u);
    // Sheet Two, at index 1, is left out of the first walks on purpose; reading it after the drop
    // is expected to raise.
    Codes one, three;
    reader.readSheet(globals.sheets[0], one);
    reader.readSheet(globals.sheets[2], three);
    // The formula appears once although the sheet's bytes hold it twice, because the second one is
    // inside the chart. The STRING is met but has no callback in Sheet that would log it.
    EXPECT_EQ(one.events, QStringList({"dimensions 2", "number 2.5", "formula 3", "label label"}));
    EXPECT_EQ(three.events, QStringList({"number 1", "formula 3"}));

    reader.dropUnkeptSheetRecords();
    EXPECT_LT(reader.workbookStream().size(), stream.size() / 2);
    // The globals' records, still held, read as before.
    EXPECT_EQ(globals.sheets[1].sheetName(), QStringLiteral("Two"));
    Codes oneAgain, threeAgain;
    reader.readSheet(globals.sheets[0], oneAgain);
    reader.readSheet(globals.sheets[2], threeAgain);
    // DIMENSIONS, NUMBER and LABEL are gone, the STRING still has its continuation, and the chart
    // has left nothing, as its records were not met in the first walk either.
    EXPECT_EQ(oneAgain.met, QStringList({"0809/0", "0006/0", "0207/1", "000a/0"}));
    EXPECT_EQ(oneAgain.events, QStringList({"formula 3"}));
    // The stream had no EOF for this sheet, yet the later walk meets one: a kept sheet is closed
    // properly even if its source ran to the end of the stream.
    EXPECT_EQ(threeAgain.met, QStringList({"0809/0", "0006/0", "000a/0"}));
    // A sheet the first walks left out was never kept.
    Codes two;
    EXPECT_TRUE(raisesRange([&] { reader.readSheet(globals.sheets[1], two); }));

    // A kept record cut short by the end of the stream would swallow what follows it in a
    // copy: then nothing is dropped and the later walks read the whole stream.
    QByteArray cut = workbookStream(sampleGlobals(), {{"One", first}, {"Two", second}});
    cut.chop(eof().size());
    // The record's header still announces 25 bytes of payload, but only 23 are left in the stream.
    cut += formula.left(formula.size() - 2);
    TSXLSReader whole = TSXLSReader::readerForWorkbookStream(cut);
    whole.keepSheetRecords({0x0006});
    Globals cutGlobals;
    ASSERT_TRUE(whole.readGlobals(cutGlobals));
    Codes cutOne, cutTwo, cutOneAgain, cutTwoAgain;
    whole.readSheet(cutGlobals.sheets[0], cutOne);
    whole.readSheet(cutGlobals.sheets[1], cutTwo);
    whole.dropUnkeptSheetRecords();
    // Equality with the full stream shows that the drop did nothing at all, not that it dropped
    // some sheets and spared others.
    EXPECT_EQ(whole.workbookStream(), cut);
    whole.readSheet(cutGlobals.sheets[0], cutOneAgain);
    whole.readSheet(cutGlobals.sheets[1], cutTwoAgain);
    EXPECT_EQ(cutOneAgain.met, cutOne.met);
    EXPECT_EQ(cutTwoAgain.met, cutTwo.met);
}

// The version is BIFF8, where a cell format takes 20 bytes. The first record fits and the second,
// with 16, does not, so the handler answers false, readGlobals returns false, and neither the date
// mode nor the sheet behind it is delivered.
TEST(TSXLSReader, AnUnexpectedCellFormatEndsTheGlobals)
{
    const QByteArray globals = record(0x00E0, Bytes().zeros(20)) + record(0x00E0, Bytes().zeros(16))
        + record(0x0022, Bytes().u16(0));
    TSXLSReader reader = TSXLSReader::readerForWorkbookStream(workbookStream(globals, {{"S", QByteArray()}}));
    Globals handler;
    EXPECT_FALSE(reader.readGlobals(handler));
    EXPECT_EQ(handler.events, QStringList({"xf 2", "xf 0"}));
}

TEST(TSXLSReader, StatusOfFilesItCannotRead)
{
    // Text and empty input both fail at the container, before any stream is looked for.
    EXPECT_EQ(TSXLSReader(QByteArray("a\tb\n1\t2\n")).status(), TSXLSReader::Status::NotCompoundDocument);
    EXPECT_EQ(TSXLSReader(QByteArray()).status(), TSXLSReader::Status::NotCompoundDocument);
    EXPECT_EQ(TSXLSReader(compoundDocument({{QStringLiteral("Other"), pattern(100)}}).bytes).status(),
              TSXLSReader::Status::NoWorkbookStream);
    // An empty "Workbook" stream counts as none.
    EXPECT_EQ(TSXLSReader(compoundDocument({{QStringLiteral("Workbook"), QByteArray()}}).bytes).status(),
              TSXLSReader::Status::NoWorkbookStream);
    // Excel 5: a "Book" stream with a BOF of version 0x0500.
    const QByteArray excel5 = bof(0x0005, 0x0500) + eof();
    EXPECT_EQ(TSXLSReader(compoundDocument({{QStringLiteral("Book"), excel5}}).bytes).status(),
              TSXLSReader::Status::NotExcel97);
    // The stream begins with a NUMBER record instead of a BOF.
    EXPECT_EQ(TSXLSReader::readerForWorkbookStream(record(0x0203, pattern(20))).status(),
              TSXLSReader::Status::NotExcel97);
    // A BOF with a single byte of payload has no room for the version, and this gives a status
    // instead of an exception.
    EXPECT_EQ(TSXLSReader::readerForWorkbookStream(record(0x0809, QByteArray("\x00", 1))).status(),
              TSXLSReader::Status::NotExcel97);
    // Leading bytes in front of the first BOF are passed over.
    EXPECT_EQ(TSXLSReader::readerForWorkbookStream(QByteArray(6, '\0') + bof() + eof()).status(),
              TSXLSReader::Status::Ok);
    // Readers that could not open walk nothing.
    TSXLSReader closed(QByteArray("text"));
    Globals handler;
    // The call is harmless on a closed reader: it returns false and makes no callback.
    EXPECT_FALSE(closed.readGlobals(handler));
    EXPECT_TRUE(handler.events.isEmpty());
}

// The size of the file does not limit the work here, as forty small records can each ask for the
// same 2000 cells. The reader has to stop with a range error before it has walked all forty.
TEST(TSXLSReader, SheetsThatShareOneSubstreamAreBounded)
{
    // Forty BOUNDSHEET records that all name one large substream.
    QByteArray body;
    for (int i = 0; i < 2000; ++i)
        body += cell(0x0203, i, 0, Bytes().f64(i));
    const QByteArray sheet = bof(0x0010) + body + eof();
    QByteArray boundsheets;
    // Each BOUNDSHEET holds the offset of the sheet, which depends on the size of all of them. The
    // offset is a fixed four bytes, so a record with offset 0 has the final size and the sum can
    // be worked out beforehand.
    const qsizetype globalsSize = bof().size() + 40 * record(0x0085, Bytes().u32(0).u16(0).biffString("S", 1)).size()
        + eof().size();
    // All forty point just past the globals' EOF, where the one sheet's BOF is placed.
    for (int i = 0; i < 40; ++i)
        boundsheets += record(0x0085, Bytes().u32(quint32(globalsSize)).u16(0).biffString("S", 1));
    TSXLSReader reader = TSXLSReader::readerForWorkbookStream(bof() + boundsheets + eof() + sheet);
    Globals globals;
    ASSERT_TRUE(reader.readGlobals(globals));
    ASSERT_EQ(globals.sheets.size(), 40u);
    int walked = 0;
    try {
        for (const TSXLSBoundsheetRecord& boundsheet : globals.sheets) {
            Sheet handler;
            reader.readSheet(boundsheet, handler);
            ++walked;
        }
    } catch (const Exception& exception) {
        // Any other kind of Exception fails here; ending the loop by itself is not enough.
        EXPECT_EQ(exception.name(), Exception::RangeError);
    }
    // The bound must still let a substream be read twice, since sheets are walked again in
    // ordinary use, but it must take effect before the fortieth walk is complete.
    EXPECT_GE(walked, 2);
    EXPECT_LT(walked, 40);
}

// Every sample workbook walks through all of its records without a dropped record, and its
// sheets, shared strings and numeric cells agree with what python3-xlrd read from it
// (tests/data/xls/expected.txt, made by make_expected.py there).
TEST(TSXLSReader, SampleWorkbooksAgreeWithXlrd)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    // Maps a workbook's file name to its lines: the first describes the shared strings, and each
    // further line one worksheet.
    std::map<QString, QStringList> expected =
        xlstest::dumpSections(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/xls/expected.txt"));
    ASSERT_FALSE(expected.empty());
    const QDir folder(plenartest::sharedData(QStringLiteral("data/xls")));
    const QStringList files = folder.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    // With equal counts and the check for empty lines below, neither a workbook without
    // expectations nor expectations without a workbook can go unnoticed.
    ASSERT_EQ(files.size(), int(expected.size()));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TSXLSReader reader(file.readAll());
        // The ASSERT checks end the whole test at the first workbook that fails them, while the
        // EXPECT checks report and carry on.
        ASSERT_EQ(reader.status(), TSXLSReader::Status::Ok);
        Globals globals;
        ASSERT_TRUE(reader.readGlobals(globals));
        const QStringList& lines = expected[name];
        ASSERT_FALSE(lines.isEmpty());
        // Field 1 is the number of shared strings, field 2 the SHA-1 of their UTF-8 text joined by
        // newlines, so a difference in content or order shows without the texts being stored.
        const QStringList sst = lines.front().split(QLatin1Char('|'));
        EXPECT_EQ(globals.strings.size(), sst[1].toInt());
        EXPECT_EQ(QCryptographicHash::hash(globals.strings.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex(),
                  sst[2].toLatin1());
        QStringList sheetLines = lines.mid(1);
        // xlrd reads worksheets only.
        std::vector<TSXLSBoundsheetRecord> worksheets;
        for (const TSXLSBoundsheetRecord& sheet : globals.sheets)
            if (sheet.sheetType() == 0)
                worksheets.push_back(sheet);
        // The sheets are matched with their lines by position, so the counts have to agree before
        // the loop indexes both.
        ASSERT_EQ(qsizetype(worksheets.size()), sheetLines.size());
        for (size_t i = 0; i < worksheets.size(); ++i) {
            // Fields 1 to 4 are the name, the visibility, the count of numeric cells and their
            // sum.
            const QStringList want = sheetLines[qsizetype(i)].split(QLatin1Char('|'));
            Sheet handler;
            reader.readSheet(worksheets[i], handler);
            EXPECT_TRUE(handler.dropped.isEmpty()) << handler.dropped.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(worksheets[i].sheetName(), want[1]);
            EXPECT_EQ(worksheets[i].visibility(), want[2].toInt());
            int numbers = 0;
            // The wider type keeps the rounding of many additions small beside the tolerance
            // below.
            long double sum = 0;
            for (const auto& [position, value] : handler.cells) {
                // Texts, errors and formulas without a numeric result are in the map as empty
                // optionals and are skipped.
                if (value) {
                    ++numbers;
                    sum += *value;
                }
            }
            EXPECT_EQ(numbers, want[3].toInt()) << want[1].toStdString();
            const double expectedSum = want[4].toDouble();
            // The tolerance is relative for large sums and absolute for small ones: 0.002 for a
            // sum of 2,000,000, but never less than 1e-9, so a sum of 0 can still match.
            EXPECT_NEAR(double(sum), expectedSum, 1e-9 * std::max(1.0, std::fabs(expectedSum))) << want[1].toStdString();
        }
    }
}
