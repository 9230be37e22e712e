#pragma once

#include "TSFunctionCategories.h"

// The logical functions TRUE, FALSE, NOT, AND and OR and the information functions IS...
// Every one of them answers a boolean, which reads as the current TRUE or FALSE text.

#define TS_LOGICAL_FUNCTION(Class, Base, Name)                     \
    TS_FUNCTION_CLASS(Class, Base, Name)                           \
    static const TSParameterDescriptions* parameterDescriptions(); \
    static bool validateParameter(TSExprList* parameter);          \
    bool booleanValue() const override;

// TRUE() and FALSE(), also written without brackets; they carry nothing of their place, so
// copies of formulas may share them.
class TSFuncTrue : public TSFuncLogicalCategory {
    TS_LOGICAL_FUNCTION(TSFuncTrue, TSFuncLogicalCategory, "TRUE")
    static TSFuncTrue* sharedInstance();
    bool isReusable() const override { return true; }
};

class TSFuncFalse : public TSFuncLogicalCategory {
    TS_LOGICAL_FUNCTION(TSFuncFalse, TSFuncLogicalCategory, "FALSE")
    static TSFuncFalse* sharedInstance();
    bool isReusable() const override { return true; }
};

// NOT of a text is "#VALUE!"; a number is true when it is not 0.
class TSFuncNot : public TSFuncLogicalCategory {
    TS_LOGICAL_FUNCTION(TSFuncNot, TSFuncLogicalCategory, "NOT")
    bool isBoolean() const override;
};

// AND and OR combine the flattened argument values, skipping texts. At least one value must
// have a text of its own without being a text (a truth value, a comparison, a cell with
// content); else "#VALUE!", so AND(1;1) of number literals alone is "#VALUE!".
class TSFuncAnd : public TSFuncLogicalCategory {
    TS_LOGICAL_FUNCTION(TSFuncAnd, TSFuncLogicalCategory, "AND")
    bool isBoolean() const override;
    void checkBooleanExpression() const;
};

class TSFuncOr : public TSFuncLogicalCategory {
    TS_LOGICAL_FUNCTION(TSFuncOr, TSFuncLogicalCategory, "OR")
    bool isBoolean() const override;
    void checkBooleanExpression() const;
};

// The information functions look at one value. Those that evaluate it treat a formula error
// raised while asking as the answer the table gives; any other exception is a fault and
// passes on.
#define TS_INFORMATION_FUNCTION(Class, Name)                 \
    TS_LOGICAL_FUNCTION(Class, TSFuncInformation, Name)      \
    bool isBoolean() const override { return true; }

class TSFuncIsBlank : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsBlank, "ISBLANK")
};

// Every error but "#N/A!".
class TSFuncIsErr : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsErr, "ISERR")
};

class TSFuncIsError : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsError, "ISERROR")
};

class TSFuncIsLogical : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsLogical, "ISLOGICAL")
};

// Exactly the not-available error "#N/A!".
class TSFuncIsNa : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsNa, "ISNA")
};

class TSFuncIsNonText : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsNonText, "ISNONTEXT")
};

// Dates count as numbers.
class TSFuncIsNumber : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsNumber, "ISNUMBER")
};

// A cell or range reference node, whether or not its target still exists.
class TSFuncIsRef : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsRef, "ISREF")
};

class TSFuncIsText : public TSFuncInformation {
    TS_INFORMATION_FUNCTION(TSFuncIsText, "ISTEXT")
};
