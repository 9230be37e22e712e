/*
 * Archives and restores a workbook's user data under a single key, and registers a factory at load
 * time through which an unarchiver creates this class for the workbook's archived name.
 */
#include "TSDocumentMetadataProxy.h"

#include "Exception.h"

namespace {

const QString UserDataKey = QStringLiteral("userData");

} // namespace

const QString TSDocumentMetadataProxy::ArchivedClassName = QStringLiteral("TSDocument");

void TSDocumentMetadataProxy::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodePropertyList(m_userData, UserDataKey);
}

void TSDocumentMetadataProxy::initWithCoder(KeyedUnarchiver& coder)
{
    const QVariant userData = coder.decodePropertyList(UserDataKey);
    // An invalid variant passes this check, and toMap() then gives an empty dictionary.
    if (userData.isValid() && userData.metaType() != QMetaType::fromType<QVariantMap>())
        throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("The workbook's user data is not a dictionary"));
    m_userData = userData.toMap();
}

namespace {

// This must stay below ArchivedClassName, which it reads: dynamic initialisation within a file
// follows the order of definition.
const bool proxyRegistered = [] {
    KeyedUnarchiver::registerClass(TSDocumentMetadataProxy::ArchivedClassName,
                                   []() -> Codable* { return new TSDocumentMetadataProxy; });
    return true;
}();

} // namespace
