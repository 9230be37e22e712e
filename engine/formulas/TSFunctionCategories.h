/*
 * Groups the function classes under category bases, so that a concrete class inherits its category
 * bits and usual typed answers. functionCategory is static and found by name lookup, so the
 * nearest base that declares it decides. The internal name and makeFunction are left to
 * TS_FUNCTION_CLASS in the concrete class.
 */
#pragma once

#include "TSFunction.h"

// The intermediate bases of the function classes: each answers the category of its members
// and the typed answers they share.

#define TS_FUNCTION_CATEGORY(Class, Base, Category)                                       \
public:                                                                                   \
    explicit Class(TSExprList* parameter = nullptr) : Base(parameter) {}                \
    static QString className() { return QStringLiteral(#Class); }                         \
    static int functionCategory() { return Category; }                                    \
    QStringList archiveClassChain() const override { return QStringList{className()} + Base::archiveClassChain(); }

// Answers isNumber without computing anything, so a nested call passes that test in
// doubleValueAtIndex before its value is asked for.
class TSFuncMath : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncMath, TSFunction, 0x1)
    bool isNumber() const override { return true; }
};

class TSFuncTrigonometrical : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncTrigonometrical, TSFunction, 0x2)
    bool isNumber() const override { return true; }
};

class TSFuncStatistical : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncStatistical, TSFunction, 0x4)
    bool isNumber() const override { return true; }
};

// Gives no typed answer, unlike the numeric bases; that is left to the concrete class.
class TSFuncMatrix : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncMatrix, TSFunction, 0x8)
};

class TSFuncFinancial : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncFinancial, TSFunction, 0x400)
    bool isNumber() const override { return true; }
};

class TSFuncTextCategory : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncTextCategory, TSFunction, 0x40)
};

// The text-valued functions.
class TSFuncString : public TSFuncTextCategory {
    TS_FUNCTION_CATEGORY(TSFuncString, TSFuncTextCategory, 0x40)
    bool isString() const override { return true; }
    // Holds whatever the text looks like: a result "12" stays a text, and numberExpressionsAtIndex
    // removes it.
    bool isNumber() const override { return false; }
    bool isDate() const override { return false; }
};

class TSFuncSpreadsheetCategory : public TSFunction {
    TS_FUNCTION_CATEGORY(TSFuncSpreadsheetCategory, TSFunction, 0x100)
};

// Functions with a boolean result, which reads as the current TRUE or FALSE text.
class TSFuncBoolean : public TSFunction {
    // Has no category bit of its own. The two bases below hide the 0 with 0x80 and 0x200 and
    // inherit the text answer.
    TS_FUNCTION_CATEGORY(TSFuncBoolean, TSFunction, 0)
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
};

class TSFuncLogicalCategory : public TSFuncBoolean {
    TS_FUNCTION_CATEGORY(TSFuncLogicalCategory, TSFuncBoolean, 0x80)
    bool isBoolean() const override { return true; }
};

// Each member answers isBoolean itself.
class TSFuncInformation : public TSFuncBoolean {
    TS_FUNCTION_CATEGORY(TSFuncInformation, TSFuncBoolean, 0x200)
};
