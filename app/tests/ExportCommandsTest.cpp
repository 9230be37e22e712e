/*
 * Drives the export and print commands on real documents and judges them by what they leave
 * behind: PDF page sizes, CSV bytes, OpenDocument cells, recorded alerts and the state of the
 * progress window. The fixture puts scripted answers in place of the export dialog, the save panel
 * and the alerts, so a test sets its answers first, runs a command, lets the event loop turn where
 * the work is deferred, and then reads the file back. The answerers and the exporter registry are
 * static and outlive a test, which is why they are installed and replaced around each one. Files
 * go into the fixture's folder, and cells are addressed by column first, then row, both from zero.
 */
#include "AppTestSupport.h"

#include "Exception.h"
#include "PLExportCommands.h"
#include "PLExportController.h"
#include "PLPrintCommands.h"
#include "PLProgressWindow.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSPDFDocument.h"
#include "TSPrintView.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace {

// Export and print commands on real documents; the dialogs answered by the test, the
// alerts recorded with their titles.
class PrintExportTest : public AppTest {
protected:
    // The base class is set up first, so that the answerer installed here is the one in force
    // afterwards. It answers with the default button and keeps title and message; a test that
    // needs another button installs its own answerer, and titledAlerts then stays as it was.
    void SetUp() override
    {
        AppTest::SetUp();
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            titledAlerts.append({content.title, content.message});
            return PLAlert::Default;
        });
    }
    // The dialog answerer and the exporter belong to static state, so both are replaced here
    // before the base class is torn down. Otherwise the throwing exporter of one test would still
    // be registered when the next one runs.
    void TearDown() override
    {
        PLExportController::setAnswererForTesting({});
        TSDocument::setExporter(QStringLiteral("TSXLSExporter"), savedXLS);
        AppTest::TearDown();
    }

    // Three sheets with a few cells each: portrait, landscape, portrait.
    PLDocument* threeSheets()
    {
        // Has to be in force before the document is created, because the loop below takes sheets 0
        // to 2 for granted.
        setDefault(QStringLiteral("Sheets"), 3);
        PLDocument* document = PLDocumentRegistry::shared().newDocument();
        TSDocument* model = document->document();
        for (int i = 0; i < 3; ++i) {
            TSSheet* sheet = model->sheetAtIndex(i);
            sheet->setCellContent(QStringLiteral("%1").arg(i + 1), 0, 0);
            // Column 2, row 5 is cell C6, so the used area of each sheet reaches beyond A1 and
            // still fits one page.
            sheet->setCellContent(QStringLiteral("Sheet text"), 2, 5);
            Ref<PrintInfo> info = makeRef<PrintInfo>();
            // Only the middle sheet is landscape, which lets a test tell from the page sizes alone
            // which sheets were written.
            info->setOrientation(i == 1 ? PrintInfo::Landscape : PrintInfo::Portrait);
            sheet->setPrintInfo(info.get());
        }
        document->noteEventEnded();
        return document;
    }

    // Chooses in the export dialog and in its save panel; waits for the export to run.
    void exportThroughDialog(PLDocument* document, int type, const QString& path,
                             std::function<void(PLExportController&)> choose = {})
    {
        // The answerer is stored and called later, so type and choose are captured by value. The
        // format is set before choose runs, which leaves choose free to set the sheets and the
        // range on a dialog that already has its format.
        PLExportController::setAnswererForTesting([type, choose](PLExportController& dialog) {
            dialog.setExportAs(type);
            if (choose)
                choose(dialog);
            return 1;
        });
        // The panel's answer must be in place before exportDocument is called, since the command
        // asks for the path on its way.
        saveAnswer = path;
        PLExportCommands::of(document)->exportDocument();
        // The export runs on a later turn than the panel's end.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Returns one size for each page in page order, or an empty list when the file cannot be
    // opened or parsed. A missing PDF therefore shows up as a failed comparison and not as a
    // crash.
    static std::vector<QSizeF> pageSizes(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto pdf = TSPDFDocument::documentWithData(file.readAll());
        std::vector<QSizeF> sizes;
        // toSize rounds to whole points, so a page of 611.98 by 792.02 still compares equal to 612
        // by 792.
        for (int i = 0; pdf && i < pdf->pageCount(); ++i)
            sizes.push_back(pdf->pageSize(i).toSize());
        return sizes;
    }

    // Title first, message second, in the order the alerts came up. Tests with several steps clear
    // it between them so that the counts stay per step.
    QList<QPair<QString, QString>> titledAlerts;
    TSDocument::Exporter savedXLS = [](TSDocument*, const QString&, QVariantMap*) { return false; };
};

