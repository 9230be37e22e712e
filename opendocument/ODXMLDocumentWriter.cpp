#include "ODXMLDocumentWriter.h"

#include "ODXMLNode.h"
#include "ODXMLSerializer.h"

#include <unordered_map>
#include <unordered_set>

ODXMLDocumentWriter::ODXMLDocumentWriter(const ODXMLElement& root,
                                         std::vector<std::pair<const ODXMLElement*, Filler>> fillers)
{
    std::unordered_map<const ODXMLElement*, Filler> byElement;
    std::unordered_set<const ODXMLElement*> open;
    for (auto& [element, filler] : fillers) {
        open.insert(element);
        byElement.emplace(element, std::move(filler));
    }
    m_pieces.emplace_back();
    ODXMLSerializer serializer(&m_pieces.back());
    serializer.setOpenElements(std::move(open), [&](const ODXMLElement& element) {
        m_fillers.push_back(std::move(byElement[&element]));
        m_pieces.emplace_back();
        // The serializer has flushed: what it writes from here on belongs to the new piece.
        serializer.setOutput(&m_pieces.back());
    });
    serializer.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    serializer.node(root);
    serializer.flush();
}

bool ODXMLDocumentWriter::next(QByteArray* out)
{
    while (m_piece < m_pieces.size()) {
        if (m_filling) {
            if (m_fillers[m_piece](out))
                return true;
            m_filling = false;
            ++m_piece;
            continue;
        }
        m_filling = m_piece < m_fillers.size();
        if (!m_pieces[m_piece].isEmpty()) {
            out->append(m_pieces[m_piece]);
            m_pieces[m_piece] = QByteArray();
            if (!m_filling)
                ++m_piece;
            return true;
        }
        if (!m_filling)
            ++m_piece;
    }
    return false;
}
