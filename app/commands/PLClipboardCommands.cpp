/*
 * Moves graphics to and from the clipboard, duplicates graphics or cell ranges, extends the
 * selection, and registers the commands with the rules that enable them. Graphic changes run
 * inside the document's runGraphic: new objects are placed first and inserted and selected in its
 * block. Duplicated cells go through TSSelection, and the undo step gets its name afterwards. The
 * rules read a state gathered beforehand, while the methods look at the view again and return
 * early when there is nothing to work on.
 */
#include "PLClipboardCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLGraphicCommands.h"
#include "PLLiveLinkCommands.h"
#include "PLLiveLinkService.h"
#include "PropertyListData.h"
#include "TSCell.h"
#include "TSChart.h"
#include "TSGraphicObject.h"
#include "TSPasteboard.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QImageReader>
#include <QUrl>

using V = PLMenuValidation;

namespace {

// Gives the view only when it shows a sheet and no cell is selected, so cutGraphic and copyGraphic
// need to test a single pointer for all three conditions.
PLEditView* graphicView(PLDocument* document)
{
    PLEditView* view = document->editView();
    return view && view->sheet() && view->selection()->isEmpty() ? view : nullptr;
}

} // namespace

// The result tells the caller whether a graphic was cut. With none or several graphics selected,
// or on a locked sheet, it is false and the clipboard keeps its content.
bool PLClipboardCommands::cutGraphic(PLDocument* document)
{
    PLEditView* view = graphicView(document);
    if (!view || view->selectedGraphics().size() != 1 || view->sheet()->isLocked())
        return false;
    // A Ref of its own, because the block below takes the graphic out of the selection this was
    // read from and still needs it for the removal from the sheet.
    Ref<TSGraphicObject> graphic = view->selectedGraphics().first();
    graphic->copyToPasteboard();
    // The clipboard is filled before anything is removed. Inside the block the view lets go of the
    // graphic first, so it does not keep something selected that the sheet has already given up.
    document->runGraphic(QStringLiteral("Cut"), [&](PLEditView* v) {
        v->removeSelectedGraphic(graphic.get());
        PLGraphicCommands::removeGraphicObject(graphic.get(), v->sheet());
    });
    return true;
}

// Unlike cutGraphic this works on a locked sheet too, since the sheet stays as it is.
bool PLClipboardCommands::copyGraphic(PLDocument* document)
{
    PLEditView* view = graphicView(document);
    if (!view || view->selectedGraphics().size() != 1)
        return false;
    view->selectedGraphics().first()->copyToPasteboard();
    return true;
}

// Built once and then shared. The order matters twice: the pasteboard is asked in this order, and
// pasteGraphics takes entries 0 and 1 to be the program's own graphic and chart types, so new
// types belong after them.
QStringList PLClipboardCommands::graphicPasteboardTypes()
{
    static const QStringList types = [] {
        QStringList list{TSGraphicObject::mimeTypeForPasteboardType(TessarelGraphicPasteboardType),
                         TSGraphicObject::mimeTypeForPasteboardType(TessarelChartPasteboardType), TSPasteboard::FileListType,
                         TSPasteboard::PDFType, TSPasteboard::TIFFType, TSPasteboard::PNGType};
        // Other programs copy pictures in whatever format they hold them.
        for (const QByteArray& type : QImageReader::supportedMimeTypes())
            list << QString::fromLatin1(type);
        // Keeps the first occurrence, so a type the image reader names again stays at its
        // preferred place further up.
        list.removeDuplicates();
        return list;
    }();
    return types;
}