// US Letter in points, 72 to the inch: 8.5 by 11 inches is 612 by 792. Whole numbers match what
// pageSizes returns after rounding.
const QSizeF Portrait(612, 792);
const QSizeF Landscape(792, 612);

} // namespace

TEST_F(PrintExportTest, AnExcelWorkbookExportsAsOpenDocumentThatReadsBack)
{
    // An Excel workbook kept in the repository, its dates counted from 1904.
    PLDocument* document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(
        sourceData(QStringLiteral("engine/formats/tests/data/xls/writeexcel/dates1904.xls")), true, nullptr);
    // Stops the test here, because the commands below are looked up from this document.
    ASSERT_NE(document, nullptr);
    const QString path = folder.filePath(QStringLiteral("dates1904.ods"));
    exportThroughDialog(document, PLExportController::OpenDocument, path);
    // The streamed message is evaluated only when the assertion fails, that is when the list has
    // an entry, so first() is never called on an empty list.
    ASSERT_TRUE(titledAlerts.isEmpty()) << titledAlerts.first().second.toStdString();
    // The panel proposes the document's name with the format's extension.
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(QFileInfo(proposals.first()).fileName(), QStringLiteral("dates1904.ods"));
    QVariantMap error;
    Ref<TSDocument> back = TSDocument::documentAtPath(path, TSOpenDocumentType, &error);
    ASSERT_TRUE(back) << error.value(QStringLiteral("reason")).toString().toStdString();
    TSDocument* original = document->document();
    // Must hold before the loop, which uses the original's sheet indexes on the copy as well.
    ASSERT_EQ(back->count(), original->count());
    for (int s = 0; s < original->count(); ++s)
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 5; ++column) {
                // Either pointer may be null where a sheet has no cell. Such a cell counts as an
                // empty string, so a cell absent on one side matches an empty one on the other.
                // Only the first ten rows and five columns of each sheet are compared.
                const TSCell* a = original->sheetAtIndex(s)->cellAtColumnIndex(column, row);
                const TSCell* b = back->sheetAtIndex(s)->cellAtColumnIndex(column, row);
                EXPECT_EQ(a ? a->stringValue() : QString(), b ? b->stringValue() : QString()) << s << column << row;
            }
    back->close();
    EXPECT_FALSE(PLProgressWindow::shared().isOpen());
}

namespace {

// A formula node the OpenDocument format has no text for.
class Unwritable : public TSExpression {
public:
    // The node presents itself as the number 5, which gives the exporter a value to fall back on
    // when it finds no text for the formula.
    bool isNumber() const override { return true; }
    double doubleValue() const override { return 5.0; }
};

} // namespace

