// Print views: page ranges and rectangles, job titles, mirrored and turned pages, and PDF
// export through the print loop, read back with the poppler tools.

#include "PrintTestSupport.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSPrintMultipleSheetsView.h"
#include "TSPrintOperation.h"
#include "TSPrintView.h"
#include "TSPrintViewDelegate.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// Keeps what a print view reports while it lays out and prints. `length` starts at -1, so a
// reported range of zero pages can be told from no report at all, and `pages` holds the page
// numbers in call order, repeats included.
struct RecordingDelegate : TSPrintViewDelegate {
    int location = 0;
    int length = -1;
    std::vector<int> pages;
    void printViewPageRange(int from, int count) override
    {
        location = from;
        length = count;
    }
    void printViewRectForPage(int page) override { pages.push_back(page); }
};

// Builds sheets inside one document. The destructor body closes the document while all members
// still exist, and `undo` is declared before `document`, so the undo manager outlives the document
// that was given it.
struct PrintViews : ::testing::Test {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    QTemporaryDir folder;

    PrintViews() { document->setUndoManager(&undo); }
    ~PrintViews() override { document->close(); }

    // Holds the sheets in the order they were made. Tests hand this list to the multiple sheets
    // view, so a sheet's position here is the index that `pageToSheet()` answers with.
    QList<Ref<TSSheet>> sheets;
    // A sheet whose used area ends at (lastColumn, lastRow).
    TSSheet* sheet(const QString& name, int lastColumn, int lastRow, bool landscape = false)
    {
        Ref<TSSheet> made = makeRef<TSSheet>(name);
        document->addSheet(made.get());
        // Undo registration is off while the sheet is filled and must be turned on again before
        // the return, because every sheet of the fixture shares this undo manager.
        undo.disableUndoRegistration();
        made->setPrintInfo(letterWithInchMargins(landscape).get());
        made->setDefaultRowHeight(15.0f);
        made->setDefaultColumnWidth(75.0f);
        // The limits are last indexes, not counts, so the grid has at least 26 columns and 256
        // rows. The used area may be far smaller than that.
        made->setMaxColumns(std::max(lastColumn, 25));
        made->setMaxRows(std::max(lastRow, 255));
        // This cell stretches the used area to its corner. With (0, 0) as the corner it is A1
        // itself, and the 2 written further down replaces the 1, so the order of the two calls
        // matters.
        made->setCellExpression(TSExprNumber::numberWithDouble(1).get(), lastColumn, lastRow, false);
        made->setCellBackgroundColor(Qt::black, 0, 0);
        made->setCellExpression(TSExprNumber::numberWithDouble(2).get(), 0, 0, false);
        undo.enableUndoRegistration();
        sheets << made;
        return made.get();
    }
    QString path(const QString& name) const { return folder.filePath(name); }
};

