#pragma once

#include "PlenarTextSet.h"
#include "TSXMLLoader.h"

#include <QString>

#include <vector>

// Reads the text of a package's cell content as the parse goes, without building its tree:
// the sheet names, the texts of text cells, the text results of formulas and the comments of
// cells, each distinct text once.
class PlenarContentHandler : public TSXMLStreamHandler {
public:
    // Whether the content's root element was "Document".
    bool hasDocument() const { return m_hasDocument; }
    const PlenarTextSet& texts() const { return m_texts; }

    void elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool readsContent(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool contentStarted(const TSXMLRawElement& element) override;
    void contentText(const QString& text) override;
    void contentEnded() override;

private:
    enum class Level : char { Other, Sheet, Row, Cell };

    void add(const QString& text);

    bool m_hasDocument = false;
    // The elements open inside the root element, innermost last.
    std::vector<Level> m_open;
    // The text cell being read: its character data and its comment.
    bool m_inTextCell = false;
    QString m_cellText;
    QString m_cellComment;
    PlenarTextSet m_texts;
};
