#pragma once

#include <QHash>
#include <QString>
#include <functional>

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

    // Connects a command that works: it runs through the document's guard (the
    // application's without a document), so that nothing it raises reaches the event loop.
    static void connectCommand(const QHash<QString, QAction*>& actions, const char* command, PLDocument* document,
                               std::function<void()> run);

    // The ten function categories of Insert > Function, in the menu's order.
    static const QStringList& functionCategories();
};