// Letter paper with inch margins leaves 468 by 648 points for cells: six columns of 75 take 450
// and 43 rows of 15 take 645. Eight columns and 101 rows therefore need 2 pages across and 3 down,
// six in all.
TEST_F(PrintViews, TwoByThreePagesPrintDownFirstAndNumberTheirHeaders)
{
    // Columns 0-5 and 6-7 across; rows 0-42, 43-85 and 86-100 down.
    TSSheet* q1 = sheet(QStringLiteral("Q1"), 7, 100);
    // Numbers of its own with a start at 10 make page n print as 9 + n, and the count becomes 10 +
    // 6 - 1 = 15.
    q1->setPageNumbersContinued(false);
    q1->setStartPageNumber(10);
    q1->setHeader(pageNumberText());
    q1->setHeaderMargin(20.0f);
    q1->setFooter(AttributedString(QStringLiteral("Quarterly budget"), {{QStringLiteral("NSFont"), QFont(QStringLiteral("DejaVu Sans"), 9)}}));
    const char* regions[] = {"North", "South", "East", "West"};
    for (int r = 0; r < 4; ++r) {
        q1->setCellExpression(TSExprString::stringWithString(QString::fromLatin1(regions[r])).get(), 1, r + 2, false);
        q1->setCellExpression(TSExprNumber::numberWithDouble(1000.5 * (r + 1)).get(), 2, r + 2, false);
    }
    TSPrintView view(q1);
    RecordingDelegate delegate;
    view.setDelegate(&delegate);

    int location = 0, length = 0;
    EXPECT_TRUE(view.knowsPageRange(&location, &length));
    EXPECT_EQ(location, 1);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(delegate.length, 6);
    EXPECT_EQ(view.rectForPage(1), (TSRectF{0, 0, 612, 792}));
    // Pages lie edge to edge on a grid of whole papers and are numbered downwards first. Page 3 is
    // the third one down, at 2 * 792 = 1584, and page 4 is the top of the second column, at x =
    // 612.
    EXPECT_EQ(view.rectForPage(3), (TSRectF{0, 1584, 612, 792}));
    EXPECT_EQ(view.rectForPage(4), (TSRectF{612, 0, 612, 792}));
    EXPECT_EQ(delegate.pages.back(), 4);

    // The `rectForPage` calls above were recorded too. Left in, their 1, 3, 4 would stand before
    // the print loop's pages and break the sorted check below.
    delegate.pages.clear();
    const QString file = path(QStringLiteral("Q1.pdf"));
    QString error;
    ASSERT_TRUE(TSPrintOperation::writePDF(view, file, &error)) << error.toStdString();
    EXPECT_EQ(pdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("6"));
    // The temporary folder goes away with the fixture, so this variable names a place for a copy
    // to look at. `QFile::copy` does not overwrite, so a file already there stays as it is.
    if (qEnvironmentVariableIsSet("PLENAR_KEEP_PRINT_PDF"))
        QFile::copy(file, qEnvironmentVariable("PLENAR_KEEP_PRINT_PDF"));
    EXPECT_TRUE(pdfInfoField(file, QStringLiteral("size"), 4).startsWith(QStringLiteral("612 x 792")));
    EXPECT_EQ(pdfInfoField(file, QStringLiteral("Title")), QStringLiteral("Untitled (Q1)"));
    // The delegate heard of every page, in order: the progress ends at the last.
    ASSERT_FALSE(delegate.pages.empty());
    EXPECT_EQ(delegate.pages.front(), 1);
    EXPECT_EQ(delegate.pages.back(), 6);
    // Sorted order allows repeats, so a page may be reported more than once as long as the numbers
    // never go back.
    EXPECT_TRUE(std::is_sorted(delegate.pages.begin(), delegate.pages.end()));

    // Pages count down the first column of pages, then down the second; the count covers
    // the numbers from the start page on.
    const std::pair<int, QString> expected[] = {{1, QStringLiteral("Page 10 of 15")},
                                                {3, QStringLiteral("Page 12 of 15")},
                                                {4, QStringLiteral("Page 13 of 15")},
                                                {6, QStringLiteral("Page 15 of 15")}};
    for (const auto& [page, header] : expected)
        EXPECT_TRUE(pdfPageText(file, page).contains(header)) << page << ": " << pdfPageText(file, page).toStdString();
    // The second page down starts with row 44, the second page across with column G.
    EXPECT_FALSE(pdfPageText(file, 6).contains(QStringLiteral("2")));
    EXPECT_TRUE(pdfPageText(file, 6).contains(QStringLiteral("1")));
}

