#include "PLNamedStyleCommands.h"

#include "AppController.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"

using V = PLMenuValidation;

void PLNamedStyleCommands::copyStyle(PLDocument* document)
{
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return;
    const _TSPoint current = selection->current();
    AppController::shared().setNamedStyle(selection->sheet()->styleAtColumnIndex(current.column, current.row));
}

void PLNamedStyleCommands::pasteStyle(PLDocument* document)
{
    Ref<TSStyle> style(AppController::shared().namedStyle());
    if (!style)
        return;
    document->runPlain({.undoName = QStringLiteral("Paste Style"), .snapshot = PLDocument::Snapshot::After},
                       [style](TSSelection* selection) { selection->setStyle(style.get()); });
}

int PLNamedStyleCommands::selectedStylesTableRow(PLDocument*)
{
    return -1;
}

void PLNamedStyleCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("copyStyle", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); }, copyStyle);
    registry.add("pasteStyle", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().namedStyleCopied && v.cellUnlocked());
    }, pasteStyle);
    // The library's commands are still to come. New Style needs at most one style selected,
    // which only an open menu asks.
    registry.add("newStyle", [](const V& v, bool) -> std::optional<V::Item> {
        if (v.closedMenus())
            return std::nullopt;
        return V::enabledIf(v.cellUnlocked() && v.styles().size() <= 1);
    });
    for (const char* name : {"renameStyle", "deleteStyle"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> {
            return V::enabledIf(!v.state().locked && v.state().stylesTableRow > 0);
        });
    registry.add("toggleStylesDrawer", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().stylesDrawerOpen, "Hide Styles Drawer", "Show Styles Drawer");
    }, [](PLDocument* d) { d->toggleStylesDrawer(); });
}
