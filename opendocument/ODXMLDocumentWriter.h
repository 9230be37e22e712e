#pragma once

#include <QByteArray>

#include <functional>
#include <utility>
#include <vector>

class ODXMLElement;

// A document written piece by piece, for members too large to stand whole as a tree or as
// one text: the tree's text, where each open element is followed, just before its closing
// tag, by what its filler appends a piece at a time. The bytes are those documentData()
// gives for the tree with the filled children in place.
class ODXMLDocumentWriter {
public:
    // Appends the next piece to `out`; false, appending nothing, once there is none left.
    using Filler = std::function<bool(QByteArray* out)>;

    ODXMLDocumentWriter(const ODXMLElement& root, std::vector<std::pair<const ODXMLElement*, Filler>> fillers);

    // Appends the next piece of the document; false once it is all written.
    bool next(QByteArray* out);

private:
    // The text between fillers: the filler of a piece comes after it.
    std::vector<QByteArray> m_pieces;
    std::vector<Filler> m_fillers;
    std::size_t m_piece = 0;
    bool m_filling = false;
};
