#pragma once

#include "RefCounted.h"
#include "TSTypes.h"

#include <QString>

class PLCommandRegistry;
class PLDocument;
class TSDocument;
class TSSheet;

// The commands on whole sheets: insert, delete, rename, duplicate, move and size, the dynamic
// size and lock flags, and moving to the previous or next sheet. Inserting, removing,
// duplicating, renaming and moving register their inverse on the workbook's undo manager
// themselves (the model does not), so that undo and redo also build and drop each pane's view
// of the sheet.
class PLSheetCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // A new, unnamed sheet as the new-sheet defaults say; it gets its name when inserted.
    static Ref<TSSheet> newSheet(TSDocument* workbook);

    // --- The menu commands, on the current sheet; the first three ask for a name.
    static void insertSheet(PLDocument* document);
    static void sheetName(PLDocument* document);
    static void duplicateSheet(PLDocument* document);
    static void deleteSheet(PLDocument* document);
    static void sheetSize(PLDocument* document);
    static void sheetLocked(PLDocument* document);
    static void sheetDynamicSize(PLDocument* document);

    // --- With undo; also for the inspector pane and scripting.
    // The sheet goes in at the index with its views in every pane and becomes current; its
    // name is made free by the workbook.
    static void insertNewSheet(PLDocument* document, TSSheet* sheet, int index);
    // Every pane that shows the sheet moves to its neighbour (the next one, else the one
    // before), then the sheet and its views go.
    static void removeSheet(PLDocument* document, TSSheet* sheet);
    // Renames after checking the name (trimmed, not blank, no other sheet's in any case),
    // with an alert when it is refused; the sheet's name afterwards, or null for none given.
    static QString renameSheet(PLDocument* document, TSSheet* sheet, const QString& name);
    // A copy of the sheet with its view state, right after it, made current.
    static void duplicateSheet(PLDocument* document, TSSheet* source, const QString& name);
    // `to` counts places before the sheet is taken out, as the workbook's move does.
    static void moveSheetFromIndex(PLDocument* document, int from, int to);
    // New last valid column (width) and row (height) indexes; the selection is clamped to
    // them first, and one undo brings back size, cells and selection.
    static void setSheetSize(PLDocument* document, TSSheet* sheet, _TSSize size);

    // "Rename to %@" with the name cut to 20 characters and "..." after.
    static QString renameUndoName(const QString& name);
};