QStringList PLClipboardCommands::pasteboardFilePaths(const TSPasteboard* pasteboard)
{
    QStringList paths;
    if (!pasteboard->hasType(TSPasteboard::FileListType))
        return paths;
    // One address a line; lines starting with "#" are comments.
    for (const QByteArray& line : pasteboard->dataForType(TSPasteboard::FileListType).split('\n')) {
        // File lists usually end their lines with CR LF; splitting at the line feed leaves the
        // carriage return, which would otherwise end up in the file name.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // The entries are percent-encoded: "a%20b.png" becomes "a b.png". An entry that is not a
        // local file is dropped without notice, so the result can be shorter than the list or
        // empty.
        const QUrl url = QUrl::fromEncoded(trimmed);
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

void PLClipboardCommands::pasteGraphics(PLDocument* document)
{
    PLEditView* view = document->editView();
    if (!view || !view->sheet() || view->sheet()->isLocked())
        return;
    TSPasteboard* pasteboard = TSPasteboard::generalPasteboard();
    const QString type = pasteboard->availableTypeFromArray(graphicPasteboardTypes());
    if (type.isNull())
        return;
    // A file list settles the paste here even when its files cannot be inserted; no other type on
    // the same clipboard is tried after it.
    if (type == TSPasteboard::FileListType) {
        const QStringList paths = pasteboardFilePaths(pasteboard);
        if (PLGraphicCommands::canInsertImagesWithPaths(paths))
            PLGraphicCommands::insertImagesWithPaths(document, paths);
        return;
    }
    const QByteArray data = pasteboard->dataForType(type);
    if (data.isEmpty())
        return;
    // Stays invalid unless the clipboard also carries the live-link type, and is attached further
    // down only once a graphic exists.
    QVariant linkData;
    if (pasteboard->hasType(PLLiveLinkService::PasteboardType))
        linkData = PropertyListData::valueFromData(pasteboard->dataForType(PLLiveLinkService::PasteboardType));

    TSSizeF page;
    TSPointF point;
    // Fills in the page size and the position for the insertion cell; both branches below place
    // the new graphic with them.
    PLGraphicCommands::cellAnchor(view, PLGraphicCommands::insertionCell(view), &page, &point);
    Ref<TSGraphicObject> graphic;
    if (type == graphicPasteboardTypes()[0] || type == graphicPasteboardTypes()[1]) {
        graphic = TSGraphicObject::graphicObjectWithData(data);
        // The cast also gives null when the data could not be read, so it may stand before the
        // null test. A chart is bound to this document before it is inserted.
        if (auto* chart = dynamic_cast<TSChart*>(graphic.get()))
            PLGraphicCommands::bindChart(document, chart, view);
        if (graphic) {
            graphic->setPage(page.toQt());
            // Only the origin changes, the size comes from the clipboard: a frame at (40, 60) of
            // 200 x 100 pasted at (10, 20) becomes (10, 20) with 200 x 100.
            graphic->setFrame(QRectF(point.toQt(), graphic->frame().size()));
        }
    } else {
        graphic = PLGraphicCommands::graphicObjectWithData(document, data, QStringLiteral("pasteboardData"), page, point);
    }
    if (graphic) {
        // Runs without a name because the step is named "Paste" at the end. The graphic has to be
        // on the sheet before the view can select it.
        document->runGraphic(QString(), [&](PLEditView* v) {
            PLGraphicCommands::insertGraphicObjects(document, {graphic}, v->sheet());
            PLGraphicCommands::selectGraphicObjects(document, {graphic}, v, false);
        });
        if (linkData.isValid())
            graphic->setUserData({{PLLiveLinkCommands::UserDataKey, linkData}});
    }
    document->nameUndoStep(QStringLiteral("Paste"));
}

// Selected graphics take precedence over cells. Whole columns or rows pass through the loss
// warning first, any other range goes straight to duplicateSelection.
void PLClipboardCommands::duplicate(PLDocument* document)
{
    PLEditView* view = document->editView();
    if (!view || !view->sheet())
        return;
    if (!view->selectedGraphics().isEmpty()) {
        const QList<Ref<TSGraphicObject>> copies = TSGraphicObject::duplicateGraphics(view->selectedGraphics());
        for (const Ref<TSGraphicObject>& copy : copies) {
            if (auto* chart = dynamic_cast<TSChart*>(copy.get()))
                PLGraphicCommands::bindChart(document, chart, view);
            // The shift keeps a copy from covering its original: a frame at (40, 60) lands at (50,
            // 70).
            copy->setFrame(copy->frame().translated(10.0, 10.0));
        }
        document->runGraphic(QStringLiteral("Duplicate"), [&](PLEditView* v) {
            PLGraphicCommands::insertGraphicObjects(document, copies, v->sheet());
            PLGraphicCommands::selectGraphicObjects(document, copies, v, false);
        });
        return;
    }
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return;
    // A negative index stands for the whole extent in that direction: column -1 with row 3 means
    // rows, column 2 with row -1 means columns. Both negative, or neither, sets neither flag.
    const _TSPoint from = selection->from();
    const bool rows = from.column < 0 && from.row >= 0;
    const bool columns = from.row < 0 && from.column >= 0;
    if (!rows && !columns) {
        // Not whole lines: the engine leaves the range as it is.
        duplicateSelection(document, selection);
        return;
    }
    PLDocument::LossWarning warning{.columns = columns};
    if (columns) {
        warning.title = QStringLiteral("You will lose the content in the last column when you duplicate this column!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last columns when you duplicate these columns!");
        warning.button = QStringLiteral("Duplicate Column");
        warning.pluralButton = QStringLiteral("Duplicate Columns");
    } else {
        warning.title = QStringLiteral("You will lose the content in the last row when you duplicate this row!");
        warning.pluralTitle = QStringLiteral("You will lose the content in the last rows when you duplictate these rows!");
        warning.button = QStringLiteral("Duplicate Row");
        warning.pluralButton = QStringLiteral("Duplicate Rows");
    }
    // The selection the warning was shown for, whatever is selected when it closes.
    document->runWithLossWarning(warning, [document, kept = Ref<TSSelection>(selection)] {
        duplicateSelection(document, kept.get());
    });
}

// Both paths of duplicate end here, directly or once the warning has been answered, so the
// selection and its sheet are tested at this point. The name follows the change it describes.
void PLClipboardCommands::duplicateSelection(PLDocument* document, TSSelection* selection)
{
    if (!selection || !selection->sheet())
        return;
    selection->duplicate();
    document->nameUndoStep(QStringLiteral("Duplicate"));
}

void PLClipboardCommands::selectAll(PLDocument* document)
{
    PLEditView* view = document->editView();
    if (!view || !view->sheet())
        return;
    if (!view->selection()->isEmpty()) {
        document->selectAllCells();
        return;
    }
    // Collects just the graphics not yet selected and adds them to the selection. With no graphic
    // selected to begin with, or none missing, nothing changes.
    QList<Ref<TSGraphicObject>> missing;
    for (const Ref<TSGraphicObject>& graphic : view->sheet()->graphicObjects())
        if (!view->isGraphicSelected(graphic.get()))
            missing.append(graphic);
    if (!view->selectedGraphics().isEmpty() && !missing.isEmpty())
        PLGraphicCommands::selectGraphicObjects(document, missing, view, true);
}

// Rules and runs are plain function pointers, so these lambdas cannot capture anything: a rule
// takes all it needs from the validation, a run from the document.
void PLClipboardCommands::registerCommands(PLCommandRegistry& registry)
{
    // While a cell is edited the clipboard commands work on its text; while no cell is
    // current, on one selected graphic.
    registry.add("cut", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(s.inputRunning || v.cellUnlocked() || (!s.cell && !s.locked && s.graphics == 1));
    }, [](PLDocument* d) { d->cut(); });
    registry.add("copy", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        // Same as cut without the test for a locked sheet, matching copyGraphic.
        return V::enabledIf(s.inputRunning || v.cellUnlocked() || (!s.cell && s.graphics == 1));
    }, [](PLDocument* d) { d->copy(); });
    // Cells take the block or text; a graphic, picture or image file goes at the current
    // cell or beside the selected graphics.
    registry.add("paste", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        // Cells and graphics are judged separately and either is enough: with no current cell but
        // two graphics selected, an image file on the clipboard still enables paste, while plain
        // text does not.
        const bool cells = v.cellUnlocked() && (s.clipboardBlock || s.clipboardText);
        const bool graphics = !s.locked && (s.cell || s.graphics > 0) && (s.clipboardGraphic || s.clipboardImageFiles);
        return V::enabledIf(s.inputRunning || cells || graphics);
    }, [](PLDocument* d) { d->paste(); });
    registry.add("pasteSpecial", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().inputRunning && v.cellUnlocked() && v.state().clipboardBlock);
    }, [](PLDocument* d) { d->pasteSpecial(); });
    registry.add("copySpecial", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().inputRunning && v.cellUnlocked());
    }, [](PLDocument* d) { d->copySpecial(); });
    // Selected graphics, or whole columns or whole rows, not both.
    registry.add("duplicate", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        // Exactly one of the two indexes must be negative: (-1, 3) and (2, -1) enable the command,
        // (2, 3) and (-1, -1) do not.
        return V::enabledIf(!s.locked && (s.graphics > 0 || (s.cell && ((s.from.column < 0) != (s.from.row < 0)))));
    }, duplicate);
    registry.add("selectAll", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().cell || v.state().graphics > 0);
    }, selectAll);
    // The in-cell editor on the current cell: on a locked sheet only an unlocked cell.
    registry.add("editCell", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        if (!s.cell || s.inputRunning)
            return V::enabledIf(false);
        if (!s.locked)
            return V::enabledIf(true);
        // Without a selection the point stays TSNotFoundPoint, and the sheet is not asked for a
        // cell there.
        const _TSPoint current = s.selection ? s.selection->current() : TSNotFoundPoint;
        const TSCell* cell = s.sheet && current != TSNotFoundPoint ? s.sheet->cellAtColumnIndex(current.column, current.row) : nullptr;
        // On a locked sheet a position that yields no cell counts as locked.
        return V::enabledIf(cell && !cell->isLocked());
    }, [](PLDocument* d) { d->editCell(); });
}
