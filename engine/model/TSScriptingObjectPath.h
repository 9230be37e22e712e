#pragma once

#include <QString>
#include <memory>

// How a script names an object: by name or by unique identifier under a key of its
// container ("sheets" of a document, "cells" of a sheet). A plain value for whatever
// scripting host the application runs.
struct TSScriptingObjectPath {
    enum Form { Name, UniqueID };
    Form form = Name;
    // The scripting class of the container and the container's own path (null for the
    // application at the top).
    QString containerClass;
    std::shared_ptr<const TSScriptingObjectPath> container;
    QString key;
    QString value;
};
