#pragma once

#include <QStringList>

class Exception;
class TSXLSBoundsheetRecord;
class TSXLSCodepageRecord;
class TSXLSDateModeRecord;
class TSXLSExternNameRecord;
class TSXLSExternSheetRecord;
class TSXLSFontRecord;
class TSXLSFormatRecord;
class TSXLSNameRecord;
class TSXLSPaletteRecord;
class TSXLSRecord;
class TSXLSSupbookRecord;
class TSXLSXfRecord;

// What TSXLSReader finds in the workbook globals, record by record in file order. Every
// method has an empty default, so a handler answers only what it builds. The records are
// valid during the call; a handler that keeps one copies it.
class TSXLSGlobalsHandler {
public:
    virtual ~TSXLSGlobalsHandler() = default;

    // Every record of the globals before it is handled (the place for progress).
    virtual void handleRecord(const TSXLSRecord& record) {}

    virtual void handleBoundsheet(const TSXLSBoundsheetRecord& record) {}
    virtual void handleCodepage(const TSXLSCodepageRecord& record) {}
    virtual void handleDateMode(const TSXLSDateModeRecord& record) {}
    virtual void handleFont(const TSXLSFontRecord& record) {}
    virtual void handleFormat(const TSXLSFormatRecord& record) {}
    virtual void handlePalette(const TSXLSPaletteRecord& record) {}
    // Answering false ends the globals walk; the default refuses XF records of an
    // unexpected layout (TSXLSXfRecord::Layout::Unexpected).
    virtual bool handleXf(const TSXLSXfRecord& record);
    // The shared-string table, as many strings as the SST record and its CONTINUE records hold.
    virtual void handleSharedStrings(const QStringList& strings) {}
    virtual void handleSupbook(const TSXLSSupbookRecord& record) {}
    // Belongs to the SUPBOOK record handled last.
    virtual void handleExternName(const TSXLSExternNameRecord& record) {}
    virtual void handleExternSheet(const TSXLSExternSheetRecord& record) {}
    virtual void handleName(const TSXLSNameRecord& record) {}
    // PROTECT with its flag, PASSWORD (the hash is not read).
    virtual void handleProtect(bool isProtected) {}
    virtual void handlePassword() {}
};
