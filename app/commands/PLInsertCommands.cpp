/*
 * Carries out the menu commands that insert columns, rows or cells at the selection. Each command
 * first prepares the texts of a content loss warning and hands the insertion to
 * PLDocument::runWithLossWarning() as a callback, so the model is touched only from there. Column
 * and row insertions then go through insertLines(), which names the undo step, while cell
 * insertions run guarded under one fixed name. insertColumnsNow() and insertRowsNow() skip the
 * warning, so a caller using them directly must have dealt with it.
 */
#include "PLInsertCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"

using V = PLMenuValidation;

namespace {

// The warning's texts for one axis, then the insertion.
void insertWithWarning(PLDocument* document, bool columns)
{
    // Without a selection there is nowhere to insert, so no warning is raised either.
    if (!document->commandSelection())
        return;
    PLDocument::LossWarning warning{.columns = columns};
    if (columns) {
        warning.title = QStringLiteral("You will lose the content in the last column when you insert a new column!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last columns when you insert new columns!");
        warning.button = QStringLiteral("Insert Column");
        warning.pluralButton = QStringLiteral("Insert Columns");
    } else {
        warning.title = QStringLiteral("You will lose the content in the last row when you insert a new row!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last rows when you insert new rows!");
        warning.button = QStringLiteral("Insert Row");
        warning.pluralButton = QStringLiteral("Insert Rows");
    }
    // The callback captures by value, so it does not depend on this function's variables still
    // existing when it runs.
    document->runWithLossWarning(warning, [document, columns] {
        columns ? PLInsertCommands::insertColumnsNow(document) : PLInsertCommands::insertRowsNow(document);
    });
}

// Cells inserted with their rows' (columns') cells shifting right (down), after the same
// warning when that pushes content out of a fixed-size sheet.
void insertCellsWithWarning(PLDocument* document, bool right)
{
    if (!document->commandSelection())
        return;
    PLDocument::LossWarning warning{.columns = right, .cells = true};
    if (right) {
        warning.title = QStringLiteral("You will lose the content in the last column when you insert these cells!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last columns when you insert these cells!");
    } else {
        warning.title = QStringLiteral("You will lose the content in the last row when you insert these cells!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last rows when you insert these cells!");
    }
    // The button reads the same however many lines would lose content; only the titles differ in
    // number.
    warning.button = warning.pluralButton = QStringLiteral("Insert Cells");
    document->runWithLossWarning(warning, [document, right] {
        document->runGuarded({.undoName = QStringLiteral("Insert Cells")}, [right](TSSelection* s) {
            right ? s->insertCellsAndShiftCellsRight() : s->insertCellsAndShiftCellsDown();
        });
    });
}

// The lines inserted as one step named by their number, the selection recorded after it.
void insertLines(PLDocument* document, bool columns, const std::function<void(TSSelection*)>& insert)
{
    TSSelection* selection = document->commandSelection(false);
    if (!selection)
        return;
    // Only the ends along the inserted axis count: a selection from column 2 to column 4 is named
    // "Insert Columns", however many rows it spans.
    const bool one = columns ? selection->from().column == selection->to().column : selection->from().row == selection->to().row;
    const char* name = columns ? (one ? "Insert Column" : "Insert Columns") : (one ? "Insert Row" : "Insert Rows");
    document->runPlain({.undoName = QString::fromLatin1(name), .needsCell = false, .snapshot = PLDocument::Snapshot::After}, insert);
}

} // namespace

void PLInsertCommands::insertColumn(PLDocument* document)
{
    insertWithWarning(document, true);
}

void PLInsertCommands::insertRow(PLDocument* document)
{
    insertWithWarning(document, false);
}

void PLInsertCommands::insertColumnsNow(PLDocument* document)
{
    insertLines(document, true, [](TSSelection* s) {
        // Each insertion moves the columns from the index on: the new ones start at the
        // current cell's column.
        const int count = s->numberOfColumns();
        // Read once before the loop, so every insertion uses the same index even if the current
        // cell moves. With a count of 3 and current column 3, the new columns are 3, 4 and 5, and
        // the old column 3 ends up as column 6.
        const int at = s->current().column;
        for (int i = 0; i < count; ++i)
            s->sheet()->insertColumnAtIndex(at);
    });
}

void PLInsertCommands::insertRowsNow(PLDocument* document)
{
    insertLines(document, false, [](TSSelection* s) {
        // The new rows take the selected rows' places, whatever the current cell, and the
        // rows below move once.
        const int first = std::max(s->from().row, 0);
        // Rows 2 to 4 give three new rows at index 2, and the old row 2 becomes row 5. A negative
        // start counts as row 0, so -1 to 3 inserts four rows; if the end is negative too, nothing
        // is inserted.
        if (s->to().row >= first)
            s->sheet()->insertRowsAtIndex(first, s->to().row - first + 1);
    });
}

void PLInsertCommands::registerCommands(PLCommandRegistry& registry)
{
    // The first argument picks the axis, true for columns and false for rows, and has to match the
    // command registered with it.
    registry.add("insertColumn", [](const V& v, bool nested) -> std::optional<V::Item> { return v.lineCommandItem(true, true, nested); },
                 insertColumn);
    registry.add("insertRow", [](const V& v, bool nested) -> std::optional<V::Item> { return v.lineCommandItem(false, true, nested); },
                 insertRow);
    auto shiftRule = [](const V& v, bool) -> std::optional<V::Item> {
        // Needs an unlocked cell and a selection whose start is set on at least one axis; with
        // both column and row negative the command is disabled.
        return V::enabledIf(v.cellUnlocked() && (v.state().from.column >= 0 || v.state().from.row >= 0));
    };
    // The shared rule knows nothing of the direction; the flag alone decides it, both for the
    // shift and for the axis the warning speaks of.
    registry.add("insertCellsAndShiftCellsRight", shiftRule, [](PLDocument* d) { insertCellsWithWarning(d, true); });
    registry.add("insertCellsAndShiftCellsDown", shiftRule, [](PLDocument* d) { insertCellsWithWarning(d, false); });
}
