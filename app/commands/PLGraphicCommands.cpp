/*
 * Inserts pictures and charts on the active sheet, and deletes, restacks, flips, aligns and
 * distributes the selected graphics. A command checks the view and selection first, then makes its
 * change inside the document's runGraphic, which hands it the view to work on. Within that, the
 * steps that move, flip or refresh one graphic register their own inverse with the undo manager
 * and redraw. Undo closures hold the document weakly and the graphic strongly, so a deleted
 * graphic can still be restored to its old state. The registration at the end ties commands to the
 * states that enable them.
 */
#include "PLGraphicCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFilePanel.h"
#include "PLAlert.h"
#include "PLLocalizedFormat.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSNamedGraphic.h"
#include "TSPDFDocument.h"
#include "TSResource.h"
#include "TSResourceManager.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "CKChartView.h"
#include "UndoManager.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QTimer>

#include <cfloat>

using V = PLMenuValidation;

namespace {

// Gives null for a missing document, a missing view or a view without a sheet, so callers that
// pass this check may use view->sheet() directly.
PLEditView* activeView(PLDocument* document)
{
    PLEditView* view = document ? document->editView() : nullptr;
    return view && view->sheet() ? view : nullptr;
}

// The print settings the sheet paginates with.
const PrintInfo& printSettings(const TSSheet* sheet)
{
    return sheet->printInfo() ? *sheet->printInfo() : *PrintInfo::sharedPrintInfo();
}

void redraw(PLDocument* document, const TSGraphicObject* graphic)
{
    if (PLEditView* view = activeView(document))
        graphic->setNeedsDisplayInView(view->graphicView(), true);
}

// Data that makes a graphic: a PDF document with a page, or a picture an image reader
// knows. The resource keeps what it decoded.
bool decodes(TSResource* resource)
{
    // Empty data is refused first; this is also how a file that could not be opened is turned
    // away.
    if (resource->data().isEmpty())
        return false;
    // A PDF header alone decides nothing: without a page the data still goes through the picture
    // test below.
    if (resource->data().startsWith("%PDF-1.")) {
        const std::shared_ptr<TSPDFDocument> pdf = resource->pdfDocument();
        if (pdf && pdf->pageCount() > 0)
            return true;
    }
    return !resource->image().isNull();
}

// The frame and name step of a command on the selected graphics, when there are any.
void onSelectedGraphics(PLDocument* document, const QString& undoName,
                        const std::function<void(PLEditView*, const QList<Ref<TSGraphicObject>>&)>& change)
{
    PLEditView* view = activeView(document);
    // Leaving before runGraphic means that an empty selection starts no step at all.
    if (!view || view->selectedGraphics().isEmpty())
        return;
    // The selection is read from the view that runGraphic passes, so the change gets a view and
    // graphics that belong together.
    document->runGraphic(undoName, [&](PLEditView* v) { change(v, v->selectedGraphics()); });
}

enum class Restack { Forward, ToFront, Backward, ToBack };

// Reorders a copy of the sheet's list, where a later position is nearer the top, and sets it back
// once all selected graphics have moved.
void restack(PLDocument* document, Restack how, const char* undoName)
{
    onSelectedGraphics(document, QString::fromLatin1(undoName), [&](PLEditView* view, const QList<Ref<TSGraphicObject>>& selected) {
        TSSheet* sheet = view->sheet();
        QList<Ref<TSGraphicObject>> list = sheet->graphicObjects();
        // Top-most first for the moves up one step and to the back, so that a group keeps
        // its own order.
        const bool topFirst = how == Restack::Forward || how == Restack::ToBack;
        // The order matters when neighbours move together. With A B C D and B C selected, Forward
        // moves C first (A B D C), then B (A D B C). Starting with B would give A C B D and then A
        // B C D again, so nothing would have moved.
        for (qsizetype n = 0; n < selected.size(); ++n) {
            const Ref<TSGraphicObject>& graphic = selected[topFirst ? selected.size() - 1 - n : n];
            const qsizetype i = list.indexOf(graphic);
            // A selected graphic that the sheet does not list is skipped, not added.
            if (i < 0)
                continue;
            list.removeAt(i);
            switch (how) {
            // The graphic is already out of the list here, so the limit is the shortened size. The
            // top one of four has i = 3 and the size is 3: min(4, 3) puts it back on top.
            case Restack::Forward: list.insert(std::min(i + 1, list.size()), graphic); break;
            case Restack::ToFront: list.append(graphic); break;
            // The bottom graphic has i = 0; the limit turns -1 into 0 and it stays where it is.
            case Restack::Backward: list.insert(std::max<qsizetype>(i - 1, 0), graphic); break;
            case Restack::ToBack: list.insert(0, graphic); break;
            }
            PLGraphicCommands::updateGraphicObject(document, graphic.get());
        }
        sheet->setGraphicObjects(list);
    });
}

void flip(PLDocument* document, bool horizontally)
{
    onSelectedGraphics(document, QString::fromLatin1(horizontally ? "Flip Horizontally" : "Flip Vertically"),
                       [&](PLEditView*, const QList<Ref<TSGraphicObject>>& selected) {
        for (const Ref<TSGraphicObject>& graphic : selected)
            horizontally ? PLGraphicCommands::flipGraphicObjectHorizontally(document, graphic.get())
                         : PLGraphicCommands::flipGraphicObjectVertically(document, graphic.get());
    });
}

// The first row (column) of a range reads as labels unless one of its cells is a number;
// in the first column a number formatted as text still reads as a label.
bool labelLine(TSSheet* sheet, _TSPoint from, _TSPoint to, bool row)
{
    // Past the used area no cell exists.
    const _TSPoint used = sheet->usedColumnsRows();
    // A range down to row 5000 on a sheet used to row 12 is read to row 12 only, which keeps
    // whole-column selections quick.
    const int last = row ? std::min(to.column, used.column) : std::min(to.row, used.row);
    for (int i = row ? from.column : from.row; i <= last; ++i) {
        TSCell* cell = row ? sheet->cellAtColumnIndex(i, from.row) : sheet->cellAtColumnIndex(from.column, i);
        // Empty cells and texts do not speak against labels, so the scan goes on past them.
        if (!cell || cell->isEmpty() || cell->isString())
            continue;
        if (!row) {
            const TSStyle* style = cell->style();
            if (style && dynamic_cast<const TSTextFormatter*>(style->format()))
                continue;
        }
        // One number is enough to make the line data, and the scan ends there.
        if (cell->isNumber())
            return false;
    }
    // A line without any number counts as labels, even when all its cells are empty.
    return true;
}

// Whether a chart of the range has something to draw: a value that is not a text outside
// the label row and column, or no content at all (a chart waiting for its numbers).
bool chartableData(TSSheet* sheet, _TSPointRange range, bool firstRowAsLabel, bool firstColumnAsLabel)
{
    // Two findings are kept apart: whether anything was typed in the range, and whether something
    // outside the labels can be drawn.
    bool content = false;
    bool value = false;
    TSCellWalk::forEachCell(sheet, range.from.column, range.from.row, range.to.column, range.to.row,
                            [&](int column, int row, TSCell* cell) {
                                // Once a value is found, the remaining cells of the walk are
                                // passed over without a look.
                                if (value || !cell || cell->isEmpty())
                                    return;
                                content = true;
                                // With both label lines on, the top left cell is a label by either
                                // test. In a range of two columns and three rows, that leaves the
                                // lower two cells of the second column as possible values.
                                const bool label = (firstRowAsLabel && row == range.from.row)
                                                   || (firstColumnAsLabel && column == range.from.column);
                                if (!label && !cell->isString())
                                    value = true;
                            });
    // A range with headings only has content but no value and gives false; an empty range has
    // neither and gives true.
    return value || !content;
}

} // namespace

