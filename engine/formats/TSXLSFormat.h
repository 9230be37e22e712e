#pragma once

#include <vector>

// Excel's built-in number formats by BIFF8 format index, as data: the code text Excel shows
// for the index (en-US) and the engine formatter it becomes, with that formatter's settings.
// Indexes 0 (General), 12, 13 (fractions) and 23 to 36 have no entry.
class TSXLSFormat {
public:
    enum class Kind { Number, Currency, Percent, Scientific, Date, CustomDate, Text };

    struct BuiltIn {
        int index;
        const char* code;
        Kind kind;
        int decimals = -1;               // -1: not set
        bool thousandsSeparator = false;
        int negativeFormat = -1;         // bits: 1 red, 16 no minus sign, 32 parentheses; -1 not set
        int zeroFormat = -1;             // 0 shows zeros; -1 not set
        bool noPrefixOrSuffix = false;   // a number format without currency prefix and suffix
        int dateStyle = -1;              // date and time styles 0 (none) to 4 (full) of
        int timeStyle = -1;              // the date formatter; -1 not set
        const char* pattern = nullptr;   // the custom date pattern; a "." in it stands for the
                                         // locale's decimal separator
    };

    // The 33 entries in ascending index order.
    static const std::vector<BuiltIn>& builtInFormats();
    // The entry of an index, or null.
    static const BuiltIn* builtInFormatAtIndex(int index);
};