// What an export cannot write as the workbook holds it goes to the document's warnings, and
// the user is offered them as after an import.
TEST_F(PrintExportTest, WhatAnExportCannotWriteIsOfferedInTheDocumentWarnings)
{
    PLDocument* document = threeSheets();
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    // Column 1, row 1 is B2, the address the warning is expected to name further down.
    sheet->setCellExpression(makeRef<Unwritable>().get(), 1, 1, false);
    // The expectations are relative to this count, so warnings the document already carries do not
    // disturb them.
    const qsizetype before = document->documentWarnings().size();
    // Losing a formula is a warning and not a failure: the export still returns true and the file
    // is written.
    ASSERT_TRUE(PLExportCommands::of(document)->exportDocumentAsOpenDocumentAtPath(folder.filePath(QStringLiteral("Book.ods"))));
    ASSERT_EQ(titledAlerts.size(), 1);
    EXPECT_EQ(titledAlerts.first().second, QStringLiteral("Some warnings occurred during export.\nWould you like to show them?"));
    ASSERT_EQ(document->documentWarnings().size(), before + 1);
    // New warnings are appended, so the one from this export is the last.
    const QVariantMap warning = document->documentWarnings().constLast().toMap();
    const QString location = sheet->name() + QStringLiteral("!B2");
    EXPECT_EQ(warning.value(QStringLiteral("location")).toString(), location);
    EXPECT_EQ(warning.value(QStringLiteral("description")).toString(),
              QStringLiteral("The formula of %1 has no OpenDocument form: its value is written.").arg(location));
    EXPECT_FALSE(PLProgressWindow::shared().isOpen());

    // An export that writes everything offers nothing.
    titledAlerts.clear();
    // Puts a formula that has an OpenDocument form into the same cell, which removes the only
    // cause of the warning.
    sheet->setCellContent(QStringLiteral("=1+1"), 1, 1);
    ASSERT_TRUE(PLExportCommands::of(document)->exportDocumentAsOpenDocumentAtPath(folder.filePath(QStringLiteral("Book.ods"))));
    EXPECT_TRUE(titledAlerts.isEmpty());
    // The earlier warning is still there and none was added: a later export neither clears the
    // list nor repeats old entries.
    EXPECT_EQ(document->documentWarnings().size(), before + 1);
}

TEST_F(PrintExportTest, APDFOfSeveralSheetsKeepsEachSheetsPaperInOrder)
{
    PLDocument* document = threeSheets();
    const QString path = folder.filePath(QStringLiteral("All.pdf"));
    // No choose function is passed, so the dialog's own choice of sheets applies, and that takes
    // in all three.
    exportThroughDialog(document, PLExportController::PDF, path);
    // A PDF is proposed under the sheet's name. value(0) gives an empty string when no panel came
    // up, so the test fails here without reading past the list.
    EXPECT_EQ(QFileInfo(proposals.value(0)).fileName(), QStringLiteral("Sheet1.pdf"));
    EXPECT_EQ(pageSizes(path), (std::vector<QSizeF>{Portrait, Landscape, Portrait}));

    // The second sheet alone, then the range from the second to the third.
    const QString second = folder.filePath(QStringLiteral("Second.pdf"));
    // The range includes both of its ends, so Sheet2 to Sheet3 gives two pages. Landscape followed
    // by portrait differs from its own reverse, so this pair also pins the page order.
    exportThroughDialog(document, PLExportController::PDF, second, [](PLExportController& dialog) {
        dialog.setExportSheets(PLExportController::SheetRange);
        dialog.setExportRange(QStringLiteral("Sheet2"), QStringLiteral("Sheet3"));
    });
    EXPECT_EQ(pageSizes(second), (std::vector<QSizeF>{Landscape, Portrait}));
    EXPECT_TRUE(titledAlerts.isEmpty());
}

TEST_F(PrintExportTest, AReversedSheetRangeWritesNothingAndSaysSo)
{
    PLDocument* document = threeSheets();
    const QString path = folder.filePath(QStringLiteral("Reversed.pdf"));
    exportThroughDialog(document, PLExportController::PDF, path, [](PLExportController& dialog) {
        dialog.setExportSheets(PLExportController::SheetRange);
        dialog.setExportRange(QStringLiteral("Sheet3"), QStringLiteral("Sheet1"));
    });
    // The path was chosen in the panel, yet the range is refused before any file appears there.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(titledAlerts.size(), 1);
    EXPECT_EQ(titledAlerts.first().first, QStringLiteral("PDF Export"));
}

