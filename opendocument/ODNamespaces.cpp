#include "ODNamespaces.h"

#include "ODXMLNode.h"

#include <QHash>

namespace {

const QHash<QString, QString>& namespaceNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("office"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0")},
        {QStringLiteral("style"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0")},
        {QStringLiteral("text"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0")},
        {QStringLiteral("table"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0")},
        {QStringLiteral("draw"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")},
        {QStringLiteral("fo"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")},
        {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
        {QStringLiteral("dc"), QStringLiteral("http://purl.org/dc/elements/1.1/")},
        {QStringLiteral("meta"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0")},
        {QStringLiteral("number"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")},
        {QStringLiteral("presentation"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:presentation:1.0")},
        {QStringLiteral("svg"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")},
        {QStringLiteral("chart"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:chart:1.0")},
        {QStringLiteral("dr3d"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0")},
        {QStringLiteral("math"), QStringLiteral("http://www.w3.org/1998/Math/MathML")},
        {QStringLiteral("form"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:form:1.0")},
        {QStringLiteral("script"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:script:1.0")},
        {QStringLiteral("manifest"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")},
        {QStringLiteral("ooo"), QStringLiteral("http://openoffice.org/2004/office")},
        {QStringLiteral("ooow"), QStringLiteral("http://openoffice.org/2004/writer")},
        {QStringLiteral("oooc"), QStringLiteral("http://openoffice.org/2004/calc")},
        {QStringLiteral("of"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:of:1.2")},
        {QStringLiteral("calcext"), QStringLiteral("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")},
        {QStringLiteral("dom"), QStringLiteral("http://www.w3.org/2001/xml-events")},
        {QStringLiteral("xforms"), QStringLiteral("http://www.w3.org/2002/xforms")},
        {QStringLiteral("xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema")},
        {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
        {QStringLiteral("rpt"), QStringLiteral("http://openoffice.org/2005/report")},
        {QStringLiteral("rdfa"), QStringLiteral("http://docs.oasis-open.org/opendocument/meta/rdfa#")},
        {QStringLiteral("field"), QStringLiteral("urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0")},
        {QStringLiteral("formx"), QStringLiteral("urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0")},
    };
    return names;
}

} // namespace

void declareNamespaces(ODXMLElement* element, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes)
        element->setAttribute(QLatin1String("xmlns:") + prefix, namespaceNames().value(prefix));
}