// --- Making and placing graphics

const QStringList& PLGraphicCommands::imageFileTypes()
{
    // Built on the first call and kept, since the reader's formats are asked for once. The entries
    // are in lower case because suffixes are lowered before they are compared.
    static const QStringList types = [] {
        QStringList list;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            list << QString::fromLatin1(format).toLower();
        list << QStringLiteral("pdf");
        // An image plugin may offer pdf as well, which would list it twice.
        list.removeDuplicates();
        return list;
    }();
    return types;
}

bool PLGraphicCommands::canInsertImagesWithPaths(const QStringList& paths)
{
    // One fitting suffix among the paths is enough, and no file is opened. An empty list gives
    // false, and so does a name without a suffix.
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString& path) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        return !suffix.isEmpty() && imageFileTypes().contains(suffix);
    });
}

Ref<TSGraphicObject> PLGraphicCommands::graphicObjectWithData(PLDocument* document, const QByteArray& data, const QString& path,
                                                              TSSizeF page, TSPointF point)
{
    TSDocument* model = document ? document->document() : nullptr;
    if (!model || !model->resourceManager())
        return nullptr;
    Ref<TSResource> resource = TSResource::resourceWithPath(path, data);
    // Tested before the resource goes to the manager, so data that cannot be drawn leaves nothing
    // behind in the document.
    if (!decodes(resource.get()))
        return nullptr;
    // From here on the graphic is built on the resource the manager returns, not on the one made
    // above.
    resource = model->resourceManager()->addResource(resource.get());
    Ref<TSNamedGraphic> graphic = TSNamedGraphic::graphicObjectNamed(QFileInfo(path).fileName(), resource.get());
    if (!graphic)
        return nullptr;
    graphic->setPage(page.toQt());
    // Only the origin is set; the size is the one the graphic took when it was made.
    graphic->setFrame(QRectF(point.toQt(), graphic->frame().size()));
    return graphic;
}

