#include "TSStringAndValue.h"

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = TSStringAndValue::isNull(a);
    const bool bNull = TSStringAndValue::isNull(b);
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

} // namespace

bool TSStringAndValue::isEqual(const QVariant& other) const
{
    if (!other.isValid())
        return false;
    if (other.metaType().id() == QMetaType::QString)
        return sameValue(m_string, other);
    return sameValue(m_value, other);
}
