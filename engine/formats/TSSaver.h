#pragma once

#include "TSRowCells.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>

class QIODevice;
class TSColumn;
class TSRow;
class TSCell;
class TSDocument;
class TSLoaderProtocol;
class TSSheet;
class TSStyle;

// Writes a workbook as a native package: a folder ending in ".plenar" holding "archiv" (the
// keyed archive of everything but the cells), "content.xml" (rows, columns and cells),
// "Resources" (embedded files) and, unless autosaving, "QuickLook/Thumbnail.jpg". Members
// of the previous version that the writer does not know are kept.
//
// saveDocument never puts a half-written package where the old one was: the new package is
// built under a fresh name beside the target and, once it is complete, swaps names with the
// old one in one step, so that a save cut short at any point leaves a whole package at the
// document's path. A failed save leaves the target as it was and says why in the user's
// words.
class TSSaver {
public:
    TSSaver(TSDocument* document, bool autosave, TSLoaderProtocol* delegate);
    ~TSSaver();
    TSSaver(const TSSaver&) = delete;
    TSSaver& operator=(const TSSaver&) = delete;

    static bool saveDocument(TSDocument* document, const QString& path, bool autosave, TSLoaderProtocol* delegate,
                             QVariantMap* error = nullptr);
    // Where the file system cannot swap two names, the old package is moved aside for a
    // moment; a save cut short then leaves no package at the path. This puts the old one
    // back; false when there is nothing to put back.
    static bool recoverInterruptedSave(const QString& path);
    // The previous version such a save left beside the path; empty when there is none.
    static QString interruptedSaveOf(const QString& path);

    // The steps of a save in order, as a test that stops a save midway sees them.
    enum class Step { FolderMade, ResourcesWritten, ContentWritten, ArchiveWritten, PreviewWritten, MovedAside, Replaced };
    static void setStepObserver(std::function<void(Step)> observer);

    // The whole package at a path where nothing is yet. On failure what was written stays.
    bool saveToPath(const QString& path);
    // The bytes of "content.xml".
    bool createContent();
    // The same, written to the device as it is made; false when the device fails.
    bool writeContent(QIODevice* device);
    const QByteArray& content() const { return m_content; }
    // The style's identifier in the file; -1 for none or a style the workbook does not list.
    int addStyle(const TSStyle* style) const;
    void setProgress(float progress);
    // {"reason", "detail"} of the last failure.
    const QVariantMap& error() const { return m_error; }

    // The package folder of the previous version that a save keeps foreign members of:
    // "…/Name~.plenar" beside the document when it exists, else the document's own package.
    static QString previousVersionPath(const QString& documentPath);

    static constexpr int Version = 10500;
    // Longest run of text in one text node of a cell.
    static constexpr int TextPieceLength = 999999;
    static const QString& contentHeader();
    static const QString& savingFailedReason();

private:
    // A cell of a row as it stands: made, or kept as its parts.
    struct CellSlot {
        int column;
        TSCell* cell;
        const TSRowCells::Parts* parts;
    };

    void writeSheet(QString& out, TSSheet* sheet, int index, int count);
    // The style a cell of the row and column takes without one of its own.
    static TSStyle* inheritedStyle(TSSheet* sheet, const TSRow* row, const TSColumn* column);
    // Turns the text into UTF-8 for the device of writeContent.
    void flushText(QString& text);
    bool fail(const QString& detail);
    // The failure an error number of the system stands for.
    bool fail(int error);
    bool replace(const QString& fresh, const QString& target);
    static void stepDone(Step step);
    void copyForeignMembers(const QString& packagePath);
    void writeThumbnail(const QString& packagePath);

    TSDocument* m_document;
    bool m_autosave;
    TSLoaderProtocol* m_delegate;
    QByteArray m_content;
    QIODevice* m_device = nullptr;
    bool m_written = true;
    QVariantMap m_error;
    // The folder the document is saved in, as failures name it.
    QString m_folder;
    float m_lastProgress = -1.0f;
};