void PLGraphicCommands::insertGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, TSSheet* sheet)
{
    if (!sheet)
        return;
    // Each graphic is on the sheet before it is refreshed, so the redraw concerns something the
    // sheet can draw.
    for (const Ref<TSGraphicObject>& graphic : graphics) {
        sheet->addGraphicObject(graphic.get());
        updateGraphicObject(document, graphic.get());
    }
}

// Lays the pictures out as a cascade: the first at the given point, each later one 25 further
// right and down, back to a margin when it would run over the paper's edge. Nothing touches the
// sheet until all files are read.
void PLGraphicCommands::insertImagesWithPaths(PLDocument* document, const QStringList& paths, TSSizeF page, TSPointF point)
{
    PLEditView* view = activeView(document);
    if (!view)
        return;
    const PrintInfo& setup = printSettings(view->sheet());
    const QSizeF paper = setup.scaledPaperSize();
    const float left = setup.leftMargin(), right = setup.rightMargin();
    const float top = setup.topMargin(), bottom = setup.bottomMargin();
    float x = point.x, y = point.y;
    // The page is a pair of page numbers held in a size: its width counts pages across and its
    // height pages down. Only the latter grows here.
    float pageRow = page.height;
    QList<Ref<TSGraphicObject>> graphics;
    for (const QString& path : paths) {
        // Only pictures and PDF documents: a text or an unreadable file would become a
        // broken picture.
        if (!canInsertImagesWithPaths({path}))
            continue;
        QFile file(path);
        // A file that will not open yields empty data, which the next call refuses, so it is
        // skipped like an unreadable picture.
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        Ref<TSGraphicObject> graphic = graphicObjectWithData(document, data, path, {page.width, pageRow}, {x, y});
        if (!graphic)
            continue;
        // The size is known only once the graphic exists, which is why it is first made at the
        // current point and placed for good below.
        const float w = float(graphic->frame().width()), h = float(graphic->frame().height());
        // The first picture keeps the given point even where it passes a margin. The test looks at
        // the accepted pictures, so skipped files take no step in the cascade.
        if (!graphics.isEmpty()) {
            x += 25.0f;
            // With paper 600 wide and a right margin of 50, a picture 200 wide at x = 365 would
            // end at 565, past 550, and goes back to the left margin.
            if (x + w > float(paper.width()) - right)
                x = left;
            y += 25.0f;
            // Too low on the paper starts a fresh cascade in the top left corner of the next page
            // down. With paper 800 high, a bottom margin of 50 and a height of 100, that happens
            // once y exceeds 650.
            if (y + h > float(paper.height()) - bottom) {
                x = left;
                y = top;
                pageRow += 1.0f;
            }
        }
        graphic->setPage(QSizeF(page.width, pageRow));
        graphic->setFrame(QRectF(x, y, w, h));
        graphics.append(graphic);
    }
    // The user hears a beep when none of the files gave a graphic; otherwise all of them are
    // inserted in one step and become the new selection.
    if (graphics.isEmpty())
        PLEditView::beep();
    else
        document->runGraphic(QString(), [&](PLEditView* v) {
            insertGraphicObjects(document, graphics, v->sheet());
            selectGraphicObjects(document, graphics, v, false);
        });
    document->nameUndoStep(QStringLiteral("Insert Graphic"));
}

