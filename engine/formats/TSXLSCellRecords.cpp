#include "TSXLSCellRecords.h"

#include "TSXLSData.h"

#include <QDebug>

QString TSXLSLabelRecord::stringValue() const
{
    return TSXLSData::getUnicodeStringAtOffsetUse16BitLength(data(), 6, nullptr, true);
}

QByteArrayView TSXLSFormulaRecord::formulaData() const
{
    qWarning("handle in subclass!");
    return {};
}

QByteArrayView TSXLSFormulaRecord4::formulaData() const
{
    // Ends at the first non-zero word, or raises when the data end first.
    for (qsizetype offset = 16;; offset += 4) {
        const int size = getInt2AtOffset(offset);
        if (size != 0)
            return bytesAtOffset(offset + 2, size);
    }
}