TEST_F(PrintExportTest, EveryExportFailureClosesTheProgressWindowAndShowsItsTitledAlert)
{
    PLDocument* document = threeSheets();
    PLExportCommands* commands = PLExportCommands::of(document);
    const QString generic = QStringLiteral("An error occurred during export!");
    // The name is used only to tell the cases apart in failure messages.
    struct Case {
        const char* name;
        TSDocument::Exporter exporter;
        QString expected;
    };
    const Case cases[] = {
        {"no error object", [](TSDocument*, const QString&, QVariantMap*) { return false; }, generic},
        {"with a reason",
         [](TSDocument*, const QString&, QVariantMap* error) {
             // The text under the key "reason" is what the alert shows after its opening sentence.
             // Without that key the generic message appears, as in the case before.
             error->insert(QStringLiteral("reason"), QStringLiteral("Perl is not installed."));
             return false;
         },
         QStringLiteral("The following error occurred during export:\nPerl is not installed.")},
        {"raising",
         [](TSDocument*, const QString&, QVariantMap*) -> bool {
             // The exception has to be caught inside the export command, which turns it into a
             // false result. Its second argument becomes the reason in the alert, while its name
             // is not shown.
             throw Exception(QStringLiteral("PerlModuleMissing"), QStringLiteral("Spreadsheet::WriteExcel is missing"));
         },
         QStringLiteral("The following error occurred during export:\nSpreadsheet::WriteExcel is missing")},
    };
    for (const Case& c : cases) {
        titledAlerts.clear();
        // Replaces the exporter registered under this key, so each round reaches the same command
        // with another kind of failure. The last one stays registered until TearDown.
        TSDocument::setExporter(QStringLiteral("TSXLSExporter"), c.exporter);
        EXPECT_FALSE(commands->exportDocumentAsXLSAtPath(folder.filePath(QStringLiteral("Book.xls")))) << c.name;
        // The progress window must be closed on each way out, including the one where the exporter
        // throws.
        EXPECT_FALSE(PLProgressWindow::shared().isOpen()) << c.name;
        ASSERT_EQ(titledAlerts.size(), 1) << c.name;
        EXPECT_EQ(titledAlerts.first().first, QStringLiteral("Excel Export")) << c.name;
        EXPECT_EQ(titledAlerts.first().second, c.expected) << c.name;
    }

    // A folder that does not exist: CSV and OpenDocument say so under their own titles, CSV
    // naming the folder.
    const QString nowhere = folder.filePath(QStringLiteral("missing/folder/Book"));
    // The three failing exports add one alert each, in the order of the calls, which is why the
    // list is read by index below.
    titledAlerts.clear();
    EXPECT_FALSE(commands->exportDocumentAsCSVAtPath(nowhere + QStringLiteral(".csv")));
    EXPECT_FALSE(commands->exportDocumentAsOpenDocumentAtPath(nowhere + QStringLiteral(".ods")));
    EXPECT_FALSE(commands->exportSheetsAsPDF(document->document()->sheets(), nowhere + QStringLiteral(".pdf")));
    ASSERT_EQ(titledAlerts.size(), 3);
    EXPECT_EQ(titledAlerts[0], (QPair<QString, QString>{QStringLiteral("CSV Export"),
                                                        QStringLiteral("The following error occurred during export:\nThe CSV file "
                                                                       "could not be written.\nThe folder \"%1\" does not exist.")
                                                            .arg(QFileInfo(nowhere).absolutePath())}));
    EXPECT_EQ(titledAlerts[1].first, QStringLiteral("OpenDocument Export"));
    EXPECT_EQ(titledAlerts[2].first, QStringLiteral("PDF Export"));
    EXPECT_FALSE(PLProgressWindow::shared().isOpen());
}

