#include "ODColumnStyle.h"

ODColumnStyle::ODColumnStyle(const QString& name)
    : ODStyle(name, QStringLiteral("table-column"))
{
}

Ref<ODColumnStyle> ODColumnStyle::defaultStyle()
{
    return makeRef<ODColumnStyle>(QStringLiteral("co"));
}

QString ODColumnStyle::propertiesName() const
{
    return QStringLiteral("style:table-column-properties");
}

void ODColumnStyle::setWidth(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("style:column-width"));
}

void ODColumnStyle::setBreakBefore(bool pageBreak)
{
    if (pageBreak)
        setProperty(QStringLiteral("page"), QStringLiteral("fo:break-before"));
    else
        properties()->removeAttribute(u"fo:break-before");
}
