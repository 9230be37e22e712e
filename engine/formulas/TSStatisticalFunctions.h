#pragma once

#include "TSFunctionCategories.h"
#include "TSRangeValuesKeeper.h"

// The statistical functions over their arguments flattened (ranges give their cells, lists
// their members), in argument order. The value functions skip empty positions, texts and
// booleans, count numbers, dates and times by their value, and pass on the error of an
// argument or a referenced cell that is or shows one. The counting functions never read a
// value, so an error counts as a filled position.

// The value functions whose result reads as a date or a time when their first flattened
// argument does.
class TSFuncStatisticalValue : public TSFuncStatistical {
public:
    using TSFuncStatistical::TSFuncStatistical;
    bool isDate() const override;
    bool isTime() const override;

protected:
    // The values of the flattened arguments that count, in order.
    QList<double> countedValues() const;
};

#define TS_STATISTICAL_FUNCTION(Class, Base, Name)                 \
    TS_FUNCTION_CLASS(Class, Base, Name)                           \
    static const TSParameterDescriptions* parameterDescriptions(); \
    double doubleValue() const override;

#define TS_RANKED_FUNCTION(Class, Name)                             \
    TS_STATISTICAL_FUNCTION(Class, TSFuncStatistical, Name)        \
    static bool validateParameter(TSExprList* parameter);

class TSFuncMin : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncMin, TSFuncStatisticalValue, "MIN")
};

class TSFuncMax : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncMax, TSFuncStatisticalValue, "MAX")
};

class TSFuncAverage : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncAverage, TSFuncStatisticalValue, "AVERAGE")
};

class TSFuncMedian : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncMedian, TSFuncStatisticalValue, "MEDIAN")
};

// The most frequent value, by exact equality; the first of equally frequent ones.
class TSFuncMode : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncMode, TSFuncStatisticalValue, "MODE")
};

class TSFuncStdev : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncStdev, TSFuncStatisticalValue, "STDEV")
};

class TSFuncStdevp : public TSFuncStatisticalValue {
    TS_STATISTICAL_FUNCTION(TSFuncStdevp, TSFuncStatisticalValue, "STDEVP")
};

class TSFuncDevsq : public TSFuncStatistical {
    TS_STATISTICAL_FUNCTION(TSFuncDevsq, TSFuncStatistical, "DEVSQ")
};

// Positions that are neither empty, text nor boolean.
class TSFuncCount : public TSFuncStatistical {
    TS_STATISTICAL_FUNCTION(TSFuncCount, TSFuncStatistical, "COUNT")
};

class TSFuncCountA : public TSFuncStatistical {
    TS_STATISTICAL_FUNCTION(TSFuncCountA, TSFuncStatistical, "COUNTA")
};

class TSFuncCountBlank : public TSFuncStatistical {
    TS_STATISTICAL_FUNCTION(TSFuncCountBlank, TSFuncStatistical, "COUNTBLANK")
};

// LARGE, SMALL and RANK read the numbers of a range; empty positions take no place.
class TSFuncLarge : public TSFuncStatistical {
    TS_RANKED_FUNCTION(TSFuncLarge, "LARGE")
};

class TSFuncSmall : public TSFuncStatistical {
    TS_RANKED_FUNCTION(TSFuncSmall, "SMALL")
};

// The place of a number among the numbers of a range, largest first (smallest first with a
// non-zero third argument); equal numbers share the best place; "#N/A!" when it is not there.
// While it sits in a cell it keeps the range's sorted numbers (shared with every RANK over
// the same range) and drops them on the first change of a covered cell.
class TSFuncRank : public TSFuncStatistical {
    TS_RANKED_FUNCTION(TSFuncRank, "RANK")
    TS_KEEPS_RANGE_VALUES(TSFuncStatistical, 1)
};

#undef TS_RANKED_FUNCTION
#undef TS_STATISTICAL_FUNCTION
