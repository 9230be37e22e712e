#include "ODPageLayoutStyle.h"

ODPageLayoutStyle::ODPageLayoutStyle(const QString& name)
    : ODStyle(QStringLiteral("style:page-layout"), name, QString())
{
}

Ref<ODPageLayoutStyle> ODPageLayoutStyle::defaultStyle()
{
    return makeRef<ODPageLayoutStyle>(QStringLiteral("pm"));
}

QString ODPageLayoutStyle::propertiesName() const
{
    return QStringLiteral("style:page-layout-properties");
}

void ODPageLayoutStyle::setPageWidth(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:page-width"));
}

void ODPageLayoutStyle::setPageHeight(float points)
{
    setProperty(stringFromHeight(points), QStringLiteral("fo:page-height"));
}

void ODPageLayoutStyle::setPrintOrientation(unsigned orientation)
{
    if (orientation == 1)
        setProperty(QStringLiteral("portrait"), QStringLiteral("style:print-orientation"));
    else if (orientation == 2)
        setProperty(QStringLiteral("landscape"), QStringLiteral("style:print-orientation"));
}

void ODPageLayoutStyle::setMarginTop(float points)
{
    setProperty(stringFromHeight(points), QStringLiteral("fo:margin-top"));
}

void ODPageLayoutStyle::setMarginBottom(float points)
{
    setProperty(stringFromHeight(points), QStringLiteral("fo:margin-bottom"));
}

void ODPageLayoutStyle::setMarginLeft(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:margin-left"));
}

void ODPageLayoutStyle::setMarginRight(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:margin-right"));
}
