#include "PLSheetCommands.h"

#include "PLAlert.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLLocalizedFormat.h"
#include "PLNameDialog.h"
#include "PLSheetSizeController.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyleManager.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>

using V = PLMenuValidation;

namespace {

std::optional<V::Item> unlocked(const V& v, bool)
{
    return V::enabledIf(!v.state().locked);
}

bool inWorkbook(PLDocument* document, const TSSheet* sheet)
{
    return document && document->document() && sheet && document->document()->indexOfSheet(sheet) != NSNotFound;
}

// Sheet commands register on the document: their inverses build and drop views too. A
// step that runs after the document closed does nothing.
void registerUndo(PLDocument* document, std::function<void(PLDocument*)> action)
{
    if (UndoManager* undo = document->undoManager()) {
        QPointer<PLDocument> guard(document);
        undo->registerUndo(document, [guard, action = std::move(action)] {
            if (guard && !guard->isClosed() && guard->document())
                action(guard);
        });
    }
}

// Names the step; sheet commands other than delete and the two flags name it whatever the
// grouping level says.
void nameStep(PLDocument* document, const QString& format, const QString& argument, bool force)
{
    UndoManager* undo = document->undoManager();
    if (undo && (force || document->changeRegistered()))
        undo->setActionName(PLLocalizedFormat(format, argument));
}

void alert(PLDocument* document, const char* title, const QString& message)
{
    PLAlert::Content content;
    content.title = PLLocalizedString(QString::fromLatin1(title));
    content.message = message;
    content.defaultButton = PLLocalizedString(QStringLiteral("OK"));
    PLAlert::show(document->mainWindow(), content, {});
}

// The panes' sheet pop-ups list the names in order.
void refreshSheetPopUps(PLDocument* document)
{
    for (PLEditViewController* controller : document->editViewControllers())
        controller->setSheets(document->document()->sheets());
}

// The name as stored, blanks included, and back: the inverse of a rename.
void restoreName(PLDocument* document, TSSheet* sheet, const QString& name)
{
    const QString now = sheet->name();
    sheet->setStoredName(name);
    registerUndo(document, [sheet = Ref<TSSheet>(sheet), now](PLDocument* d) { restoreName(d, sheet.get(), now); });
    refreshSheetPopUps(document);
}

void runNameDialog(PLDocument* document, const QString& name, std::function<void(PLDocument*, const QString&)> confirmed)
{
    auto* dialog = new PLNameDialog(document->mainWindow(), name);
    document->runSheet(dialog, [document, dialog, confirmed = std::move(confirmed)](int code) {
        if (code == PLNameDialog::Ok)
            confirmed(document, dialog->name());
    });
}

// The dialog filled with the current sheet's name; what is confirmed goes to that sheet
// while it is still in the workbook.
void runNameDialogForCurrentSheet(PLDocument* document, std::function<void(PLDocument*, TSSheet*, const QString&)> confirmed)
{
    TSSheet* sheet = document->currentSheet();
    if (!sheet)
        return;
    runNameDialog(document, sheet->name(), [sheet = Ref<TSSheet>(sheet), confirmed = std::move(confirmed)](PLDocument* d, const QString& name) {
        if (inWorkbook(d, sheet.get()))
            confirmed(d, sheet.get(), name);
    });
}

} // namespace

Ref<TSSheet> PLSheetCommands::newSheet(TSDocument* workbook)
{
    const UserDefaults& defaults = UserDefaults::standard();
    auto sheet = makeRef<TSSheet>();
    sheet->setShowGrid(defaults.boolForKey(QStringLiteral("ShowGrid")));
    sheet->setShowPageBreaks(defaults.boolForKey(QStringLiteral("ShowPageBreaks")));
    sheet->setDynamicSize(defaults.boolForKey(QStringLiteral("DynamicSize")));
    const qint64 columns = defaults.integerForKey(QStringLiteral("Columns"));
    const qint64 rows = defaults.integerForKey(QStringLiteral("Rows"));
    if (columns > 0)
        sheet->setMaxColumns(int(qMin<qint64>(columns, 1 << 20)) - 1);
    if (rows > 0)
        sheet->setMaxRows(int(qMin<qint64>(rows, 1 << 24)) - 1);
    if (TSStyle* style = workbook && workbook->styleManager() ? workbook->styleManager()->defaultStyle() : nullptr)
        sheet->setDefaultStyle(style);
    return sheet;
}

