#pragma once

#include <QList>
#include <QSizeF>

// The paper sizes of the SETUP record's paper-size index, in points (width, height held as
// 32-bit floats). Index 0 and the undefined indexes 48 and 49 are 0 by 0.
class TSXLSPaperSizes {
public:
    static constexpr int Count = 50;
    // A new list on every call, so a caller may change its copy.
    static QList<QSizeF> paperSizes();
};