void PLGraphicCommands::insertImagesWithPaths(PLDocument* document, const QStringList& paths)
{
    PLEditView* view = activeView(document);
    if (!view)
        return;
    TSSizeF page;
    TSPointF point;
    // Both results are filled from the cell, so the first picture starts at that cell's corner.
    cellAnchor(view, insertionCell(view), &page, &point);
    insertImagesWithPaths(document, paths, page, point);
}

// Turns a cell into a page and a point on it. A graphic's frame is relative to its page, so the
// page's place in the view is taken off the cell's.
void PLGraphicCommands::cellAnchor(PLEditView* view, _TSPoint cell, TSSizeF* page, TSPointF* point)
{
    TSSheet* sheet = view->sheet();
    const TSSizeF on{float(sheet->pageForColumnIndex(cell.column)), float(sheet->pageForRowIndex(cell.row))};
    TSPointF offset;
    // For a cell at x = 900 on a page whose rectangle starts at 800 with an offset of 20, the
    // point's x is 900 - 800 - 20 = 80.
    const TSRectF rect = view->pageRectForPage(on, &offset);
    *page = on;
    *point = {view->xPointForColumn(cell.column) - rect.x - offset.x, view->yPointForRow(cell.row) - rect.y - offset.y};
}

_TSPoint PLGraphicCommands::insertionCell(PLEditView* view)
{
    // Without a current cell, the cell at the top left of the visible area stands in.
    const _TSPoint current = view->selection()->current();
    if (current != TSNotFoundPoint)
        return current;
    const TSPointF origin = view->visibleRect().origin();
    // A point outside the cells may give no index or a negative one; either becomes the first
    // column or row.
    const auto usable = [](int index) { return index == NSNotFound || index < 0 ? 0 : index; };
    return {usable(view->columnAtPoint(origin, false)), usable(view->rowAtPoint(origin, false))};
}

// Points a chart at cells of this document. A range decoded with the chart takes precedence over
// the one it already has.
void PLGraphicCommands::bindChart(PLDocument* document, TSChart* chart, PLEditView* view)
{
    Ref<TSChartDataRange> source(chart->decodedChartDataRange() ? chart->decodedChartDataRange() : chart->chartDataRange());
    // A range that lacks a corner leaves the chart as it is.
    if (!source || !source->fromColumn() || !source->fromRow() || !source->toColumn() || !source->toRow())
        return;
    // The sheet a decoded range came with stands alone: it goes once the range is bound.
    Ref<TSSheet> decodedSheet(chart->decodedChartDataRange() ? source->sheet() : nullptr);
    // The sheet is looked up by name here: a chart of a sheet called Sales binds to this
    // document's Sales if there is one, else to the sheet in view.
    TSSheet* sheet = source->sheet() ? document->document()->sheetWithName(source->sheet()->name()) : nullptr;
    if (!sheet)
        sheet = view->sheet();
    // Built anew from the four indexes, since the source's columns and rows belong to the sheet it
    // came with.
    Ref<TSChartDataRange> range = makeRef<TSChartDataRange>(sheet, source->fromColumn()->index(), source->fromRow()->index(),
                                                            source->toColumn()->index(), source->toRow()->index());
    range->setSheetReference(true);
    // The chart lets go of the decoded range here; the two references above keep the range and its
    // sheet alive for the lines that follow.
    chart->setDecodedChartDataRange(nullptr);
    chart->setChartDataRange(range.get());
    // Closed last, and only if it is not part of this document, so a sheet that is in use here
    // stays open.
    if (decodedSheet && decodedSheet->document() != document->document())
        decodedSheet->close();
}

// --- Steps on single graphics

