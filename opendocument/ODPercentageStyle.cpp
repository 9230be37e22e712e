#include "ODPercentageStyle.h"

ODPercentageStyle::ODPercentageStyle()
    : ODNumberStyle(QStringLiteral("number:percentage-style"), QStringLiteral("number:number"))
{
    setSuffixText(QStringLiteral("%"));
}

Ref<ODNumberStyle> ODPercentageStyle::newInstance() const
{
    return makeRef<ODPercentageStyle>();
}
