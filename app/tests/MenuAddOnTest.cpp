/*
 * Checks the menu helpers on menus built in memory, without a document or a main window, and then
 * the shared colour panel. Actions are found by their object name, which item() fills with a
 * command, while titles() turns a menu into a list that can be compared in one step. The panel
 * outlives a test, so its test ends by putting the text switch back.
 */
#include "PLColorPanel.h"
#include "PLMenuAddOn.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The object name carries the command that menuItemForAction() looks for; without a command the
// title takes its place.
QAction* item(QMenu* menu, const QString& title, const QString& command = {})
{
    QAction* action = menu->addAction(title);
    action->setObjectName(command.isEmpty() ? title : command);
    return action;
}

// Separators are listed as "-" and so keep their position: the menu of the first test reads Bold,
// -, Fill, which puts the submenu at index 2.
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

} // namespace

TEST(MenuAddOn, ADuplicatedMenuHasAnIndependentSubmenuWithEqualItemsThatRunTheOriginals)
{
    QWidget owner;
    QMenu menu(QStringLiteral("Format"));
    QAction* bold = item(&menu, QStringLiteral("Bold"), QStringLiteral("bold"));
    // The original is checked and disabled, the opposite of a new action, so the checks below can
    // tell that the copy takes over the shortcut but not these two states.
    bold->setCheckable(true);
    bold->setChecked(true);
    bold->setEnabled(false);
    bold->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    menu.addSeparator();
    QMenu* fill = menu.addMenu(QStringLiteral("Fill"));
    item(fill, QStringLiteral("Down"), QStringLiteral("fillDown"));

    QMenu* copy = PLMenuAddOn::duplicate(&menu, &owner);
    EXPECT_EQ(titles(copy), titles(&menu));
    QAction* boldCopy = copy->actions()[0];
    EXPECT_EQ(boldCopy->shortcut(), bold->shortcut());
    EXPECT_FALSE(boldCopy->isChecked());
    EXPECT_TRUE(boldCopy->isEnabled());
    QMenu* fillCopy = copy->actions()[2]->menu();
    ASSERT_NE(fillCopy, nullptr);
    EXPECT_NE(fillCopy, fill);
    EXPECT_EQ(titles(fillCopy), QStringList{QStringLiteral("Down")});
    // Changing the copy leaves the original as it was.
    fillCopy->addAction(QStringLiteral("Right"));
    EXPECT_EQ(fill->actions().size(), 1);

    // The spy listens to the original item while the copy is triggered, so a count of 1 shows that
    // the copy passes the call on exactly once.
    QSignalSpy ran(fill->actions()[0], &QAction::triggered);
    fillCopy->actions()[0]->trigger();
    EXPECT_EQ(ran.count(), 1);
}

TEST(MenuAddOn, SortedInsertionKeepsTheItemsBeforeTheOffset)
{
    QMenu menu;
    // The titles are unsorted on purpose, so a helper that sorted the whole menu would fail.
    for (const char* title : {"Zeta", "Omega", "Beta", "Delta"})
        item(&menu, QString::fromLatin1(title));
    // Offset 2 leaves Zeta and Omega alone: Alpha goes before Beta, and Gamma passes Alpha, Beta
    // and Delta to the end. Zulu starts at 0 and sorts after every title, so it comes last.
    PLMenuAddOn::addItemSorted(&menu, new QAction(QStringLiteral("Alpha"), &menu), 2);
    PLMenuAddOn::addItemSorted(&menu, new QAction(QStringLiteral("Gamma"), &menu), 2);
    PLMenuAddOn::addItemSorted(&menu, new QAction(QStringLiteral("Zulu"), &menu), 0);
    EXPECT_EQ(titles(&menu), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Omega"), QStringLiteral("Alpha"),
                                          QStringLiteral("Beta"), QStringLiteral("Delta"), QStringLiteral("Gamma"),
                                          QStringLiteral("Zulu")}));
}

TEST(MenuAddOn, TheLookUpSearchesSubmenusFirstAndSubmenuItemsNeverMatchThemselves)
{
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("Text"));
    // The submenu's own action gets the same name as the item inside it, yet the look-up must
    // return the item.
    sub->menuAction()->setObjectName(QStringLiteral("alignLeft"));
    QAction* inner = item(sub, QStringLiteral("Align Left"), QStringLiteral("alignLeft"));
    item(&menu, QStringLiteral("Left again"), QStringLiteral("alignLeft"));
    EXPECT_EQ(PLMenuAddOn::menuItemForAction(QStringLiteral("alignLeft"), &menu), inner);
    EXPECT_EQ(PLMenuAddOn::menuItemForAction(QStringLiteral("missing"), &menu), nullptr);

    QAction a(QStringLiteral("One")), b(QStringLiteral("Two"));
    // The new list replaces what the submenu held, and an empty list leaves it without items.
    PLMenuAddOn::setMenuItems(sub, {&a, &b});
    EXPECT_EQ(titles(sub), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    PLMenuAddOn::setMenuItems(sub, {});
    EXPECT_TRUE(sub->actions().isEmpty());
}

TEST(ColorPanel, TheToggleShowsAndHidesAndTheSwitchSaysTextOrBackground)
{
    PLColorPanel& colors = PLColorPanel::shared();
    EXPECT_EQ(colors.toggleTitle(), QStringLiteral("Show Colors"));
    colors.toggle();
    EXPECT_TRUE(colors.isVisible());
    EXPECT_EQ(colors.toggleTitle(), QStringLiteral("Hide Colors"));
    colors.toggle();
    EXPECT_FALSE(colors.isVisible());

    EXPECT_TRUE(colors.isTextColor());
    colors.setTextColor(false);
    EXPECT_FALSE(colors.isTextColor());
    colors.setAccessoryViewEnabled(false);
    EXPECT_FALSE(colors.isAccessoryViewEnabled());
    colors.setAccessoryViewEnabled(true);
    EXPECT_TRUE(colors.isAccessoryViewEnabled());
    // Later tests in the same process see this panel too, so the switch goes back to text.
    colors.setTextColor(true);
}
