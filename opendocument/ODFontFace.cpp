#include "ODFontFace.h"

#include <typeinfo>

ODFontFace::ODFontFace(const QString& name)
    : ODObject(QStringLiteral("style:font-face"))
{
    setAttribute(name, QStringLiteral("style:name"));
    setAttribute(name, QStringLiteral("svg:font-family"));
    setAttribute(QStringLiteral("variable"), QStringLiteral("style:font-pitch"));
}

QString ODFontFace::styleName() const
{
    return root()->attributeValue(QStringLiteral("style:name"));
}

void ODFontFace::setStyleName(const QString& name)
{
    setAttribute(name, QStringLiteral("style:name"));
}

bool ODFontFace::isEqual(const ODFontFace& other) const
{
    if (this == &other)
        return true;
    return typeid(*this) == typeid(other) && root()->attributeCount() == other.root()->attributeCount()
        && styleName() == other.styleName();
}
