/*
 * Picks one argument by the condition and forwards each question to it. The getters all go through
 * branch(), which stores no result, and each handles its nullptr, so together they must keep
 * describing the same FALSE value.
 */
#include "TSFuncIf.h"

#include "TSExprBoolean.h"
#include "TSExprList.h"

const TSParameterDescriptions* TSFuncIf::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("logical")),
        TSParameterDescription(TSParameterDescription::AnyValue, QStringLiteral("then")),
        TSParameterDescription(TSParameterDescription::AnyValue, QStringLiteral("else")),
    };
    return &descriptions;
}

bool TSFuncIf::validateParameter(TSExprList* parameter)
{
    // Two arguments are the minimum because branch() reads index 1 without looking at the count.
    return hasArgumentCount(parameter, 2, 3);
}

const TSExpression* TSFuncIf::branch() const
{
    // Has to run before the condition is read as a boolean, so that a text condition is rejected
    // first.
    checkForNumberAtIndex(0);
    if (expressionAtIndex(0)->booleanValue())
        return expressionAtIndex(1);
    // IF(FALSE,1) has a count of 2 and gives nullptr; IF(FALSE,1,2) gives the argument at index 2.
    return count() > 2 ? expressionAtIndex(2) : nullptr;
}

// Without a third argument a false condition reads as the boolean FALSE.

bool TSFuncIf::isError() const
{
    const TSExpression* chosen = branch();
    return chosen && chosen->isError();
}

TSExprError* TSFuncIf::error() const
{
    const TSExpression* chosen = branch();
    return chosen ? chosen->error() : nullptr;
}

bool TSFuncIf::isString() const
{
    const TSExpression* chosen = branch();
    return chosen && chosen->isString();
}

QString TSFuncIf::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const TSExpression* chosen = branch();
    return chosen ? chosen->stringValueWithLocaleIdentifier(localeIdentifier) : TSExprBoolean::falseStringValue();
}

bool TSFuncIf::isBoolean() const
{
    const TSExpression* chosen = branch();
    // The one kind test that is true for nullptr; the string, number and date tests answer false
    // for it.
    return !chosen || chosen->isBoolean();
}

bool TSFuncIf::booleanValue() const
{
    const TSExpression* chosen = branch();
    return chosen && chosen->booleanValue();
}

bool TSFuncIf::isNumber() const
{
    const TSExpression* chosen = branch();
    return chosen && chosen->isNumber();
}

double TSFuncIf::doubleValue() const
{
    const TSExpression* chosen = branch();
    // The missing branch counts as 0 here, though isNumber() answers false for it.
    return chosen ? chosen->doubleValue() : 0.0;
}

bool TSFuncIf::isDate() const
{
    const TSExpression* chosen = branch();
    return chosen && chosen->isDate();
}

QDateTime TSFuncIf::dateValue() const
{
    const TSExpression* chosen = branch();
    return chosen ? chosen->dateValue() : QDateTime();
}
