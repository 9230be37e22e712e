#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>

class AttributedString;
class PLCommandRegistry;
class PLDocument;
class PLNamedStyle;
class TSStyle;

// The workbook's library of named styles (PLStyleLibrary) and the commands that make, apply,
// rename, redefine and delete its entries, and the application's style clipboard: Copy
// Style and Paste Style. Library changes register their inverses on the document's undo
// manager and always name their step.
class PLNamedStyleCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // Applies a style to the selection: "Style at %@".
    static void setStyle(PLDocument* document, TSStyle* style);
    // The effective style of the current cell; null without one.
    static TSStyle* currentStyle(PLDocument* document);

    // The library's edits, each with its inverse.
    static void insertStyle(PLDocument* document, PLNamedStyle* entry, int index);
    static void removeStyle(PLDocument* document, PLNamedStyle* entry);
    static void addStyle(PLDocument* document, PLNamedStyle* entry);
    static void renameStyle(PLDocument* document, PLNamedStyle* entry, const QString& name);
    // The entry names the new style and every cell of every sheet that held the old one
    // takes the new one; one undo brings both back.
    static void replaceNamedStyle(PLDocument* document, PLNamedStyle* entry, TSStyle* style);

    // The commands on an entry by its row; a row outside the library does nothing.
    static void redefineStyleAtIndex(PLDocument* document, int index);
    static void deleteStyleAtIndex(PLDocument* document, int index);
    static void useStyleAtIndexForNewSheets(PLDocument* document, int index);
    // Stores the style for sheets made from now on in any workbook (null: the built-in one).
    static void setDefaultStyleForNewSheets(PLDocument* document, TSStyle* style);

    // New Style: the alert when the current style has a name, else the dialog.
    static void newStyle(PLDocument* document);
    // The dialog's end: a new entry of that name for the style unless the name is taken.
    static void createStyle(PLDocument* document, const QString& name, TSStyle* style);
    // Whether a new entry may take this name: not empty and no entry has it.
    static bool validateName(PLDocument* document, const QString& name);

    static void deleteStyle(PLDocument* document);
    // Copy Style: the current cell's style and its name go to the application's clipboard.
    static void copyStyle(PLDocument* document);
    // Paste Style: the held style onto the selection; its name joins this library as an
    // entry of its own, with the style made this workbook's, unless the name is there.
    static void pasteStyle(PLDocument* document);
    // The row chosen in the styles drawer's table; -1 while it has none.
    static int selectedStylesTableRow(PLDocument* document);
    // Rename Style: the selected row's name is edited in place.
    static void renameSelectedStyle(PLDocument* document);
    // The inspector refresh: the drawer selects the entry of the selected cells' one style
    // (no row for several, or an unnamed one) and takes clicks only while there is a
    // current style.
    static void showSelectedStyles(PLDocument* document, const QList<Ref<TSStyle>>& styles, const TSStyle* current);
};
