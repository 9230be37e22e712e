#include "ODXMLNode.h"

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

// Writes the tree as UTF-8 XML, escaping as it goes. XML 1.0 cannot carry most control
// characters, not even as references: a text holding one would make the whole member
// unreadable, so such characters (and unpaired surrogates) become U+FFFD.
class Serializer {
public:
    explicit Serializer(QIODevice* device) : m_device(device) {}
    ~Serializer() { flush(); }

    void raw(const char* text, int length)
    {
        reserve(length);
        std::memcpy(m_buffer + m_used, text, std::size_t(length));
        m_used += length;
    }
    void raw(const char* text) { raw(text, int(std::strlen(text))); }

    void node(const ODXMLNode& node)
    {
        if (!node.isElement()) {
            escaped(static_cast<const ODXMLText&>(node).text(), false);
            return;
        }
        const ODXMLElement& element = *node.asElement();
        raw("<", 1);
        escaped(element.name(), false);
        for (const ODXMLAttribute& attribute : element.attributes()) {
            raw(" ", 1);
            escaped(attribute.name, false);
            raw("=\"", 2);
            escaped(attribute.value, true);
            raw("\"", 1);
        }
        if (element.children().empty()) {
            raw("/>", 2);
            return;
        }
        raw(">", 1);
        for (const Ref<ODXMLNode>& child : element.children())
            this->node(*child);
        raw("</", 2);
        escaped(element.name(), false);
        raw(">", 1);
    }

    bool flush()
    {
        const bool ok = m_used == 0 || m_device->write(m_buffer, m_used) == m_used;
        m_used = 0;
        m_ok = m_ok && ok;
        return m_ok;
    }

private:
    void reserve(int length)
    {
        if (m_used + length > int(sizeof m_buffer))
            flush();
    }

    void escaped(const QString& text, bool attribute)
    {
        const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            reserve(8);
            char* out = m_buffer + m_used;
            const char16_t c = s[i];
            if (c < 0x80) {
                switch (c) {
                case '&': m_used += copy(out, "&amp;"); continue;
                case '<': m_used += copy(out, "&lt;"); continue;
                case '>': m_used += copy(out, "&gt;"); continue;
                case '"':
                    if (attribute) {
                        m_used += copy(out, "&quot;");
                        continue;
                    }
                    break;
                case '\t':
                    if (attribute) {
                        m_used += copy(out, "&#9;");
                        continue;
                    }
                    break;
                case '\n':
                    if (attribute) {
                        m_used += copy(out, "&#10;");
                        continue;
                    }
                    break;
                case '\r': m_used += copy(out, "&#13;"); continue;
                default:
                    if (c < 0x20) {
                        m_used += replacement(out);
                        continue;
                    }
                }
                *out = char(c);
                m_used += 1;
            } else if (c < 0x800) {
                out[0] = char(0xC0 | (c >> 6));
                out[1] = char(0x80 | (c & 0x3F));
                m_used += 2;
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
                out[0] = char(0xF0 | (u >> 18));
                out[1] = char(0x80 | ((u >> 12) & 0x3F));
                out[2] = char(0x80 | ((u >> 6) & 0x3F));
                out[3] = char(0x80 | (u & 0x3F));
                m_used += 4;
            } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
                m_used += replacement(out);
            } else {
                out[0] = char(0xE0 | (c >> 12));
                out[1] = char(0x80 | ((c >> 6) & 0x3F));
                out[2] = char(0x80 | (c & 0x3F));
                m_used += 3;
            }
        }
    }

    template <std::size_t N>
    static int copy(char* out, const char (&text)[N])
    {
        std::memcpy(out, text, N - 1);
        return int(N - 1);
    }
    static int replacement(char* out) { return copy(out, "\xEF\xBF\xBD"); }

    QIODevice* m_device;
    char m_buffer[65536];
    int m_used = 0;
    bool m_ok = true;
};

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
    Serializer serializer(device);
    serializer.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    serializer.node(*this);
    return serializer.flush();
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
