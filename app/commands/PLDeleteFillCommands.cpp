/*
 * Clears, deletes and fills cells and carries out Go To. registerCommands pairs command names with
 * a validator that decides whether the menu item is enabled and a handler that acts on the
 * document. The handlers that change cells pass a lambda on TSSelection to the document's runPlain
 * or runGuarded together with the undo name. Fill Series and Go To first show a dialog through
 * runSheet and go on in its callback when the code is 1. Go To tries the parser first, then its
 * own reading of the text, and checks both corners against the sheet before it selects them.
 */
#include "PLDeleteFillCommands.h"

#include "PLAlert.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFillSeriesController.h"
#include "PLGoToDialog.h"
#include "PLLocalizedFormat.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSParser.h"
#include "TSReferenceSyntax.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoRegistrationOff.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using V = PLMenuValidation;
using Step = PLDocument::CommandStep;

namespace {

// The four fill commands differ only in the name and the member function handed in. Inside the
// body the parameter hides this function's own name, so the lambda calls the TSSelection method
// and does not recurse.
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
    // Counted before anything is removed, because the undo name has to be ready when the step
    // starts: three selected rows give "Delete Rows", one gives "Delete Row".
    const bool one = (columns ? selection->numberOfColumns() : selection->numberOfRows()) == 1;
    const char* name = columns ? (one ? "Delete Column" : "Delete Columns") : (one ? "Delete Row" : "Delete Rows");
    document->runPlain({.undoName = QString::fromLatin1(name), .snapshot = PLDocument::Snapshot::After, .refresh = false},
                       [columns](TSSelection* s) { columns ? s->deleteColumns() : s->deleteRows(); });
    // With no change registered the sheet is as it was, so neither the selection nor the inspector
    // needs attention.
    if (!document->changeRegistered())
        return;
    // A dynamic-size sheet has shrunk: the selection comes back inside it, and undo first
    // shows it where it now is.
    PLEditView* view = document->editView();
    TSSheet* sheet = view ? view->sheet() : nullptr;
    if (sheet && sheet->isDynamicSize()) {
        TSSelection* shown = view->selection();
        // maxColumns() and maxRows() are last indexes, not counts. If rows 0 to 9 remain, max is 9
        // and a selection at row 12 moves to row 9. The floor of 0 keeps a negative last index
        // from producing a negative position.
        const int max = std::max(columns ? sheet->maxColumns() : sheet->maxRows(), 0);
        // Clamps only the axis that lost lines. The point is taken by value, so the caller's copy
        // keeps its old position.
        const auto inside = [columns, max](_TSPoint p) {
            int& axis = columns ? p.column : p.row;
            axis = std::min(axis, max);
            return p;
        };
        // Read before the selection is set again below, since the range branch has to put this
        // cell back afterwards.
        const _TSPoint current = inside(shown->current());
        if (shown->isRange()) {
            const _TSPoint from = inside(shown->from());
            const _TSPoint to = inside(shown->to());
            view->setSelectionFrom(from, to);
            // Has to follow setSelectionFrom: the current cell of a range need not be one of the
            // two corners passed there.
            shown->setCurrent(current);
        } else {
            view->setSelectionTo(current);
        }
        // Has to come after the clamping; a snapshot taken before it could hold a position on a
        // line that no longer exists.
        document->snapshotCellSelection();
    }
    // Runs for fixed-size sheets too, and last, so that the inspector reads the selection in its
    // final place.
    document->updateInspector();
}

// The outcome of reading a reference by hand: the sheet it names and its two corners, which are
// equal for a single cell. The corners may lie outside the sheet; the caller checks that.
struct Target {
    TSSheet* sheet;
    _TSPoint from;
    _TSPoint to;
};

// The parser reads no reference past a sheet's last column or row: Go To reads one itself,
// to say that it lies outside the sheet.
std::optional<Target> referencePastTheEnd(QString text, TSSheet* active)
{
    TSSheet* sheet = active;
    // The last "!" separates sheet from cell, so a sheet name may itself contain one. For 'My
    // Sheet'!B3 the name becomes My Sheet once its quotes are off, and B3 is left to be read.
    // Without a "!" the active sheet is meant.
    if (const qsizetype bang = text.lastIndexOf(u'!'); bang >= 0) {
        QString name = text.left(bang).trimmed();
        // The length test keeps a lone quote, which both starts and ends the name, from being
        // taken for a pair.
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
            name = name.mid(1, name.size() - 2);
        // An unknown sheet name gives null here and no target below, so Go To then selects nothing
        // and shows no alert.
        sheet = active->document() ? active->document()->sheetWithName(name) : nullptr;
        text = text.mid(bang + 1);
    }
    TSReferencePosition from, to;
    if (!sheet)
        return std::nullopt;
    // A single cell is tried first and becomes a range of one; text that is neither a cell nor a
    // range yields no target.
    if (TSReferenceSyntax::readCell(text, &from))
        to = from;
    else if (!TSReferenceSyntax::readRange(text, &from, &to))
        return std::nullopt;
    return Target{sheet, {from.column, from.row}, {to.column, to.row}};
}

