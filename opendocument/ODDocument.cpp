#include "ODDocument.h"

#include "ODContent.h"
#include "ODManifest.h"
#include "ODMeta.h"
#include "ODStyles.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include <memory>

ODDocument::ODDocument(const Ref<ODContent>& content, const QString& mimetype, const QString& rootMediaType)
    : m_manifest(makeRef<ODManifest>())
    , m_meta(makeRef<ODMeta>())
    , m_content(content)
    , m_styles(makeRef<ODStyles>())
    , m_mimetype(mimetype)
    , m_rootMediaType(rootMediaType)
{
    m_manifest->addFileEntryWithMediaType(m_rootMediaType, QStringLiteral("/"));
    m_manifest->addFileEntryWithMediaType(QStringLiteral("text/xml"), QStringLiteral("content.xml"));
    m_manifest->addFileEntryWithMediaType(QStringLiteral("text/xml"), QStringLiteral("meta.xml"));
    m_manifest->addFileEntryWithMediaType(QStringLiteral("text/xml"), QStringLiteral("styles.xml"));
}

ODDocument::~ODDocument() = default;

bool ODDocument::saveDocumentToPath(const QString& path, QString* error)
{
    QString openError;
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path, &openError);

    m_content->compileStyles(m_styles.get());
    m_styles->compileStyles();
    m_content->compileContent();

    if (!archive) {
        if (error)
            *error = openError;
        return false;
    }
    // Readers identify the package by an uncompressed "mimetype" at the very start.
    if (!m_mimetype.isNull())
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("mimetype"), m_mimetype.toUtf8(), ZIPEntry::Stored));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("meta.xml"), m_meta->root()->documentData()));
    // The content, which holds the cells, is written as it is made.
    auto content = std::make_shared<ODXMLDocumentWriter>(*m_content->root(), m_content->streamedElements());
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"),
                                        ZIPEntry::Producer([content](QByteArray* out) { return content->next(out); })));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("styles.xml"), m_styles->root()->documentData()));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("META-INF/manifest.xml"), m_manifest->root()->documentData()));
    return archive->save(error);
}
