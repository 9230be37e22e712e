/*
 * Runs printing, preview, page setup and print ranges for one document. Both print commands meet
 * in runPrintDialog, which turns the user's choice into a list through sheetsToPrint and passes it
 * to printSheets; the preview uses the same two methods without the print dialog. The edits act on
 * the current sheet and name the open undo group, and page setup and scale fitting both end in
 * setPrintInfo. Dialog results arrive later in callbacks, which is why those hold the printer by
 * shared pointer and look up the sheet again where it may have changed.
 */
#include "PLPrintCommands.h"

#include "PLAlert.h"
#include "PLApplication.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLExportCommands.h"
#include "PLLocalizedFormat.h"
#include "PLPrintWorkflow.h"
#include "PLProgressWindow.h"
#include "PLSheetChoice.h"
#include "PrintInfo.h"
#include "TSDocument.h"
#include "TSPrintMultipleSheetsView.h"
#include "TSPrintOperation.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>

namespace {

struct PageCounts {
    int portrait = 0;
    int landscape = 0;
};

// Adds up pages, not sheets, under each sheet's own orientation: one portrait sheet of 3 pages and
// one landscape sheet of 5 give 3 and 5. These sums decide the orientation offered in the dialog
// and the one used for a joint job.
PageCounts pageCounts(const QList<Ref<TSSheet>>& sheets)
{
    PageCounts counts;
    for (const Ref<TSSheet>& sheet : sheets) {
        const int pages = sheet->printPageNumbers();
        if (TSPrintView::pageSetupOf(sheet.get()).orientation() == PrintInfo::Portrait)
            counts.portrait += pages;
        else
            counts.landscape += pages;
    }
    return counts;
}

QPageLayout::Orientation pageOrientation(const PrintInfo& info)
{
    return info.orientation() == PrintInfo::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// One object serves each document. It is made on first use as a direct child of the document,
// which both lets the search find it next time and deletes it with the document. The document must
// not be null.
PLPrintCommands* PLPrintCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLPrintCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLPrintCommands(document);
}

PLPrintCommands::PLPrintCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

void PLPrintCommands::printDocument()
{
    TSSheet* sheet = m_document->currentSheet();
    // Checked before the dialog opens, so that a missing sheet or one with nothing to print ends
    // in an alert instead of a choice of printers.
    if (!sheet || sheet->pagesSizeToPrint() == QSizeF(0, 0)) {
        PLAlert::Content content;
        content.title = PLLocalizedString(QStringLiteral("Print"));
        content.message = PLLocalizedString(QStringLiteral("There is no data in the document to be printed."));
        content.defaultButton = PLLocalizedString(QStringLiteral("OK"));
        PLAlert::show(m_document->mainWindow(), content, {});
        return;
    }
    runPrintDialog(ActiveSheet);
}

void PLPrintCommands::printCompleteDocument()
{
    // With a single sheet there is nothing to choose, and going through printDocument also gives
    // it the check for empty data.
    if (m_document->sheetCount() == 1) {
        printDocument();
        return;
    }
    runPrintDialog(AllSheets);
}

void PLPrintCommands::runPrintDialog(int choice)
{
    const QList<Ref<TSSheet>> all = m_document->document()->sheets();
    const QList<Ref<TSSheet>> preset = sheetsToPrint(choice);
    // The dialog works on this printer through a plain pointer and returns long before the user is
    // done, so the callback below shares ownership and keeps the printer alive.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The sheets preset by the command decide the orientation the dialog opens with; with no
    // sheets the printer keeps its own.
    if (PrintInfo* base = basePrintInfo(preset))
        printer->setPageOrientation(pageOrientation(*base));
    // Only the last suffix is dropped: "Plan.v2.abc" gives the job name "Plan.v2".
    printer->setDocName(QFileInfo(m_document->displayName()).completeBaseName());
    auto* dialog = new QPrintDialog(printer.get(), m_document->mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet choice on a tab of its own.
    auto* sheets = new PLSheetChoice;
    sheets->setSheets(all);
    sheets->setChoice(choice);
    dialog->setOptionTabs({sheets});
    QPointer<PLPrintCommands> guard(this);
    connect(dialog, &QDialog::finished, this, [guard, dialog, sheets, printer](int result) {
        if (!guard || result != QDialog::Accepted)
            return;
        // The tab is read only now, so the job follows what the user left there and not the preset
        // choice.
        const QList<Ref<TSSheet>> chosen = guard->sheetsToPrint(sheets->choice(), sheets->fromSheet(), sheets->toSheet());
        (void)dialog;
        guard->m_document->perform([&] {
            QString error;
            bool printed = !chosen.isEmpty() && guard->printSheets(chosen, *printer, &error);
            // A PDF written to a file goes on to the configured workflow program.
            if (printed && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()
                && PLPrintWorkflow::isConfigured())
                printed = PLPrintWorkflow::submit(printer->outputFileName(), &error);
            // An empty choice, such as a range with a name that no sheet has, ends quietly; only a
            // job that was tried and failed raises the alert.
            if (!chosen.isEmpty() && !printed) {
                PLAlert::Content content;
                content.title = PLLocalizedString(QStringLiteral("Print"));
                content.message = error;
                PLAlert::show(guard->m_document->mainWindow(), content, {});
            }
        });
    });
    PLApplication::beginSheet(dialog);
}

void PLPrintCommands::printPreview(bool allSheets)
{
    const QList<Ref<TSSheet>> sheets = sheetsToPrint(allSheets ? AllSheets : ActiveSheet);
    if (sheets.isEmpty())
        return;
    // The preview draws into memory: nothing of it is left in a file.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintPreviewDialog(printer.get(), m_document->mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The printer lives as long as the dialog that draws on it.
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, [this, sheets, printer](QPrinter* target) {
        printSheets(sheets, *target, nullptr, true);
    });
    PLApplication::beginSheet(dialog);
}

// The two names matter only for SheetRange. The list may come back empty, when there is no current
// sheet or a name finds none, and callers must be ready for that.
QList<Ref<TSSheet>> PLPrintCommands::sheetsToPrint(int choice, const QString& from, const QString& to) const
{
    TSDocument* workbook = m_document->document();
    QList<Ref<TSSheet>> sheets;
    // In a workbook of one sheet every choice means that sheet, so the names are not even looked
    // up.
    if (choice == ActiveSheet || workbook->count() == 1) {
        if (TSSheet* sheet = m_document->currentSheet())
            sheets.append(Ref<TSSheet>(sheet));
    } else if (choice == SheetRange) {
        TSSheet* first = workbook->sheetWithName(from);
        TSSheet* last = workbook->sheetWithName(to);
        // A range that starts and ends on the same sheet is that sheet alone and needs no walk
        // through the workbook.
        if (first && first == last)
            sheets.append(Ref<TSSheet>(first));
        else if (first && last)
            sheets = workbook->sheetsFrom(first, last);
    } else {
        sheets = workbook->sheets();
    }
    return sheets;
}

// Picks the page setup that stands for the whole list: the first sheet with the orientation most
// pages have. With 3 portrait and 5 landscape pages that is the first landscape sheet; a tie goes
// to portrait. The result is the object pageSetupOf hands out, not a copy, so callers should only
// read it.
PrintInfo* PLPrintCommands::basePrintInfo(const QList<Ref<TSSheet>>& sheets)
{
    const PageCounts counts = pageCounts(sheets);
    const PrintInfo::Orientation wanted = counts.landscape > counts.portrait ? PrintInfo::Landscape : PrintInfo::Portrait;
    for (const Ref<TSSheet>& sheet : sheets)
        if (TSPrintView::pageSetupOf(sheet.get()).orientation() == wanted)
            return const_cast<PrintInfo*>(&TSPrintView::pageSetupOf(sheet.get()));
    // Reached when no sheet has the wanted orientation, as with landscape sheets that count 0
    // pages each: 0 against 0 asks for portrait and finds none. Then the first sheet serves, and
    // an empty list gives null.
    return sheets.isEmpty() ? nullptr : const_cast<PrintInfo*>(&TSPrintView::pageSetupOf(sheets.first().get()));
}

// Returns whether the job was printed; an empty list gives false before the progress window opens.
// `pageByPage` lets a job of several sheets keep each sheet's own paper on a device, as the
// preview needs.
bool PLPrintCommands::printSheets(const QList<Ref<TSSheet>>& sheets, QPrinter& printer, QString* error, bool pageByPage)
{
    if (sheets.isEmpty())
        return false;
    const PageCounts counts = pageCounts(sheets);
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    // Both branches below must run on to the matching close; a return between the two would leave
    // the window open.
    PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("Print Document")));
    bool printed = false;
    // Three sheets sent to a paper printer take the other branch, while the same three written to
    // a PDF file or shown in the preview come here.
    if (sheets.size() == 1 || toFile || pageByPage) {
        // Every page in its own sheet's paper and orientation.
        std::vector<Ref<RefCounted>> keep;
        // The views own what `job` only points to, and `keep` collects what they need to stay
        // alive. All three must last until the run is over; as `keep` is declared first, it is
        // released after the views.
        std::vector<std::unique_ptr<TSPrintView>> views;
        std::vector<TSPrintView*> job;
        for (const Ref<TSSheet>& sheet : sheets) {
            views.push_back(PLExportCommands::printViewForSheet(sheet.get(), keep));
            job.push_back(views.back().get());
        }
        PLExportCommands* progress = PLExportCommands::of(m_document);
        if (toFile) {
            // The file is written by name and not drawn through the printer, which supplies only
            // the path here.
            printed = progress->writePDF(job, printer.outputFileName(), error);
        } else {
            // Puts the drawing origin at the corner of the paper instead of the printable area, so
            // that the margins of the sheet's setup are not added to those of the device.
            printer.setFullPage(true);
            printed = TSPrintOperation::runOnDevice(job, printer, error);
        }
    } else {
        // A printer's job keeps one orientation: the one most pages have.
        TSPrintMultipleSheetsView view(sheets);
        // A new object takes the job's orientation, so the first sheet's own setup is not turned.
        // The rest of the setup is that of the first sheet, whatever the others use.
        Ref<PrintInfo> job = new PrintInfo(TSPrintView::pageSetupOf(sheets.first().get()).dictionary());
        // A tie goes to portrait, as in basePrintInfo, so 4 pages against 4 print upright.
        job->setOrientation(counts.portrait >= counts.landscape ? PrintInfo::Portrait : PrintInfo::Landscape);
        view.setPrintInfo(job.get());
        printed = TSPrintOperation::print(view, printer, error);
    }
    PLProgressWindow::shared().close();
    return printed;
}

