#include "ODScientificStyle.h"

ODScientificStyle::ODScientificStyle()
    : ODNumberStyle(QStringLiteral("number:number-style"), QStringLiteral("number:scientific-number"))
{
    setChildAttribute(QStringLiteral("2"), QStringLiteral("number:min-exponent-digits"));
}

Ref<ODNumberStyle> ODScientificStyle::newInstance() const
{
    return makeRef<ODScientificStyle>();
}