void PLGraphicCommands::selectGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, PLEditView* view,
                                             bool extend)
{
    if (!view)
        return;
    // An empty list means that nothing is to be selected, so the present selection is dropped.
    if (graphics.isEmpty()) {
        unselectGraphicObjects(document, view->selectedGraphics(), view);
        return;
    }
    // Only the first graphic follows the caller's wish; the others always extend. For three
    // graphics and extend false the calls get false, true, true, so the old selection goes and all
    // three stay.
    for (qsizetype i = 0; i < graphics.size(); ++i)
        view->addSelectedGraphic(graphics[i].get(), i == 0 ? extend : true);
    document->updateInspector();
}

void PLGraphicCommands::unselectGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, PLEditView* view)
{
    if (!view)
        return;
    // Loops over a copy, because the caller may pass the view's own selection, which shrinks with
    // each removal.
    for (const Ref<TSGraphicObject>& graphic : QList<Ref<TSGraphicObject>>(graphics))
        view->removeSelectedGraphic(graphic.get());
    document->updateInspector();
}

void PLGraphicCommands::removeGraphicObject(TSGraphicObject* graphic, TSSheet* sheet)
{
    if (sheet)
        sheet->removeGraphicObject(graphic);
}

void PLGraphicCommands::moveGraphicObject(PLDocument* document, TSGraphicObject* graphic, const QRectF& frame)
{
    if (!graphic)
        return;
    // Registered before the change, while the old frame can still be read. Undo runs this same
    // method with that frame, which in turn registers the way forward again.
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(graphic, [guard = QPointer<PLDocument>(document), keep = Ref<TSGraphicObject>(graphic), old = graphic->frame()] {
            if (guard)
                moveGraphicObject(guard, keep.get(), old);
        });
    // Marks the old area before the move and the new one after it; without the first, the
    // graphic's former place could keep a stale picture.
    redraw(document, graphic);
    graphic->setFrame(frame);
    redraw(document, graphic);
}

void PLGraphicCommands::flipGraphicObjectHorizontally(PLDocument* document, TSGraphicObject* graphic)
{
    toggleFlip(document, graphic, true);
}

void PLGraphicCommands::flipGraphicObjectVertically(PLDocument* document, TSGraphicObject* graphic)
{
    toggleFlip(document, graphic, false);
}

// Only the flag changes, not the frame, so one redraw covers it. Applying the step twice gives the
// starting state, so undo needs no stored value.
void PLGraphicCommands::toggleFlip(PLDocument* document, TSGraphicObject* graphic, bool horizontally)
{
    if (!graphic)
        return;
    // Its own inverse.
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(graphic, [guard = QPointer<PLDocument>(document), keep = Ref<TSGraphicObject>(graphic), horizontally] {
            if (guard)
                toggleFlip(guard, keep.get(), horizontally);
        });
    if (horizontally)
        graphic->setFlippedHorizontally(!graphic->isFlippedHorizontally());
    else
        graphic->setFlippedVertically(!graphic->isFlippedVertically());
    redraw(document, graphic);
}

// Changes nothing in the graphic. It redraws now and registers itself, so that undo and redo of an
// insertion or restacking redraw the graphic as well.
void PLGraphicCommands::updateGraphicObject(PLDocument* document, TSGraphicObject* graphic)
{
    if (!graphic)
        return;
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(graphic, [guard = QPointer<PLDocument>(document), keep = Ref<TSGraphicObject>(graphic)] {
            if (guard)
                updateGraphicObject(guard, keep.get());
        });
    redraw(document, graphic);
}

// --- Menu commands

