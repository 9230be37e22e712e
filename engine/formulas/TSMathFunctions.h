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

// CEILING and FLOOR: the number rounded up (down) to a multiple of the significance. A
// negative number with a negative significance rounds toward zero (CEILING) or away from it
// (FLOOR), the other way round with a non-zero mode; opposite signs are "#NUM!".
class TSFuncCeiling : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncCeiling, TSFuncMath, "CEILING")
};

class TSFuncFloor : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncFloor, TSFuncMath, "FLOOR")
};

class TSFuncExp : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncExp, TSFuncMath, "EXP")
};

// The factorial of the number's whole part; 1 below 1, "#NUM!" beyond 170.
class TSFuncFact : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncFact, TSFuncMath, "FACT")
};

// The decimal logarithm, or the logarithm to the second argument's base.
class TSFuncLog : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncLog, TSFuncMath, "LOG")
};

// The number cut toward zero after the given decimals (before the point for negative ones).
class TSFuncTrunc : public TSFuncMath {
    TS_NUMERIC_FUNCTION(TSFuncTrunc, TSFuncMath, "TRUNC")
};

// The product of the numbers among the flattened arguments; 0 when there is none.
class TSFuncProduct : public TSFuncMath {
    TS_FUNCTION_CLASS(TSFuncProduct, TSFuncMath, "PRODUCT")
    static const TSParameterDescriptions* parameterDescriptions();
    double doubleValue() const override;
};

// The sum of the products of equally placed values of equally shaped arrays; one array
// gives the sum of its numbers and dates. Arrays of other shapes are "#VALUE!".
class TSFuncSumProduct : public TSFuncMath {
    TS_FUNCTION_CLASS(TSFuncSumProduct, TSFuncMath, "SUMPRODUCT")
    static const TSParameterDescriptions* parameterDescriptions();
    double doubleValue() const override;
};

// A random number from 0 to 1, both included, drawn anew at every recalculation; arguments
// are ignored.
class TSFuncRand : public TSFuncMath {
    TS_FUNCTION_CLASS(TSFuncRand, TSFuncMath, "RAND")
    bool isTransient() const override { return true; }
    double doubleValue() const override;
};
