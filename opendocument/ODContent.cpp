#include "ODContent.h"

#include "ODNamespaces.h"

ODContent::ODContent(const Ref<ODXMLElement>& bodyElement)
    : ODObject(QStringLiteral("office:document-content"))
    , m_bodyElement(bodyElement)
{
    declareNamespaces(root(), {
        QStringLiteral("office"), QStringLiteral("style"), QStringLiteral("text"), QStringLiteral("table"),
        QStringLiteral("draw"), QStringLiteral("fo"), QStringLiteral("xlink"), QStringLiteral("dc"),
        QStringLiteral("meta"), QStringLiteral("number"), QStringLiteral("presentation"), QStringLiteral("svg"),
        QStringLiteral("chart"), QStringLiteral("dr3d"), QStringLiteral("math"), QStringLiteral("form"),
        QStringLiteral("script"), QStringLiteral("ooo"), QStringLiteral("ooow"), QStringLiteral("oooc"),
        QStringLiteral("dom"), QStringLiteral("xforms"), QStringLiteral("xsd"), QStringLiteral("xsi"),
        QStringLiteral("rpt"), QStringLiteral("rdfa"), QStringLiteral("field"), QStringLiteral("formx"),
        // Formulas in OpenFormula; error results carry LibreOffice's mark.
        QStringLiteral("of"), QStringLiteral("calcext"),
    });
    setAttribute(QStringLiteral("1.0"), QStringLiteral("office:version"));
    root()->addChild(makeRef<ODXMLElement>(QStringLiteral("office:scripts")));
    auto body = makeRef<ODXMLElement>(QStringLiteral("office:body"));
    body->addChild(Ref<ODXMLNode>(bodyElement.get()));
    root()->addChild(body);
}

ODContent::~ODContent() = default;

void ODContent::compileStyles(ODStyles* styles)
{
    Q_UNUSED(styles);
}

void ODContent::compileContent()
{
}

std::vector<std::pair<const ODXMLElement*, ODXMLDocumentWriter::Filler>> ODContent::streamedElements()
{
    return {};
}
