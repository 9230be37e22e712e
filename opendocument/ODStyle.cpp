#include "ODStyle.h"

#include <typeinfo>

namespace {
const QString NameAttribute = QStringLiteral("style:name");
const QString FamilyAttribute = QStringLiteral("style:family");
const QString TextPropertiesName = QStringLiteral("style:text-properties");
} // namespace

ODStyle::ODStyle(const QString& name, const QString& family)
    : ODStyle(QStringLiteral("style:style"), name, family)
{
}

ODStyle::ODStyle(const QString& rootName, const QString& name, const QString& family)
    : ODObject(rootName)
{
    setAttribute(name, NameAttribute);
    if (!family.isNull())
        setAttribute(family, FamilyAttribute);
}

QString ODStyle::styleName() const
{
    return root()->attributeValue(NameAttribute);
}

void ODStyle::setStyleName(const QString& name)
{
    setAttribute(name, NameAttribute);
}

QString ODStyle::family() const
{
    return root()->attributeValue(FamilyAttribute);
}

QString ODStyle::propertiesName() const
{
    const QString styleFamily = family();
    if (!styleFamily.isNull())
        return QStringLiteral("style:%1-properties").arg(styleFamily);
    return root()->name() + QLatin1String("-properties");
}

ODXMLElement* ODStyle::properties()
{
    const QString name = propertiesName();
    if (ODXMLElement* element = root()->firstElement(name))
        return element;
    auto element = makeRef<ODXMLElement>(name);
    insertPropertiesElement(element);
    return element.get();
}

void ODStyle::insertPropertiesElement(const Ref<ODXMLElement>& element)
{
    root()->addChild(element);
}

void ODStyle::setProperty(const QString& value, const QString& name)
{
    properties()->setAttribute(name, value);
}

ODXMLElement* ODStyle::textPropertiesElement() const
{
    return root()->firstElement(TextPropertiesName);
}

void ODStyle::setTextPropertiesElement(const Ref<ODXMLElement>& element)
{
    if (ODXMLElement* old = textPropertiesElement())
        removeElement(old);
    if (element)
        root()->insertChild(element, 0);
}

void ODStyle::setTextProperty(const QString& value, const QString& name)
{
    ODXMLElement* element = textPropertiesElement();
    if (!element) {
        setTextPropertiesElement(makeRef<ODXMLElement>(TextPropertiesName));
        element = textPropertiesElement();
    }
    element->setAttribute(name, value);
}

bool ODStyle::isEqual(const ODStyle& other) const
{
    if (this == &other)
        return true;
    if (typeid(*this) != typeid(other))
        return false;
    return root()->isEqualIgnoringAttribute(*other.root(), NameAttribute);
}

std::size_t ODStyle::hashValue() const
{
    return root()->hashIgnoringAttribute(NameAttribute) ^ typeid(*this).hash_code();
}
