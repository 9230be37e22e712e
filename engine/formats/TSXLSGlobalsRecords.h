#pragma once

#include "TSXLSRecord.h"

#include <QColor>

// The records of the workbook globals. Each class answers the fields of its record; reading
// a field beyond the record's data raises Exception::RangeError.

// BOF: opens the workbook globals and every sheet substream.
class TSXLSBofRecord : public TSXLSRecord {
public:
    static constexpr int BIFF8 = 0x0600;
    explicit TSXLSBofRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int version() const { return getInt2AtOffset(0); }
    int type() const { return getInt2AtOffset(2); }
};

// BOUNDSHEET: one sheet of the workbook and the stream position of its BOF.
class TSXLSBoundsheetRecord : public TSXLSRecord {
public:
    explicit TSXLSBoundsheetRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    quint64 offsetInFile() const { return getInt4AtOffset(0); }
    // 0 visible; 1 hidden, 2 very hidden.
    int visibility() const { return getInt1AtOffset(4); }
    int sheetType() const { return getInt1AtOffset(5); }
    QString sheetName() const;
};

// CODEPAGE: the Windows code page of the workbook's byte strings.
class TSXLSCodepageRecord : public TSXLSRecord {
public:
    explicit TSXLSCodepageRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int codepageIdentifier() const { return getInt2AtOffset(0); }
};

// DATEMODE: the date system.
class TSXLSDateModeRecord : public TSXLSRecord {
public:
    // Seconds from day 0 of the 1900 system (1899-12-30) and of the 1904 system to 2001-01-01.
    static constexpr double Offset1900 = 3187468800.0;
    static constexpr double Offset1904 = 3061152000.0;
    explicit TSXLSDateModeRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    double dateOffset() const { return getInt2AtOffset(0) == 0 ? Offset1900 : Offset1904; }
};

// FONT.
class TSXLSFontRecord : public TSXLSRecord {
public:
    explicit TSXLSFontRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    // Twentieths of a point.
    int fontHeight() const { return getInt2AtOffset(0); }
    bool isBold() const { return getInt2AtOffset(2) & 0x01; }
    bool isItalic() const { return getInt2AtOffset(2) & 0x02; }
    bool isUnderline() const { return getInt2AtOffset(2) & 0x04; }
    bool isStruckOut() const { return getInt2AtOffset(2) & 0x08; }
    int colorIndex() const { return getInt2AtOffset(4); }
    // 400 normal, 700 bold.
    int fontWeight() const { return getInt2AtOffset(6); }
    QString fontName() const;
};

// FORMAT: a number-format code of the workbook.
class TSXLSFormatRecord : public TSXLSRecord {
public:
    explicit TSXLSFormatRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int formatIndex() const { return getInt2AtOffset(0); }
    // BIFF8 (0x0600 and later): a string with a 16-bit count; before: a byte string with an
    // 8-bit count in the workbook's code page.
    QString stringWithVersion(int version, int codepage) const;
};

// PALETTE: the colours that replace the default colour map from index 8 on.
class TSXLSPaletteRecord : public TSXLSRecord {
public:
    explicit TSXLSPaletteRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int numberOfColors() const { return getInt2AtOffset(0); }
    QColor colorAtIndex(int index) const;
};

// SUPBOOK: a workbook that references point into.
class TSXLSSupbookRecord : public TSXLSRecord {
public:
    static constexpr int OwnSupbookMarker = 0x0401;
    static constexpr int AddInSupbookMarker = 0x3A01;
    explicit TSXLSSupbookRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    bool isOwnSupbook() const { return getInt2AtOffset(2) == OwnSupbookMarker; }
    // The add-in functions' book, whose EXTERNNAME records name the functions.
    bool isAddInSupbook() const { return getInt2AtOffset(2) == AddInSupbookMarker; }
};

// EXTERNNAME: a name in the book of the SUPBOOK record before it (an add-in function's name,
// a name of another workbook).
class TSXLSExternNameRecord : public TSXLSRecord {
public:
    explicit TSXLSExternNameRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int optionFlags() const { return getInt2AtOffset(0); }
    QString name() const;
};

// EXTERNSHEET: the references of 3D formulas, 6 bytes each.
class TSXLSExternSheetRecord : public TSXLSRecord {
public:
    explicit TSXLSExternSheetRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int numberOfReferences() const { return getInt2AtOffset(0); }
    int supbookIndexAtIndex(int index) const { return getInt2AtOffset(2 + 6 * qsizetype(index)); }
    int firstSheetIndexAtIndex(int index) const { return getInt2AtOffset(4 + 6 * qsizetype(index)); }
    int lastSheetIndexAtIndex(int index) const { return getInt2AtOffset(6 + 6 * qsizetype(index)); }
};

// NAME: a defined name and its formula tokens.
class TSXLSNameRecord : public TSXLSRecord {
public:
    explicit TSXLSNameRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int optionFlags() const { return getInt2AtOffset(0); }
    QString name() const;
    // The tokens, which start behind the name's text; valid while the record lives.
    QByteArrayView formulaData() const;
    // Everything behind the tokens: the array constants they name come first.
    QByteArrayView formulaExtraData() const;

private:
    qsizetype formulaOffset() const;
};
