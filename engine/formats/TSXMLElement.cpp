/*
 * Looks up, writes and frees a tree of reference-counted XML nodes. Writing goes through the
 * children in order and sends each text and attribute value through appendEscaped(), while names
 * go out as they stand. Lookups return stored text without undoing the escapes, so a caller that
 * wants the original has to use decodedText(). Writing and freeing both keep their own stack on
 * the heap instead of recursing, so the depth of a tree does not use up the call stack.
 */
#include "TSXMLElement.h"

#include <algorithm>
#include <vector>

QString TSXMLText::descriptionWithLevel(const QString&) const
{
    if (m_text.isEmpty())
        return QStringLiteral("");
    QString out;
    appendEscaped(out, m_text, false);
    return out;
}

namespace {

// Just the four characters XML counts as white space; a no-break space, for one, is ordinary text
// here.
bool isXMLWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

void appendEscapedUnit(QString& out, char16_t c)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out += QChar(TSXMLText::EscapeMark);
    // Highest four bits first, always four digits, so decodedText() can rely on a fixed length:
    // U+000B gives the mark and "000B".
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QChar(digits[(c >> shift) & 0xF]);
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

// Copies unchanged text in whole runs: `plain` marks where the pending run starts, and only a unit
// that needs replacing flushes it.
void TSXMLText::appendEscaped(QString& out, QStringView text, bool attribute)
{
    const qsizetype size = text.size();
    // A single blank survives reading as it is, so it is left out. A line feed and a blank become
    // two escapes, 000A and 0020.
    if (!attribute && size > 0 && text != u" "
        && std::all_of(text.begin(), text.end(), [](QChar c) { return isXMLWhiteSpace(c.unicode()); })) {
        for (QChar c : text)
            appendEscapedUnit(out, c.unicode());
        return;
    }
    const char16_t* units = text.utf16();
    qsizetype plain = 0; // start of the run not yet appended
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        const char* entity = nullptr;
        bool escape = false;
        if (c < 0x20) {
            if (c == u'\r')
                entity = "&#13;";
            else if (c == u'\n')
                entity = attribute ? "&#10;" : nullptr;
            else if (c == u'\t')
                entity = attribute ? "&#9;" : nullptr;
            else
                escape = true;
        } else if (c < 0x80) {
            switch (c) {
            case u'&': entity = "&amp;"; break;
            case u'"': entity = "&quot;"; break;
            case u'\'': entity = "&apos;"; break;
            case u'<': entity = "&lt;"; break;
            case u'>': entity = "&gt;"; break;
            default: break;
            }
        } else if (QChar::isHighSurrogate(c)) {
            // A proper pair stays in the pending run; stepping over its low half keeps that from
            // being taken for an unpaired one.
            if (i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
                ++i;
            else
                escape = true;
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF || c == EscapeMark
                   // the XML reader's marks of undeclared entities
                   || c == 0xFDD0 || c == 0xFDD1) {
            escape = true;
        }
        if (!entity && !escape)
            continue;
        out += text.mid(plain, i - plain);
        if (entity)
            out += QLatin1String(entity);
        else
            appendEscapedUnit(out, c);
        plain = i + 1;
    }
    // Each replacement sets `plain` to at least 1, so zero means nothing was replaced and the text
    // goes out whole.
    if (plain == 0)
        out += text;
    else
        out += text.mid(plain);
}

// Reverses the escapes in one pass. Decoded units go straight to the output and are not searched
// again, so an escaped mark comes back as a plain mark even when hexadecimal digits follow it.
QString TSXMLText::decodedText(const QString& text)
{
    qsizetype at = text.indexOf(QChar(EscapeMark));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype plain = 0;
    while (at >= 0) {
        // All four digits must lie within the text. A mark with fewer, or with another character
        // among them, stays as ordinary text.
        if (at + 4 < text.size()) {
            int unit = 0;
            bool valid = true;
            for (int k = 1; k <= 4 && valid; ++k) {
                const int digit = hexValue(text[at + k].unicode());
                valid = digit >= 0;
                unit = unit * 16 + digit;
            }
            if (valid) {
                out += QStringView(text).mid(plain, at - plain);
                out += QChar(char16_t(unit));
                plain = at + 5;
            }
        }
        // After a decoded escape at 2 the search resumes at 7, past its digits; after a stray mark
        // at 2 it resumes at 3.
        at = text.indexOf(QChar(EscapeMark), std::max(plain, at + 1));
    }
    out += QStringView(text).mid(plain);
    return out;
}

Ref<TSXMLElement> TSXMLElement::XMLElementWithName(const QString& name, const Attributes& attributes)
{
    return makeRef<TSXMLElement>(name, attributes);
}

QString TSXMLElement::valueForAttribute(const QString& name) const
{
    // With duplicate names the first one set wins.
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value.toString();
    return {};
}

TSXMLElement* TSXMLElement::elementWithName(const QString& name) const
{
    // Whatever is not text is a TSXMLElement, documents included, which makes the cast valid. The
    // pointer returned holds no reference of its own.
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
    // Text children that are all empty can leave the joined string null, which would read as
    // having no text child.
    if (any && joined.isNull())
        return QStringLiteral("");
    return any ? joined : QString();
}

void TSXMLElement::removeElement(const TSXMLNode* node)
{
    // Compares addresses, so another node with equal content stays.
    m_elements.removeIf([node](const Ref<TSXMLNode>& n) { return n.get() == node; });
}

TSXMLElement::~TSXMLElement()
{
    if (m_elements.isEmpty())
        return;
    // Children no one else holds give up their own children first, so that each node goes
    // without any left to free.
    std::vector<Ref<TSXMLNode>> pending(m_elements.cbegin(), m_elements.cend());
    // Drops this list's references, so that a count of 1 below means that only the local `node`
    // holds it.
    m_elements.clear();
    while (!pending.empty()) {
        Ref<TSXMLNode> node = std::move(pending.back());
        pending.pop_back();
        // A node held elsewhere keeps its children. One listed twice is skipped the first time and
        // handled at its last reference.
        if (node->kind() == Text || node->refCount() != 1)
            continue;
        QList<Ref<TSXMLNode>> children;
        children.swap(static_cast<TSXMLElement*>(node.get())->m_elements);
        pending.insert(pending.end(), children.cbegin(), children.cend());
    }
}

QString TSXMLElement::descriptionWithLevel(const QString& level) const
{
    QString out;
    // Each open element with the next child to write and its children's indentation.
    struct Open {
        const TSXMLElement* element;
        qsizetype next;
        QString level;
    };
    // Writes an element's opening and, only if it has children, pushes it to be closed later. From
    // an empty level, a holding b gives "<a> <b/></a>"; a null level stays null all the way down.
    const auto start = [&out](const TSXMLElement* element, const QString& at, std::vector<Open>& open) {
        if (!at.isNull())
            out += at;
        element->appendStartTag(out);
        if (element->m_elements.isEmpty()) {
            out += QLatin1String("/>");
            return;
        }
        out += u'>';
        open.push_back({element, 0, at.isNull() ? QString() : at + u' '});
    };
    std::vector<Open> open;
    start(this, level, open);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.element->m_elements.size()) {
            // The element's own indentation is its children's less the last space.
            if (!top.level.isNull())
                out += QStringView(top.level).chopped(1);
            top.element->appendEndTag(out);
            open.pop_back();
            continue;
        }
        // Advances before start() may push, since growing the vector would leave `top` dangling;
        // the level is passed as a copy for the same reason.
        const TSXMLNode* node = top.element->m_elements[top.next++].get();
        if (node->kind() == Text)
            TSXMLText::appendEscaped(out, static_cast<const TSXMLText*>(node)->text(), false);
        else
            start(static_cast<const TSXMLElement*>(node), QString(top.level), open);
    }
    return out;
}

// Leaves the tag unclosed: the caller adds ">" or, for an element without children, "/>".
void TSXMLElement::appendStartTag(QString& out) const
{
    out += u'<';
    out += m_name;
    for (const auto& [key, value] : m_attributes) {
        out += u' ';
        out += key;
        out += QLatin1String("=\"");
        TSXMLText::appendEscaped(out, value.toString(), true);
        out += u'"';
    }
}

void TSXMLElement::appendEndTag(QString& out) const
{
    out += QLatin1String("</");
    out += m_name;
    out += u'>';
}

TSXMLElement* TSXMLDocument::rootElement() const
{
    // A lone child that is not text is taken whatever its kind; among several, only one of kind
    // Element counts.
    const QList<Ref<TSXMLNode>>& children = elements();
    if (children.size() == 1 && children.first()->kind() != Text)
        return static_cast<TSXMLElement*>(children.first().get());
    for (const Ref<TSXMLNode>& node : children)
        if (node->kind() == Element)
            return static_cast<TSXMLElement*>(node.get());
    return nullptr;
}
