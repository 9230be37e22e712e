// libFuzzer entry point over the compound-document and BIFF record readers (see
// CMakeLists.txt here for how to build and run it). Every record the reader delivers has
// all of its fields read, as the import will; an Exception is the expected answer to a
// damaged file, anything else (a crash, a hang, a sanitizer report) is a fault.

#include "Exception.h"
#include "TSXLSCellRecords.h"
#include "TSXLSData.h"
#include "TSXLSDataReader.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSXfRecord.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Keeps the fields read from being optimised away.
volatile double sink = 0;
template <class... Values>
void use(Values... values)
{
    sink = sink + (0.0 + ... + double(values));
}

// Walks a token array the way a formula parser will: a code byte, then bounded reads.
void walkTokens(QByteArrayView tokens)
{
    TSXLSDataReader reader(tokens);
    while (!reader.atEnd()) {
        switch (reader.readUInt8() & 0x1F) {
        case 0x17: // a string
            reader.readUnicodeString(1);
            break;
        case 0x1F: // a number
            reader.readDouble();
            break;
        default:
            reader.skip(std::min<qsizetype>(reader.remaining(), 2));
        }
    }
}

struct Globals : TSXLSGlobalsHandler {
    std::vector<TSXLSBoundsheetRecord> sheets;

    void handleBoundsheet(const TSXLSBoundsheetRecord& record) override
    {
        record.sheetName();
        record.visibility();
        sheets.push_back(record);
    }
    void handleCodepage(const TSXLSCodepageRecord& record) override { record.codepageIdentifier(); }
    void handleDateMode(const TSXLSDateModeRecord& record) override { record.dateOffset(); }
    void handleFont(const TSXLSFontRecord& record) override
    {
        record.fontName();
        use(record.fontHeight(), record.colorIndex(), record.fontWeight(), record.isItalic());
    }
    void handleFormat(const TSXLSFormatRecord& record) override
    {
        record.formatIndex();
        record.stringWithVersion(0x0600, 1252);
        record.stringWithVersion(0x0500, 1251);
    }
    void handlePalette(const TSXLSPaletteRecord& record) override
    {
        for (int i = 0; i < record.numberOfColors(); ++i)
            record.colorAtIndex(i);
    }
    bool handleXf(const TSXLSXfRecord& record) override
    {
        use(record.fontIndex(), record.formatIndex(), record.parentIndex(), record.useFlags(), record.pattern(), record.leftLineStyle(), record.bottomLineColorIndex(), record.backgroundColorIndex(), record.patternColorIndex(), record.isQuoted(), record.isLocked());
        return true;
    }
    void handleSharedStrings(const QStringList& strings) override { strings.size(); }
    void handleSupbook(const TSXLSSupbookRecord& record) override { record.isOwnSupbook(); }
    void handleExternSheet(const TSXLSExternSheetRecord& record) override
    {
        for (int i = 0; i < record.numberOfReferences(); ++i)
            use(record.supbookIndexAtIndex(i), record.firstSheetIndexAtIndex(i), record.lastSheetIndexAtIndex(i));
    }
    void handleName(const TSXLSNameRecord& record) override
    {
        record.name();
        walkTokens(record.formulaData());
    }
};

struct Sheet : TSXLSSheetHandler {
    void handleBlank(const TSXLSCellRecord& record) override { use(record.rowIndex(), record.columnIndex(), record.xfIndex()); }
    void handleLabel(const TSXLSLabelRecord& record) override { record.stringValue(); }
    void handleLabelSst(const TSXLSLabelSstRecord& record) override { record.SstIndex(); }
    void handleNumber(const TSXLSNumberRecord& record) override { record.doubleValue(); }
    void handleRk(const TSXLSRkRecord& record) override { record.doubleValue(); }
    void handleMulRk(const TSXLSMulRkRecord& record) override
    {
        for (int column = record.columnIndex(); column <= std::min(record.lastColumnIndex(), 255); ++column)
            use(record.xfIndexAtIndex(column - record.columnIndex()), record.doubleValueAtIndex(column - record.columnIndex()));
    }
    void handleMulBlank(const TSXLSMulBlankRecord& record) override
    {
        for (int column = record.columnIndex(); column <= std::min(record.lastColumnIndex(), 255); ++column)
            record.xfIndexAtIndex(column - record.columnIndex());
    }
    void handleBoolErr(const TSXLSBoolErrRecord& record) override { use(record.intValue(), record.isError()); }
    void handleFormula(const TSXLSFormulaRecord& record) override
    {
        record.doubleValue();
        record.optionFlags();
        walkTokens(record.formulaData());
    }
    void handleSharedFormula(const TSXLSSharedFormulaRecord& record) override
    {
        use(record.firstRowIndex(), record.lastRowIndex(), record.firstColumnIndex(), record.lastColumnIndex());
        walkTokens(record.formulaData());
    }
    void handleDimensions(const TSXLSDimensionsRecord& record) override
    {
        use(record.firstUsedRow(), record.lastUsedRow(), record.firstUsedColumn(), record.lastUsedColumn());
    }
    void handleRow(const TSXLSRowRecord& record) override
    {
        use(record.rowIndex(), record.rowHeight(), record.isDefaultHeight(), record.isHidden(), record.xfIndex());
    }
    void handleColinfo(const TSXLSColinfoRecord& record) override
    {
        use(record.firstColumnIndex(), record.lastColumnIndex(), record.columnWidth(), record.xfIndex(), record.hidden());
    }
    void handleDefColWidth(const TSXLSDefColWidthRecord& record) override { record.defaultColumnWidth(); }
    void handleDefRowHeight(const TSXLSDefRowHeightRecord& record) override { record.defaultRowHeight(); }
    void handlePageMargin(const TSXLSPageMarginRecord& record) override { record.pageMargin(); }
    void handleSetup(const TSXLSSetupRecord& record) override
    {
        record.paperSizeIndex();
        record.scaleFactor();
        record.isInitialised();
        record.orientation();
        record.headerMargin();
        record.footerMargin();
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
            use(record.firstRowOfIndex(i), record.lastRowOfIndex(i), record.firstColumnOfIndex(i), record.lastColumnOfIndex(i));
    }
};

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TSXLSReader reader = TSXLSData::isValidCompoundDocument(bytes) ? TSXLSReader(bytes)
                                                                       : TSXLSReader::readerForWorkbookStream(bytes);
        if (reader.status() != TSXLSReader::Status::Ok)
            return 0;
        Globals globals;
        reader.readGlobals(globals);
        // Both passes of the import.
        for (int pass = 0; pass < 2; ++pass) {
            for (const TSXLSBoundsheetRecord& sheet : globals.sheets) {
                Sheet handler;
                reader.readSheet(sheet, handler);
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
