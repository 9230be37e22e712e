#pragma once

#include "RefCounted.h"

#include <QString>

class ODContent;
class ODManifest;
class ODMeta;
class ODStyles;

// An OpenDocument package: manifest, meta, content and styles, saved as a zip archive
// with "mimetype" first and stored. Filled by its caller, saved once.
class ODDocument : public RefCounted {
public:
    ~ODDocument() override;

    ODManifest* manifest() const { return m_manifest.get(); }
    ODMeta* meta() const { return m_meta.get(); }
    ODContent* content() const { return m_content.get(); }
    ODStyles* styles() const { return m_styles.get(); }

    const QString& mimetype() const { return m_mimetype; }
    const QString& rootMediaType() const { return m_rootMediaType; }

    // Runs the compile passes (they give every style its final name) and writes the
    // package. False when it could not be written, with the reason in error.
    bool saveDocumentToPath(const QString& path, QString* error = nullptr);

protected:
    ODDocument(const Ref<ODContent>& content, const QString& mimetype, const QString& rootMediaType);

private:
    Ref<ODManifest> m_manifest;
    Ref<ODMeta> m_meta;
    Ref<ODContent> m_content;
    Ref<ODStyles> m_styles;
    QString m_mimetype;
    QString m_rootMediaType;
};
