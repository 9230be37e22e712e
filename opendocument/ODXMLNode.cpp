#include "ODXMLNode.h"

#include "ODXMLSerializer.h"

#include <QBuffer>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace {

std::size_t mix(std::size_t h)
{
    // splitmix64 finaliser: spreads the bits so that sums of attribute hashes do not cancel.
    std::uint64_t x = h;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return std::size_t(x);
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return mix(seed * 31 + value);
}

bool sameAttributes(const ODXMLElement& a, const ODXMLElement& b, QStringView ignored)
{
    int countA = 0;
    for (const ODXMLAttribute& attribute : a.attributes()) {
        if (!ignored.isNull() && attribute.name == ignored)
            continue;
        ++countA;
        bool found = false;
        for (const ODXMLAttribute& other : b.attributes()) {
            if (other.name == attribute.name) {
                if (other.value != attribute.value)
                    return false;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    int countB = 0;
    for (const ODXMLAttribute& attribute : b.attributes())
        if (ignored.isNull() || attribute.name != ignored)
            ++countB;
    return countA == countB;
}

} // namespace

bool ODXMLNode::isEqual(const ODXMLNode& other) const
{
    if (this == &other)
        return true;
    if (kind() != other.kind())
        return false;
    if (!isElement())
        return static_cast<const ODXMLText*>(this)->text() == static_cast<const ODXMLText&>(other).text();
    return asElement()->isEqualIgnoringAttribute(*other.asElement(), QStringView());
}

std::size_t ODXMLNode::hashValue() const
{
    if (!isElement())
        return combine(1, qHash(static_cast<const ODXMLText*>(this)->text()));
    return asElement()->hashIgnoringAttribute(QStringView());
}

bool ODXMLElement::hasAttribute(QStringView name) const
{
    for (const ODXMLAttribute& attribute : m_attributes)
        if (attribute.name == name)
            return true;
    return false;
}

QString ODXMLElement::attributeValue(QStringView name) const
{
    for (const ODXMLAttribute& attribute : m_attributes)
        if (attribute.name == name)
            return attribute.value;
    return QString();
}

void ODXMLElement::setAttribute(const QString& name, const QString& value)
{
    for (ODXMLAttribute& attribute : m_attributes) {
        if (attribute.name == name) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.push_back({name, value});
}

void ODXMLElement::removeAttribute(QStringView name)
{
    auto it = std::find_if(m_attributes.begin(), m_attributes.end(),
                           [&](const ODXMLAttribute& attribute) { return attribute.name == name; });
    if (it != m_attributes.end())
        m_attributes.erase(it);
}

ODXMLNode* ODXMLElement::childAt(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children[std::size_t(index)].get();
}

int ODXMLElement::indexOfChild(const ODXMLNode* child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

ODXMLElement* ODXMLElement::firstElement(QStringView name) const
{
    for (const Ref<ODXMLNode>& child : m_children)
        if (child->isElement() && child->asElement()->name() == name)
            return child->asElement();
    return nullptr;
}

std::vector<ODXMLElement*> ODXMLElement::elementsForName(QStringView name) const
{
    std::vector<ODXMLElement*> result;
    for (const Ref<ODXMLNode>& child : m_children)
        if (child->isElement() && child->asElement()->name() == name)
            result.push_back(child->asElement());
    return result;
}

void ODXMLElement::addChild(const Ref<ODXMLNode>& child)
{
    if (child)
        m_children.push_back(child);
}

void ODXMLElement::insertChild(const Ref<ODXMLNode>& child, int index)
{
    if (!child)
        return;
    index = std::clamp(index, 0, childCount());
    m_children.insert(m_children.begin() + index, child);
}

void ODXMLElement::removeChildAt(int index)
{
    if (index >= 0 && index < childCount())
        m_children.erase(m_children.begin() + index);
}

void ODXMLElement::removeAllChildren()
{
    m_children.clear();
}

void ODXMLElement::setChildren(std::vector<Ref<ODXMLNode>> children)
{
    m_children = std::move(children);
}

QString ODXMLElement::stringValue() const
{
    if (m_children.size() == 1)
        return m_children.front()->stringValue();
    QString text;
    for (const Ref<ODXMLNode>& child : m_children)
        text += child->stringValue();
    return text;
}

bool ODXMLElement::isEqualIgnoringAttribute(const ODXMLElement& other, QStringView ignored) const
{
    if (this == &other)
        return true;
    if (m_name != other.m_name || m_children.size() != other.m_children.size())
        return false;
    if (!sameAttributes(*this, other, ignored))
        return false;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->isEqual(*other.m_children[i]))
            return false;
    return true;
}

std::size_t ODXMLElement::hashIgnoringAttribute(QStringView ignored) const
{
    std::size_t h = combine(2, qHash(m_name));
    std::size_t attributes = 0;
    for (const ODXMLAttribute& attribute : m_attributes) {
        if (!ignored.isNull() && attribute.name == ignored)
            continue;
        // A sum, so that the order of attributes does not matter.
        attributes += mix(qHash(attribute.name) * 0x9e3779b97f4a7c15ULL + qHash(attribute.value));
    }
    h = combine(h, attributes);
    for (const Ref<ODXMLNode>& child : m_children)
        h = combine(h, child->hashValue());
    return h;
}

bool ODXMLElement::writeDocument(QIODevice* device) const
{
    ODXMLSerializer serializer(device);
    serializer.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    serializer.node(*this);
    return serializer.flush();
}

void ODXMLElement::appendTo(QByteArray* out) const
{
    ODXMLSerializer serializer(out);
    serializer.node(*this);
}

QByteArray ODXMLElement::documentData() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    writeDocument(&buffer);
    buffer.close();
    return data;
}
