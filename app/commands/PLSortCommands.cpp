/*
 * Sorts the selected range by the criteria chosen in a dialog. sort() hands the selection to the
 * controller and, if the dialog ends with 1, runs the row or column sort through the document as a
 * step named "Sort".
 */
#include "PLSortCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLSortController.h"
#include "TSSelection.h"
#include "TSSortDescriptor.h"

using V = PLMenuValidation;

void PLSortCommands::sort(PLDocument* document)
{
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return;
    auto* dialog = new PLSortController(document->mainWindow());
    dialog->setSelection(selection);
    document->runSheet(dialog, [document, dialog](int code) {
        if (code == 1) {
            const bool rows = dialog->sortRows();
            const QList<TSSortDescriptor> descriptors = dialog->sortDescriptors();
            // The sort works on the selection handed in here, not on the one the dialog was opened
            // with.
            document->runPlain({.undoName = QStringLiteral("Sort"), .snapshot = PLDocument::Snapshot::After},
                               [rows, &descriptors](TSSelection* s) {
                                   rows ? s->sortRowsBySortDescriptors(descriptors) : s->sortColumnsBySortDescriptors(descriptors);
                               });
        }
        // Done after cancelling too, once the descriptors have been read.
        dialog->setSelection(nullptr);
    });
}

void PLSortCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("sort", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.isRange()); },
                 sort);
}
