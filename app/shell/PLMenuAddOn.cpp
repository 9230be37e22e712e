/*
 * Copies menus and items, places an item by title, replaces a menu's contents and looks items up
 * by command. The two duplicate overloads call one another, so a whole menu tree is copied, each
 * menu copy owning its items and submenus, while the copied leaf items forward to the originals.
 */
#include "PLMenuAddOn.h"

#include <QAction>
#include <QMenu>

QAction* PLMenuAddOn::duplicate(const QAction* item, QWidget* parent)
{
    auto* copy = new QAction(parent);
    if (item->isSeparator()) {
        copy->setSeparator(true);
        return copy;
    }
    copy->setText(item->text());
    copy->setObjectName(item->objectName());
    copy->setShortcuts(item->shortcuts());
    copy->setData(item->data());
    copy->setIcon(item->icon());
    copy->setCheckable(item->isCheckable());
    // Marks such as whether the command works travel with the copy.
    for (const QByteArray& name : item->dynamicPropertyNames())
        copy->setProperty(name.constData(), item->property(name.constData()));
    // A submenu is copied under the same parent, since setMenu takes no ownership. A leaf forwards
    // its trigger to the original; the connection ends when either of the two is destroyed.
    if (QMenu* submenu = item->menu())
        copy->setMenu(duplicate(submenu, parent));
    else
        QObject::connect(copy, &QAction::triggered, item, &QAction::trigger);
    return copy;
}

QMenu* PLMenuAddOn::duplicate(const QMenu* menu, QWidget* parent)
{
    auto* copy = new QMenu(menu->title(), parent);
    copy->setObjectName(menu->objectName());
    for (QAction* item : menu->actions())
        copy->addAction(duplicate(item, copy));
    return copy;
}

void PLMenuAddOn::addItemSorted(QMenu* menu, QAction* item, int offset)
{
    const QList<QAction*> items = menu->actions();
    // With "Arial" and "Times" in the menu, "Courier" goes before "Times". A separator without
    // text compares lower and is passed over.
    for (int i = std::max(0, offset); i < items.size(); ++i) {
        if (QString::compare(items[i]->text(), item->text()) >= 0) {
            menu->insertAction(items[i], item);
            return;
        }
    }
    menu->addAction(item);
}

void PLMenuAddOn::setMenuItems(QMenu* menu, const QList<QAction*>& items)
{
    // removeAction deletes nothing: items taken out stay with their owners.
    while (!menu->actions().isEmpty())
        menu->removeAction(menu->actions().first());
    for (QAction* item : items)
        menu->addAction(item);
}

QAction* PLMenuAddOn::menuItemForAction(const QString& command, const QMenu* menu)
{
    return menu ? menuItemForAction(command, menu->actions()) : nullptr;
}

QAction* PLMenuAddOn::menuItemForAction(const QString& command, const QList<QAction*>& items)
{
    for (QAction* item : items) {
        if (QMenu* submenu = item->menu()) {
            if (QAction* found = menuItemForAction(command, submenu))
                return found;
        } else if (item->objectName() == command) {
            return item;
        }
    }
    return nullptr;
}
