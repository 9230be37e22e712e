#include "PLSheetCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "TSSheet.h"

using V = PLMenuValidation;

namespace {

std::optional<V::Item> unlocked(const V& v, bool)
{
    return V::enabledIf(!v.state().locked);
}

} // namespace

void PLSheetCommands::registerCommands(PLCommandRegistry& registry)
{
    // Insert, delete, rename, duplicate and the size dialog are still to come.
    registry.add("insertSheet", [](const V&, bool) -> std::optional<V::Item> { return V::titled(true, PLLocalizedString(QStringLiteral("Sheet"))); });
    registry.add("deleteSheet", [](const V& v, bool) -> std::optional<V::Item> {
        return V::titled(!v.state().locked, PLLocalizedString(QStringLiteral("Sheet")));
    });
    registry.add("renameSheet", unlocked);
    registry.add("duplicateSheet", unlocked);
    registry.add("sheetSize", unlocked);
    registry.add("sheetDynamicSize", [](const V& v, bool) -> std::optional<V::Item> {
        V::Item item = V::enabledIf(!v.state().locked);
        item.state = v.state().sheet && v.state().sheet->isDynamicSize() ? V::On : V::Off;
        return item;
    });
    // Enabled on a locked sheet too: it is how the sheet is unlocked.
    registry.add("sheetLocked", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        V::Item item = V::titled(s.sheet != nullptr, PLLocalizedString(QStringLiteral("Locked")));
        if (s.sheet)
            item.state = s.locked ? V::On : V::Off;
        return item;
    });
    registry.add("previousSheet", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().sheetIndex > 0); },
                 [](PLDocument* d) { d->previousSheet(); });
    registry.add("nextSheet", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(s.sheetIndex >= 0 && s.sheetIndex < s.sheetCount - 1);
    }, [](PLDocument* d) { d->nextSheet(); });
}
