#pragma once

#include "ODObject.h"

// An OpenDocument style: its name and family live on the root element, its
// formatting in the properties child (and, for some, a text-properties child).
// Styles start with a provisional name; the style lists give them their final ones.
class ODStyle : public ODObject {
public:
    // A "style:style" with the name and, when family is not null, the family.
    ODStyle(const QString& name, const QString& family);

    QString styleName() const;
    void setStyleName(const QString& name);
    // The "style:family" attribute, or a null text when the style has none.
    QString family() const;
    // "style:<family>-properties", or "<root name>-properties" without a family.
    virtual QString propertiesName() const;

    // The properties child, created empty as the last child when absent.
    ODXMLElement* properties();
    void setProperty(const QString& value, const QString& name);

    ODXMLElement* textPropertiesElement() const;
    // Replaces the first "style:text-properties" child; the new one goes first.
    void setTextPropertiesElement(const Ref<ODXMLElement>& element);
    void setTextProperty(const QString& value, const QString& name);

    // Structural equality that leaves out the style's own name: the same class, the
    // same other attributes, and children that are equal in order (a data style's
    // day-month-year order matters). Attributes that name other styles take part.
    bool isEqual(const ODStyle& other) const;
    // A hash consistent with isEqual, so that style lists can find equals at once.
    std::size_t hashValue() const;

protected:
    ODStyle(const QString& rootName, const QString& name, const QString& family);
    // Puts a new properties child in place; the last child unless a kind needs another place.
    virtual void insertPropertiesElement(const Ref<ODXMLElement>& element);
};
