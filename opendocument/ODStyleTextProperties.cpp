#include "ODStyleTextProperties.h"

ODStyleTextProperties::ODStyleTextProperties()
    : ODObject(QStringLiteral("style:text-properties"))
{
}

void ODStyleTextProperties::setFontName(const QString& family)
{
    setAttribute(family, QStringLiteral("style:font-name"));
}

void ODStyleTextProperties::setFontSize(float points)
{
    setAttribute(stringFromPoint(points), QStringLiteral("fo:font-size"));
}

void ODStyleTextProperties::setFontWeight(unsigned weight)
{
    if (weight == 0)
        removeAttributeForName(QStringLiteral("fo:font-weight"));
    else if (weight == 1)
        setAttribute(QStringLiteral("bold"), QStringLiteral("fo:font-weight"));
    else
        setAttribute(QString::number(weight), QStringLiteral("fo:font-weight"));
}

void ODStyleTextProperties::setFontStyle(unsigned style)
{
    if (style == 1)
        setAttribute(QStringLiteral("italic"), QStringLiteral("fo:font-style"));
    else if (style == 2)
        setAttribute(QStringLiteral("oblique"), QStringLiteral("fo:font-style"));
    else
        removeAttributeForName(QStringLiteral("fo:font-style"));
}

void ODStyleTextProperties::setColor(const QColor& color)
{
    setAttribute(stringFromColor(color), QStringLiteral("fo:color"));
}
