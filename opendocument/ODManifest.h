#pragma once

#include "ODObject.h"

// "META-INF/manifest.xml": one file entry per package member that needs one.
class ODManifest : public ODObject {
public:
    ODManifest();

    // A null media type is written empty, a null path as the package root "/".
    void addFileEntryWithMediaType(const QString& mediaType, const QString& fullPath);
};
