#pragma once

#include "TSFunctionCategories.h"

// The mathematical and trigonometric functions of one or two numeric arguments and PI. Each
// checks its arguments in order ("#VALUE!" for text), reads their numbers and answers a
// finite number or "#NUM!".

#define TS_NUMERIC_FUNCTION(Class, Base, Name)                          \
    TS_FUNCTION_CLASS(Class, Base, Name)                                \
    static const TSParameterDescriptions* parameterDescriptions();      \
    static bool validateParameter(TSExprList* parameter);               \
    double doubleValue() const override;

class TSFuncAbs : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncAbs, TSFuncMath, "ABS")
};

class TSFuncACos : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncACos, TSFuncTrigonometrical, "ACOS")
};

class TSFuncACosH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncACosH, TSFuncTrigonometrical, "ACOSH")
};

class TSFuncASin : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncASin, TSFuncTrigonometrical, "ASIN")
};

class TSFuncASinH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncASinH, TSFuncTrigonometrical, "ASINH")
};

class TSFuncATan : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncATan, TSFuncTrigonometrical, "ATAN")
};

class TSFuncATan2 : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncATan2, TSFuncTrigonometrical, "ATAN2")
};

class TSFuncATanH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncATanH, TSFuncTrigonometrical, "ATANH")
};

class TSFuncCos : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncCos, TSFuncTrigonometrical, "COS")
};

class TSFuncCosH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncCosH, TSFuncTrigonometrical, "COSH")
};

class TSFuncDegrees : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncDegrees, TSFuncTrigonometrical, "DEGREES")
};

class TSFuncEven : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncEven, TSFuncMath, "EVEN")
};

class TSFuncInt : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncInt, TSFuncMath, "INT")
};

class TSFuncLn : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncLn, TSFuncMath, "LN")
};

class TSFuncLog10 : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncLog10, TSFuncMath, "LOG10")
};

class TSFuncMod : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncMod, TSFuncMath, "MOD")
};

class TSFuncOdd : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncOdd, TSFuncMath, "ODD")
};

class TSFuncPower : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncPower, TSFuncMath, "POWER")
};

class TSFuncRadians : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncRadians, TSFuncTrigonometrical, "RADIANS")
};

class TSFuncRound : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncRound, TSFuncMath, "ROUND")
};

class TSFuncRounddown : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncRounddown, TSFuncMath, "ROUNDDOWN")
};

class TSFuncRoundup : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncRoundup, TSFuncMath, "ROUNDUP")
};

class TSFuncSign : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncSign, TSFuncMath, "SIGN")
};

class TSFuncSin : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncSin, TSFuncTrigonometrical, "SIN")
};

class TSFuncSinH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncSinH, TSFuncTrigonometrical, "SINH")
};

class TSFuncSqrt : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncSqrt, TSFuncMath, "SQRT")
};

class TSFuncTan : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncTan, TSFuncTrigonometrical, "TAN")
};

class TSFuncTanH : public TSFuncTrigonometrical {
    TS_NUMERIC_FUNCTION(TSFuncTanH, TSFuncTrigonometrical, "TANH")
};

// PI: accepts and ignores any arguments.
class TSFuncPI : public TSFuncTrigonometrical {
    TS_FUNCTION_CLASS(TSFuncPI, TSFuncTrigonometrical, "PI")
    bool isReusable() const override { return true; }
    double doubleValue() const override;
};
