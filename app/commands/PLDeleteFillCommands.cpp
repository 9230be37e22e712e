#include "PLDeleteFillCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "TSSelection.h"

using V = PLMenuValidation;
using Step = PLDocument::CommandStep;

namespace {

void fill(PLDocument* document, const char* name, void (TSSelection::*fill)())
{
    // The menu item asks for a current cell already; the command itself does not.
    document->runGuarded({.undoName = QString::fromLatin1(name), .needsCell = false},
                         [fill](TSSelection* selection) { (selection->*fill)(); });
}

// The lines the selection spans, removed whatever rows (columns) it covers.
void deleteLines(PLDocument* document, bool columns)
{
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return;
    const bool one = (columns ? selection->numberOfColumns() : selection->numberOfRows()) == 1;
    const char* name = columns ? (one ? "Delete Column" : "Delete Columns") : (one ? "Delete Row" : "Delete Rows");
    document->runPlain({.undoName = QString::fromLatin1(name), .snapshot = PLDocument::Snapshot::After},
                       [columns](TSSelection* s) { columns ? s->deleteColumns() : s->deleteRows(); });
}

std::optional<V::Item> fillRows(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked() && v.isRange() && v.state().selection->numberOfRows() > 1);
}

std::optional<V::Item> fillColumns(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked() && v.isRange() && v.state().selection->numberOfColumns() > 1);
}

std::optional<V::Item> cellUnlocked(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked());
}

} // namespace

void PLDeleteFillCommands::fillDown(PLDocument* document)
{
    fill(document, "Fill Down", &TSSelection::fillDown);
}

void PLDeleteFillCommands::fillUp(PLDocument* document)
{
    fill(document, "Fill Up", &TSSelection::fillUp);
}

void PLDeleteFillCommands::fillRight(PLDocument* document)
{
    fill(document, "Fill Right", &TSSelection::fillRight);
}

void PLDeleteFillCommands::fillLeft(PLDocument* document)
{
    fill(document, "Fill Left", &TSSelection::fillLeft);
}

void PLDeleteFillCommands::deleteColumn(PLDocument* document)
{
    deleteLines(document, true);
}

void PLDeleteFillCommands::deleteRow(PLDocument* document)
{
    deleteLines(document, false);
}

void PLDeleteFillCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("deleteAll", [](const V& v, bool nested) -> std::optional<V::Item> {
        if (!v.cellUnlocked())
            return V::enabledIf(false);
        return V::titled(true, PLLocalizedString(QString::fromLatin1(nested ? "All" : "Delete All")));
    }, [](PLDocument* d) { d->runPlain({.undoName = QStringLiteral("Delete All at %@")}, [](TSSelection* s) { s->deleteAll(); }); });
    // On a locked sheet only unlocked cells lose their content.
    registry.add("deleteContent", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        if (v.cellUnlocked())
            return V::enabledIf(true);
        if (!s.cell)
            return V::enabledIf(false);
        const QList<bool>& flags = v.lockFlags();
        return V::enabledIf(!flags.isEmpty() && (!flags[0] || (flags.size() > 1 && !flags[1])));
    }, [](PLDocument* d) { d->deleteForward(); });
    registry.add("deleteFormat", cellUnlocked,
                 [](PLDocument* d) { d->runPlain({.undoName = QStringLiteral("Delete Format at %@")}, [](TSSelection* s) { s->deleteFormat(); }); });
    registry.add("deleteComment", cellUnlocked,
                 [](PLDocument* d) { d->runPlain({.undoName = QStringLiteral("Delete Comment at %@")}, [](TSSelection* s) { s->deleteComment(); }); });
    registry.add("deleteCellsAndShiftCellsLeft", cellUnlocked, [](PLDocument* d) {
        d->runGuarded({.undoName = QStringLiteral("Delete Cells")}, [](TSSelection* s) { s->deleteCellsAndShiftCellsLeft(); });
    });
    registry.add("deleteCellsAndShiftCellsUp", cellUnlocked, [](PLDocument* d) {
        d->runGuarded({.undoName = QStringLiteral("Delete Cells")}, [](TSSelection* s) { s->deleteCellsAndShiftCellsUp(); });
    });
    registry.add("deleteColumn", [](const V& v, bool nested) -> std::optional<V::Item> { return v.lineCommandItem(true, false, nested); },
                 deleteColumn);
    registry.add("deleteRow", [](const V& v, bool nested) -> std::optional<V::Item> { return v.lineCommandItem(false, false, nested); },
                 deleteRow);
    registry.add("fillDown", fillRows, fillDown);
    registry.add("fillUp", fillRows, fillUp);
    registry.add("fillRight", fillColumns, fillRight);
    registry.add("fillLeft", fillColumns, fillLeft);
    // The fill series dialog is still to come.
    registry.add("fillSeries", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.isRange()); });
}