// --- Inserting and removing

void PLSheetCommands::insertSheet(PLDocument* document)
{
    TSDocument* workbook = document->document();
    const QString proposal = workbook->validatedSheetName(PLLocalizedFormat(QStringLiteral("Sheet%d"), workbook->count() + 1));
    runNameDialog(document, proposal, [](PLDocument* d, const QString& name) {
        Ref<TSSheet> sheet = newSheet(d->document());
        // The sheet trims the name; the workbook makes a taken or blank one free.
        sheet->setName(name);
        insertNewSheet(d, sheet.get(), d->currentSheetIndex() + 1);
        nameStep(d, QStringLiteral("Insert Sheet \"%@\""), sheet->name(), true);
    });
}

void PLSheetCommands::insertNewSheet(PLDocument* document, TSSheet* sheet, int index)
{
    TSDocument* workbook = document->document();
    if (!workbook || !sheet || inWorkbook(document, sheet))
        return;
    Ref<TSSheet> keep(sheet);
    // Undo drops the sheet first and then shows the sheet that was current before.
    registerUndo(document, [current = Ref<TSSheet>(document->currentSheet())](PLDocument* d) {
        if (inWorkbook(d, current.get()))
            d->setCurrentSheet(current.get());
    });
    registerUndo(document, [keep](PLDocument* d) { removeSheet(d, keep.get()); });
    workbook->insertSheet(sheet, index);
    document->addSheet(sheet);
    document->setCurrentSheet(sheet);
}

void PLSheetCommands::removeSheet(PLDocument* document, TSSheet* sheet)
{
    TSDocument* workbook = document->document();
    if (!inWorkbook(document, sheet))
        return;
    Ref<TSSheet> keep(sheet);
    const int index = workbook->indexOfSheet(sheet);
    const int next = index + 1 < workbook->count() ? index + 1 : index - 1;
    TSSheet* neighbour = next >= 0 ? workbook->sheetAtIndex(next) : nullptr;
    // The sheet remembers how it was shown: undo builds its views from that.
    document->updateUserDataForSheet(sheet);
    if (document->currentSheet() == sheet)
        document->setCurrentSheet(neighbour);
    for (PLEditViewController* controller : document->editViewControllers())
        if (controller->currentSheet() == sheet && neighbour)
            controller->setCurrentSheet(neighbour);
    document->closeSheet(sheet);
    // The undo step keeps the sheet that it puts back. When the step goes without having
    // run (the document closes, or a new change drops the redo), the sheet is out of every
    // workbook for good: it is closed, which lets go of what holds it in turn (a chart's data
    // range), or it would never be freed.
    struct Detached {
        Ref<TSSheet> sheet;
        ~Detached()
        {
            if (!sheet || sheet->document())
                return;
            // Closing registers nothing: the undo manager may be letting go of its steps.
            UndoManager* undo = sheet->undoManager();
            if (undo)
                undo->disableUndoRegistration();
            sheet->close();
            if (undo)
                undo->enableUndoRegistration();
        }
    };
    auto detached = std::make_shared<Detached>();
    detached->sheet = keep;
    registerUndo(document, [detached, index](PLDocument* d) { insertNewSheet(d, detached->sheet.get(), index); });
    workbook->removeSheetAtIndex(index);
}

void PLSheetCommands::deleteSheet(PLDocument* document)
{
    TSSheet* sheet = document->currentSheet();
    if (!sheet)
        return;
    if (document->sheetCount() < 2) {
        alert(document, "Delete Sheet", PLLocalizedString(QStringLiteral("A document must contain at least one sheet!\n\nInsert a new sheet first.")));
        return;
    }
    if (document->isInputRunning())
        document->abortInput();
    const QString name = sheet->name();
    removeSheet(document, sheet);
    nameStep(document, QStringLiteral("Delete Sheet \"%@\""), name, false);
}

// --- Renaming

void PLSheetCommands::sheetName(PLDocument* document)
{
    runNameDialogForCurrentSheet(document, [](PLDocument* d, TSSheet* sheet, const QString& name) {
        const QString renamed = renameSheet(d, sheet, name);
        if (!renamed.isNull() && d->changeRegistered())
            d->undoManager()->setActionName(renameUndoName(renamed));
    });
}

