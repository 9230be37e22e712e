#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TSFunctionClass;
class TSParser;

class PLCommandRegistry;
class PLDocument;
class QAction;
class QMenuBar;

// The built-in functions offered by the menus: the ten function submenus of Insert > Function,
// each item typing its function into the cell input, and the function browser.
class PLFunctionCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
    // Fills the document window's function submenus with the names its workbook's parser
    // knows, translated where function names are.
    static void fillMenus(QMenuBar* bar, PLDocument* document);
    // Every item of the function submenus: each is validated as "insertFunction".
    static QList<QAction*> functionItems(const QMenuBar* bar);

    // The names of the built-in functions whose category shares a bit with `mask` (every
    // function for a negative mask), sorted without regard to case.
    static QStringList functionsForCategory(int mask);
    // The same from a parser's table of names, in the order a reader of `language` expects
    // (the program's language when empty), case aside.
    static QStringList functionsForCategory(const QHash<QString, const TSFunctionClass*>& table, int mask,
                                            const QString& language = QString());
    // The names a parser takes back, translated where function names are; without a parser,
    // the built-in functions under the names of the default locale.
    static QHash<QString, const TSFunctionClass*> functionTable(const TSParser* parser);
    // Sorts function names as the submenus and the function browser list them.
    static void sortFunctionNames(QStringList& names, const QString& language = QString());
    // The category masks of the ten function submenus, in the menus' order.
    static QList<int> functionCategoryMasks();
    // Starts cell input when none runs and types the function's name with its opening
    // bracket, after "=" when the input is not a formula yet.
    static void insertFunctionWithName(PLDocument* document, const QString& name);
};
