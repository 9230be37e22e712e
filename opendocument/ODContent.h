#pragma once

#include "ODObject.h"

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

private:
    Ref<ODXMLElement> m_bodyElement;
};
