#pragma once

#include <QString>

class QAction;
class QMenu;
class QObject;
class QWidget;

// Copies of menus and items (the edit view's context menus repeat main-menu items), items
// inserted in title order, and the look-up of an item by its command.
class PLMenuAddOn {
public:
    // A new item with the same title, command, shortcut, tag and icon that runs the
    // original's command; a separator gives a separator. Its submenu is copied too. The
    // check mark and the enabled state are not copied.
    static QAction* duplicate(const QAction* item, QWidget* parent);
    static QMenu* duplicate(const QMenu* menu, QWidget* parent);
    // Before the first item at `offset` or later whose title compares greater than or equal
    // to the new one's; at the end when there is none.
    static void addItemSorted(QMenu* menu, QAction* item, int offset);
    // Empties the menu and adds the items in order (none for an empty list).
    static void setMenuItems(QMenu* menu, const QList<QAction*>& items);
    // The first item with the command, depth first; an item with a submenu never matches
    // itself, and a hit in a submenu ends the search.
    static QAction* menuItemForAction(const QString& command, const QMenu* menu);
    static QAction* menuItemForAction(const QString& command, const QList<QAction*>& items);
};