void PLGraphicCommands::insertChart(PLDocument* document, int chartType)
{
    PLEditView* view = activeView(document);
    TSSelection* selection = view ? view->selection() : nullptr;
    if (!selection || selection->isEmpty())
        return;
    TSSheet* sheet = view->sheet();
    TSSizeF page;
    TSPointF point;
    cellAnchor(view, selection->current(), &page, &point);
    // Whole rows or columns count from their first cell.
    const _TSPoint from{std::max(selection->from().column, 0), std::max(selection->from().row, 0)};
    const _TSPoint to{std::min(selection->to().column, sheet->maxColumns()), std::min(selection->to().row, sheet->maxRows())};
    // A single row cannot be both labels and data, so the test is made only when a further row
    // follows; the same holds for columns.
    const bool firstRowAsLabel = to.row > from.row && labelLine(sheet, from, to, true);
    const bool firstColumnAsLabel = to.column > from.column && labelLine(sheet, from, to, false);
    // Cells that hold only texts give a chart without a bar or a slice: the user is told,
    // and nothing is inserted. Empty cells still take a chart that fills as they are typed.
    if (!chartableData(sheet, {from, to}, firstRowAsLabel, firstColumnAsLabel)) {
        PLAlert::Content content;
        content.title = PLLocalizedString(QStringLiteral("Can't find any numbers for a chart!"));
        content.message = PLLocalizedString(QStringLiteral("The selected cells hold no numbers to chart."));
        content.informativeText = PLLocalizedString(
            QStringLiteral("Please select the cells that hold the numbers, with their labels in the first row or column, and try again."));
        PLAlert::show(document->mainWindow(), content, {});
        return;
    }
    Ref<TSChart> chart = makeRef<TSChart>();
    Ref<TSChartDataRange> range = makeRef<TSChartDataRange>(sheet, from.column, from.row, to.column, to.row);
    range->setSheetReference(true);
    chart->setPage(page.toQt());
    chart->setFrame(QRectF(point.toQt(), QSizeF(400, 200)));
    chart->setChartDataRange(range.get());
    // Type 0 leaves the chart with the type it was created with.
    if (chartType != 0)
        chart->chartView()->setChartType(chartType);
    // For a range of one row the chart keeps its own setting, as there was nothing to decide.
    if (to.row > from.row)
        chart->setFirstRowAsLabel(firstRowAsLabel);
    if (to.column > from.column)
        chart->setFirstColumnAsLabel(firstColumnAsLabel);
    // The chart is complete before the step begins; inside it is only added, refreshed and made
    // the sole selection.
    document->runGraphic(QStringLiteral("Insert Chart"), [&](PLEditView* v) {
        v->sheet()->addGraphicObject(chart.get());
        updateGraphicObject(document, chart.get());
        selectGraphicObjects(document, {chart}, v, false);
    });
}

void PLGraphicCommands::insertImage(PLDocument* document)
{
    QPointer<PLDocument> guard(document);
    // The document may go away while the panel is open, so the callback holds it weakly.
    // Cancelling gives no paths and ends here.
    PLFilePanel::runImagePanel(document->mainWindow(), imageFileTypes(), [guard](const QStringList& paths) {
        if (paths.isEmpty() || !guard)
            return;
        // Once the panel has gone.
        QTimer::singleShot(0, guard, [guard, paths] {
            // Tested again because time has passed since the timer was set: the document may be
            // gone, or still exist but be closed.
            if (guard && !guard->isClosed())
                guard->perform([&] { insertImagesWithPaths(guard, paths); });
        });
    });
}

void PLGraphicCommands::deleteGraphic(PLDocument* document)
{
    PLEditView* view = activeView(document);
    if (view && !view->selectedGraphics().isEmpty())
        deleteSelectedGraphicObjects(document);
}

void PLGraphicCommands::deleteSelectedGraphicObjects(PLDocument* document)
{
    PLEditView* view = activeView(document);
    if (!view || view->selectedGraphics().isEmpty())
        return;
    // The keys reach here too: a locked sheet keeps its graphics.
    if (view->sheet()->isLocked()) {
        PLEditView::beep();
        return;
    }
    // Counted before the step, as the removal empties the selection that the name depends on.
    const qsizetype count = view->selectedGraphics().size();
    document->runGraphic(QString(), [&](PLEditView* v) {
        // A copy, since the view's selection changes with each pass of the loop.
        const QList<Ref<TSGraphicObject>> selected = v->selectedGraphics();
        for (qsizetype i = selected.size() - 1; i >= 0; --i) {
            // Deselected first, so the view never holds a selected graphic that the sheet has
            // already given up.
            v->removeSelectedGraphic(selected[i].get());
            removeGraphicObject(selected[i].get(), v->sheet());
        }
    });
    document->nameUndoStep(QString::fromLatin1(count == 1 ? "Delete Graphic" : "Delete Graphics"));
}

