#include "PlenarContentHandler.h"

#include "TSXMLElement.h"

#include <cstring>

namespace {

bool named(const TSXMLRawElement& element, const char* name)
{
    return std::strcmp(element.name(), name) == 0;
}

bool valueIs(const char* value, const char* expected)
{
    return value && std::strcmp(value, expected) == 0;
}

// An attribute's text as the package holds the user's text.
QString attributeText(const TSXMLRawElement& element, const char* attribute)
{
    return TSXMLText::decodedText(element.text(attribute));
}

} // namespace

void PlenarContentHandler::elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open)
{
    if (open.empty())
        m_hasDocument = element->name() == QLatin1String("Document");
}

bool PlenarContentHandler::keepsText(const TSXMLElement*, const std::vector<TSXMLElement*>&)
{
    return false;
}

bool PlenarContentHandler::readsContent(const TSXMLElement*, const std::vector<TSXMLElement*>& open)
{
    // Everything inside the root element comes as events: no part of the tree is built.
    return open.empty();
}

bool PlenarContentHandler::contentStarted(const TSXMLRawElement& element)
{
    const Level parent = m_open.empty() ? Level::Other : m_open.back();
    Level level = Level::Other;
    if (!m_hasDocument) {
    } else if (m_open.empty()) {
        if (named(element, "Sheet")) {
            level = Level::Sheet;
            add(attributeText(element, "Name"));
        }
    } else if (parent == Level::Sheet) {
        if (named(element, "Row"))
            level = Level::Row;
    } else if (parent == Level::Row && named(element, "Cell")) {
        level = Level::Cell;
        const char* type = element.value("Type");
        m_inTextCell = valueIs(type, "string");
        m_cellText.clear();
        if (!type && valueIs(element.value("ResultType"), "string"))
            add(attributeText(element, "Result"));
        // Added after the cell's own text, which is known only at its end.
        m_cellComment = attributeText(element, "Comment");
    }
    m_open.push_back(level);
    return level == Level::Cell && m_inTextCell;
}

void PlenarContentHandler::contentText(const QString& text)
{
    m_cellText += text;
}

void PlenarContentHandler::contentEnded()
{
    const Level level = m_open.back();
    m_open.pop_back();
    if (level != Level::Cell)
        return;
    if (m_inTextCell)
        add(TSXMLText::decodedText(m_cellText));
    add(m_cellComment);
    m_inTextCell = false;
    m_cellText.clear();
    m_cellComment.clear();
}

void PlenarContentHandler::add(const QString& text)
{
    if (!text.isEmpty())
        m_texts.add(text);
}
