#pragma once

#include <QString>

// What the desktop hands the program as a document to open: a path, or a URI as the desktop
// entry's %U and the recently-used list pass them. file:// URIs are local paths with their
// percent escapes decoded; other schemes are refused with the reason in the user's words.
class PLFileArgument {
public:
    PLFileArgument() = delete;
    // The local path of `argument`; empty with `reason` set when it names no local file.
    static QString localPath(const QString& argument, QString* reason);
};
