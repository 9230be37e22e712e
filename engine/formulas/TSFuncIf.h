#pragma once

#include "TSFunctionCategories.h"

// IF: every typed question is answered by the branch the condition selects, asked the same
// question, so the branch's kind of value passes through. With two arguments and a false
// condition the answer is the boolean FALSE. The condition is evaluated for every question;
// a text condition is "#VALUE!".
class TSFuncIf : public TSFuncLogicalCategory {
    TS_FUNCTION_CLASS(TSFuncIf, TSFuncLogicalCategory, "IF")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);

    // A chosen branch that shows an error passes it on.
    bool isError() const override;
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isDate() const override;
    QDateTime dateValue() const override;

private:
    // The branch the condition selects; nullptr for the missing third argument.
    const TSExpression* branch() const;
};
