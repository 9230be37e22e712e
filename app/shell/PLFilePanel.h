#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The open and save panels, window-modal and without blocking. The completion receives the
// chosen path(s), empty when the user cancelled.
class PLFilePanel {
public:
    using SaveCompletion = std::function<void(const QString& path)>;
    using OpenCompletion = std::function<void(const QStringList& paths)>;

    // Proposes `proposedPath` (folder and name); the chosen name always ends in ".plenar".
    static void runSavePanel(QWidget* window, const QString& proposedPath, SaveCompletion completion);
    static void runOpenPanel(QWidget* window, OpenCompletion completion);
    // Pictures to insert: several files of the given types (lower-case extensions), chosen
    // with "Insert". Tests answer it as the open panel.
    static void runImagePanel(QWidget* window, const QStringList& types, OpenCompletion completion);
    // An export's panel: the chosen name always ends in `extension` ("pdf").
    static void runExportPanel(QWidget* window, const QString& proposedPath, const QString& extension,
                               SaveCompletion completion);

    // Tests choose without a dialog: the answerer sees the proposal and returns the choice.
    using SaveAnswerer = std::function<QString(const QString& proposedPath)>;
    using OpenAnswerer = std::function<QStringList()>;
    static void setSaveAnswererForTesting(SaveAnswerer answerer);
    static void setOpenAnswererForTesting(OpenAnswerer answerer);

    // The proposal with the native extension: "Book.xls" → "Book.plenar".
    static QString withNativeExtension(const QString& path);
    static QString withExtension(const QString& path, const QString& extension);
};
