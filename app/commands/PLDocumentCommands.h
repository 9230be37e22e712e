#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class PLDocument;
class QAction;
class QColor;
class QMenuBar;

// The document commands of the menus that act on the active view's selection: deleting,
// inserting and filling cells, lines and flags, the style clipboard, colours from the colour
// panel and the function submenus.
class PLDocumentCommands {
public:
    // Connects the items of these commands, fills the function submenus and keeps the items'
    // state current as the selection changes.
    static void connectMenu(const QHash<QString, QAction*>& actions, QMenuBar* bar, PLDocument* document);

    // Copy Style: the current cell's style goes to the application's style clipboard.
    static void copyStyle(PLDocument* document);
    // Paste Style: the held style onto the selection, one undo step "Paste Style".
    static void pasteStyle(PLDocument* document);
    // A colour chosen in the colour panel: the text or the background of the selection, as
    // the panel's switch says.
    static void applyColor(PLDocument* document, const QColor& color, bool text);

    // The names of the built-in functions whose category shares a bit with `mask` (every
    // function for a negative mask), sorted without regard to case.
    static QStringList functionsForCategory(int mask);
    // The category masks of the ten function submenus, in the menus' order.
    static QList<int> functionCategoryMasks();
    // Starts cell input when none runs and types the function's name with its opening
    // bracket, after "=" when the input is not a formula yet.
    static void insertFunctionWithName(PLDocument* document, const QString& name);
};
