#pragma once

#include "RefCounted.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class TSDocument;
class TSLoaderProtocol;

// Where the document meets the engine's readers and the native writer: the readers of
// foreign formats are called with the document as their delegate so that their progress
// and warnings reach it; everything else goes through the workbook's reader dispatch.
class PLWorkbookFiles {
public:
    // A workbook read from `path`, or null with the reader's error dictionary
    // ({"reason", "detail"}) filled when it gave one.
    static Ref<TSDocument> read(const QString& path, const QString& type, TSLoaderProtocol* delegate, QVariantMap* error);
    // A sheet read from another format ends where its data ends: each gets the room a new
    // sheet has (the preferences' columns and rows) beyond its data, or dynamic size when
    // new sheets have it, so that the next row can be typed. Not undoable.
    static void giveRoomToGrow(TSDocument* model);

    // Writes the native package; false with `reason` filled when it could not. The previous
    // package at `path` stays until the new one is complete.
    using Writer = std::function<bool(TSDocument* model, const QString& path, bool autosave, TSLoaderProtocol* delegate, QString* reason)>;
    static bool write(TSDocument* model, const QString& path, bool autosave, TSLoaderProtocol* delegate, QString* reason);
    // Replaces the writer (tests); an empty one restores the engine's.
    static void setWriter(Writer writer);
};
