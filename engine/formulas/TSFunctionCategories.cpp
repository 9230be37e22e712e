/*
 * Words a boolean function's result as text, whatever locale identifier is passed in.
 */
#include "TSFunctionCategories.h"

#include "TSExprBoolean.h"

QString TSFuncBoolean::stringValueWithLocaleIdentifier(const QString&) const
{
    return booleanValue() ? TSExprBoolean::trueStringValue() : TSExprBoolean::falseStringValue();
}
