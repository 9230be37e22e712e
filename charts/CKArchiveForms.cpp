#include "CKArchiveForms.h"

#include "ObjectVariant.h"

namespace {
const QString fontAttributeKey = QStringLiteral("NSFont");
const QString colorAttributeKey = QStringLiteral("NSColor");
} // namespace

QVariant archivedTextAttributes(const CKTextAttributes& attributes, std::vector<Ref<RefCounted>>& keep)
{
    QVariantMap dictionary;
    auto font = makeRef<ArchivedFont>(attributes.font);
    keep.push_back(font);
    dictionary.insert(fontAttributeKey, objectVariant(font.get()));
    if (attributes.color.isValid()) {
        auto color = makeRef<ArchivedColor>(attributes.color);
        keep.push_back(color);
        dictionary.insert(colorAttributeKey, objectVariant(color.get()));
    }
    return dictionary;
}

CKTextAttributes textAttributesFromArchive(const QVariant& value)
{
    const QVariantMap dictionary = value.toMap();
    CKTextAttributes attributes;
    if (auto* font = variantObject<ArchivedFont>(dictionary.value(fontAttributeKey)))
        attributes.font = font->font();
    if (auto* color = variantObject<ArchivedColor>(dictionary.value(colorAttributeKey)))
        attributes.color = color->color();
    return attributes;
}

CKValue numberFromArchive(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        return CKValue();
    }
}

