#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// The engine's small XML tree: elements with qualified names ("office:body"), attributes and
// ordered children, and text nodes. No namespaces, comments or processing instructions.
class TSXMLNode : public RefCounted {
public:
    enum Kind { Document = 1, Element = 2, Text = 3 };
    virtual int kind() const = 0;
    // The node as XML text. A null level writes compactly; a level (spaces) indents each tag
    // by it, one more space per depth, all on one line.
    virtual QString descriptionWithLevel(const QString& level) const = 0;
};

class TSXMLText : public TSXMLNode {
public:
    explicit TSXMLText(const QString& text = {}) : m_text(text) {}
    static Ref<TSXMLText> XMLTextWithText(const QString& text) { return makeRef<TSXMLText>(text); }

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    const QString& character() const { return m_text; }
    int kind() const override { return Text; }
    // The escaped text; empty for none.
    QString descriptionWithLevel(const QString& level) const override;

    // Appends the text as XML character data or as an attribute value (between quotation
    // marks). Besides the five entities: a carriage return (and, in attribute values, line
    // feeds and tabs) becomes a character reference, since readers normalise them away; what
    // XML 1.0 cannot carry at all (most control characters, unpaired surrogates, U+FFFE,
    // U+FFFF) becomes EscapeMark and four hexadecimal digits of the UTF-16 unit, as do the
    // mark itself and a text of white space alone (which readers shrink to one blank).
    // decodedText() turns such a text back.
    static void appendEscaped(QString& out, QStringView text, bool attribute);
    static QString decodedText(const QString& text);
    static constexpr char16_t EscapeMark = u'\xF8F0';

private:
    QString m_text;
};

class TSXMLElement : public TSXMLNode {
public:
    // Attributes in the order they were set; values are texts or numbers.
    using Attributes = QList<std::pair<QString, QVariant>>;

    TSXMLElement() = default;
    TSXMLElement(const QString& name, const Attributes& attributes) : m_name(name), m_attributes(attributes) {}
    // Frees the children level by level: a deep tree must not cost a stack frame per level.
    ~TSXMLElement() override;
    static Ref<TSXMLElement> XMLElementWithName(const QString& name, const Attributes& attributes = {});

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const Attributes& attributes() const { return m_attributes; }
    void setAttributes(const Attributes& attributes) { m_attributes = attributes; }
    // The value's text; null when absent.
    QString valueForAttribute(const QString& name) const;

    const QList<Ref<TSXMLNode>>& elements() const { return m_elements; }
    void setElements(const QList<Ref<TSXMLNode>>& elements) { m_elements = elements; }
    const QVariantList& parameters() const { return m_parameters; }
    void setParameters(const QVariantList& parameters) { m_parameters = parameters; }
    void addParameter(const QVariant& parameter) { m_parameters.append(parameter); }

    // Child elements by exact (case-sensitive) name; text children never match.
    TSXMLElement* elementWithName(const QString& name) const;
    QList<TSXMLElement*> elementsWithName(const QString& name) const;
    // The direct text children joined; null when there is none.
    QString character() const;

    void addElement(Ref<TSXMLNode> node) { m_elements.append(std::move(node)); }
    // Removes every occurrence of that very node.
    void removeElement(const TSXMLNode* node);
    void removeLastElement()
    {
        if (!m_elements.isEmpty())
            m_elements.removeLast();
    }
    void addCharacter(const QString& text) { m_elements.append(TSXMLText::XMLTextWithText(text)); }

    int kind() const override { return Element; }
    QString descriptionWithLevel(const QString& level) const override;
    QString string() const { return descriptionWithLevel(QString()); }
    // The start and end tags alone, as the compact text writes them around the children: a
    // writer can give out a large element piece by piece.
    void appendStartTag(QString& out) const;
    void appendEndTag(QString& out) const;
    QString description() const { return descriptionWithLevel(QStringLiteral("")); }

private:
    QString m_name;
    Attributes m_attributes;
    QList<Ref<TSXMLNode>> m_elements;
    QVariantList m_parameters;
};

// The result of a parse: its children are the file's top-level elements.
class TSXMLDocument : public TSXMLElement {
public:
    int kind() const override { return Document; }
    // The only child, else the first element child; null when there is none.
    TSXMLElement* rootElement() const;
};
