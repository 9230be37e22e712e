#pragma once

#include "ODDataStyle.h"

// "number:number-style": a number child ("number:number", or the scientific one) with
// digits, decimals and grouping, optional fixed texts before and after it, and red
// negative numbers (text properties in red and a "-" that ends the prefix).
class ODNumberStyle : public ODDataStyle {
public:
    ODNumberStyle();

    const QString& childName() const { return m_childName; }
    // The number child, created and appended when absent.
    ODXMLElement* child();
    QString childAttributeForName(const QString& name) const;
    void setChildAttribute(const QString& value, const QString& name);
    void removeChildAttributeForName(const QString& name);

    int decimalPlaces() const;
    void setDecimalPlaces(int places);
    int minIntegerDigits() const;
    void setMinIntegerDigits(int digits);
    bool isGrouping() const;
    void setGrouping(bool grouping);
    bool isVolatile() const;
    void setVolatile(bool isVolatile);

    bool isNegativeInRed() const;
    // The sign flag does not change the output: negative values always show a "-".
    void setNegativeInRed(bool red, bool withSign);

    // The first "number:text" before the number child, or nullptr.
    ODXMLElement* prefixTextElement() const;
    // Without the "-" that red negatives add; a null text without a prefix.
    QString prefixText() const;
    void setPrefixText(const QString& text);
    // The first "number:text" after the number child; a null text without one.
    QString suffixText() const;
    // Adds a text directly after the number child, in front of earlier suffixes.
    void setSuffixText(const QString& text);

    // A fresh style of the same class, with the fixed parts its constructor makes.
    virtual Ref<ODNumberStyle> newInstance() const;

protected:
    ODNumberStyle(const QString& rootName, const QString& childName);

private:
    ODXMLElement* existingChild() const;
    int numberChildIndex() const;

    QString m_childName;
};
