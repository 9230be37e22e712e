/*
 * Fills the function submenus with one item per built-in function and registers the commands that
 * validate those items and open the function browser. The names come from a parser's table, are
 * filtered by category bits and sorted by the rules of a language; a triggered item hands its name
 * to the document, which types it. The mask list and PLMainMenu's category names are paired by
 * position, so their orders must agree.
 */
#include "PLFunctionCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLFormulaController.h"
#include "PLMainMenu.h"
#include "StringTable.h"
#include "TSDocument.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <QAction>
#include <QCollator>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using V = PLMenuValidation;

namespace {

// Has to match the command name registered below, since the items are validated under it.
const QString FunctionItemName = QStringLiteral("insertFunction");

} // namespace

QList<int> PLFunctionCommands::functionCategoryMasks()
{
    using R = TSFunctionRegistry;
    return {R::Mathematics, R::Trigonometry, R::Financial, R::Statistics, R::MatrixAndLookup,
            R::DateAndTime, R::Text, R::Logical, R::Spreadsheet, R::Information};
}

QStringList PLFunctionCommands::functionsForCategory(int mask)
{
    return functionsForCategory(TSFunctionRegistry::functionTableWithLocale({}), mask);
}

QStringList PLFunctionCommands::functionsForCategory(const TSFunctionTable& table, int mask, const QString& language)
{
    QStringList names;
    // One shared bit is enough, so a function whose category holds two bits appears in both
    // submenus. A negative mask skips the test.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (mask < 0 || (it.value()->functionCategory() & mask))
            names.append(it.key());
    // The table is a hash and yields its keys in no useful order, so the sort is what makes the
    // list stable.
    sortFunctionNames(names, language);
    return names;
}

void PLFunctionCommands::sortFunctionNames(QStringList& names, const QString& language)
{
    // Translated names hold accents and other letters that code order would put after Z.
    QCollator collator(QLocale(language.isEmpty() ? StringTable::currentLanguage() : language));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case are equal to the collator; the plain comparison then decides,
    // so SUM comes before sum whatever order the hash gave.
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

TSFunctionTable PLFunctionCommands::functionTable(const TSParser* parser)
{
    return parser ? parser->functions() : TSFunctionRegistry::functionTableWithLocale(TSLocale::defaultLocale());
}

void PLFunctionCommands::insertFunctionWithName(PLDocument* document, const QString& name)
{
    if (!document || !document->commandSelection())
        return;
    document->insertFunctionWithName(name);
}

void PLFunctionCommands::fillMenus(QMenuBar* bar, PLDocument* document)
{
    QPointer<PLDocument> guard(document);
    // The titles are the names the document's parser takes back when an item types them.
    const TSFunctionTable table = functionTable(document && document->document() ? document->document()->parser() : nullptr);
    const QList<int> masks = functionCategoryMasks();
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (int i = 0; i < masks.size() && i < PLMainMenu::functionCategories().size(); ++i) {
        auto* menu = bar->findChild<QMenu*>(PLMainMenu::functionCategories()[i]);
        if (!menu)
            continue;
        // Items are appended to what the submenu already holds, so this is meant for a bar whose
        // submenus are not filled yet.
        for (const QString& name : functionsForCategory(table, masks[i])) {
            QAction* item = menu->addAction(name);
            item->setObjectName(FunctionItemName);
            item->setData(name);
            PLMenuValidation::setWorks(item, true);
            QObject::connect(item, &QAction::triggered, document, [guard, name] {
                if (guard)
                    guard->perform([&] { insertFunctionWithName(guard, name); });
            });
        }
        // A submenu left without an item cannot be opened.
        menu->setEnabled(!menu->isEmpty());
    }
}

QList<QAction*> PLFunctionCommands::functionItems(const QMenuBar* bar)
{
    QList<QAction*> items;
    for (const QString& category : PLMainMenu::functionCategories())
        if (const auto* menu = bar->findChild<QMenu*>(category))
            items.append(menu->actions());
    return items;
}

void PLFunctionCommands::registerCommands(PLCommandRegistry& registry)
{
    // Every item of the function submenus has this name; the submenus connect them.
    registry.add("insertFunction", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); });
    registry.add("showFunctionBrowser", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); },
                 [](PLDocument* d) {
                     // One browser serves every document, so it is given the current document's
                     // parser before it shows.
                     PLFormulaController* browser = PLFormulaController::sharedInstance();
                     browser->setParser(d && d->document() ? d->document()->parser() : nullptr);
                     browser->showWindow(d);
                 });
}
