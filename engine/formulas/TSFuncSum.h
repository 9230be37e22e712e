#pragma once

#include "TSFunctionCategories.h"

// SUM: the total of the numbers and dates among the arguments, ranges and lists flattened.
// Empty positions, texts and booleans are skipped; an argument that is, or a referenced cell
// that shows, an error value makes the total that error. The first summed value decides
// whether the total is a date or a time. The base of SUMIF, which replaces the summed values.
class TSFuncSum : public TSFuncMath {
    TS_FUNCTION_CLASS(TSFuncSum, TSFuncMath, "SUM")
    static const TSParameterDescriptions* parameterDescriptions();

    // The values to be summed: every argument flattened, in argument order.
    virtual QList<Ref<TSExpression>> sumExpressions() const;

    double doubleValue() const override;
    bool isDate() const override;
    bool isTime() const override;

protected:
    // The first of sumExpressions, or null, as also where that is a plain constant a row keeps
    // as its parts (no date, no time). The base finds it without making the list; a class
    // that replaces sumExpressions replaces this too.
    virtual Ref<TSExpression> firstSumExpression() const;
};
