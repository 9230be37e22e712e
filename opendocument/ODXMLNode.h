#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

class ODXMLElement;
class QIODevice;

// A node of the writer's small XML tree: an element or a run of text. Names are
// qualified names used as plain names; namespaces are ordinary "xmlns:" attributes.
class ODXMLNode : public RefCounted {
public:
    enum class Kind : std::uint8_t { Element, Text };

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    ODXMLElement* asElement();
    const ODXMLElement* asElement() const;

    // The concatenated text of everything below the node.
    virtual QString stringValue() const = 0;

    // Same kind, name and value; elements also have equal attributes (in any order, as
    // XML has it) and equal children in order.
    bool isEqual(const ODXMLNode& other) const;
    std::size_t hashValue() const;

protected:
    explicit ODXMLNode(Kind kind) : m_kind(kind) {}

private:
    Kind m_kind;
};

class ODXMLText final : public ODXMLNode {
public:
    explicit ODXMLText(const QString& text) : ODXMLNode(Kind::Text), m_text(text) {}

    const QString& text() const { return m_text; }
    QString stringValue() const override { return m_text; }

private:
    QString m_text;
};

struct ODXMLAttribute {
    QString name;
    QString value;
};

class ODXMLElement final : public ODXMLNode {
public:
    explicit ODXMLElement(const QString& name) : ODXMLNode(Kind::Element), m_name(name) {}

    const QString& name() const { return m_name; }

    // Attributes keep the order in which they were first set.
    const std::vector<ODXMLAttribute>& attributes() const { return m_attributes; }
    int attributeCount() const { return int(m_attributes.size()); }
    bool hasAttribute(QStringView name) const;
    // The value, or a null text when the attribute is absent.
    QString attributeValue(QStringView name) const;
    // Changes an existing attribute in place, else appends it.
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(QStringView name);
    // Room for that many attributes, for elements made by the thousand whose count is known.
    void reserveAttributes(int count) { m_attributes.reserve(std::size_t(count)); }

    const std::vector<Ref<ODXMLNode>>& children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    ODXMLNode* childAt(int index) const;
    int indexOfChild(const ODXMLNode* child) const;
    ODXMLElement* firstElement(QStringView name) const;
    std::vector<ODXMLElement*> elementsForName(QStringView name) const;
    void addChild(const Ref<ODXMLNode>& child);
    void insertChild(const Ref<ODXMLNode>& child, int index);
    void removeChildAt(int index);
    void removeAllChildren();
    // Replaces the children wholesale (used to merge many insertions into one pass).
    void setChildren(std::vector<Ref<ODXMLNode>> children);

    QString stringValue() const override;

    // Equality and hash that leave out one attribute of this element only (a style's
    // own name); attributes below it and all children take part.
    bool isEqualIgnoringAttribute(const ODXMLElement& other, QStringView ignored) const;
    std::size_t hashIgnoringAttribute(QStringView ignored) const;

    // The element as the document element of an XML 1.0 document in UTF-8, with the
    // declaration, without indentation, empty elements in the short form; every name,
    // text and attribute value escaped.
    QByteArray documentData() const;
    // The same, written to a device as it goes; false when the device fails.
    bool writeDocument(QIODevice* device) const;
    // The element alone (no declaration) appended to the bytes.
    void appendTo(QByteArray* out) const;

private:
    QString m_name;
    std::vector<ODXMLAttribute> m_attributes;
    std::vector<Ref<ODXMLNode>> m_children;
};

inline ODXMLElement* ODXMLNode::asElement()
{
    return isElement() ? static_cast<ODXMLElement*>(this) : nullptr;
}

inline const ODXMLElement* ODXMLNode::asElement() const
{
    return isElement() ? static_cast<const ODXMLElement*>(this) : nullptr;
}