TEST_F(PrintExportTest, TheCSVPanelProposesTheActiveSheetAndTheWorkbookPanelsTheDocumentName)
{
    PLDocument* document = threeSheets();
    PLExportCommands* commands = PLExportCommands::of(document);
    EXPECT_EQ(QFileInfo(commands->proposedPath(PLExportController::CSV)).fileName(), QStringLiteral("Sheet1.csv"));
    // completeBaseName drops only the last extension, so a name such as "a.b.xls" would keep
    // "a.b".
    const QString base = QFileInfo(document->displayName()).completeBaseName();
    EXPECT_EQ(QFileInfo(commands->proposedPath(PLExportController::Excel)).fileName(), base + QStringLiteral(".xls"));
    EXPECT_EQ(QFileInfo(commands->proposedPath(PLExportController::OpenDocument)).fileName(), base + QStringLiteral(".ods"));
    // A number with no format behind it yields an empty path, not a name without an extension.
    EXPECT_TRUE(commands->proposedPath(7).isEmpty());

    const QString path = folder.filePath(QStringLiteral("Sheet1.csv"));
    exportThroughDialog(document, PLExportController::CSV, path);
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Cell A1 of the first sheet holds "1". Checking just the start keeps the test independent of
    // the separator and encoding settings.
    EXPECT_TRUE(csv.readAll().startsWith("1"));
}

TEST_F(PrintExportTest, ACSVExportThatWouldLoseCharactersSaysSoAndOffersUTF8)
{
    // Separator and encoding are fixed because the file is compared byte for byte below.
    setDefault(QStringLiteral("CSVSeparator"), QStringLiteral(","));
    setDefault(QStringLiteral("CSVEncoding"), 1); // 7-bit ASCII, as the design registered it
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSSheet* sheet = document->currentSheet();
    // Holds four characters outside ASCII: u umlaut, sharp s, the euro sign and e acute.
    const QString typed = u"Gr\u00fc\u00dfe \u20ac caf\u00e9"_qs;
    sheet->setCellContent(typed, 0, 0);
    sheet->setCellContent(QStringLiteral("plain"), 1, 0);
    PLExportCommands* commands = PLExportCommands::of(document);
    const QString path = folder.filePath(QStringLiteral("Sheet1.csv"));
    struct Case {
        int answer;
        // A null array differs from an empty one: null says no file may exist, while an empty
        // array would say that an empty file is expected.
        QByteArray written; // null: no file
    };
    const Case cases[] = {
        {PLAlert::Default, (typed + QStringLiteral(",plain")).toUtf8()},
        {PLAlert::Other, "Gr??e ? caf?,plain"},
        {PLAlert::Alternate, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Clears the file of the round before. If it stayed, the check that nothing is written
        // before the answer would find it.
        QFile::remove(path);
        QList<PLAlert::Content> asked;
        // Captures this round's list and case by reference, so it is valid only within the round.
        // The next round replaces it, and after the loop another answerer takes its place before
        // the last export.
        PLAlert::setAnswererForTesting([&](const PLAlert::Content& content) {
            asked.append(content);
            return c.answer;
        });
        // False here means not written yet: the question is still open, and the file follows only
        // once the event loop has turned and the answer is in.
        EXPECT_FALSE(commands->exportDocumentAsCSVAtPath(path));
        EXPECT_FALSE(QFile::exists(path)) << "written before the answer";
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QStringLiteral("CSV Export"));
        // The characters are listed in the order they appear in the sheet, each in its own
        // quotation marks.
        EXPECT_EQ(asked[0].message, u"The sheet holds characters that 7-bit ASCII cannot hold: \u201c\u00fc\u201d \u201c\u00df\u201d \u201c\u20ac\u201d \u201c\u00e9\u201d"_qs);
        EXPECT_EQ(asked[0].defaultButton, QStringLiteral("Write as UTF-8"));
        QFile file(path);
        if (c.written.isNull()) {
            EXPECT_FALSE(file.exists());
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.written);
    }
    // What the encoding holds is written at once, without a question.
    sheet->setCellContent(QStringLiteral("cafe"), 0, 0);
    titledAlerts.clear();
    // This answer would leave no file, and the last round removed the old one. Finding the content
    // below therefore shows that the export did not depend on an answer.
    PLAlert::setAnswererForTesting([](const PLAlert::Content&) { return PLAlert::Alternate; });
    EXPECT_TRUE(commands->exportDocumentAsCSVAtPath(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison is exact, so it also fixes that no line end follows the last row.
    EXPECT_EQ(file.readAll(), "cafe,plain");
}

TEST_F(PrintExportTest, ASheetPrintsItsUsedAreaAndItsTextGoesOnAcrossThePageEdge)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSSheet* sheet = document->currentSheet();
    // Fills A1 to B12, with numbers from 12.5 to 150, which is well within one page.
    for (int r = 0; r < 12; ++r) {
        sheet->setCellContent(QStringLiteral("Item %1").arg(r + 1), 0, r);
        sheet->setCellContent(QString::number((r + 1) * 12.5), 1, r);
    }
    document->noteEventEnded();
    PLPrintCommands* print = PLPrintCommands::of(document);
    // Prints the active sheet to a PDF file and returns the parsed document, or null if the file
    // cannot be opened. The file is read while the printer still exists, so printSheets must have
    // finished writing by the time it returns.
    auto printed = [&](const QString& name) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = folder.filePath(name);
        printer.setOutputFileName(path);
        QString error;
        EXPECT_TRUE(print->printSheets(print->sheetsToPrint(PLPrintCommands::ActiveSheet), printer, &error))
            << error.toStdString();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? TSPDFDocument::documentWithData(file.readAll()) : nullptr;
    };
    // One page of data, one page: not the sheet's 26 columns and 256 rows.
    const auto one = printed(QStringLiteral("One.pdf"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pageCount(), 1);
    const QString exported = folder.filePath(QStringLiteral("One export.pdf"));
    // The export goes through another command than printing and must arrive at the same single
    // page.
    ASSERT_TRUE(PLExportCommands::of(document)->exportSheetsAsPDF({Ref<TSSheet>(sheet)}, exported));
    EXPECT_EQ(pageSizes(exported), (std::vector<QSizeF>{Portrait}));

    // A text in the last column of the page runs on over the edge: a second page across
    // takes the rest of it.
    int lastOnPage = 0;
    // Looks one column ahead and stops at the last column that shares a page with column 0. If
    // columns 0 to 6 share the page and 7 starts the next, lastOnPage ends as 6.
    while (sheet->pageForColumnIndex(lastOnPage + 1) == sheet->pageForColumnIndex(0))
        ++lastOnPage;
    // Nothing is put into the columns beyond, so the second page can come only from the text
    // running over, not from the used cells.
    sheet->setCellContent(QStringLiteral("A long remark that runs over the page edge onto the next page"), lastOnPage, 0);
    document->noteEventEnded();
    const auto two = printed(QStringLiteral("Two.pdf"));
    ASSERT_TRUE(two);
    // Must hold before page index 1, the second page, is rendered.
    ASSERT_EQ(two->pageCount(), 2);
    const QImage second = two->renderPage(1, 72, 72);
    // Counts the dark pixels, those with a gray value below 128, in two bands split at y = 120.
    // The upper band must hold the overflowing text of row 1; the lower must be blank, since rows
    // 2 to 12 have nothing that crosses the edge.
    int inkTop = 0, inkBelow = 0;
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x)
            (y < 120 ? inkTop : inkBelow) += qGray(second.pixel(x, y)) < 128;
    EXPECT_GT(inkTop, 100) << "the rest of the text in the second page's first row";
    EXPECT_EQ(inkBelow, 0);
}

