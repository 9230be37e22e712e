#pragma once

#include "TSCustomDateFormatter.h"
#include "TSFunctionCategories.h"

#include <QString>

// The text functions. Positions and lengths count UTF-16 code units, positions from 1;
// numbers used as positions, lengths and counts are truncated toward zero. A text-valued
// function answers a null QString for "no text", which leaves its cell empty. No function
// builds a text longer than MaximumTextLength: beyond it the call is "#VALUE!", so that no
// formula can exhaust memory.

#define TS_TEXT_FUNCTION(Class, Base, Name)                        \
    TS_FUNCTION_CLASS(Class, Base, Name)                           \
    static const TSParameterDescriptions* parameterDescriptions(); \
    static bool validateParameter(TSExprList* parameter);

#define TS_STRING_FUNCTION(Class, Name)          \
    TS_TEXT_FUNCTION(Class, TSFuncString, Name) \
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;

#define TS_TEXT_NUMBER_FUNCTION(Class, Base, Name) \
    TS_TEXT_FUNCTION(Class, Base, Name)            \
    bool isNumber() const override { return true; } \
    double doubleValue() const override;

// The longest text a text function hands out.
inline constexpr int MaximumTextLength = 32767;

class TSFuncLeft : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncLeft, "LEFT")
};

class TSFuncRight : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncRight, "RIGHT")
};

class TSFuncMid : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncMid, "MID")
};

class TSFuncLen : public TSFuncTextCategory {
    TS_TEXT_NUMBER_FUNCTION(TSFuncLen, TSFuncTextCategory, "LEN")
};

class TSFuncLower : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncLower, "LOWER")
};

class TSFuncUpper : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncUpper, "UPPER")
};

// Every word (a run between white space) with its first character in upper case and the
// rest in lower case.
class TSFuncProper : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncProper, "PROPER")
};

// Leading and trailing blanks (space separators, the no-break space among them) and tabs
// removed; blanks inside and line ends stay.
class TSFuncTrim : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncTrim, "TRIM")
};

// FIND(text; intext; index): the position of the needle, searched literally from the index
// on. SEARCH differs only in its option: case is ignored. No wildcards.
class TSFuncFind : public TSFuncTextCategory {
    TS_TEXT_NUMBER_FUNCTION(TSFuncFind, TSFuncTextCategory, "FIND")
    // 2: literal and case-sensitive; 1: case-insensitive.
    static int option() { return 2; }
    virtual int searchOption() const { return option(); }
};

class TSFuncSearch : public TSFuncFind {
    TS_FUNCTION_CLASS(TSFuncSearch, TSFuncFind, "SEARCH")
    static int option() { return 1; }
    int searchOption() const override { return option(); }
};

class TSFuncReplace : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncReplace, "REPLACE")
};

// Without an occurrence every match is replaced, without overlap; with occurrence k only
// the k-th match, matches being found one character after the previous one's start (so
// they may overlap).
class TSFuncSubstitute : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncSubstitute, "SUBSTITUTE")
};

class TSFuncRept : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncRept, "REPT")
};

// Texts equal case for case, numbers exactly, dates as instants, booleans by value; a text
// and a number are never equal.
class TSFuncExact : public TSFuncBoolean {
    TS_TEXT_FUNCTION(TSFuncExact, TSFuncBoolean, "EXACT")
    static int functionCategory() { return 0x40; }
    bool isBoolean() const override { return true; }
    bool booleanValue() const override;
};

class TSFuncChar : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncChar, "CHAR")
};

class TSFuncCode : public TSFuncTextCategory {
    TS_TEXT_NUMBER_FUNCTION(TSFuncCode, TSFuncTextCategory, "CODE")
};

class TSFuncT : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncT, "T")
};

// VALUE(text): the number or date a text reads as in the workbook's locale, as typed cell
// input reads it, except that a text is never read as a formula: "#VALUE!" for a
// percentage, a truth value, a formula or any other text.
class TSFuncValue : public TSFuncTextCategory {
    TS_TEXT_NUMBER_FUNCTION(TSFuncValue, TSFuncTextCategory, "VALUE")
};

// FIXED(number; decimals; separators): the number with that many decimals, halves away
// from zero, digits grouped unless the third argument is a non-zero number.
class TSFuncFixed : public TSFuncTextCategory {
    TS_TEXT_FUNCTION(TSFuncFixed, TSFuncTextCategory, "FIXED")
    bool isString() const override { return true; }
    bool isNumber() const override { return false; }
    bool isDate() const override { return false; }
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
};

// TEXT(number; format; excel_codes): the first argument as a date and time written through
// a date pattern, or through Excel's date codes when the third argument is TRUE. The date
// formatter is kept for as long as the pattern stays the same.
class TSFuncText : public TSFuncString {
    TS_STRING_FUNCTION(TSFuncText, "TEXT")
    ~TSFuncText() override;

    // Excel's date and time codes ("dd.mm.yyyy hh:mm AM/PM") as date pattern letters.
    static QString convertExcelFormatString(const QString& format);

private:
    mutable QString m_pattern;
    mutable Ref<TSCustomDateFormatter> m_formatter;
};