TEST_F(PrintViews, PrintScaleShrinksThePageContent)
{
    // The same 8 by 101 cells took six pages at full size. At half scale all columns fit on one
    // page, and the rows still run over onto a second.
    TSSheet* q1 = sheet(QStringLiteral("Q1"), 7, 100);
    q1->printInfo()->setScaleFactor(0.5f);
    TSPrintView view(q1);
    // The scaled paper holds twice as much each way: 14 columns and 93 rows.
    EXPECT_EQ(view.printPages(), (TSSizeF{1, 2}));
    EXPECT_EQ(view.scaleFactor(), 0.5f);
    // The frame is measured in paper points, one page across and two down: 612 by 2 * 792. The
    // bounds are the same area in sheet units, divided by the scale of 0.5, and page rectangles
    // use those units too, so page 2 starts at 792 / 0.5 = 1584.
    EXPECT_EQ(view.frameSizeToPrint(), (TSSizeF{612, 1584}));
    EXPECT_EQ(view.boundsSizeToPrint(), (TSSizeF{1224, 3168}));
    EXPECT_EQ(view.rectForPage(2), (TSRectF{0, 1584, 1224, 1584}));
    const QString file = path(QStringLiteral("Scaled.pdf"));
    ASSERT_TRUE(TSPrintOperation::writePDF(view, file));
    EXPECT_EQ(pdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // The scale acts on the content only; the paper in the PDF keeps its letter size.
    EXPECT_TRUE(pdfInfoField(file, QStringLiteral("size"), 2).startsWith(QStringLiteral("612 x 792")));
}

TEST_F(PrintViews, JobTitlesNameTheDocumentAndTheSheet)
{
    TSSheet* q1 = sheet(QStringLiteral("Q1"), 0, 0);
    TSPrintView view(q1);
    TSPrintMultipleSheetsView all(sheets);
    EXPECT_EQ(view.printJobTitle(), QStringLiteral("Untitled (Q1)"));
    EXPECT_EQ(all.printJobTitle(), QStringLiteral("Untitled"));
    // The title is the last part of the path without its extension. With a trailing slash the part
    // after the last slash is empty, and the name must still be found. Both views exist before the
    // path is set, so a title fixed at construction would fail here.
    for (const QString& stored : {QStringLiteral("/home/ann/Budget.plenar"), QStringLiteral("/home/ann/Budget.plenar/")}) {
        document->setDocumentPath(stored);
        EXPECT_EQ(view.printJobTitle(), QStringLiteral("Budget (Q1)"));
        EXPECT_EQ(all.printJobTitle(), QStringLiteral("Budget"));
    }
}

TEST_F(PrintViews, MirroredPagesFlipLeftToRight)
{
    TSSheet* q1 = sheet(QStringLiteral("Q1"), 0, 0);
    TSPrintView view(q1);
    // A1 is black: 72 to 147 across, 72 to 87 down.
    QImage plain = renderedPage(view, 1);
    EXPECT_TRUE(isDark(plain, 100, 80));
    // 612 - 100 = 512 is where the black cell lands once the page is flipped, so it has to be
    // white on the plain page for the later check to mean anything.
    EXPECT_FALSE(isDark(plain, 612 - 100, 80));

    // This is a copy of the settings, so the change reaches the sheet only through the new
    // `PrintInfo` set below.
    QVariantMap settings = q1->printInfo()->dictionary();
    settings.insert(QStringLiteral("HorizontallyFlipped"), true);
    q1->setPrintInfo(makeRef<PrintInfo>(settings).get());
    // Taking the sheet off and setting it again lets the view start over with the new print info.
    view.setDataSource(nullptr);
    view.setDataSource(q1);
    const QImage mirrored = renderedPage(view, 1);
    EXPECT_FALSE(isDark(mirrored, 100, 80));
    EXPECT_TRUE(isDark(mirrored, 612 - 100, 80));
    // Flipping the mirrored page back must give the plain one pixel for pixel, so nothing but the
    // direction may differ.
    EXPECT_EQ(mirrored.mirrored(true, false), plain);
}

TEST_F(PrintViews, SeveralSheetsTurnTheLandscapeOnesInAPortraitJob)
{
    TSSheet* tall = sheet(QStringLiteral("Tall"), 7, 10);      // 2 pages across
    TSSheet* wide = sheet(QStringLiteral("Wide"), 0, 80, true); // 3 pages down (31 rows a page)
    // Numbers run on from sheet to sheet through the job.
    for (TSSheet* each : {tall, wide}) {
        each->setHeader(pageNumberText());
        each->setHeaderMargin(20.0f);
    }
    TSPrintMultipleSheetsView view(sheets);
    // The job has an upright paper of its own, whatever the sheets use; a landscape page is turned
    // to fit it.
    view.setPrintInfo(letterWithInchMargins(false).get());
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    int location = 0, length = 0;
    view.knowsPageRange(&location, &length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(delegate.length, 5);
    // The table counts from 0 while pages count from 1. Entry 2 is the job's page 3, after the two
    // pages of the first sheet, and its `pageNumber` starts again at 1 within the second sheet.
    ASSERT_EQ(view.pageToSheet().size(), 5u);
    EXPECT_EQ(view.pageToSheet()[2].sheet, 1);
    EXPECT_EQ(view.pageToSheet()[2].pageNumber, 1);

    // Upright pages of an upright sheet print as they lie.
    EXPECT_EQ(view.rectForPage(2), (TSRectF{612, 0, 612, 792}));
    // This answers for the page last asked of `rectForPage`, so the order of the two calls
    // matters.
    EXPECT_EQ(view.currentRectForPage(), (TSRectF{612, 0, 612, 792}));
    // Page 1 of the landscape sheet: its 792 x 612 paper turned onto the job's upright page.
    const TSRectF turned = view.rectForPage(3);
    // `rectForPage` also switches the view to the sheet that owns the page, so it has to come
    // before `drawRect`. The rectangle it returns is the job's upright one, while
    // `currentRectForPage` stays in the sheet's own landscape orientation.
    EXPECT_EQ(view.dataSource(), static_cast<TSViewDataSource*>(wide));
    EXPECT_EQ(turned, (TSRectF{0, 0, 612, 792}));
    EXPECT_EQ(view.currentRectForPage(), (TSRectF{0, 0, 792, 612}));
    EXPECT_EQ(delegate.pages.back(), 3);
    // The turn takes a point (x, y) of the landscape page to (y, 792 - x). A1 covers 72 to 147
    // across and 72 to 87 down there, so it ends up at 72 to 87 across and 645 to 720 down.
    QImage image(612, 792, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        view.drawRect(painter, turned);
    }
    // A1 of the wide sheet (around (110, 80) on its own page) lies turned by a quarter.
    EXPECT_TRUE(isDark(image, 80, 792 - 110));
    EXPECT_FALSE(isDark(image, 110, 80));

    // The same job through the printer: every page upright, the turned one too.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = path(QStringLiteral("All.pdf"));
    printer.setOutputFileName(file);
    QString error;
    ASSERT_TRUE(TSPrintOperation::print(view, printer, &error)) << error.toStdString();
    EXPECT_EQ(pdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("5"));
    if (qEnvironmentVariableIsSet("PLENAR_KEEP_TURNED_PDF"))
        QFile::copy(file, qEnvironmentVariable("PLENAR_KEEP_TURNED_PDF"));
    // Page 3 is the first page of the second sheet, yet its header says 3 of 5: neither sheet
    // turned continued numbering off.
    EXPECT_TRUE(pdfPageText(file, 2).contains(QStringLiteral("Page 2 of 5")));
    EXPECT_TRUE(pdfPageText(file, 3).contains(QStringLiteral("Page 3 of 5")));
    EXPECT_TRUE(pdfPageText(file, 5).contains(QStringLiteral("Page 5 of 5")));
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(pdfInfoField(file, QStringLiteral("size"), page).startsWith(QStringLiteral("612 x 792"))) << page;
}

TEST_F(PrintViews, APrintRangePrintsThroughASelectionAndAnEmptyJobFails)
{
    // The used cells end at D4, wholly outside the print range set next, so the page count has to
    // come from the range and not from the contents.
    TSSheet* q1 = sheet(QStringLiteral("Q1"), 3, 3);
    q1->setPrintRangeFromPoint({0, 50}, {9, 140});
    Ref<TSSelection> range = TSSelection::selectionWithRange(q1, {0, 50}, {9, 140});
    TSPrintView view(range.get());
    int location = 0, length = 0;
    view.knowsPageRange(&location, &length);
    // 10 columns and 91 rows: 2 pages across, 3 down.
    EXPECT_EQ(length, 6);
    // No selection is passed here; the print range stored in the sheet must lead to the same six
    // pages.
    TSPrintMultipleSheetsView all(sheets);
    all.knowsPageRange(&location, &length);
    EXPECT_EQ(length, 6);

    TSSheet* empty = sheet(QStringLiteral("Empty"), 0, 0);
    // The `sheet` helper gives A1 a value and a black background. Both are removed so that nothing
    // is left to print.
    empty->setCellExpression(nullptr, 0, 0, false);
    empty->setCellBackgroundColor(QColor(), 0, 0);
    TSPrintView nothing(empty);
    nothing.knowsPageRange(&location, &length);
    EXPECT_EQ(length, 0);
    QString error;
    // An empty job gives empty bytes and a message in `error`. `writePDF` answers false for it,
    // also without an error pointer, and leaves no file at the path.
    EXPECT_TRUE(TSPrintOperation::dataWithPDF(nothing, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TSPrintOperation::writePDF(nothing, path(QStringLiteral("None.pdf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("None.pdf"))));
}

} // namespace
