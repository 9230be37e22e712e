#include "TSBoolean.h"

#include "TSExprBoolean.h"
#include "TSProcessShared.h"

TSBoolean* TSBoolean::yes()
{
    static TSBoolean* const value = keepForProcess(new TSBoolean(true));
    return value;
}

TSBoolean* TSBoolean::no()
{
    static TSBoolean* const value = keepForProcess(new TSBoolean(false));
    return value;
}

QString TSBoolean::descriptionWithLocale(const QVariantMap&) const
{
    return m_value ? TSExprBoolean::trueStringValue() : TSExprBoolean::falseStringValue();
}
