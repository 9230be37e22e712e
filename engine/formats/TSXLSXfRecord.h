#pragma once

#include "TSXLSRecord.h"

#include <memory>

// XF: a cell or style format. The shared base reads the fields that BIFF5 and BIFF8 place
// alike and answers neutral values for the rest; TSXLSXfRecord8 (20 bytes) and
// TSXLSXfRecord5 (16 bytes) read the layout of their version.
class TSXLSXfRecord : public TSXLSRecord {
public:
    enum class Layout { Unexpected, BIFF5, BIFF8 };

    explicit TSXLSXfRecord(const TSXLSRecord& record) : TSXLSRecord(record, true) {}
    virtual ~TSXLSXfRecord() = default;

    // The class for the record's length and the workbook's BOF version; the base class,
    // with layout() Unexpected, for any other combination.
    static std::unique_ptr<TSXLSXfRecord> recordWithRecord(const TSXLSRecord& record, int version);
    virtual Layout layout() const { return Layout::Unexpected; }

    int fontIndex() const { return getInt2AtOffset(0); }
    int formatIndex() const { return getInt2AtOffset(2); }
    int parentIndex() const { return getInt2AtOffset(4) >> 4; }
    int horizontalAlignment() const { return getInt1AtOffset(6) & 0x07; }
    bool textWrapped() const { return getInt1AtOffset(6) & 0x08; }
    int verticalAlignment() const { return (getInt1AtOffset(6) >> 4) & 0x07; }

    // The six attribute-used flags, bit 0 the number format.
    virtual int useFlags() const { return 0; }
    bool useNumberFormat() const { return useFlags() & 0x01; }
    bool useFont() const { return useFlags() & 0x02; }
    bool useTextSettings() const { return useFlags() & 0x04; }
    bool useBorders() const { return useFlags() & 0x08; }
    bool useBackground() const { return useFlags() & 0x10; }
    bool useCellProtection() const { return useFlags() & 0x20; }
    virtual bool isLocked() const { return true; }
    // Text entered with a leading apostrophe.
    virtual bool isQuoted() const { return false; }

    virtual int leftLineStyle() const { return 0; }
    virtual int rightLineStyle() const { return 0; }
    virtual int topLineStyle() const { return 0; }
    virtual int bottomLineStyle() const { return 0; }
    virtual int leftLineColorIndex() const { return 0; }
    virtual int rightLineColorIndex() const { return 0; }
    virtual int topLineColorIndex() const { return 0; }
    virtual int bottomLineColorIndex() const { return 0; }
    virtual int pattern() const { return 0; }
    virtual int patternColorIndex() const { return 0; }
    virtual int backgroundColorIndex() const { return 0; }

protected:
    // Bits [first, first + count) of the 32-bit word at the offset.
    int bits(qsizetype offset, int first, int count) const
    {
        return int((getInt4AtOffset(offset) >> first) & ((1u << count) - 1));
    }
};

class TSXLSXfRecord8 : public TSXLSXfRecord {
public:
    static constexpr int Length = 20;
    explicit TSXLSXfRecord8(const TSXLSRecord& record) : TSXLSXfRecord(record) {}
    Layout layout() const override { return Layout::BIFF8; }

    int useFlags() const override { return getInt1AtOffset(9) >> 2; }
    bool isLocked() const override { return getInt2AtOffset(4) & 0x01; }
    bool isQuoted() const override { return getInt2AtOffset(4) & 0x08; }
    int leftLineStyle() const override { return bits(10, 0, 4); }
    int rightLineStyle() const override { return bits(10, 4, 4); }
    int topLineStyle() const override { return bits(10, 8, 4); }
    int bottomLineStyle() const override { return bits(10, 12, 4); }
    int leftLineColorIndex() const override { return bits(10, 16, 7); }
    int rightLineColorIndex() const override { return bits(10, 23, 7); }
    int topLineColorIndex() const override { return bits(14, 0, 7); }
    int bottomLineColorIndex() const override { return bits(14, 7, 7); }
    int pattern() const override { return bits(14, 26, 6); }
    int patternColorIndex() const override { return getInt2AtOffset(18) & 0x7F; }
    int backgroundColorIndex() const override { return (getInt2AtOffset(18) >> 7) & 0x7F; }
};

class TSXLSXfRecord5 : public TSXLSXfRecord {
public:
    static constexpr int Length = 16;
    explicit TSXLSXfRecord5(const TSXLSRecord& record) : TSXLSXfRecord(record) {}
    Layout layout() const override { return Layout::BIFF5; }

    int leftLineStyle() const override { return bits(12, 3, 3); }
    int rightLineStyle() const override { return bits(12, 6, 3); }
    int topLineStyle() const override { return bits(12, 0, 3); }
    int bottomLineStyle() const override { return bits(8, 22, 3); }
    int leftLineColorIndex() const override { return bits(12, 16, 7); }
    int rightLineColorIndex() const override { return bits(12, 23, 7); }
    int topLineColorIndex() const override { return bits(12, 9, 7); }
    int bottomLineColorIndex() const override { return bits(8, 25, 7); }
    int pattern() const override { return bits(8, 16, 6); }
    int patternColorIndex() const override { return bits(8, 0, 7); }
    int backgroundColorIndex() const override { return bits(8, 7, 7); }
};
