#pragma once

#include "ODXMLNode.h"
#include "RefCounted.h"

#include <QString>

class QColor;
class QDateTime;

// The base of every writer object that stands for an XML element: it owns that element,
// its root, and turns numbers, lengths, colours, dates and durations into the attribute
// texts of OpenDocument 1.0.
class ODObject : public RefCounted {
public:
    ~ODObject() override;

    ODXMLElement* root() const { return m_root.get(); }
    void setRoot(const Ref<ODXMLElement>& root);

    // Changes the root's attribute of that name in place, else appends it.
    void setAttribute(const QString& value, const QString& name);
    void removeAttributeForName(const QString& name);
    // A repeat count ("table:number-rows-repeated" ...): written when above 1, else removed.
    void setRepeatAttribute(int count, const QString& name);
    // The first child element of the root with that name, or nullptr.
    ODXMLElement* elementWithName(const QString& name) const;
    // The reference is found among the root's children by identity; when it is not a
    // child (or either argument is null) nothing is inserted.
    void insertElementBeforeElement(const Ref<ODXMLNode>& element, const ODXMLNode* reference);
    void insertElementAfterElement(const Ref<ODXMLNode>& element, const ODXMLNode* reference);
    void removeElement(const ODXMLNode* element);

    static QString stringFromInt(int value);
    // At most 3 fraction digits, half to even, no grouping, "." as the separator.
    static QString stringFromFloat(float value);
    // The shortest text that reads back as the same double (DecimalText::shortest).
    static QString stringFromDouble(double value);
    static QString stringFromPoint(float value);
    // A length in points as centimetres with up to three decimals ("2.646cm").
    static QString stringFromWidth(float points);
    static QString stringFromHeight(float points);
    static QString stringFromBool(bool value);
    // In the date's own time zone; the time part is left out at exactly midnight, and the
    // seconds carry as many decimals as the milliseconds need ("T14:07:09.25").
    static QString stringFromDate(const QDateTime& date);
    // The decimals of a second with the given milliseconds: "" for none, ".5", ".125".
    static QString stringFromMilliseconds(int milliseconds);
    // A duration given as a date counted from the first day of a month: "PT26H3M4S".
    static QString stringFromTime(const QDateTime& date);
    static QString stringFromColor(const QColor& color);

protected:
    explicit ODObject(const QString& rootName);

private:
    Ref<ODXMLElement> m_root;
};