void PLGraphicCommands::bringForward(PLDocument* document)
{
    restack(document, Restack::Forward, "Bring Forward");
}

void PLGraphicCommands::bringToFront(PLDocument* document)
{
    restack(document, Restack::ToFront, "Bring To Front");
}

void PLGraphicCommands::sendBackward(PLDocument* document)
{
    restack(document, Restack::Backward, "Send Backward");
}

void PLGraphicCommands::sendToBack(PLDocument* document)
{
    restack(document, Restack::ToBack, "Send To Back");
}

void PLGraphicCommands::flipHorizontally(PLDocument* document)
{
    flip(document, true);
}

void PLGraphicCommands::flipVertically(PLDocument* document)
{
    flip(document, false);
}

void PLGraphicCommands::alignGraphics(PLDocument* document, Alignment alignment)
{
    // Indexed by the alignment's value, so the names must stay in the order of the enum.
    static const char* const names[] = {"Align Left", "Align Center", "Align Right", "Align Top", "Align Middle", "Align Bottom"};
    PLEditView* view = activeView(document);
    if (!view)
        return;
    const QList<Ref<TSGraphicObject>> selected = view->selectedGraphics();
    // Single precision, as the frames are kept; the centres in double precision.
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    // Two or more graphics align with the box around all of them: the least left and top edges and
    // the greatest right and bottom ones.
    if (selected.size() >= 2) {
        for (const Ref<TSGraphicObject>& graphic : selected) {
            const QRectF f = graphic->frame();
            minX = std::min(minX, float(f.x()));
            maxX = std::max(maxX, float(f.x() + f.width()));
            minY = std::min(minY, float(f.y()));
            maxY = std::max(maxY, float(f.y() + f.height()));
        }
    } else {
        // One graphic aligns with the page's imageable area.
        const PrintInfo& setup = printSettings(view->sheet());
        const QRectF bounds = setup.imageablePageBounds();
        // Turns the bounds over to count from the top of the paper, as frames do. With paper 800
        // high and bounds at y = 40 with height 700, the area runs from 60 to 760.
        const float top = float(setup.scaledPaperSize().height() - (bounds.y() + bounds.height()));
        minX = float(bounds.x());
        maxX = float(bounds.x() + bounds.width());
        minY = top;
        maxY = top + float(bounds.height());
    }
    // The limits were fixed before this step, so moving one graphic does not shift the target of
    // the next.
    onSelectedGraphics(document, QString::fromLatin1(names[int(alignment)]), [&](PLEditView*, const QList<Ref<TSGraphicObject>>& graphics) {
        for (const Ref<TSGraphicObject>& graphic : graphics) {
            const QRectF f = graphic->frame();
            float x = float(f.x()), y = float(f.y());
            const float w = float(f.width()), h = float(f.height());
            switch (alignment) {
            case Alignment::Left: x = minX; break;
            // With limits 100 and 500 and a width of 80, the centre is 300 and x becomes 300 - 40
            // = 260; aligned right, the same graphic gets 420.
            case Alignment::Center: x = float(double(minX) + (double(maxX) - double(minX)) / 2.0 - double(w) / 2.0); break;
            case Alignment::Right: x = maxX - w; break;
            case Alignment::Top: y = minY; break;
            case Alignment::Middle: y = float(double(minY) + (double(maxY) - double(minY)) / 2.0 - double(h) / 2.0); break;
            case Alignment::Bottom: y = maxY - h; break;
            }
            // The coordinate that the alignment does not concern and the size go back as they were
            // read.
            moveGraphicObject(document, graphic.get(), QRectF(x, y, w, h));
        }
    });
}