TEST_F(PrintExportTest, TheFormatListMovesWithinItsEnds)
{
    PLExportController dialog;
    // PDF is the choice a new dialog starts with and also the top of the list, so moving up from
    // it changes nothing.
    EXPECT_EQ(dialog.exportAs(), PLExportController::PDF);
    dialog.moveUp();
    EXPECT_EQ(dialog.exportAs(), PLExportController::PDF);
    for (int i = 0; i < 5; ++i)
        dialog.moveDown();
    // Extra steps down are ignored at the last entry and do not wrap round to the top.
    EXPECT_EQ(dialog.exportAs(), PLExportController::OpenDocument);
}

TEST_F(PrintExportTest, PrintingThreeSheetsToAPDFFileKeepsTheirOrientationsInOrder)
{
    PLDocument* document = threeSheets();
    PLPrintCommands* print = PLPrintCommands::of(document);
    QPrinter printer;
    // PDF output to a named file keeps the test independent of the printers installed on the
    // machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = folder.filePath(QStringLiteral("Printed.pdf"));
    printer.setOutputFileName(path);
    QString error;
    ASSERT_TRUE(print->printSheets(print->sheetsToPrint(PLPrintCommands::AllSheets), printer, &error))
        << error.toStdString();
    EXPECT_EQ(pageSizes(path), (std::vector<QSizeF>{Portrait, Landscape, Portrait}));
    EXPECT_FALSE(PLProgressWindow::shared().isOpen());

    // A range whose ends name one sheet prints that sheet alone.
    const auto alone = print->sheetsToPrint(PLPrintCommands::SheetRange, QStringLiteral("Sheet2"), QStringLiteral("Sheet2"));
    // Stops the test before first() is called on a list that might be empty.
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone.first()->name(), QStringLiteral("Sheet2"));
    // Two portrait pages outnumber one landscape page.
    EXPECT_EQ(PLPrintCommands::basePrintInfo(print->sheetsToPrint(PLPrintCommands::AllSheets))->orientation(),
              PrintInfo::Portrait);
}

