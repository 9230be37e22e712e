#include "PLSortCommands.h"

#include "PLCommandRegistry.h"

using V = PLMenuValidation;

void PLSortCommands::registerCommands(PLCommandRegistry& registry)
{
    // The sort dialog is still to come.
    registry.add("sort", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.isRange()); });
}