// Both limits are inclusive: with maxColumns() at 9, column 9 is inside and column 10 is outside.
bool insideSheet(const TSSheet* sheet, _TSPoint p)
{
    return p.column >= 0 && p.row >= 0 && p.column <= sheet->maxColumns() && p.row <= sheet->maxRows();
}

// Go To a cell the sheet does not reach selects nothing: the alert says so and offers the
// sheet size dialog, as the loss warning does.
void outsideSheetAlert(PLDocument* document, const QString& text, TSSheet* sheet)
{
    // The pointer is used again when the alert ends, so the registry entry has to stay in place
    // until then.
    const PLCommandRegistry::Command* resize = PLCommandRegistry::shared().find(QStringLiteral("sheetSize"));
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("%@ lies outside the sheet!"), text.trimmed());
    // Adding 1 turns the last indexes into counts: a last column index of 9 is reported as 10
    // columns.
    content.informativeText = PLLocalizedFormat(QStringLiteral("The sheet “%@” has %d columns and %d rows. Resize the sheet to reach that cell."),
                                                sheet->name(), sheet->maxColumns() + 1, sheet->maxRows() + 1);
    content.defaultButton = PLLocalizedString(QStringLiteral("Resize..."));
    // Resizing is offered only if the command is registered with a handler and the sheet is not
    // locked; Cancel remains in either case.
    content.defaultEnabled = resize && resize->run && !sheet->isLocked();
    content.otherButton = PLLocalizedString(QStringLiteral("Cancel"));
    // The alert answers later. The guarded pointer turns null if the document is destroyed
    // meanwhile, and the Ref holds on to the sheet until the callbacks are done with it.
    QPointer<PLDocument> guard(document);
    Ref<TSSheet> asked(sheet);
    PLAlert::show(document->mainWindow(), content, [guard, asked, resize](int code) {
        if (code != PLAlert::Default || !resize || !resize->run)
            return;
        // The dialog resizes the sheet shown: the one the reference named.
        QTimer::singleShot(0, guard, [guard, asked, run = resize->run] {
            // The zero timer lets the alert's callback return before another dialog opens. By then
            // the document may be closed or the sheet may no longer belong to its workbook, so
            // both are tested again.
            if (!guard || guard->isClosed() || !guard->document() || asked->document() != guard->document())
                return;
            guard->perform([&] {
                guard->setCurrentSheet(asked.get());
                run(guard);
            });
        });
    });
}

// A line object missing (a position past the sheet's end) counts as index 0.
int indexOf(const TSColumn* column)
{
    return column ? column->index() : 0;
}

int indexOf(const TSRow* row)
{
    return row ? row->index() : 0;
}

// One row is the source, so at least one more is needed as a target: a range of one row and five
// columns enables Fill Right and Fill Left but not Fill Down and Fill Up. The selection is read
// only after isRange() has held.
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

void PLDeleteFillCommands::deleteContent(PLDocument* document)
{
    document->runPlain({.undoName = QStringLiteral("Delete Content at %@")}, [](TSSelection* s) { s->deleteContent(); });
}

void PLDeleteFillCommands::deleteColumn(PLDocument* document)
{
    deleteLines(document, true);
}

void PLDeleteFillCommands::deleteRow(PLDocument* document)
{
    deleteLines(document, false);
}

void PLDeleteFillCommands::fillSeries(PLDocument* document)
{
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return;
    auto* dialog = new PLFillSeriesController(document->mainWindow());
    // The dialog works with this selection until the callback detaches it again.
    dialog->setSelection(selection);
    document->runSheet(dialog, [document, dialog](int code) {
        if (code == 1) {
            // All choices are read out of the dialog first and captured by value, so the undoable
            // step does not depend on the dialog. Start, increment and end may each be absent and
            // are passed on that way.
            const int direction = dialog->fill();
            const std::optional<double> start = dialog->startValue();
            const std::optional<double> increment = dialog->increment();
            const std::optional<double> end = dialog->endValue();
            const int type = dialog->type();
            const int unit = dialog->dateUnit();
            document->runPlain({.undoName = QStringLiteral("Fill Series"), .needsCell = false}, [=](TSSelection* s) {
                switch (direction) {
                case PLFillSeriesController::Up:
                    s->fillUpWithStartValue(start, increment, end, type, unit);
                    break;
                case PLFillSeriesController::Down:
                    s->fillDownWithStartValue(start, increment, end, type, unit);
                    break;
                case PLFillSeriesController::Left:
                    s->fillLeftWithStartValue(start, increment, end, type, unit);
                    break;
                case PLFillSeriesController::Right:
                    s->fillRightWithStartValue(start, increment, end, type, unit);
                    break;
                default:
                    break;
                }
            });
        }
        // Reached after cancelling as well as after the fill, so the dialog does not hold on to
        // the selection once its work is over.
        dialog->setSelection(nullptr);
    });
}

