#include "PLPlaceholderCommands.h"

#include "PLCommandRegistry.h"

using V = PLMenuValidation;

void PLPlaceholderCommands::registerCommands(PLCommandRegistry& registry)
{
    // Only while a page header or footer is being edited; the commands are still to come.
    for (const char* name : {"insertDateAndTime", "insertPageNumber", "insertPageCount"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().placeholderEditing); });
}
