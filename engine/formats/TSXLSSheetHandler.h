#pragma once

class Exception;
class TSXLSBoolErrRecord;
class TSXLSCellRangeListRecord;
class TSXLSArrayRecord;
class TSXLSCellRecord;
class TSXLSColinfoRecord;
class TSXLSDefColWidthRecord;
class TSXLSDefRowHeightRecord;
class TSXLSDimensionsRecord;
class TSXLSFormulaRecord;
class TSXLSHorizontalPageBreaksRecord;
class TSXLSLabelRecord;
class TSXLSLabelSstRecord;
class TSXLSMulBlankRecord;
class TSXLSMulRkRecord;
class TSXLSNumberRecord;
class TSXLSObjRecord;
class TSXLSPageMarginRecord;
class TSXLSRecord;
class TSXLSRkRecord;
class TSXLSRowRecord;
class TSXLSSetupRecord;
class TSXLSSharedFormulaRecord;
class TSXLSVerticalPageBreaksRecord;

// What TSXLSReader finds in one sheet substream, record by record in file order. Every method
// has an empty default. An Exception raised while a record is handled (by the record's field
// reads or by the handler) abandons that record only: the walk reports it to
// handleDroppedRecord and goes on with the next record.
class TSXLSSheetHandler {
public:
    virtual ~TSXLSSheetHandler() = default;

    // Every record of the substream before it is handled (the place for progress).
    virtual void handleRecord(const TSXLSRecord& record) {}
    virtual void handleDroppedRecord(const TSXLSRecord& record, const Exception& exception) {}

    // Cells.
    virtual void handleBlank(const TSXLSCellRecord& record) {}
    virtual void handleLabel(const TSXLSLabelRecord& record) {}
    virtual void handleLabelSst(const TSXLSLabelSstRecord& record) {}
    virtual void handleNumber(const TSXLSNumberRecord& record) {}
    virtual void handleRk(const TSXLSRkRecord& record) {}
    virtual void handleMulRk(const TSXLSMulRkRecord& record) {}
    virtual void handleMulBlank(const TSXLSMulBlankRecord& record) {}
    virtual void handleBoolErr(const TSXLSBoolErrRecord& record) {}
    // FORMULA in the BIFF8 layout (code 0x0006, TSXLSFormulaRecord8) or the BIFF4 layout
    // (0x0406, TSXLSFormulaRecord4).
    virtual void handleFormula(const TSXLSFormulaRecord& record) {}
    virtual void handleSharedFormula(const TSXLSSharedFormulaRecord& record) {}
    virtual void handleArray(const TSXLSArrayRecord& record) {}
    // A drawing object: chart, picture, shape, comment box or control.
    virtual void handleObject(const TSXLSObjRecord& record) {}

    // Layout and page setup.
    virtual void handleDimensions(const TSXLSDimensionsRecord& record) {}
    virtual void handleRow(const TSXLSRowRecord& record) {}
    virtual void handleColinfo(const TSXLSColinfoRecord& record) {}
    virtual void handleDefColWidth(const TSXLSDefColWidthRecord& record) {}
    virtual void handleDefRowHeight(const TSXLSDefRowHeightRecord& record) {}
    // LEFTMARGIN to BOTTOMMARGIN; the record's code says which.
    virtual void handlePageMargin(const TSXLSPageMarginRecord& record) {}
    virtual void handleSetup(const TSXLSSetupRecord& record) {}
    virtual void handleHorizontalPageBreaks(const TSXLSHorizontalPageBreaksRecord& record) {}
    virtual void handleVerticalPageBreaks(const TSXLSVerticalPageBreaksRecord& record) {}
    virtual void handleMergedCells(const TSXLSCellRangeListRecord& record) {}
};
