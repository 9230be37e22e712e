/*
 * Takes a document from the export dialog through the save panel to a written PDF, CSV, Excel or
 * OpenDocument file. The steps hand over by callbacks, each holding a QPointer to this object,
 * because the document can close while a dialog is up. The dialog keeps its choices after it ends,
 * and the later steps read the format and the sheets from it again. PDF and workbook exports pass
 * through runGuarded, while CSV has its own error handling because an alert may come between the
 * request and the writing. For a PDF the print views call back here, and their page counts drive
 * the progress bar.
 */
#include "PLExportCommands.h"

#include "Exception.h"
#include "PLAlert.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLExportController.h"
#include "PLFilePanel.h"
#include "PLLocalizedFormat.h"
#include "PLProgressWindow.h"
#include "TSCSVExporter.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSLoaderProtocol.h"
#include "TSPrintOperation.h"
#include "TSRange.h"
#include "TSPrintView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSTextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <exception>

namespace {

const QString PDFExportTitle = QStringLiteral("PDF Export");
const QString CSVExportTitle = QStringLiteral("CSV Export");
const QString ExcelExportTitle = QStringLiteral("Excel Export");
const QString OpenDocumentExportTitle = QStringLiteral("OpenDocument Export");

// Indexed by PLExportController::ExportType, so the order must follow that enum: Excel is 2 and
// gives "xls".
const char* const Extensions[] = {"pdf", "csv", "xls", "ods"};

} // namespace

// The instance is found again as a direct child of the document, so no separate field or table has
// to track it.
PLExportCommands* PLExportCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLExportCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    // The constructor parents the new object to the document, which lets the next call find it and
    // deletes it along with the document.
    return new PLExportCommands(document);
}

PLExportCommands::PLExportCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

PLExportController* PLExportCommands::exportController()
{
    // The dialog is a child of the main window. When that window deletes it, the QPointer turns
    // null and the next call builds a new dialog with default choices.
    if (!m_exportController)
        m_exportController = new PLExportController(m_document->mainWindow());
    return m_exportController;
}

void PLExportCommands::exportDocument()
{
    PLExportController* dialog = exportController();
    // The sheet lists are filled anew on each run, since sheets may have been added, renamed or
    // removed since the last one.
    dialog->setSheets(m_document->document()->sheets());
    QPointer<PLExportCommands> guard(this);
    dialog->run([guard](int code) {
        if (guard)
            guard->exportDocumentSheetDidEnd(code);
    });
}

QString PLExportCommands::proposedPath(int exportType) const
{
    // The upper bound keeps the index into Extensions valid, and the lower one catches the -1 that
    // a button group returns when nothing is checked.
    if (exportType < 0 || exportType > PLExportController::OpenDocument)
        return QString();
    QString name;
    if (exportType == PLExportController::PDF || exportType == PLExportController::CSV) {
        const TSSheet* sheet = m_document->currentSheet();
        name = sheet ? sheet->name() : QString();
    } else {
        // completeBaseName drops only the last suffix, so "Budget.v2.ods" proposes "Budget.v2"
        // before the new extension is added.
        name = QFileInfo(m_document->displayName()).completeBaseName();
    }
    // Covers a missing or unnamed sheet as well as an empty display name, so the proposal is never
    // just an extension.
    if (name.isEmpty())
        name = PLLocalizedString(QStringLiteral("Untitled"));
    // A document that has no file yet has no folder of its own, so the proposal falls back to the
    // home folder.
    const QString folder = m_document->filePath().isEmpty() ? QDir::homePath()
                                                            : QFileInfo(m_document->filePath()).absolutePath();
    return QDir(folder).filePath(name + u'.' + QString::fromLatin1(Extensions[exportType]));
}

