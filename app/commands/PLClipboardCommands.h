#pragma once

#include <QStringList>

class PLCommandRegistry;
class PLDocument;
class TSPasteboard;
class TSSelection;

// The Edit menu's clipboard commands: cut, copy, paste, paste special and copy special of
// the active view's cells (PLDocumentClipboard.cpp, beside this file, holds their work and
// their dialogs) or of its selected graphics, duplicate of graphics or of whole columns or
// rows, and select all.
class PLClipboardCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // --- The graphic halves, while no cell is current
    // The one selected graphic onto the clipboard, and off the sheet for cut ("Cut").
    static bool cutGraphic(PLDocument* document);
    static bool copyGraphic(PLDocument* document);
    // A graphic, chart, picture, PDF document or list of image files from the clipboard,
    // at the current cell (else the visible top-left one), selected, named "Paste"; a
    // picture that came with live-link data keeps it.
    static void pasteGraphics(PLDocument* document);
    // The clipboard types paste makes a graphic of, in the order it prefers them.
    static QStringList graphicPasteboardTypes();
    // The local files a file list on the pasteboard names.
    static QStringList pasteboardFilePaths(const TSPasteboard* pasteboard);

    // Copies of the selected graphics 10 points right and down, else whole rows or columns
    // (after the loss warning on a fixed-size sheet).
    static void duplicate(PLDocument* document);
    static void duplicateSelection(PLDocument* document, TSSelection* selection);
    // Every cell of the sheet while a cell is current; else every graphic of the sheet.
    static void selectAll(PLDocument* document);
};
