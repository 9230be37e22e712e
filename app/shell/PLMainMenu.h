#pragma once

#include <QHash>
#include <QString>

class PLDocument;
class QAction;
class QMenu;
class QMenuBar;

// The menus of a document window: File, Edit, View, Insert, Format, Window and Help with
// every item the program will have. Items are named by their command; those whose command
// is not built yet are present and disabled.
class PLMainMenu {
public:
    // Fills the bar and connects the items that work to the document and the application.
    static QHash<QString, QAction*> build(QMenuBar* bar, PLDocument* document);
    // Brings the undo and redo items, revert and the window list up to date.
    static void validate(const QHash<QString, QAction*>& actions, PLDocument* document);

    // The ten function categories of Insert > Function, in the menu's order.
    static const QStringList& functionCategories();
};