void PLExportCommands::exportDocumentSheetDidEnd(int returnCode)
{
    // The dialog ends with 1 for Export; Cancel and closing it otherwise stop here.
    if (returnCode != 1)
        return;
    const int type = exportController()->exportAs();
    const QString proposed = proposedPath(type);
    // The path is empty only for a type outside the enum, so past this point the type can index
    // Extensions again.
    if (proposed.isEmpty())
        return;
    QPointer<PLExportCommands> guard(this);
    PLFilePanel::runExportPanel(m_document->mainWindow(), proposed, QString::fromLatin1(Extensions[type]),
                                [guard, type](const QString& path) {
        if (path.isEmpty() || !guard)
            return;
        // The export starts once the panel has gone.
        QTimer::singleShot(0, guard, [guard, type, path] {
            // The guard also serves as the timer's context object: if this object is destroyed
            // before the timer fires, Qt drops the call, so the pointer needs no second check
            // here.
            switch (type) {
            case PLExportController::PDF: guard->exportDocumentAsPDFAtPath(path); break;
            case PLExportController::CSV: guard->exportDocumentAsCSVAtPath(path); break;
            case PLExportController::Excel: guard->exportDocumentAsXLSAtPath(path); break;
            case PLExportController::OpenDocument: guard->exportDocumentAsOpenDocumentAtPath(path); break;
            }
        });
    });
}

bool PLExportCommands::exportDocumentAsPDFAtPath(const QString& path)
{
    TSDocument* workbook = m_document->document();
    PLExportController* dialog = exportController();
    QList<Ref<TSSheet>> sheets;
    switch (dialog->exportSheets()) {
    case PLExportController::ActiveSheet:
        // Without an active sheet the list stays empty, and exportSheetsAsPDF returns false before
        // it opens the progress window.
        if (TSSheet* sheet = m_document->currentSheet())
            sheets.append(Ref<TSSheet>(sheet));
        break;
    case PLExportController::SheetRange: {
        // The dialog gives names, not positions, so both ends are looked up in the workbook as it
        // stands now. Sheets at 3 and 1 make a backward range and end in the alert, while the same
        // sheet at both ends is a valid range of one.
        const int from = workbook->indexOfSheet(workbook->sheetWithName(dialog->exportFromSheet()));
        const int to = workbook->indexOfSheet(workbook->sheetWithName(dialog->exportToSheet()));
        if (from < 0 || to < 0 || from > to) {
            // Nothing to write, but the user asked for something: say why nothing came.
            showAlert(PDFExportTitle, PLLocalizedFormat(QStringLiteral("The sheet \"%@\" comes after the sheet \"%@\": there are no sheets to export."),
                                                        dialog->exportFromSheet(), dialog->exportToSheet()));
            return false;
        }
        // Both ends belong to the range: from 1 to 3 exports three sheets.
        for (int i = from; i <= to; ++i)
            sheets.append(Ref<TSSheet>(workbook->sheetAtIndex(i)));
        break;
    }
    default:
        sheets = workbook->sheets();
        break;
    }
    return exportSheetsAsPDF(sheets, path);
}

std::unique_ptr<TSPrintView> PLExportCommands::printViewForSheet(TSSheet* sheet, std::vector<Ref<RefCounted>>& keep)
{
    // The selection made for the print range is held by a local reference only, so it goes into
    // `keep` to outlive this call. A sheet without a print range is printed through the view
    // directly and adds nothing to `keep`.
    if (const TSPrintRange* range = sheet->printRange()) {
        Ref<TSSelection> part = TSSelection::selectionWithRange(sheet, range->from(), range->to());
        auto view = std::make_unique<TSPrintView>(part.get());
        keep.push_back(part);
        return view;
    }
    return std::make_unique<TSPrintView>(sheet);
}

// Wraps the print job in the delegate calls that feed the progress bar. The views stay the
// caller's and must live until this returns.
bool PLExportCommands::writePDF(const std::vector<TSPrintView*>& views, const QString& path, QString* error)
{
    // The counters describe one job. Left over from an earlier PDF, they would shift the starts
    // and enlarge the total, and the bar would show wrong fractions.
    m_viewStarts.clear();
    m_exportPages = 0;
    m_currentView = -1;
    m_lastPage = 0;
    // The delegate has to be in place before the job starts, because the page ranges and page
    // numbers arrive while it runs.
    for (TSPrintView* view : views)
        view->setDelegate(this);
    const bool written = TSPrintOperation::writePDF(views, path, error);
    for (TSPrintView* view : views)
        view->setDelegate(nullptr);
    return written;
}