void PLDeleteFillCommands::select(PLDocument* document)
{
    if (!document->editView())
        return;
    auto* dialog = new PLGoToDialog(document->mainWindow());
    dialog->selectTextField()->clear();
    document->runSheet(dialog, [document, dialog](int code) {
        selectSheetDidEnd(document, code, dialog->selectTextField()->text());
    });
}

void PLDeleteFillCommands::selectSheetDidEnd(PLDocument* document, int returnCode, const QString& text)
{
    PLEditView* view = document->editView();
    if (returnCode != 1 || !view || !view->sheet() || !document->document())
        return;
    // What is being typed is kept before the selection moves away from it.
    document->endInputAndSwitchSheet(true);
    // Fetched again because ending the input and switching sheets may have changed which view is
    // active.
    view = document->editView();
    if (!view || !view->sheet())
        return;
    // Go To changes nothing that undo should see.
    const UndoRegistrationOff off(document->undoManager());
    // A bare reference, without "=", is read as the body of a formula.
    const Ref<TSExpression> target = document->document()->parser()->parseExpression(text, view->sheet(), false, true);
    // Stays null when the text turns out to be no reference, or names an unknown sheet; the
    // function then ends without touching the selection.
    TSSheet* sheet = nullptr;
    _TSPoint from, to;
    if (auto* cell = dynamic_cast<TSExprReference*>(target.get())) {
        sheet = cell->sheet();
        // Setting both corners to the one cell lets the rest of the function treat a cell and a
        // range alike.
        from = to = {indexOf(cell->column()), indexOf(cell->row())};
    } else if (auto* range = dynamic_cast<TSExprRangeReference*>(target.get())) {
        sheet = range->sheet();
        from = {indexOf(range->fromColumn()), indexOf(range->fromRow())};
        to = {indexOf(range->toColumn()), indexOf(range->toRow())};
    } else if (const std::optional<Target> past = referencePastTheEnd(text, view->sheet())) {
        sheet = past->sheet;
        from = past->from;
        to = past->to;
    }
    if (!sheet)
        return;
    // Both corners have to fit. A range that starts inside the sheet but ends past its last row is
    // not cut down: nothing is selected and the alert appears instead.
    if (!insideSheet(sheet, from) || !insideSheet(sheet, to)) {
        outsideSheetAlert(document, text, sheet);
        return;
    }
    if (sheet != view->sheet())
        document->setCurrentSheet(sheet);
    // Switching sheets can change the active view, so it is asked for again, and nothing is
    // selected unless it now shows the wanted sheet.
    PLEditView* shown = document->editView();
    if (!shown || shown->sheet() != sheet)
        return;
    shown->unselectGraphics();
    shown->setSelectionFrom(from, to);
    // Scrolling follows the current cell, not the corners, so a range larger than the window need
    // not come into view as a whole.
    const _TSPoint current = shown->selection()->current();
    shown->scrollColumnToVisible(current.column);
    shown->scrollRowToVisible(current.row);
}

void PLDeleteFillCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("deleteAll", [](const V& v, bool nested) -> std::optional<V::Item> {
        if (!v.cellUnlocked())
            return V::enabledIf(false);
        // The title depends on where the item stands: "All" when nested, "Delete All" otherwise.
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
        // Looks for an unlocked entry among the first two flags: {false} and {true, false} enable
        // the command, {true} and an empty list do not. The size test has to come before flags[1]
        // is read.
        return V::enabledIf(!flags.isEmpty() && (!flags[0] || (flags.size() > 1 && !flags[1])));
    }, deleteContent);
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
    // Unlike the plain fills this takes a range of any shape, because the direction is chosen
    // later in the dialog.
    registry.add("fillSeries", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.isRange()); },
                 fillSeries);
    // Go To applies whenever a sheet is shown.
    registry.add("select", nullptr, select);
}
