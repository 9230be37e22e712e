#pragma once

#include <QColor>
#include <QList>

// The colour of each BIFF colour index for a workbook without a PALETTE record: 0 to 7 the
// eight fixed colours, 8 to 63 Excel's default palette, 64 the system text colour, 65 the
// no-background colour and 66 to 81 fixed colours for Excel's further system indexes.
class TSXLSColor {
public:
    static constexpr int Count = 82;
    static constexpr int SystemTextIndex = 64;
    static constexpr int NoBackgroundIndex = 65;
    // The first index that a PALETTE record replaces.
    static constexpr int FirstPaletteIndex = 8;

    // A new list on every call, so a caller may change its copy. Entry 65 is
    // TSColor::clearColor(); the named colours are opaque black, white, red (255, 0, 0),
    // green (0, 255, 0), blue, yellow, magenta, cyan and light gray (170, 170, 170).
    static QList<QColor> defaultColorMap();
};
