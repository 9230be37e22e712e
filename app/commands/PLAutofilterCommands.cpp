#include "PLAutofilterCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"

using V = PLMenuValidation;

PLAutofilterCommands* PLAutofilterCommands::of(PLDocument* document)
{
    if (PLAutofilterCommands* found = existing(document))
        return found;
    return new PLAutofilterCommands(document);
}

PLAutofilterCommands* PLAutofilterCommands::existing(PLDocument* document)
{
    return document ? document->findChild<PLAutofilterCommands*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PLAutofilterCommands::PLAutofilterCommands(PLDocument* document)
    : QObject(document)
{
}

void PLAutofilterCommands::registerCommands(PLCommandRegistry& registry)
{
    // The commands themselves are still to come.
    registry.add("autofilter", [](const V& v, bool) -> std::optional<V::Item> {
        V::Item item = V::enabledIf(v.cellUnlocked());
        item.state = v.state().autofilter ? V::On : V::Off;
        return item;
    });
    for (const char* sort : {"autofilterSortColumnAscending", "autofilterSortColumnDescending"})
        registry.add(sort, [](const V& v, bool) -> std::optional<V::Item> {
            return V::enabledIf(!v.state().locked && v.state().autofilterDataRows > 1);
        });
    registry.add("autofilterShowAllRows", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().autofilterFilters > 0 && !v.state().locked);
    });
}
