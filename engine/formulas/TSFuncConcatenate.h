#pragma once

#include "TSFunctionCategories.h"

// CONCATENATE: the texts of the arguments joined in order; null when that is empty. Texts
// and booleans read in the asked locale, numbers are written as number literals of the
// workbook's locale. Arguments are not flattened: a range answers as its first cell.
class TSFuncConcatenate : public TSFuncString {
    TS_FUNCTION_CLASS(TSFuncConcatenate, TSFuncString, "CONCATENATE")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);

    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
};
