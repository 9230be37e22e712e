#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

// The byte readers of the Excel import: little-endian integers, IEEE doubles, RK numbers,
// BIFF8 strings and the compound-document signature. Every read checks its bounds and raises
// an Exception named Exception::RangeError when it would leave the buffer, so that a
// damaged file gives a clear failure instead of a read outside the data.
class TSXLSData {
public:
    // Unsigned 8- and 16-bit values and the 32-bit value as stored. Every record's fields
    // are read through these: they are inline, and only a failure leaves the line.
    static int getInt1AtOffset(QByteArrayView data, qsizetype offset)
    {
        checkRange(data, offset, 1);
        return static_cast<unsigned char>(data[offset]);
    }
    static int getInt2AtOffset(QByteArrayView data, qsizetype offset)
    {
        checkRange(data, offset, 2);
        return qFromLittleEndian<quint16>(data.data() + offset);
    }
    static quint32 getInt4AtOffset(QByteArrayView data, qsizetype offset)
    {
        checkRange(data, offset, 4);
        return qFromLittleEndian<quint32>(data.data() + offset);
    }
    static double getDouble8AtOffset(QByteArrayView data, qsizetype offset);
    // The RK number at the offset.
    static double getDouble4AtOffset(QByteArrayView data, qsizetype offset);
    static double doubleFromRk(quint32 rk);

    // A BIFF8 string from its flags byte at `offset` with `length` characters given.
    // `newOffset`, when given, receives the offset behind the whole structure (characters,
    // formatting runs and far-east data).
    static QString getUnicodeStringAtOffset(QByteArrayView data, qsizetype offset, qsizetype* newOffset,
                                            int length);
    // A BIFF8 string from its character count (16 bits with the flag, else 8 bits).
    static QString getUnicodeStringAtOffsetUse16BitLength(QByteArrayView data, qsizetype offset,
                                                          qsizetype* newOffset, bool use16BitLength);
    // The byte string of workbooks before BIFF8: a count and that many bytes in the
    // workbook's Windows code page.
    static QString getStringAtOffset(QByteArrayView data, qsizetype offset, qsizetype* newOffset,
                                     bool use16BitLength, int codepage);

    // Sixteen-bit characters: `count` little-endian UTF-16 units at the pointer.
    static QString stringFromUtf16LE(const char* bytes, qsizetype count);
    // Bytes in a Windows code page (1252, 850, 932, 10000 ...); Latin-1 when ICU has no
    // converter for it.
    static QString stringFromCodepage(QByteArrayView bytes, int codepage);

    // Every byte b becomes the big-endian unit 00 b.
    static QByteArray uncompress(QByteArrayView data);
    // Each byte pair exchanged; an odd last byte is left out.
    static QByteArray swapHiLo(QByteArrayView data);
    // True when the buffer starts with D0 CF 11 E0 A1 B1 1A E1.
    static bool isValidCompoundDocument(QByteArrayView data);
    // True when the buffer starts with the BOF record of a bare BIFF2 to BIFF8 stream (the
    // form Excel 2 to 4 saved workbooks in).
    static bool startsWithBiffBof(QByteArrayView data);

    // Raises the range failure for `count` bytes at `offset` of a buffer of `size` bytes.
    [[noreturn]] static void raiseRange(qsizetype offset, qsizetype count, qsizetype size);
    static void checkRange(QByteArrayView data, qsizetype offset, qsizetype count)
    {
        if (offset < 0 || count < 0 || offset > data.size() || count > data.size() - offset)
            raiseRange(offset, count, data.size());
    }
};
