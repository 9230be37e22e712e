#include "PLClipboardCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "TSCell.h"
#include "TSGraphicObject.h"
#include "TSSelection.h"
#include "TSSheet.h"

using V = PLMenuValidation;

void PLClipboardCommands::registerCommands(PLCommandRegistry& registry)
{
    // While a cell is edited the clipboard commands work on its text. Graphics are not cut,
    // copied or pasted yet.
    registry.add("cut", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().inputRunning || v.cellUnlocked());
    }, [](PLDocument* d) { d->cut(); });
    registry.add("copy", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().inputRunning || v.cellUnlocked());
    }, [](PLDocument* d) { d->copy(); });
    registry.add("paste", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(s.inputRunning || (v.cellUnlocked() && (s.clipboardBlock || s.clipboardText)));
    }, [](PLDocument* d) { d->paste(); });
    registry.add("pasteSpecial", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().inputRunning && v.cellUnlocked() && v.state().clipboardBlock);
    }, [](PLDocument* d) { d->pasteSpecial(); });
    registry.add("copySpecial", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().inputRunning && v.cellUnlocked());
    }, [](PLDocument* d) { d->copySpecial(); });
    // Whole columns or whole rows, not both.
    registry.add("duplicate", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(!s.locked && s.cell && ((s.from.column < 0) != (s.from.row < 0)));
    }, [](PLDocument* d) {
        d->runPlain({.undoName = QStringLiteral("Duplicate"), .snapshot = PLDocument::Snapshot::After},
                    [](TSSelection* s) { s->duplicate(); });
    });
    registry.add("selectAll", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().cell || v.state().graphics > 0);
    }, [](PLDocument* d) {
        // With graphics selected in place of cells, every graphic of the sheet joins them.
        PLEditView* view = d->editView();
        if (view && view->sheet() && !view->selectedGraphics().isEmpty()) {
            for (const Ref<TSGraphicObject>& graphic : view->sheet()->graphicObjects())
                if (!view->selectedGraphics().contains(graphic))
                    view->addSelectedGraphic(graphic.get(), true);
            return;
        }
        d->selectAllCells();
    });
    // The in-cell editor on the current cell: on a locked sheet only an unlocked cell.
    registry.add("editCell", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        if (!s.cell || s.inputRunning)
            return V::enabledIf(false);
        if (!s.locked)
            return V::enabledIf(true);
        const _TSPoint current = s.selection ? s.selection->current() : TSNotFoundPoint;
        const TSCell* cell = s.sheet && current != TSNotFoundPoint ? s.sheet->cellAtColumnIndex(current.column, current.row) : nullptr;
        return V::enabledIf(cell && !cell->isLocked());
    }, [](PLDocument* d) { d->editCell(); });
}
