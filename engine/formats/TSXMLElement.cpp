#include "TSXMLElement.h"

#include "TSEscaping.h"

QString TSXMLText::descriptionWithLevel(const QString&) const
{
    if (m_text.isEmpty())
        return QStringLiteral("");
    return TSHTMLString::stringWithEncodedHTMLEntities(m_text, false);
}

Ref<TSXMLElement> TSXMLElement::XMLElementWithName(const QString& name, const Attributes& attributes)
{
    return makeRef<TSXMLElement>(name, attributes);
}

QString TSXMLElement::valueForAttribute(const QString& name) const
{
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value.toString();
    return {};
}

TSXMLElement* TSXMLElement::elementWithName(const QString& name) const
{
    for (const Ref<TSXMLNode>& node : m_elements)
        if (node->kind() != Text) {
            auto* element = static_cast<TSXMLElement*>(node.get());
            if (element->m_name == name)
                return element;
        }
    return nullptr;
}

QList<TSXMLElement*> TSXMLElement::elementsWithName(const QString& name) const
{
    QList<TSXMLElement*> found;
    for (const Ref<TSXMLNode>& node : m_elements)
        if (node->kind() != Text) {
            auto* element = static_cast<TSXMLElement*>(node.get());
            if (element->m_name == name)
                found.append(element);
        }
    return found;
}

QString TSXMLElement::character() const
{
    QString joined;
    bool any = false;
    for (const Ref<TSXMLNode>& node : m_elements)
        if (node->kind() == Text) {
            joined += static_cast<const TSXMLText*>(node.get())->text();
            any = true;
        }
    if (any && joined.isNull())
        return QStringLiteral("");
    return any ? joined : QString();
}

void TSXMLElement::removeElement(const TSXMLNode* node)
{
    m_elements.removeIf([node](const Ref<TSXMLNode>& n) { return n.get() == node; });
}

QString TSXMLElement::descriptionWithLevel(const QString& level) const
{
    QString out;
    appendDescription(out, level);
    return out;
}

void TSXMLElement::appendDescription(QString& out, const QString& level) const
{
    if (!level.isNull())
        out += level;
    out += u'<';
    out += m_name;
    for (const auto& [key, value] : m_attributes) {
        out += u' ';
        out += key;
        out += QLatin1String("=\"");
        out += TSHTMLString::stringWithEncodedHTMLEntities(value.toString(), false);
        out += u'"';
    }
    if (m_elements.isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    const QString childLevel = level.isNull() ? QString() : level + u' ';
    out += u'>';
    for (const Ref<TSXMLNode>& node : m_elements) {
        if (node->kind() == Text)
            out += node->descriptionWithLevel(childLevel);
        else
            static_cast<const TSXMLElement*>(node.get())->appendDescription(out, childLevel);
    }
    if (!level.isNull())
        out += level;
    out += QLatin1String("</");
    out += m_name;
    out += u'>';
}

TSXMLElement* TSXMLDocument::rootElement() const
{
    const QList<Ref<TSXMLNode>>& children = elements();
    if (children.size() == 1 && children.first()->kind() != Text)
        return static_cast<TSXMLElement*>(children.first().get());
    for (const Ref<TSXMLNode>& node : children)
        if (node->kind() == Element)
            return static_cast<TSXMLElement*>(node.get());
    return nullptr;
}