QString PLSheetCommands::renameSheet(PLDocument* document, TSSheet* sheet, const QString& name)
{
    if (name.isNull() || !sheet)
        return name;
    // A locked sheet keeps its name, from whichever list or tab it is asked.
    if (sheet->isLocked())
        return sheet->name();
    // Tested as it will be stored: " Sheet2" beside "Sheet2" is a name taken.
    const QString trimmed = name.trimmed();
    if (trimmed == sheet->name())
        return trimmed;
    if (trimmed.isEmpty()) {
        alert(document, "Rename sheet", PLLocalizedFormat(QStringLiteral("This sheet name \"%@\" is not valid!"), name));
        return name;
    }
    if (document->document()->sheetWithName(trimmed)) {
        alert(document, "Rename sheet", PLLocalizedFormat(QStringLiteral("There is already a sheet named \"%@\" in this document!"), trimmed));
        return name;
    }
    restoreName(document, sheet, trimmed);
    return sheet->name();
}

QString PLSheetCommands::renameUndoName(const QString& name)
{
    const QString shown = name.size() > 20 ? name.left(20) + QStringLiteral("...") : name;
    return PLLocalizedFormat(QStringLiteral("Rename to %@"), shown);
}

// --- Duplicating and moving

void PLSheetCommands::duplicateSheet(PLDocument* document)
{
    runNameDialogForCurrentSheet(document, [](PLDocument* d, TSSheet* sheet, const QString& name) {
        if (d->document()->sheetWithName(name.trimmed()))
            alert(d, "Duplicate sheet", PLLocalizedFormat(QStringLiteral("There is already a sheet named \"%@\" in this document!"), name.trimmed()));
        else
            duplicateSheet(d, sheet, name);
    });
}

void PLSheetCommands::duplicateSheet(PLDocument* document, TSSheet* source, const QString& name)
{
    TSDocument* workbook = document->document();
    if (!inWorkbook(document, source))
        return;
    // The copy takes the source's zoom, mode, selection, scroll position and autofilter.
    document->updateUserDataForSheet(source);
    Ref<TSSheet> copy(workbook->duplicateSheet(source, name.trimmed(), workbook->indexOfSheet(source) + 1));
    document->addSheet(copy.get());
    document->setCurrentSheet(copy.get());
    // Undo takes this very copy out, so that redoing later edits of it finds it back.
    registerUndo(document, [copy, source = Ref<TSSheet>(source)](PLDocument* d) {
        const bool shown = d->currentSheet() == copy.get();
        removeSheet(d, copy.get());
        if (shown && inWorkbook(d, source.get()))
            d->setCurrentSheet(source.get());
    });
    nameStep(document, QStringLiteral("Duplicate Sheet \"%@\""), source->name(), true);
}

void PLSheetCommands::moveSheetFromIndex(PLDocument* document, int from, int to)
{
    TSDocument* workbook = document->document();
    if (!workbook || from < 0 || from >= workbook->count() || to < 0 || to > workbook->count())
        return;
    const QString name = workbook->sheetAtIndex(from)->name();
    workbook->moveSheetFromIndex(from, to);
    // Where the sheet sits now, and where it came from counted the same way.
    const int back = from < to ? to - 1 : to;
    const int place = from < to ? from : from + 1;
    registerUndo(document, [back, place](PLDocument* d) { moveSheetFromIndex(d, back, place); });
    nameStep(document, QStringLiteral("Move Sheet \"%@\""), name, true);
    document->updateInspector();
}

// --- Size

void PLSheetCommands::sheetSize(PLDocument* document)
{
    TSSheet* sheet = document->currentSheet();
    if (!sheet)
        return;
    auto* dialog = new PLSheetSizeController(document->mainWindow());
    dialog->setSheet(sheet);
    document->runSheet(dialog, [document, dialog](int code) {
        Ref<TSSheet> sized(dialog->sheet());
        dialog->setSheet(nullptr);
        if (code != 1 || !inWorkbook(document, sized.get()))
            return;
        const _TSSize size{dialog->columns() - 1, dialog->rows() - 1};
        if (size.width != sized->maxColumns() || size.height != sized->maxRows())
            setSheetSize(document, sized.get(), size);
    });
}

