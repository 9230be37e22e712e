/*
 * Pairs a name with a shared resource, picks the PDF or image class from the data's first bytes,
 * and carries both fields through copying and keyed archiving, each time after the base class has
 * done its part.
 */
#include "TSNamedGraphic.h"

#include "TSImageObject.h"
#include "TSPDFObject.h"
#include "TSResource.h"

namespace {
const QString KeyName = QStringLiteral("name");
const QString KeyResource = QStringLiteral("resource");
} // namespace

TSNamedGraphic::TSNamedGraphic() = default;
TSNamedGraphic::~TSNamedGraphic() = default;

Ref<TSNamedGraphic> TSNamedGraphic::graphicObjectNamed(const QString& name, TSResource* resource)
{
    if (resource && resource->data().startsWith("%PDF-1."))
        if (Ref<TSPDFObject> pdf = TSPDFObject::pdfObjectWithName(name, resource))
            return pdf;
    // Reached with a null resource, with other leading bytes, or when the PDF factory returned
    // null.
    return TSImageObject::imageObjectWithName(name, resource);
}

void TSNamedGraphic::setResource(TSResource* resource)
{
    m_resource = resource;
}

void TSNamedGraphic::copyGraphicTo(TSGraphicObject* copy) const
{
    TSGraphicObject::copyGraphicTo(copy);
    // The cast is unchecked, so the copy must already be a TSNamedGraphic; it then shares this
    // graphic's resource.
    auto* named = static_cast<TSNamedGraphic*>(copy);
    named->setName(m_name);
    named->setResource(m_resource.get());
}

QStringList TSNamedGraphic::archiveClassChain() const
{
    QStringList chain{archiveClassName()};
    // Keeps the name from appearing twice when the object archives as TSNamedGraphic itself.
    if (chain.first() != QLatin1String("TSNamedGraphic"))
        chain << QStringLiteral("TSNamedGraphic");
    chain << QStringLiteral("TSGraphicObject") << QStringLiteral("NSObject");
    return chain;
}

void TSNamedGraphic::encodeWithCoder(KeyedArchiver& coder) const
{
    TSGraphicObject::encodeWithCoder(coder);
    // A null name is left out, while an empty one is still written.
    if (!m_name.isNull())
        coder.encodeString(m_name, KeyName);
    if (m_resource)
        coder.encodeObject(m_resource.get(), KeyResource);
}

void TSNamedGraphic::initWithCoder(KeyedUnarchiver& coder)
{
    TSGraphicObject::initWithCoder(coder);
    m_name = coder.decodeString(KeyName);
    setResource(coder.decodeObjectOfClass<TSResource>(KeyResource));
}