void PLPrintCommands::runPageLayout()
{
    TSSheet* sheet = m_document->currentSheet();
    if (!sheet)
        return;
    const PrintInfo& setup = TSPrintView::pageSetupOf(sheet);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QSizeF paper = setup.paperSize();
    const bool wide = paper.width() > paper.height();
    // QPageLayout wants the size upright with the turn given apart, while the setup holds width
    // and height as the page lies. Paper of 842 by 595 points is passed as 595 by 842 with
    // Landscape. The fuzzy match lets a size that is slightly off still be taken for a standard
    // one.
    const QPageSize size(wide ? paper.transposed() : paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    printer->setPageLayout(QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(setup.leftMargin(), setup.topMargin(), setup.rightMargin(),
                                                 setup.bottomMargin()),
                                       QPageLayout::Point));
    auto* dialog = new QPageSetupDialog(printer.get(), m_document->mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PLPrintCommands> guard(this);
    connect(dialog, &QDialog::finished, this, [guard, printer](int result) {
        // The sheet is looked up again because the current one may have changed since the dialog
        // opened; the outer `sheet` is not captured.
        TSSheet* sheet = guard ? guard->m_document->currentSheet() : nullptr;
        if (result != QDialog::Accepted || !sheet)
            return;
        const QPageLayout layout = printer->pageLayout();
        // Starting from the present setup keeps the settings this dialog does not offer, such as
        // the scale factor.
        Ref<PrintInfo> info = new PrintInfo(TSPrintView::pageSetupOf(sheet).dictionary());
        // fullRect is already turned for landscape, so the size comes back as 842 by 595 and
        // reverses the step made before the dialog.
        info->setPaperSize(layout.fullRect(QPageLayout::Point).size());
        const QMarginsF margins = layout.margins(QPageLayout::Point);
        info->setLeftMargin(float(margins.left()));
        info->setTopMargin(float(margins.top()));
        info->setRightMargin(float(margins.right()));
        info->setBottomMargin(float(margins.bottom()));
        guard->m_document->perform([&] { guard->setPrintInfo(info.get()); });
    });
    PLApplication::beginSheet(dialog);
}

PrintInfo* PLPrintCommands::printInfo() const
{
    TSSheet* sheet = m_document->currentSheet();
    return sheet ? sheet->printInfo() : nullptr;
}

// Takes the untranslated name and translates it here. Without an open undo group there is no step
// to name, and the call does nothing.
void PLPrintCommands::nameUndoAction(const QString& name)
{
    if (UndoManager* undo = m_document->undoManager(); undo && undo->groupingLevel() > 0)
        undo->setActionName(PLLocalizedString(name));
}

void PLPrintCommands::setPrintInfo(PrintInfo* info)
{
    TSSheet* sheet = m_document->currentSheet();
    if (!sheet)
        return;
    sheet->setPrintInfo(info);
    undoSetPrintInfo();
    nameUndoAction(QStringLiteral("Page Setup"));
}

// Puts back no setup values itself. It repaints the edit view and registers itself again each time
// it runs, so the view is also refreshed when the step is undone and redone. The weak pointer
// covers a step that outlives this object.
void PLPrintCommands::undoSetPrintInfo()
{
    if (UndoManager* undo = m_document->undoManager()) {
        QPointer<PLPrintCommands> guard(this);
        undo->registerUndo(this, [guard] {
            if (guard)
                guard->undoSetPrintInfo();
        });
    }
    if (PLEditView* view = m_document->editView())
        view->update();
}

// The margins are added to the selection before dividing, so they count as part of what is scaled.
// Paper of 595 by 842, a selection of 1000 by 700 and margins of 36 give 595/1072 = 0.555 across
// and 842/772 = 1.09 down; the smaller one counts.
float PLPrintCommands::scalingFactorToFit(const QSizeF& paper, const QSizeF& selection, float left, float right,
                                          float top, float bottom)
{
    const float across = float(paper.width()) / (float(selection.width()) + left + right);
    const float down = float(paper.height()) / (float(selection.height()) + top + bottom);
    // Cut to two places, not rounded: 0.555 becomes 0.55, where rounding up to 0.56 would exceed
    // the computed ratio.
    const float factor = std::trunc(std::min(across, down) * 100.0f) / 100.0f;
    // The limits come last and can override the fit: a ratio of 0.10 is raised to 0.25, and one of
    // 6 is lowered to 4.
    return std::clamp(factor, 0.25f, 4.0f);
}

void PLPrintCommands::calcScalingFactor()
{
    PLEditView* view = m_document->editView();
    TSSelection* selection = view ? view->selection() : nullptr;
    const PrintInfo* current = printInfo();
    if (!selection || !current)
        return;
    const float factor = scalingFactorToFit(current->paperSize(), QSizeF(selection->width(), selection->height()),
                                            current->leftMargin(), current->rightMargin(), current->topMargin(),
                                            current->bottomMargin());
    // A factor that is already set ends here, so no undo step is registered for a change that is
    // none.
    if (factor == current->scaleFactor())
        return;
    // The current setup belongs to the sheet and is read only here; the change is made on a new
    // object that goes through setPrintInfo.
    Ref<PrintInfo> fitted = new PrintInfo(current->dictionary());
    fitted->setScaleFactor(factor);
    setPrintInfo(fitted.get());
}

void PLPrintCommands::setPrintRange()
{
    PLEditView* view = m_document->editView();
    TSSelection* selection = view ? view->selection() : nullptr;
    TSSheet* sheet = m_document->currentSheet();
    // Only a start with both coordinates negative is turned away; with just one of them negative
    // the range is still set.
    if (!selection || !sheet || (selection->from().column < 0 && selection->from().row < 0))
        return;
    sheet->setPrintRangeFromPoint(selection->from(), selection->to());
    // The name is built from the range read back from the sheet, so it shows what the sheet now
    // holds and not what was selected.
    if (const TSPrintRange* range = sheet->printRange())
        if (UndoManager* undo = m_document->undoManager(); undo && undo->groupingLevel() > 0)
            undo->setActionName(PLLocalizedFormat(QStringLiteral("Set Print Range %@"), range->string()));
}

void PLPrintCommands::removePrintRange()
{
    TSSheet* sheet = m_document->currentSheet();
    if (!sheet || !sheet->printRange())
        return;
    // The text is taken before the range is cleared, since afterwards the sheet has no range left
    // to name.
    const QString old = sheet->printRange()->string();
    sheet->setPrintRange(nullptr);
    if (UndoManager* undo = m_document->undoManager(); undo && undo->groupingLevel() > 0)
        undo->setActionName(PLLocalizedFormat(QStringLiteral("Remove Print Range %@"), old));
}

// Only moves the selection, so it names no undo step and changes nothing on the sheet.
void PLPrintCommands::showPrintRange()
{
    TSSheet* sheet = m_document->currentSheet();
    PLEditView* view = m_document->editView();
    if (sheet && view && sheet->printRange())
        view->setSelectionFrom(sheet->printRange()->from(), sheet->printRange()->to());
}

// Like the four setters after it, this changes the sheet first and then names the step, and
// without a current sheet does neither. The grid line and both repeated headers share one step
// name.
void PLPrintCommands::setPrintGridLine(TSLine* line)
{
    if (TSSheet* sheet = m_document->currentSheet()) {
        sheet->setPrintGridLine(line);
        nameUndoAction(QStringLiteral("Print Settings"));
    }
}

void PLPrintCommands::setRepeatColumnHeader(TSColumnRange* range)
{
    if (TSSheet* sheet = m_document->currentSheet()) {
        sheet->setRepeatColumnHeader(range);
        nameUndoAction(QStringLiteral("Print Settings"));
    }
}

void PLPrintCommands::setRepeatRowHeader(TSRowRange* range)
{
    if (TSSheet* sheet = m_document->currentSheet()) {
        sheet->setRepeatRowHeader(range);
        nameUndoAction(QStringLiteral("Print Settings"));
    }
}

void PLPrintCommands::setHeader(const AttributedString& header)
{
    if (TSSheet* sheet = m_document->currentSheet()) {
        sheet->setHeader(header);
        nameUndoAction(QStringLiteral("Header"));
    }
}

void PLPrintCommands::setFooter(const AttributedString& footer)
{
    if (TSSheet* sheet = m_document->currentSheet()) {
        sheet->setFooter(footer);
        nameUndoAction(QStringLiteral("Footer"));
    }
}

// Each entry pairs a check, which gives the menu item's state and sometimes its title, with an
// action that goes through `of`. The actions test their own conditions again, so they do nothing
// when the sheet or selection they need is absent.
void PLPrintCommands::registerCommands(PLCommandRegistry& registry)
{
    using V = PLMenuValidation;
    registry.add("runPageLayout", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(!v.state().locked); },
                 [](PLDocument* d) { of(d)->runPageLayout(); });
    // "Set B2:D7" and "Remove A1:C3" name the ranges they act on.
    registry.add("setPrintRange", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        // This test must come first: the selection is read below without one of its own, on the
        // understanding that a current cell comes with a selection.
        if (!s.cell)
            return V::titled(false, PLLocalizedString(QStringLiteral("Set")));
        return V::titled(!s.locked, PLLocalizedFormat(QStringLiteral("Set %@"), s.selection->string()));
    }, [](PLDocument* d) { of(d)->setPrintRange(); });
    registry.add("removePrintRange", [](const V& v, bool) -> std::optional<V::Item> {
        TSPrintRange* range = v.state().sheet ? v.state().sheet->printRange() : nullptr;
        // Without a range there is nothing to name, so the title falls back to the bare word and
        // the item is disabled.
        if (!range)
            return V::titled(false, PLLocalizedString(QStringLiteral("Remove")));
        return V::titled(v.cellUnlocked(), PLLocalizedFormat(QStringLiteral("Remove %@"), range->string()));
    }, [](PLDocument* d) { of(d)->removePrintRange(); });
    registry.add("showPrintRange", [](const V& v, bool) -> std::optional<V::Item> {
        // Locking is not asked about, as showing a range changes no data; a current cell is still
        // required.
        return V::enabledIf(v.state().sheet && v.state().sheet->printRange() && v.state().cell);
    }, [](PLDocument* d) { of(d)->showPrintRange(); });
    registry.add("calcScalingFactor", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); },
                 [](PLDocument* d) { of(d)->calcScalingFactor(); });
}
