#include "ODRowStyle.h"

ODRowStyle::ODRowStyle(const QString& name)
    : ODStyle(name, QStringLiteral("table-row"))
{
}

Ref<ODRowStyle> ODRowStyle::defaultStyle()
{
    return makeRef<ODRowStyle>(QStringLiteral("ro"));
}

QString ODRowStyle::propertiesName() const
{
    return QStringLiteral("style:table-row-properties");
}

void ODRowStyle::setHeight(float points)
{
    setProperty(stringFromHeight(points), QStringLiteral("style:row-height"));
}

void ODRowStyle::setUseOptimalRowHeight(bool optimal)
{
    setProperty(stringFromBool(optimal), QStringLiteral("style:use-optimal-row-height"));
}

void ODRowStyle::setBreakBefore(bool pageBreak)
{
    if (pageBreak)
        setProperty(QStringLiteral("page"), QStringLiteral("fo:break-before"));
    else
        properties()->removeAttribute(u"fo:break-before");
}
