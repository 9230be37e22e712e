/*
 * Joins the arguments into one string in a single pass, choosing a text form for each argument by
 * its kind.
 */
#include "TSFuncConcatenate.h"

#include "TSExprList.h"
#include "TSExprNumber.h"

const TSParameterDescriptions* TSFuncConcatenate::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Text, QStringLiteral("text"), false, true)};
    return &descriptions;
}

bool TSFuncConcatenate::validateParameter(TSExprList* parameter)
{
    return parameter != nullptr;
}

QString TSFuncConcatenate::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QVariantMap locale = documentLocale();
    QString joined;
    for (int i = 0; i < count(); ++i) {
        const TSExpression* argument = expressionAtIndex(i);
        // The order of the tests matters: a text or boolean is taken before the test for
        // emptiness, and only what is left is read as a number.
        if (argument->isString() || argument->isBoolean())
            joined += argument->stringValueWithLocaleIdentifier(localeIdentifier);
        else if (argument->isEmpty())
            continue;
        else if (auto* number = dynamic_cast<const TSExprNumber*>(argument))
            joined += number->descriptionWithLocale(locale);
        else
            joined += TSExprNumber::descriptionWithLocale(locale, argument->doubleValue());
    }
    // Appending an empty but non-null text makes joined non-null, so the null result is returned
    // explicitly.
    if (joined.isEmpty())
        return QString();
    return joined;
}
