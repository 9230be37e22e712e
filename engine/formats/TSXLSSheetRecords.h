#pragma once

#include "TSXLSRecord.h"

// The layout and page-setup records of a sheet substream.

// DIMENSIONS: the used range; the stored last row and column are one past the last used.
class TSXLSDimensionsRecord : public TSXLSRecord {
public:
    explicit TSXLSDimensionsRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    qint64 firstUsedRow() const { return getInt4AtOffset(0); }
    qint64 lastUsedRow() const { return qint64(getInt4AtOffset(4)) - 1; }
    int firstUsedColumn() const { return getInt2AtOffset(8); }
    int lastUsedColumn() const { return getInt2AtOffset(10) - 1; }
};

// ROW: height, format and flags of one row.
class TSXLSRowRecord : public TSXLSRecord {
public:
    explicit TSXLSRowRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int rowIndex() const { return getInt2AtOffset(0); }
    // Twentieths of a point.
    int rowHeight() const { return getInt2AtOffset(6) & 0x7FFF; }
    bool isDefaultHeight() const { return getInt2AtOffset(6) & 0x8000; }
    bool isHidden() const { return getInt4AtOffset(12) & 0x20; }
    // Set when the row carries its own format (xfIndex() applies).
    bool isDefaultFormat() const { return getInt4AtOffset(12) & 0x80; }
    int xfIndex() const { return int((getInt4AtOffset(12) >> 16) & 0x0FFF); }
};

// COLINFO: width, format and hidden flag of a run of columns.
class TSXLSColinfoRecord : public TSXLSRecord {
public:
    explicit TSXLSColinfoRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int firstColumnIndex() const { return getInt2AtOffset(0); }
    int lastColumnIndex() const { return getInt2AtOffset(2); }
    // 1/256 of the width of the character "0".
    int columnWidth() const { return getInt2AtOffset(4); }
    int xfIndex() const { return getInt2AtOffset(6); }
    bool hidden() const { return getInt2AtOffset(8) & 0x01; }
};

// DEFCOLWIDTH: the default column width in characters.
class TSXLSDefColWidthRecord : public TSXLSRecord {
public:
    explicit TSXLSDefColWidthRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int defaultColumnWidth() const { return getInt2AtOffset(0); }
};

// DEFAULTROWHEIGHT: the default row height in twentieths of a point.
class TSXLSDefRowHeightRecord : public TSXLSRecord {
public:
    explicit TSXLSDefRowHeightRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int defaultRowHeight() const { return getInt2AtOffset(2); }
};

// LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN (the code says which).
class TSXLSPageMarginRecord : public TSXLSRecord {
public:
    explicit TSXLSPageMarginRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    // Points.
    double pageMargin() const { return getDouble8AtOffset(0) * 72.0; }
};

// SETUP: paper, scaling, orientation and the header and footer margins.
class TSXLSSetupRecord : public TSXLSRecord {
public:
    explicit TSXLSSetupRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int paperSizeIndex() const { return getInt2AtOffset(0); }
    float scaleFactor() const
    {
        const int percent = getInt2AtOffset(2);
        return percent == 0 ? 1.0f : float(percent) / 100.0f;
    }
    // Paper size, scaling and orientation are valid (the no-printer-data flag is clear).
    bool isInitialised() const { return !(getInt2AtOffset(10) & 0x04); }
    // 0 portrait, 1 landscape.
    int orientation() const { return (getInt2AtOffset(10) & 0x02) ? 0 : 1; }
    double headerMargin() const { return getDouble8AtOffset(16) * 72.0; }
    double footerMargin() const { return getDouble8AtOffset(24) * 72.0; }
};

// HORIZONTALPAGEBREAKS: a count and 6-byte entries that start with the row.
class TSXLSHorizontalPageBreaksRecord : public TSXLSRecord {
public:
    explicit TSXLSHorizontalPageBreaksRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int numberOfRowIndexes() const { return getInt2AtOffset(0); }
    int indexOfRow(int index) const { return getInt2AtOffset(2 + 6 * qsizetype(index)); }
};

// VERTICALPAGEBREAKS: a count and 6-byte entries that start with the column.
class TSXLSVerticalPageBreaksRecord : public TSXLSRecord {
public:
    explicit TSXLSVerticalPageBreaksRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int numberOfColumnIndexes() const { return getInt2AtOffset(0); }
    int indexOfColumn(int index) const { return getInt2AtOffset(2 + 6 * qsizetype(index)); }
};

// MERGEDCELLS: a count and 8-byte ranges (first row, last row, first column, last column).
class TSXLSCellRangeListRecord : public TSXLSRecord {
public:
    explicit TSXLSCellRangeListRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int count() const { return getInt2AtOffset(0); }
    int firstRowOfIndex(int index) const { return getInt2AtOffset(2 + 8 * qsizetype(index)); }
    int lastRowOfIndex(int index) const { return getInt2AtOffset(4 + 8 * qsizetype(index)); }
    int firstColumnOfIndex(int index) const { return getInt2AtOffset(6 + 8 * qsizetype(index)); }
    int lastColumnOfIndex(int index) const { return getInt2AtOffset(8 + 8 * qsizetype(index)); }
};

// OBJ: one drawing object of the sheet; its first sub-record (ftCmo) names the kind.
class TSXLSObjRecord : public TSXLSRecord {
public:
    explicit TSXLSObjRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int objectType() const { return getInt2AtOffset(4); }
    // A chart, a picture or a shape the user drew; not a cell comment's box, a form control
    // or an autofilter's button, which the sheet itself stands for.
    bool isDrawing() const
    {
        switch (objectType()) {
        case 0x01: // line
        case 0x02: // rectangle
        case 0x03: // oval
        case 0x04: // arc
        case 0x05: // chart
        case 0x06: // text box
        case 0x08: // picture
        case 0x09: // polygon
        case 0x1E: // drawing of a later Excel
            return true;
        default:
            return false;
        }
    }
};
