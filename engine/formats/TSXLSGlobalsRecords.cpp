#include "TSXLSGlobalsRecords.h"

#include "TSXLSData.h"

QString TSXLSBoundsheetRecord::sheetName() const
{
    return TSXLSData::getUnicodeStringAtOffsetUse16BitLength(data(), 6, nullptr, false);
}

QString TSXLSFontRecord::fontName() const
{
    return TSXLSData::getUnicodeStringAtOffsetUse16BitLength(data(), 14, nullptr, false);
}

QString TSXLSFormatRecord::stringWithVersion(int version, int codepage) const
{
    if (version >= TSXLSBofRecord::BIFF8)
        return TSXLSData::getUnicodeStringAtOffsetUse16BitLength(data(), 2, nullptr, true);
    return TSXLSData::getStringAtOffset(data(), 2, nullptr, false, codepage);
}

QColor TSXLSPaletteRecord::colorAtIndex(int index) const
{
    const qsizetype entry = 2 + 4 * qsizetype(index);
    return QColor(getInt1AtOffset(entry), getInt1AtOffset(entry + 1), getInt1AtOffset(entry + 2));
}

QString TSXLSNameRecord::name() const
{
    return TSXLSData::getUnicodeStringAtOffset(data(), 14, nullptr, getInt1AtOffset(3));
}

qsizetype TSXLSNameRecord::formulaOffset() const
{
    qsizetype end = 0;
    TSXLSData::getUnicodeStringAtOffset(data(), 14, &end, getInt1AtOffset(3));
    return end;
}

QByteArrayView TSXLSNameRecord::formulaData() const
{
    return bytesAtOffset(formulaOffset(), getInt2AtOffset(4));
}

QByteArrayView TSXLSNameRecord::formulaExtraData() const
{
    return bytesFromOffset(formulaOffset() + getInt2AtOffset(4));
}

QString TSXLSExternNameRecord::name() const
{
    return TSXLSData::getUnicodeStringAtOffsetUse16BitLength(data(), 6, nullptr, false);
}