void PLSheetCommands::setSheetSize(PLDocument* document, TSSheet* sheet, _TSSize size)
{
    if (!inWorkbook(document, sheet) || size.width < 0 || size.height < 0)
        return;
    const _TSSize old{sheet->maxColumns(), sheet->maxRows()};
    // Undone while another sheet is shown, the step shows its sheet first.
    if (document->currentSheet() != sheet)
        document->setCurrentSheet(sheet);
    PLEditView* view = document->editView();
    const int w = size.width;
    const int h = size.height;
    if (view) {
        document->snapshotCellSelection();
        TSSelection* selection = view->selection();
        const _TSPoint from = selection->from();
        const _TSPoint to = selection->to();
        const _TSPoint current = selection->current();
        const _TSPoint shown{std::min(w, current.column), std::min(current.row, h)};
        if (from != to) {
            const _TSPoint newFrom{std::min(w, from.column), std::min(from.row, h)};
            // Whole rows keep reaching the last column, whole columns the last row.
            const _TSPoint newTo{newFrom.column >= 0 ? std::min(w, to.column) : w, newFrom.row >= 0 ? std::min(to.row, h) : h};
            view->setSelectionFrom(newFrom, newTo);
            if (current != TSNotFoundPoint)
                view->selection()->setCurrent(shown);
        } else if (current != TSNotFoundPoint) {
            view->setSelectionTo(shown);
        }
        document->snapshotCellSelection();
        if (current != TSNotFoundPoint) {
            view->scrollColumnToVisible(shown.column);
            view->scrollRowToVisible(shown.row);
        }
    }
    sheet->setMaxColumns(w);
    sheet->setMaxRows(h);
    registerUndo(document, [sheet = Ref<TSSheet>(sheet), old](PLDocument* d) { setSheetSize(d, sheet.get(), old); });
    if (document->changeRegistered())
        document->undoManager()->setActionName(PLLocalizedString(QStringLiteral("Sheet Size")));
    document->updateInspector();
}

// --- Flags

void PLSheetCommands::sheetLocked(PLDocument* document)
{
    TSSheet* sheet = document->currentSheet();
    if (!sheet)
        return;
    const bool wasOn = V::checkStateOf(document, "sheetLocked") == V::On;
    sheet->setLocked(!wasOn);
    if (document->changeRegistered())
        document->undoManager()->setActionName(PLLocalizedString(wasOn ? QStringLiteral("Sheet unlocked") : QStringLiteral("Sheet locked")));
    document->updateInspector();
}

void PLSheetCommands::sheetDynamicSize(PLDocument* document)
{
    TSSheet* sheet = document->currentSheet();
    if (!sheet)
        return;
    sheet->setDynamicSize(V::checkStateOf(document, "sheetDynamicSize") != V::On);
    if (document->changeRegistered())
        document->undoManager()->setActionName(PLLocalizedString(QStringLiteral("Sheet Dynamic Size")));
    document->updateInspector();
}

// --- Registration

void PLSheetCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("insertSheet", [](const V&, bool) -> std::optional<V::Item> { return V::titled(true, PLLocalizedString(QStringLiteral("Sheet"))); },
                 insertSheet);
    registry.add("deleteSheet", [](const V& v, bool) -> std::optional<V::Item> {
        return V::titled(!v.state().locked, PLLocalizedString(QStringLiteral("Sheet")));
    }, deleteSheet);
    registry.add("renameSheet", unlocked, sheetName);
    // The sheet's comment, which the Sheet pane edits.
    registry.add("setSheetComment", unlocked);
    registry.add("duplicateSheet", unlocked, [](PLDocument* d) { duplicateSheet(d); });
    // Also what the loss warning's "Resize..." opens.
    registry.add("sheetSize", unlocked, sheetSize);
    registry.add("sheetDynamicSize", [](const V& v, bool) -> std::optional<V::Item> {
        V::Item item = V::enabledIf(!v.state().locked);
        item.state = v.state().sheet && v.state().sheet->isDynamicSize() ? V::On : V::Off;
        return item;
    }, sheetDynamicSize);
    // Enabled on a locked sheet too: it is how the sheet is unlocked.
    registry.add("sheetLocked", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        V::Item item = V::titled(s.sheet != nullptr, PLLocalizedString(QStringLiteral("Locked")));
        if (s.sheet)
            item.state = s.locked ? V::On : V::Off;
        return item;
    }, sheetLocked);
    registry.add("previousSheet", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().sheetIndex > 0); },
                 [](PLDocument* d) { d->previousSheet(); });
    registry.add("nextSheet", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(s.sheetIndex >= 0 && s.sheetIndex < s.sheetCount - 1);
    }, [](PLDocument* d) { d->nextSheet(); });
}
