#include "TSXLSFormat.h"

const std::vector<TSXLSFormat::BuiltIn>& TSXLSFormat::builtInFormats()
{
    using K = Kind;
    // index, code, kind, decimals, thousands, negative format, zero format, no prefix or
    // suffix, date style, time style, pattern
    static const std::vector<BuiltIn> formats = {
        {1, "0", K::Number, 0},
        {2, "0.00", K::Number, 2},
        {3, "#,##0", K::Number, 0, true},
        {4, "#,##0.00", K::Number, 2, true},
        {5, "$#,##0_);($#,##0)", K::Currency, 0, true, 0, 0},
        {6, "$#,##0_);[Red]($#,##0)", K::Currency, 0, true, 17, 0},
        {7, "$#,##0.00_);($#,##0.00)", K::Currency, 2, true, 0, 0},
        {8, "$#,##0.00_);[Red]($#,##0.00)", K::Currency, 2, true, 17, 0},
        {9, "0%", K::Percent, 0},
        {10, "0.00%", K::Percent, 2},
        {11, "0.00E+00", K::Scientific, 2},
        {14, "m/d/yy", K::Date, -1, false, -1, -1, false, 2, 0},
        {15, "d-mmm-yy", K::CustomDate, -1, false, -1, -1, false, -1, -1, "d-MMM-yy"},
        {16, "d-mmm", K::CustomDate, -1, false, -1, -1, false, -1, -1, "d-MMM"},
        {17, "mmm-yy", K::CustomDate, -1, false, -1, -1, false, -1, -1, "MMM-yy"},
        {18, "h:mm AM/PM", K::CustomDate, -1, false, -1, -1, false, -1, -1, "h:mm a"},
        {19, "h:mm:ss AM/PM", K::CustomDate, -1, false, -1, -1, false, -1, -1, "h:mm:ss a"},
        {20, "h:mm", K::CustomDate, -1, false, -1, -1, false, -1, -1, "H:mm"},
        {21, "h:mm:ss", K::CustomDate, -1, false, -1, -1, false, -1, -1, "H:mm:ss"},
        {22, "m/d/yy h:mm", K::Date, -1, false, -1, -1, false, 2, 1},
        {37, "#,##0_);(#,##0)", K::Number, 0, true, 48},
        {38, "#,##0_);[Red](#,##0)", K::Number, 0, true, 49},
        {39, "#,##0.00_);(#,##0.00)", K::Number, 2, true, 48},
        {40, "#,##0.00_);[Red](#,##0.00)", K::Number, 2, true, 49},
        {41, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", K::Number, 0, true, 48, 0, true},
        {42, "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)", K::Currency, 0, true, 48, 0},
        {43, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", K::Number, 2, true, 48, 0, true},
        {44, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", K::Currency, 2, true, 48, 0},
        {45, "mm:ss", K::CustomDate, -1, false, -1, -1, false, -1, -1, "mm:ss"},
        // Elapsed hours.
        {46, "[h]:mm:ss", K::Date, -1, false, -1, -1, false, 0, 4},
        // Tenths of a second behind the decimal separator.
        {47, "mm:ss.0", K::CustomDate, -1, false, -1, -1, false, -1, -1, "mm:ss.S"},
        {48, "##0.0E+0", K::Scientific, 1},
        {49, "@", K::Text},
    };
    return formats;
}

const TSXLSFormat::BuiltIn* TSXLSFormat::builtInFormatAtIndex(int index)
{
    for (const BuiltIn& format : builtInFormats()) {
        if (format.index == index)
            return &format;
    }
    return nullptr;
}
