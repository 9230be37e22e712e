#include "TSFuncSum.h"

#include "TSExprError.h"
#include "TSExprList.h"

const TSParameterDescriptions* TSFuncSum::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("number"), false, true)};
    return &descriptions;
}

QList<Ref<TSExpression>> TSFuncSum::sumExpressions() const
{
    return getAllExpressions();
}

double TSFuncSum::doubleValue() const
{
    const QList<Ref<TSExpression>> values = sumExpressions();
    double total = 0.0;
    for (const Ref<TSExpression>& value : values) {
        if (value->isError())
            raiseErrorOf(value.get());
        if (value->isEmpty())
            continue;
        if (value->isNumber() || value->isDate())
            total += value->doubleValue();
    }
    return finiteResult(total);
}

bool TSFuncSum::isDate() const
{
    const QList<Ref<TSExpression>> values = sumExpressions();
    return !values.isEmpty() && values.constFirst()->isDate();
}

bool TSFuncSum::isTime() const
{
    const QList<Ref<TSExpression>> values = sumExpressions();
    return !values.isEmpty() && values.constFirst()->isTime();
}
