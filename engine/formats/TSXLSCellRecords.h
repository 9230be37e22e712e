#pragma once

#include "TSXLSRecord.h"

// The cell records of a sheet substream. Every one starts with the row, the column and the
// XF index of its cell (for MULBLANK and MULRK the first cell of the run).
class TSXLSCellRecord : public TSXLSRecord {
public:
    explicit TSXLSCellRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int rowIndex() const { return getInt2AtOffset(0); }
    int columnIndex() const { return getInt2AtOffset(2); }
    int xfIndex() const { return getInt2AtOffset(4); }
};

// LABEL: a text cell with its text in the record.
class TSXLSLabelRecord : public TSXLSCellRecord {
public:
    explicit TSXLSLabelRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    QString stringValue() const;
};

// LABELSST: a text cell with its text in the shared-string table.
class TSXLSLabelSstRecord : public TSXLSCellRecord {
public:
    explicit TSXLSLabelSstRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    quint32 SstIndex() const { return getInt4AtOffset(6); }
};

// NUMBER: an IEEE double.
class TSXLSNumberRecord : public TSXLSCellRecord {
public:
    explicit TSXLSNumberRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    double doubleValue() const { return getDouble8AtOffset(6); }
};

// RK: a number in RK form.
class TSXLSRkRecord : public TSXLSCellRecord {
public:
    explicit TSXLSRkRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    double doubleValue() const { return getDouble4AtOffset(6); }
};

// BOOLERR: a boolean or an error code.
class TSXLSBoolErrRecord : public TSXLSCellRecord {
public:
    explicit TSXLSBoolErrRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    int intValue() const { return getInt1AtOffset(6); }
    bool isError() const { return getInt1AtOffset(7) == 1; }
};

// MULBLANK: styled empty cells in a run of one row.
class TSXLSMulBlankRecord : public TSXLSCellRecord {
public:
    explicit TSXLSMulBlankRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    int lastColumnIndex() const { return getInt2AtOffset(data().size() - 2); }
    // The number of XF entries the data hold.
    int count() const { return data().size() < 6 ? 0 : int((data().size() - 6) / 2); }
    int xfIndexAtIndex(int index) const { return getInt2AtOffset(4 + 2 * qsizetype(index)); }
};

// MULRK: RK numbers in a run of one row, each with its XF index.
class TSXLSMulRkRecord : public TSXLSCellRecord {
public:
    explicit TSXLSMulRkRecord(const TSXLSRecord& record) : TSXLSCellRecord(record) {}
    int lastColumnIndex() const { return getInt2AtOffset(data().size() - 2); }
    int count() const { return data().size() < 6 ? 0 : int((data().size() - 6) / 6); }
    int xfIndexAtIndex(int index) const { return getInt2AtOffset(4 + 6 * qsizetype(index)); }
    double doubleValueAtIndex(int index) const { return getDouble4AtOffset(6 + 6 * qsizetype(index)); }
};

// FORMULA: a formula cell with its cached result (read as a double, as in NUMBER) and tokens.
class TSXLSFormulaRecord : public TSXLSNumberRecord {
public:
    explicit TSXLSFormulaRecord(const TSXLSRecord& record) : TSXLSNumberRecord(record) {}
    virtual ~TSXLSFormulaRecord() = default;
    int optionFlags() const { return getInt2AtOffset(14); }
    // The token bytes, valid while the record lives; only the layouts answer.
    virtual QByteArrayView formulaData() const;
    // The bytes behind the tokens (the values of their array constants); empty for the BIFF4
    // layout.
    virtual QByteArrayView formulaExtraData() const { return {}; }
};

// FORMULA 0x0006, the BIFF8 layout: token size at 20, tokens from 22.
class TSXLSFormulaRecord8 : public TSXLSFormulaRecord {
public:
    explicit TSXLSFormulaRecord8(const TSXLSRecord& record) : TSXLSFormulaRecord(record) {}
    QByteArrayView formulaData() const override { return bytesAtOffset(22, getInt2AtOffset(20)); }
    QByteArrayView formulaExtraData() const override { return bytesFromOffset(22 + getInt2AtOffset(20)); }
};

// FORMULA 0x0406, the BIFF4 layout: the first non-zero 16-bit word at 16, 20, 24 ... is the
// token size, and the tokens follow it.
class TSXLSFormulaRecord4 : public TSXLSFormulaRecord {
public:
    explicit TSXLSFormulaRecord4(const TSXLSRecord& record) : TSXLSFormulaRecord(record) {}
    QByteArrayView formulaData() const override;
};

// SHRFMLA: one formula shared by a block of cells.
class TSXLSSharedFormulaRecord : public TSXLSRecord {
public:
    explicit TSXLSSharedFormulaRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int firstRowIndex() const { return getInt2AtOffset(0); }
    int lastRowIndex() const { return getInt2AtOffset(2); }
    int firstColumnIndex() const { return getInt1AtOffset(4); }
    int lastColumnIndex() const { return getInt1AtOffset(5); }
    QByteArrayView formulaData() const { return bytesAtOffset(10, getInt2AtOffset(8)); }
    QByteArrayView formulaExtraData() const { return bytesFromOffset(10 + getInt2AtOffset(8)); }
};

// ARRAY: an array formula entered over a block of cells.
class TSXLSArrayRecord : public TSXLSRecord {
public:
    explicit TSXLSArrayRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    int firstRowIndex() const { return getInt2AtOffset(0); }
    int lastRowIndex() const { return getInt2AtOffset(2); }
    int firstColumnIndex() const { return getInt1AtOffset(4); }
    int lastColumnIndex() const { return getInt1AtOffset(5); }
    QByteArrayView formulaData() const { return bytesAtOffset(14, getInt2AtOffset(12)); }
    QByteArrayView formulaExtraData() const { return bytesFromOffset(14 + getInt2AtOffset(12)); }
};
