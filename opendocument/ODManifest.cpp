#include "ODManifest.h"

#include "ODNamespaces.h"

ODManifest::ODManifest()
    : ODObject(QStringLiteral("manifest:manifest"))
{
    declareNamespaces(root(), {QStringLiteral("manifest")});
}

void ODManifest::addFileEntryWithMediaType(const QString& mediaType, const QString& fullPath)
{
    auto entry = makeRef<ODXMLElement>(QStringLiteral("manifest:file-entry"));
    entry->setAttribute(QStringLiteral("manifest:media-type"), mediaType.isNull() ? QStringLiteral("") : mediaType);
    entry->setAttribute(QStringLiteral("manifest:full-path"), fullPath.isNull() ? QStringLiteral("/") : fullPath);
    root()->addChild(entry);
}
