#pragma once

#include "ODObject.h"
#include "ODXMLDocumentWriter.h"

#include <utility>
#include <vector>

class ODStyles;

// "content.xml": "office:scripts", then "office:body" with the body element.
class ODContent : public ODObject {
public:
    explicit ODContent(const Ref<ODXMLElement>& bodyElement);
    ~ODContent() override;

    ODXMLElement* bodyElement() const { return m_bodyElement.get(); }

    // Save passes, run in this order around the styles document's own pass.
    virtual void compileStyles(ODStyles* styles);
    virtual void compileContent();
    // The elements whose later children are made while the member is written, each with
    // what makes them (ODXMLDocumentWriter); none unless a subclass has such elements.
    virtual std::vector<std::pair<const ODXMLElement*, ODXMLDocumentWriter::Filler>> streamedElements();

private:
    Ref<ODXMLElement> m_bodyElement;
};