TEST_F(PrintExportTest, FitToPageCutsToTwoDecimalsWithinItsLimits)
{
    const QSizeF letter(612, 792);
    // The expected factors fit paper size divided by selection plus margins, taking the smaller of
    // the two directions. A selection of 1 by 1 gives 612 / 145 = 4.22 and is held at 4; 100000 by
    // 100000 gives about 0.006 and is raised to 0.25. For 468 by 100 the width gives 612 / 612 = 1
    // and the height 792 / 280 = 2.83, so the width decides.
    struct Case {
        QSizeF selection;
        float expected;
    };
    // Margins 72 at the sides and 90 above and below.
    const Case cases[] = {
        {{1, 1}, 4.0f},
        {{100000, 100000}, 0.25f},
        // 612 / (468.6126 + 144) = 0.999: the third decimal is cut, not rounded.
        {{468.6126, 100}, 0.99f},
        {{468, 100}, 1.0f},
    };
    // The factors are floats, so they are compared with a tolerance of a few units in the last
    // place; 0.99 has no exact float value.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PLPrintCommands::scalingFactorToFit(letter, c.selection, 72, 72, 90, 90), c.expected)
            << c.selection.width();
}

TEST_F(PrintExportTest, AnEmptySheetIsNotPrintedAndThePrintSettingsNameTheirUndo)
{
    setDefault(QStringLiteral("Sheets"), 1);
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    PLPrintCommands* print = PLPrintCommands::of(document);
    // With one sheet and no cells the command ends in an alert and prints nothing.
    print->printDocument();
    ASSERT_EQ(titledAlerts.size(), 1);
    EXPECT_EQ(titledAlerts.first(), (QPair<QString, QString>{QStringLiteral("Print"),
                                                             QStringLiteral("There is no data in the document to be printed.")}));

    UndoManager* undo = document->undoManager();
    // The group is opened and closed by hand, so that the change is complete on the undo stack
    // when its name is read.
    undo->beginUndoGrouping();
    print->setHeader(AttributedString(QStringLiteral("Budget")));
    undo->endUndoGrouping();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Header"));
    EXPECT_EQ(document->currentSheet()->header().string(), QStringLiteral("Budget"));

    // A group of its own keeps the page setup apart from the header change, so the single undo
    // below takes back the orientation alone.
    undo->beginUndoGrouping();
    Ref<PrintInfo> wide = makeRef<PrintInfo>();
    wide->setOrientation(PrintInfo::Landscape);
    print->setPrintInfo(wide.get());
    undo->endUndoGrouping();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Page Setup"));
    undo->undo();
    // The sheet's setup was never set in this test, so undoing leads back to the portrait it
    // started with.
    EXPECT_EQ(TSPrintView::pageSetupOf(document->currentSheet()).orientation(), PrintInfo::Portrait);
    undo->redo();
    EXPECT_EQ(TSPrintView::pageSetupOf(document->currentSheet()).orientation(), PrintInfo::Landscape);
}