// Sets the selected graphics side by side or one below the other without gaps, starting at the
// least edge among them.
void PLGraphicCommands::distributeGraphics(PLDocument* document, bool horizontally)
{
    PLEditView* view = activeView(document);
    if (!view)
        return;
    const QList<Ref<TSGraphicObject>> selected = view->selectedGraphics();
    float start = FLT_MAX;
    if (selected.size() >= 2) {
        for (const Ref<TSGraphicObject>& graphic : selected)
            start = std::min(start, float(horizontally ? graphic->frame().x() : graphic->frame().y()));
    } else {
        // A single graphic starts at the edge of the page's imageable area, turned over for the
        // vertical case as in alignGraphics.
        const PrintInfo& setup = printSettings(view->sheet());
        const QRectF bounds = setup.imageablePageBounds();
        start = horizontally ? float(bounds.x()) : float(setup.scaledPaperSize().height() - (bounds.y() + bounds.height()));
    }
    // Edge to edge in drawing order, whatever their positions.
    onSelectedGraphics(document, QString::fromLatin1(horizontally ? "Distribute Horizontally" : "Distribute Vertically"),
                       [&](PLEditView*, const QList<Ref<TSGraphicObject>>& graphics) {
        // Starting at 10 with widths 50, 30 and 20, the left edges become 10, 60 and 90. Overlaps
        // and gaps from before disappear.
        float at = start;
        for (const Ref<TSGraphicObject>& graphic : graphics) {
            QRectF f = graphic->frame();
            if (horizontally) {
                // Moves the rectangle without resizing it; the other axis keeps its position.
                f.moveLeft(at);
                at += float(f.width());
            } else {
                f.moveTop(at);
                at += float(f.height());
            }
            moveGraphicObject(document, graphic.get(), f);
        }
    });
}

void PLGraphicCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("insertChart", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); },
                 [](PLDocument* d) { insertChart(d); });
    // A selected graphic will do in place of a cell, because insertionCell falls back to the
    // visible corner.
    registry.add("insertImage", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf((s.cell || s.graphics > 0) && !s.locked);
    }, insertImage);
    registry.add("deleteGraphic", [](const V& v, bool nested) -> std::optional<V::Item> {
        const V::State& s = v.state();
        // The early return also keeps the count below at one or more, so the title is either
        // singular or plural.
        if (s.graphics == 0 || s.locked)
            return V::enabledIf(false);
        // A nested item drops the verb: one graphic reads "Graphic" there and "Delete Graphic"
        // elsewhere.
        const char* title = s.graphics == 1 ? (nested ? "Graphic" : "Delete Graphic") : (nested ? "Graphics" : "Delete Graphics");
        return V::titled(true, PLLocalizedString(QString::fromLatin1(title)));
    }, deleteGraphic);
    // Up the stack while the top-most selected one is not the sheet's top-most; down alike.
    const auto up = [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(!s.locked && s.graphics > 0 && !s.topmostSelected);
    };
    const auto down = [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        return V::enabledIf(!s.locked && s.graphics > 0 && !s.bottomSelected);
    };
    registry.add("bringForward", up, bringForward);
    registry.add("bringToFront", up, bringToFront);
    registry.add("sendBackward", down, sendBackward);
    registry.add("sendToBack", down, sendToBack);
    // One graphic is enough here, since aligning it falls back to the page's area.
    const auto any = [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().locked && v.state().graphics > 0);
    };
    // The frame and the looks of the selected graphics and charts, as the panes change them.
    registry.add("formatGraphics", any);
    registry.add("alignGraphicsLeft", any, [](PLDocument* d) { alignGraphics(d, Alignment::Left); });
    registry.add("alignGraphicsCenter", any, [](PLDocument* d) { alignGraphics(d, Alignment::Center); });
    registry.add("alignGraphicsRight", any, [](PLDocument* d) { alignGraphics(d, Alignment::Right); });
    registry.add("alignGraphicsTop", any, [](PLDocument* d) { alignGraphics(d, Alignment::Top); });
    registry.add("alignGraphicsMiddle", any, [](PLDocument* d) { alignGraphics(d, Alignment::Middle); });
    registry.add("alignGraphicsBottom", any, [](PLDocument* d) { alignGraphics(d, Alignment::Bottom); });
    registry.add("flipHorizontally", any, flipHorizontally);
    registry.add("flipVertically", any, flipVertically);
    // Distributing from the menu needs at least two graphics, as one has no neighbour to be placed
    // against.
    const auto several = [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().locked && v.state().graphics > 1);
    };
    registry.add("distributeGraphicsHorizontally", several, [](PLDocument* d) { distributeGraphics(d, true); });
    registry.add("distributeGraphicsVertically", several, [](PLDocument* d) { distributeGraphics(d, false); });
}
