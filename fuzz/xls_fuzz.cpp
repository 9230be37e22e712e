// libFuzzer entry point over the compound-document and BIFF record readers and the formula
// token parser (see CMakeLists.txt here for how to build and run it). Every record the reader
// delivers has all of its fields read, as the import will, and every token array of a
// FORMULA, SHRFMLA, ARRAY or NAME record is parsed into a tree on the sheets that the
// BOUNDSHEET records name. An Exception is the expected answer to a damaged file, a refused
// formula that of a damaged token array; anything else (a crash, a hang, a sanitizer report)
// is a fault.

#include "Exception.h"
#include "TSDocument.h"
#include "TSExpression.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "TSXLSCellRecords.h"
#include "TSXLSData.h"
#include "TSXLSFormulaParser.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSXfRecord.h"
#include "UndoManager.h"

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

// Sheets made per input.
constexpr size_t MaximumSheets = 64;
// Formulas parsed per input, so that a block of shared formulas keeps an input quick.
constexpr int FormulaBudget = 4000;

// The workbook the formulas of one input are parsed on.
struct Workbook {
    TSXLSFormulaParser parser;
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    std::vector<Ref<TSSheet>> sheets;
    int formulas = 0;

    Workbook()
    {
        document->setLocale(TSLocale::internalLocale());
        document->setUndoManager(&undo);
    }
    ~Workbook()
    {
        for (const Ref<TSSheet>& sheet : sheets)
            sheet->close();
        document->close();
    }
    void addSheet(const QString& name)
    {
        sheets.push_back(makeRef<TSSheet>(name));
        document->addSheet(sheets.back().get());
    }
    TSSheet* sheet(size_t index) const { return index < sheets.size() ? sheets[index].get() : nullptr; }
    void parse(QByteArrayView tokens, QByteArrayView extra, TSSheet* sheet, int column, int row)
    {
        if (!sheet || ++formulas > FormulaBudget)
            return;
        QString reason;
        Ref<TSExpression> tree = parser.parseTokens(tokens, extra, {TSXLSBofRecord::BIFF8, sheet, column, row}, &reason);
        if (tree)
            sink = sink + double(tree->descriptionWithLocale(document->locale()).size());
        else
            sink = sink + double(reason.size());
    }
};

struct Globals : TSXLSGlobalsHandler {
    Workbook& workbook;
    std::vector<TSXLSBoundsheetRecord> sheets;
    std::vector<TSXLSNameRecord> names;

    explicit Globals(Workbook& workbook) : workbook(workbook) {}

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
    void handleSupbook(const TSXLSSupbookRecord& record) override
    {
        use(record.isOwnSupbook(), record.isAddInSupbook());
        workbook.parser.addSupbook(record);
    }
    void handleExternName(const TSXLSExternNameRecord& record) override { workbook.parser.addExternName(record); }
    void handleExternSheet(const TSXLSExternSheetRecord& record) override
    {
        for (int i = 0; i < record.numberOfReferences(); ++i)
            use(record.supbookIndexAtIndex(i), record.firstSheetIndexAtIndex(i), record.lastSheetIndexAtIndex(i));
        workbook.parser.setExternSheet(record);
    }
    void handleName(const TSXLSNameRecord& record) override
    {
        record.name();
        workbook.parser.addName(record);
        names.push_back(record);
    }
};

struct Sheet : TSXLSSheetHandler {
    Workbook& workbook;
    TSSheet* sheet;

    Sheet(Workbook& workbook, TSSheet* sheet) : workbook(workbook), sheet(sheet) {}

    void handleRecord(const TSXLSRecord& record) override
    {
        if (record.code() != TSXLSRecordCode::Array)
            return;
        const TSXLSArrayRecord array(record);
        workbook.parse(array.formulaData(), array.formulaExtraData(), sheet, array.firstColumnIndex(), array.firstRowIndex());
    }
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
        workbook.parse(record.formulaData(), record.formulaExtraData(), sheet, record.columnIndex(), record.rowIndex());
    }
    void handleSharedFormula(const TSXLSSharedFormulaRecord& record) override
    {
        use(record.firstRowIndex(), record.lastRowIndex(), record.firstColumnIndex(), record.lastColumnIndex());
        // Every cell of the block, as the import parses it, within the budget.
        for (int row = record.firstRowIndex(); row <= record.lastRowIndex(); ++row)
            for (int column = record.firstColumnIndex(); column <= record.lastColumnIndex(); ++column)
                workbook.parse(record.formulaData(), record.formulaExtraData(), sheet, column, row);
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
        Workbook workbook;
        Globals globals(workbook);
        reader.readGlobals(globals);
        for (const TSXLSBoundsheetRecord& sheet : globals.sheets) {
            if (workbook.sheets.size() >= MaximumSheets)
                break;
            workbook.addSheet(sheet.sheetName());
        }
        for (const TSXLSNameRecord& name : globals.names) {
            try {
                workbook.parse(name.formulaData(), name.formulaExtraData(), workbook.sheet(0), 0, 0);
            } catch (const Exception&) {
            }
        }
        // Both passes of the import; formulas in the second.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < globals.sheets.size(); ++i) {
                Sheet handler(workbook, pass == 1 ? workbook.sheet(i) : nullptr);
                reader.readSheet(globals.sheets[i], handler);
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
