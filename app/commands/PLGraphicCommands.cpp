#include "PLGraphicCommands.h"

#include "PLCommandRegistry.h"
#include "PLLocalizedFormat.h"

using V = PLMenuValidation;

void PLGraphicCommands::registerCommands(PLCommandRegistry& registry)
{
    // The commands themselves are still to come.
    registry.add("insertChart", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); });
    registry.add("insertImage", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf((s.cell || s.graphics > 0) && !s.locked);
    });
    registry.add("deleteGraphic", [](const V& v, bool nested) -> std::optional<V::Item> {
        const V::State& s = v.state();
        if (s.graphics == 0 || s.locked)
            return V::enabledIf(false);
        const char* title = s.graphics == 1 ? (nested ? "Graphic" : "Delete Graphic") : (nested ? "Graphics" : "Delete Graphics");
        return V::titled(true, PLLocalizedString(QString::fromLatin1(title)));
    });
    // Up the stack while the top-most selected one is not the sheet's top-most; down alike.
    for (const char* name : {"bringForward", "bringToFront"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> {
            const V::State& s = v.state();
            return V::enabledIf(!s.locked && s.graphics > 0 && !s.topmostSelected);
        });
    for (const char* name : {"sendBackward", "sendToBack"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> {
            const V::State& s = v.state();
            return V::enabledIf(!s.locked && s.graphics > 0 && !s.bottomSelected);
        });
    for (const char* name : {"alignGraphicsLeft", "alignGraphicsCenter", "alignGraphicsRight", "alignGraphicsTop",
                             "alignGraphicsMiddle", "alignGraphicsBottom", "flipHorizontally", "flipVertically"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> {
            return V::enabledIf(!v.state().locked && v.state().graphics > 0);
        });
    for (const char* name : {"distributeGraphicsHorizontally", "distributeGraphicsVertically"})
        registry.add(name, [](const V& v, bool) -> std::optional<V::Item> {
            return V::enabledIf(!v.state().locked && v.state().graphics > 1);
        });
}