bool PLExportCommands::exportSheetsAsPDF(const QList<Ref<TSSheet>>& sheets, const QString& path)
{
    if (sheets.isEmpty())
        return false;
    return runGuarded(PDFExportTitle, [&](QString* reason) {
        PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("export as PDF...")));
        // Declared before the views so that it is destroyed after them: locals go in reverse
        // order, and the views print from the selections held here.
        std::vector<Ref<RefCounted>> keep;
        std::vector<std::unique_ptr<TSPrintView>> views;
        std::vector<TSPrintView*> job;
        for (const Ref<TSSheet>& sheet : sheets) {
            views.push_back(printViewForSheet(sheet.get(), keep));
            // The job takes plain pointers, while `views` keeps the ownership until the PDF is
            // written.
            job.push_back(views.back().get());
        }
        const bool written = writePDF(job, path, reason);
        PLProgressWindow::shared().close();
        return written;
    });
}

bool PLExportCommands::exportDocumentAsCSVAtPath(const QString& path)
{
    TSSheet* sheet = m_document->currentSheet();
    if (!sheet)
        return false;
    const quint32 encoding = TSCSVSettings::encoding();
    QString lost;
    // This check only looks for characters the encoding would lose. A fault here leaves `lost`
    // empty, so the code goes on to writeCSV, which reports errors itself.
    try {
        lost = makeRef<TSCSVExporter>(sheet, m_document)->charactersLostIn(encoding);
    } catch (...) {
        // The export that follows meets the same fault and says so.
    }
    if (lost.isEmpty())
        return writeCSV(sheet, path, encoding);

    // Nothing typed is lost without a word: the user chooses before anything is written.
    const QString name = TSTextCodec::displayName(encoding);
    QStringList shown;
    qsizetype next = 0;
    // Quotes at most ten characters. A surrogate pair is two QChars but one character, so it is
    // taken whole; cutting it would show two broken halves. An emoji followed by one letter is
    // three QChars and gives two entries.
    while (next < lost.size() && shown.size() < 10) {
        const qsizetype length = lost[next].isHighSurrogate() && next + 1 < lost.size() ? 2 : 1;
        shown.append(u'\u201c' + lost.mid(next, length) + u'\u201d');
        next += length;
    }
    // Characters remain beyond the ten shown, so an ellipsis marks the list as cut.
    if (next < lost.size())
        shown.append(QStringLiteral("\u2026"));
    PLAlert::Content content;
    content.title = CSVExportTitle;
    content.message = PLLocalizedFormat(QStringLiteral("The sheet holds characters that %@ cannot hold: %@"), name,
                                        shown.join(u' '));
    content.informativeText = PLLocalizedFormat(QStringLiteral("In %@ each of them is written as \"?\". UTF-8 holds every character."), name);
    content.defaultButton = PLLocalizedString(QStringLiteral("Write as UTF-8"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Cancel"));
    content.otherButton = PLLocalizedFormat(QStringLiteral("Write as %@"), name);
    content.warning = true;
    QPointer<PLExportCommands> guard(this);
    // The alert is answered later, so this reference keeps the sheet alive until then even if it
    // is removed from the workbook.
    Ref<TSSheet> kept(sheet);
    PLAlert::show(m_document->mainWindow(), content, [guard, kept, path, encoding](int code) {
        // Cancel writes nothing. The default button switches this one file to UTF-8 and the
        // remaining button keeps the configured encoding; the setting itself is not changed.
        if (!guard || code == PLAlert::Alternate)
            return;
        guard->writeCSV(kept.get(), path, code == PLAlert::Default ? quint32(TSTextCodec::UTF8) : encoding);
    });
    // Nothing has been written at this point. The result of the later write goes to no caller, and
    // writeCSV shows its own alert on failure.
    return false;
}

bool PLExportCommands::writeCSV(TSSheet* sheet, const QString& path, quint32 encoding)
{
    QString raised;
    bool exported = false;
    // Failures come in two ways, as a false return with details in `error` or as an exception.
    // Both end in `raised`, and an exception of unknown type leaves it empty, which gives the
    // general message.
    try {
        PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("export as CSV...")));
        auto exporter = makeRef<TSCSVExporter>(sheet, m_document);
        exporter->setEncoding(encoding);
        QVariantMap error;
        exported = exporter->exportToPath(path, &error);
        if (!exported)
            raised = failureText(error);
    } catch (const Exception& e) {
        raised = e.reason();
    } catch (const std::exception& e) {
        raised = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached on success, failure and exception alike, so the progress window is gone before an
    // alert appears.
    PLProgressWindow::shared().close();
    if (!exported)
        showErrorAlert(CSVExportTitle, raised);
    return exported;
}

bool PLExportCommands::exportDocumentAsXLSAtPath(const QString& path)
{
    return exportWorkbook(path, TSXLSDocumentType, ExcelExportTitle, QStringLiteral("export as Excel..."));
}

bool PLExportCommands::exportDocumentAsOpenDocumentAtPath(const QString& path)
{
    return exportWorkbook(path, TSOpenDocumentType, OpenDocumentExportTitle, QStringLiteral("export as OpenDocument..."));
}

bool PLExportCommands::exportWorkbook(const QString& path, const QString& type, const QString& title,
                                      const QString& progressTitle)
{
    // What the file cannot hold as it stands (a formula written as its value, a cut name or
    // text) goes to the document's warnings, which the user is offered afterwards.
    const qsizetype warningsBefore = m_document->documentWarnings().size();
    const bool exported = runGuarded(title, [&](QString* reason) {
        PLProgressWindow::shared().open(PLLocalizedString(progressTitle));
        QVariantMap error;
        const bool written = m_document->document()->exportToPath(path, type, m_document, &error);
        if (!written)
            *reason = failureText(error);
        return written;
    });
    // The list may already hold warnings from earlier work, so only growth counts: two before and
    // three after shows the alert, two and two does not. A failed export has had its own alert
    // instead.
    if (exported && m_document->documentWarnings().size() > warningsBefore)
        m_document->showExportWarningsAlert();
    return exported;
}

// The exporter reports failure by returning false and may put a text in `reason`. An exception
// counts as failure too, since `exported` then keeps its initial false.
bool PLExportCommands::runGuarded(const QString& title, const std::function<bool(QString* reason)>& exporter)
{
    QString reason;
    bool exported = false;
    try {
        exported = exporter(&reason);
    } catch (const Exception& e) {
        reason = e.reason();
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        // An unknown exception carries no text, and a reason set before it was thrown may not
        // describe it, so the general message is used.
        reason.clear();
    }
    // Closing here covers exporters that threw before they could close the window, and it comes
    // ahead of the alert.
    PLProgressWindow::shared().close();
    if (!exported)
        showErrorAlert(title, reason);
    return exported;
}

QString PLExportCommands::failureText(const QVariantMap& error)
{
    QStringList parts;
    // Empty parts are skipped so that no blank line appears: a reason with a detail gives two
    // lines, a reason alone gives one.
    for (const QString& key : {TSLoaderProtocol::Reason, TSLoaderProtocol::Detail})
        if (const QString part = error.value(key).toString(); !part.isEmpty())
            parts.append(PLLocalizedString(part));
    return parts.join(u'\n');
}

void PLExportCommands::showErrorAlert(const QString& title, const QString& reason)
{
    showAlert(title, reason.isEmpty()
                         ? PLLocalizedString(QStringLiteral("An error occurred during export!"))
                         : PLLocalizedFormat(QStringLiteral("The following error occurred during export:\n%@"), reason));
}

void PLExportCommands::showAlert(const QString& title, const QString& message)
{
    PLAlert::Content content;
    content.title = title;
    content.message = message;
    content.warning = true;
    PLAlert::show(m_document->mainWindow(), content, {});
}

// Each view reports its length once its pages are counted. Views of 3 and 2 pages give the starts
// 0 and 3 and a total of 5; a negative length adds nothing.
void PLExportCommands::printViewPageRange(int, int length)
{
    m_viewStarts.push_back(m_exportPages);
    m_exportPages += std::max(0, length);
}

void PLExportCommands::printViewRectForPage(int page)
{
    // The views tell their pages in turn, each from its own first page on.
    if (page <= m_lastPage || m_currentView < 0)
        m_currentView = std::min(m_currentView + 1, int(m_viewStarts.size()) - 1);
    m_lastPage = page;
    // Without pages there is nothing to divide by, and without a view there is no start to look
    // up.
    if (m_exportPages <= 0 || m_currentView < 0)
        return;
    // The view's start plus its own page gives the place in the whole job: page 1 of the second
    // view is (3 + 1) / 5, or 0.8.
    PLProgressWindow::shared().setProgressNow(double(m_viewStarts[std::size_t(m_currentView)] + page) / m_exportPages);
}
