/*
 * Builds workbooks in memory, saves them as package folders in a temporary directory, reopens them
 * and checks that cells, formulas, styles, graphics and settings are what they were. A package
 * here is a folder with content.xml for the rows and cells and archiv for the keyed archive of the
 * workbook, plus Resources and QuickLook when there are pictures or a preview. The usual path runs
 * from writeToPath through reopen to direct checks or expectEqualWorkbooks. Other tests leave out
 * one half: they read the saver's XML straight away, or hand the reader a damaged or hand-written
 * package. Loader and saver reports reach the tests through Recorder, and error maps are read with
 * reasonOf.
 */
#include "Exception.h"
#include "KeyedArchiver.h"
#include "PrintInfo.h"
#include "CKChartData.h"
#include "TSCell.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprString.h"
#include "TSImageObject.h"
#include "TSLoader.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSMergedCell.h"
#include "TSPackageThumbnail.h"
#include "TSPatternedLine.h"
#include "TSRange.h"
#include "TSResource.h"
#include "TSResourceManager.h"
#include "TSRow.h"
#include "TSSaver.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"

#include "WorkbookFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QTemporaryDir>

#include <limits>

namespace {

using formatstest::Workbook;

// Delegate that stores what the saver and the loader report, in order, so that a test can check it
// afterwards. The lists are never cleared here: a recorder passed to two saves holds the reports
// of both, and a test that counts warnings has to know the list was empty before.
struct Recorder : TSLoaderProtocol {
    QList<float> progress;
    QList<QVariantMap> warnings;
    QList<QVariantMap> cellWarnings;
    void setProgress(float value) override { progress.append(value); }
    void openDocumentWarning(const QVariantMap& warning) override { warnings.append(warning); }
    // Keeps the warning map alone. The sheet, column and row it concerns are dropped, so tests
    // tell cell warnings apart by their order and their arguments.
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        cellWarnings.append(warning);
    }
};

// A file that cannot be opened gives the same empty array as an empty file, so a check is only
// meaningful against bytes that are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, since WriteOnly truncates. The ASSERT leaves only this helper: the
// calling test is marked as failed but runs on with the file unwritten.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file of a folder with the digest of its bytes, so that two trees compare whole.
QMap<QString, QByteArray> folderDigest(const QString& folder)
{
    QMap<QString, QByteArray> digest;
    // Hidden entries and folders are listed too, so a leftover dot file or a new empty folder also
    // makes two digests differ.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        // The marker is 6 bytes long and a SHA-256 digest 32, so a folder replaced by a file of
        // the same name can never compare equal.
        digest[name] = it.fileInfo().isDir() ? QByteArray("folder")
                                             : QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
    }
    return digest;
}

// Opens a package the way the application's documents are opened. A refused package gives a null
// reference and fills the error map, if one was passed; a test that gets a workbook closes it
// itself.
Ref<TSDocument> reopen(const QString& path, QVariantMap* error = nullptr, TSLoaderProtocol* delegate = nullptr)
{
    return TSDocument::documentAtPath(path, QString(), delegate, error);
}

// A map without a reason gives an empty string, so comparing with an expected text also fails when
// no error was set.
QString reasonOf(const QVariantMap& error)
{
    return error.value(TSLoaderProtocol::Reason).toString();
}

// Compares two workbooks sheet by sheet, slot by slot, cell by cell and style by style.
void expectEqualWorkbooks(TSDocument* expected, TSDocument* actual)
{
    // Ends the comparison when the counts differ, because the loop below indexes both workbooks
    // with the expected count.
    ASSERT_EQ(expected->count(), actual->count());
    for (int s = 0; s < expected->count(); ++s) {
        TSSheet* a = expected->sheetAtIndex(s);
        TSSheet* b = actual->sheetAtIndex(s);
        SCOPED_TRACE(a->name().toStdString());
        EXPECT_EQ(a->name(), b->name());
        EXPECT_EQ(a->maxColumns(), b->maxColumns());
        EXPECT_EQ(a->maxRows(), b->maxRows());
        // The two workbooks hold separate style objects, so styles are compared with isEqual, here
        // and for each cell, and never by address.
        EXPECT_TRUE(a->styleAtColumnIndex(-1, -1)->isEqual(b->styleAtColumnIndex(-1, -1)));
        EXPECT_EQ(a->headerMargin(), b->headerMargin());
        // Both must exist before the lines below go through them; a fatal failure leaves the
        // function instead of dereferencing null.
        ASSERT_TRUE(a->printInfo() && b->printInfo());
        EXPECT_EQ(a->printInfo()->paperSize(), b->printInfo()->paperSize());
        EXPECT_EQ(a->printInfo()->leftMargin(), b->printInfo()->leftMargin());
        // First whether both sheets have a print range at all, then, only if both do, the last row
        // it covers.
        EXPECT_EQ(bool(a->printRange()), bool(b->printRange()));
        if (a->printRange() && b->printRange())
            EXPECT_EQ(a->printRange()->toRowIndex(), b->printRange()->toRowIndex());
        EXPECT_EQ(a->header().string(), b->header().string());
        EXPECT_EQ(a->isLocked(), b->isLocked());
        // The maximum is the last valid index and not a count, hence the <= in this loop and in
        // the ones for rows and cells.
        for (int c = 0; c <= a->maxColumns(); ++c) {
            TSColumn* x = a->columnAtIndex(c);
            TSColumn* y = b->columnAtIndex(c);
            // A sheet need not hold an object for each column. Only columns present in both
            // workbooks are compared here, and the same goes for the rows below.
            if (!x || !y)
                continue;
            EXPECT_EQ(x->realWidth(), y->realWidth()) << c;
            EXPECT_EQ(x->isHidden(), y->isHidden()) << c;
            EXPECT_EQ(x->name(), y->name()) << c;
        }
        // The limits keep large sheets affordable: at most rows 0 to 400 and columns 0 to 40 are
        // compared. The contents RichWorkbook sets lie well inside them, though its first sheet
        // has 500 rows.
        for (int r = 0; r <= std::min(a->maxRows(), 400); ++r) {
            TSRow* x = a->rowAtIndex(r);
            TSRow* y = b->rowAtIndex(r);
            if (x && y) {
                EXPECT_EQ(x->realHeight(), y->realHeight()) << r;
                EXPECT_EQ(x->isHidden(), y->isHidden()) << r;
                EXPECT_EQ(x->isPageBreak(), y->isPageBreak()) << r;
                EXPECT_EQ(x->isAutomaticHeight(), y->isAutomaticHeight()) << r;
                EXPECT_EQ(x->name(), y->name()) << r;
            }
            for (int c = 0; c <= std::min(a->maxColumns(), 40); ++c) {
                // Names the cell in a failure as a user would see it: column 1 and row 0 become
                // B1.
                SCOPED_TRACE(QStringLiteral("%1%2").arg(TSColumn::stringForIndex(c)).arg(r + 1).toStdString());
                TSCell* p = a->cellAtColumnIndex(c, r);
                TSCell* q = b->cellAtColumnIndex(c, r);
                EXPECT_TRUE(a->styleAtColumnIndex(c, r)->isEqual(b->styleAtColumnIndex(c, r)));
                // No cell object and a cell object without content, comment or merge count as the
                // same, because a reopened sheet may lack the object where the built one has it.
                const bool pEmpty = !p || (p->isEmpty() && p->comment().isEmpty() && !p->isMergedCell());
                const bool qEmpty = !q || (q->isEmpty() && q->comment().isEmpty() && !q->isMergedCell());
                // After this line and the test below it, neither p nor q is null: a null cell
                // counts as empty, and both have just been found to agree.
                ASSERT_EQ(pEmpty, qEmpty);
                if (pEmpty)
                    continue;
                // A text of its own with a leading apostrophe comes back marked quoted.
                auto* text = dynamic_cast<TSExprString*>(p->expression());
                // Only the typed form is left out, and only for an unquoted text such as 'tis in
                // B2. Its stored text still has to match through stringValue below.
                if (!text || text->isQuoted() || !text->string().startsWith(u'\''))
                    EXPECT_EQ(p->content(), q->content());
                EXPECT_EQ(p->stringValue(), q->stringValue());
                EXPECT_EQ(int(p->object().kind()), int(q->object().kind()));
                EXPECT_EQ(p->comment(), q->comment());
                EXPECT_EQ(p->isLocked(), q->isLocked());
                // Has to be fatal: the casts below are static, and would treat an ordinary cell as
                // a merged one if only one side were merged.
                ASSERT_EQ(p->isMergedCell(), q->isMergedCell());
                if (p->isMergedCell()) {
                    EXPECT_EQ(static_cast<TSMergedCell*>(p)->pointRange().to.column,
                              static_cast<TSMergedCell*>(q)->pointRange().to.column);
                    EXPECT_EQ(static_cast<TSMergedCell*>(p)->pointRange().to.row,
                              static_cast<TSMergedCell*>(q)->pointRange().to.row);
                }
            }
        }
    }
}

// A workbook with something of everything a package keeps.
struct RichWorkbook : Workbook {
    // Kept as a member so that a test can compare the reopened cell with it.
    QString longText;
    // The sheet names carry an ampersand and quotes, which XML must escape, and the third sheet
    // stays empty. Passing false leaves A4 without its text of 2.5 million characters, for tests
    // that have no use for it.
    explicit RichWorkbook(bool withLongText = true)
        : Workbook({QStringLiteral("Data"), QStringLiteral("Notes & \"Plans\""), QStringLiteral("Empty")})
    {
        TSSheet* data = sheet(0);
        // The last row index, so the sheet has 500 rows.
        data->setMaxRows(499);
        data->setCellContent(QStringLiteral("12.5"), 0, 0);
        data->setCellContent(QStringLiteral("=A1*2"), 1, 0);
        // C1 gets its error by computing, D1 by having the error text typed in, so a formula's
        // saved result and a plain value are both written as errors.
        data->setCellContent(QStringLiteral("=A1/0"), 2, 0);
        data->setCellContent(QStringLiteral("#DIV/0!"), 3, 0);
        data->setCellContent(QStringLiteral("=\"a\"&\"b\""), 4, 0);
        data->setCellContent(QStringLiteral("=A1>3"), 5, 0);
        data->setCellContent(QStringLiteral("TRUE"), 6, 0);
        data->setCellContent(QStringLiteral("1/2/2024"), 7, 0);
        // The apostrophe marks the entry as text: the cell shows 007 and not the number 7.
        data->setCellContent(QStringLiteral("'007"), 0, 1);
        // A text of its own that begins with an apostrophe, as a CSV import leaves it.
        data->setCellExpression(TSExprString::stringWithString(QStringLiteral("'tis")).get(), 1, 1, false);
        // XML 1.0 has no way to hold the characters 0x01 and 0x1F, not even as character
        // references, so the saver needs a form of its own for them. In this UTF-16 literal the
        // last three escapes are three separate characters, not one UTF-8 sequence.
        data->setCellExpression(TSExprString::stringWithString(QStringLiteral("tab\there\x01\x1f and \xEF\xBF\xBE end")).get(),
                                2, 1, false);
        // An XML parser turns a literal CR LF into a single LF, so the carriage return survives
        // only if the saver writes it in some other way.
        data->setCellExpression(TSExprString::stringWithString(QStringLiteral("line\r\nbreaks\n")).get(), 3, 1, false);
        // A text of nothing but white space, which is easily lost as the indentation between
        // elements.
        data->setCellExpression(TSExprString::stringWithString(QStringLiteral("  \n ")).get(), 4, 1, false);
        data->setCellExpression(TSExprString::stringWithString(QStringLiteral("<&'\"> \xF8\xF0 mark")).get(), 5, 1, false);
        data->setCellComment(QStringLiteral("first line\nsecond\tline\r\nthird \x02"), 0, 0);
        // One million is the shortest length that still has the indexes 999998 and 999999 written
        // below, so the short form must not be made any shorter.
        longText = QString(withLongText ? 2500000 : 1000000, u'x');
        longText[999998] = QChar(0xD83D); // a surrogate pair across the first cut
        longText[999999] = QChar(0xDE00);
        if (withLongText)
            data->setCellExpression(TSExprString::stringWithString(longText).get(), 0, 3, false);
        data->setCellContent(QStringLiteral("merged"), 1, 5);
        // Merges B6:D7, that is columns 1 to 3 and rows 5 to 6. The formula in A9 then refers to
        // the block through its first cell.
        data->mergeCellsFrom({1, 5}, {3, 6}, {1, 5});
        data->setCellContent(QStringLiteral("=B6"), 0, 8);
        data->setRowName(QStringLiteral("Totals"), 8);
        data->setColumnName(QStringLiteral("Amount\ntwo lines"), 2);
        data->setColumnWidth(90.3f, 2);
        data->setColumnHidden(true, 4);
        // Two decimals at most: ReaderRulesOfTheContent shows a height of 15.555 being read as
        // 15.56, so a value with a third decimal would fail the exact comparison of heights.
        data->setRowHeight(31.25f, 2);
        data->setRowHidden(true, 10);
        data->setRowPageBreak(true, 12);
        data->setCellLocked(false, 6, 6);
        data->setCellFont(QFont(QStringLiteral("Serif"), 14), 0, 0);
        data->setCellBackgroundColor(QColor(200, 10, 10), 1, 0);
        data->setCellTopLine(TSPatternedLine::patternedLineForLineStyle(13, QColor(0, 0, 0xff)), 2, 2);
        data->setCellHorizontalAlignment(TSStyle::Right, 3, 3);
        data->setPrintRangeFromPoint({0, 0}, {5, 20});
        data->setHeaderMargin(20.0f);

        TSSheet* notes = sheet(1);
        // These two read the first sheet: 12.5 + 1 gives 13.5, and 12.5 + 25 gives 37.5. They show
        // whether references across sheets are bound again after loading.
        notes->setCellContent(QStringLiteral("=Data!A1+1"), 0, 0);
        notes->setCellContent(QStringLiteral("=SUM(Data!A1:B1)"), 1, 0);
        notes->setDefaultStyleAtRowIndex(notes->styleAtColumnIndex(0, 3), 3);
        notes->setCellFontColor(QColor(0, 128, 0), 0, 3);
        notes->setLocked(true);
    }
};

// The main round trip. The reopened workbook is first compared as a whole with the one in memory,
// then against literal values, and last it is edited to see that its formulas are live.
TEST(Package, SaveAndReopenGiveAnEqualWorkbook)
{
    RichWorkbook book;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Budget.plenar"));
    Recorder recorder;
    QVariantMap error;
    // An autosave: the preview has a test of its own.
    ASSERT_TRUE(book.document->writeToPath(path, TSPlenarDocumentType, true, &recorder, &error)) << reasonOf(error).toStdString();
    // Progress may stand still but not go back, and the last value the saver reports is 0.95, not
    // 1.
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    EXPECT_FLOAT_EQ(recorder.progress.last(), 0.95f);

    Recorder reading;
    Ref<TSDocument> read = reopen(path, &error, &reading);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    // A package of the current version must load without the reader having to repair any
    // reference; OldVersionsRepairReferencesToMergedCells shows when it does.
    EXPECT_TRUE(reading.cellWarnings.isEmpty());
    EXPECT_EQ(read->documentPath(), path);
    // Has to come before the edits further down, which change the reopened workbook only.
    expectEqualWorkbooks(book.document.get(), read.get());

    // From here on the checks use literals, so that a value that was already wrong in the built
    // workbook, and came back equally wrong, is noticed as well.
    TSSheet* data = read->sheetAtIndex(0);
    EXPECT_EQ(data->cellAtColumnIndex(0, 3)->stringValue(), book.longText);
    auto* apostrophe = dynamic_cast<TSExprString*>(data->cellAtColumnIndex(1, 1)->expression());
    ASSERT_TRUE(apostrophe);
    EXPECT_EQ(apostrophe->string(), QStringLiteral("'tis"));
    EXPECT_EQ(data->cellAtColumnIndex(0, 1)->stringValue(), QStringLiteral("007"));
    EXPECT_EQ(data->cellAtColumnIndex(2, 1)->stringValue(), QStringLiteral("tab\there\x01\x1f and \xEF\xBF\xBE end"));
    EXPECT_EQ(data->cellAtColumnIndex(3, 1)->stringValue(), QStringLiteral("line\r\nbreaks\n"));
    EXPECT_EQ(data->cellAtColumnIndex(4, 1)->stringValue(), QStringLiteral("  \n "));
    EXPECT_EQ(data->cellAtColumnIndex(0, 0)->comment(), QStringLiteral("first line\nsecond\tline\r\nthird \x02"));
    EXPECT_EQ(data->rowAtIndex(8)->name(), QStringLiteral("Totals"));
    EXPECT_EQ(data->cellAtColumnIndex(2, 0)->error()->exceptionName(), QStringLiteral("DivisionNull"));
    EXPECT_DOUBLE_EQ(data->cellAtColumnIndex(1, 0)->doubleValue(), 25.0);
    // The formulas depend on their cells again.
    data->setCellContent(QStringLiteral("4"), 0, 0);
    // With 4 in A1 the formula A1*2 gives 8, and Data!A1+1 on the second sheet gives 5. The saved
    // results were 25 and 13.5, so neither can be a leftover.
    EXPECT_DOUBLE_EQ(data->cellAtColumnIndex(1, 0)->doubleValue(), 8.0);
    EXPECT_DOUBLE_EQ(read->sheetAtIndex(1)->cellAtColumnIndex(0, 0)->doubleValue(), 5.0);
    read->close();
}

// Checks the XML itself rather than its effect: which elements and attributes are written, and
// which are left out because the reader can infer them. Nothing is saved to disk; the saver's
// content is parsed straight from memory.
TEST(Package, ContentFollowsTheFileGrammar)
{
    Workbook book({QStringLiteral("One"), QStringLiteral("Two")});
    TSSheet* sheet = book.sheet(0);
    // Column 2 is left untouched between 1 and 3 on purpose, so that the written columns have a
    // gap.
    sheet->setColumnWidth(80.0f, 0);
    sheet->setColumnWidth(81.0f, 1);
    sheet->setColumnHidden(true, 3);
    sheet->setCellContent(QStringLiteral("=A5/0"), 0, 0);
    sheet->setCellContent(QStringLiteral("x"), 2, 0);
    sheet->setCellContent(QStringLiteral("y"), 2, 4);
    sheet->setCellContent(QStringLiteral("m"), 1, 1);
    sheet->mergeCellsFrom({1, 1}, {3, 2}, {1, 1});
    sheet->setRowName(QStringLiteral("Named"), 6);
    TSSaver saver(book.document.get(), false, nullptr);
    ASSERT_TRUE(saver.createContent());
    const QByteArray content = saver.content();
    ASSERT_TRUE(content.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"One\""));
    Ref<TSXMLDocument> tree = TSXMLLoader::parseData(content);
    ASSERT_TRUE(tree);
    TSXMLElement* one = tree->rootElement()->elementWithName(QStringLiteral("Sheet"));
    const QList<TSXMLElement*> columns = one->elementsWithName(QStringLiteral("Column"));
    // Three elements for columns 0, 1 and 3. The first two follow on from the start and need no
    // Index; the third comes after a gap and has to state 3.
    ASSERT_EQ(columns.size(), 3);
    EXPECT_TRUE(columns[0]->valueForAttribute(QStringLiteral("Index")).isNull());
    EXPECT_TRUE(columns[1]->valueForAttribute(QStringLiteral("Index")).isNull());
    EXPECT_EQ(columns[1]->valueForAttribute(QStringLiteral("Width")), QStringLiteral("81"));
    EXPECT_EQ(columns[2]->valueForAttribute(QStringLiteral("Index")), QStringLiteral("3"));
    EXPECT_EQ(columns[2]->valueForAttribute(QStringLiteral("Hidden")), QStringLiteral("1"));

    const QList<TSXMLElement*> rows = one->elementsWithName(QStringLiteral("Row"));
    ASSERT_EQ(rows.size(), 5); // 0, 1, 2 (covered cells only), 4, 6
    const QList<TSXMLElement*> first = rows[0]->elementsWithName(QStringLiteral("Cell"));
    ASSERT_EQ(first.size(), 2);
    // A formula is written without its equals sign and without a Type, which is how the reader
    // tells it from a plain value. Its last result stands beside it in ResultType and Result.
    EXPECT_EQ(first[0]->character(), QStringLiteral("A5/0"));
    EXPECT_TRUE(first[0]->valueForAttribute(QStringLiteral("Type")).isNull());
    EXPECT_EQ(first[0]->valueForAttribute(QStringLiteral("ResultType")), QStringLiteral("error"));
    EXPECT_EQ(first[0]->valueForAttribute(QStringLiteral("Result")), QStringLiteral("DivisionNull"));
    // B1 is empty and not written, so C1 has to give its position.
    EXPECT_EQ(first[1]->valueForAttribute(QStringLiteral("Index")), QStringLiteral("2"));
    EXPECT_EQ(first[1]->valueForAttribute(QStringLiteral("Type")), QStringLiteral("string"));
    const QList<TSXMLElement*> merged = rows[1]->elementsWithName(QStringLiteral("Cell"));
    // A merged block is written once, at its first cell: B2:D3 becomes Index 1 with Width 3 and
    // Height 2. The cells it covers have no elements.
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0]->valueForAttribute(QStringLiteral("Index")), QStringLiteral("1"));
    EXPECT_EQ(merged[0]->valueForAttribute(QStringLiteral("Width")), QStringLiteral("3"));
    EXPECT_EQ(merged[0]->valueForAttribute(QStringLiteral("Height")), QStringLiteral("2"));
    // Row 2 holds nothing but covered cells, yet it is written as an empty element. Row 3 has
    // nothing at all and is skipped, so the next element has to state Index 4.
    EXPECT_TRUE(rows[2]->elements().isEmpty());
    EXPECT_EQ(rows[3]->valueForAttribute(QStringLiteral("Index")), QStringLiteral("4"));
    EXPECT_EQ(rows[4]->valueForAttribute(QStringLiteral("Name")), QStringLiteral("Named"));

    TSXMLElement* two = tree->rootElement()->elementsWithName(QStringLiteral("Sheet")).value(1);
    // value(1) gives null when there is no second sheet, which has to stop the test before the
    // pointer is used.
    ASSERT_TRUE(two);
    EXPECT_EQ(two->valueForAttribute(QStringLiteral("Name")), QStringLiteral("Two"));
    EXPECT_TRUE(two->elements().isEmpty());
}

// A very long text is written as several text nodes, and no cut may separate the two halves of a
// surrogate pair, since half a pair cannot be encoded in UTF-8.
TEST(Package, LongTextsArePiecesCutAtCodePoints)
{
    Workbook book({QStringLiteral("Long")});
    QString text(2500000, u'a');
    text[999998] = QChar(0xD83D);
    text[999999] = QChar(0xDE00);
    book.sheet(0)->setCellExpression(TSExprString::stringWithString(text).get(), 0, 0, false);
    TSSaver saver(book.document.get(), false, nullptr);
    saver.createContent();
    Ref<TSXMLDocument> tree = TSXMLLoader::parseData(saver.content());
    ASSERT_TRUE(tree);
    TSXMLElement* cell = tree->rootElement()->elementWithName("Sheet")->elementWithName("Row")->elementWithName("Cell");
    QList<qsizetype> pieces;
    // Counts the children that are not text nodes; the test expects as many of them as there are
    // pieces.
    int texts = 0;
    for (const Ref<TSXMLNode>& node : cell->elements()) {
        if (node->kind() == TSXMLNode::Text)
            pieces.append(static_cast<TSXMLText*>(node.get())->text().size());
        else
            ++texts;
    }
    // A piece takes up to 999999 characters. The first would end between index 998 and 999 of the
    // last thousand, inside the pair at 999998 and 999999, so it stops one earlier at 999998. The
    // second is full, and 2500000 - 999998 - 999999 leaves 500003.
    EXPECT_EQ(pieces, (QList<qsizetype>{999998, 999999, 500003}));
    EXPECT_EQ(texts, 3);
    // Joined again, the pieces have to give the text exactly, with nothing added at the cuts.
    EXPECT_EQ(cell->character(), text);
}

// Has Python's plistlib read the archive, so that its form is judged by a reader that shares no
// code with the writer. The test needs a python3 that can be started.
TEST(Package, ArchiveIsABinaryPropertyListOfTheSystemsClasses)
{
    RichWorkbook book(false);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Plist.plenar"));
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr));
    QProcess python;
    // Prints one line: the archiver's name, the version, and the sorted class names of the
    // archived objects. A file that is no property list ends the script with an exception, which
    // shows below as a non-zero exit code.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys\n"
                                 "p=plistlib.load(open(sys.argv[1],'rb'))\n"
                                 "top=p['$top']\n"
                                 "names=sorted({o['$classname'] for o in p['$objects'] if isinstance(o,dict) and '$classname' in o})\n"
                                 "print(p['$archiver'], top['version'], ' '.join(names))\n"),
                  path + QStringLiteral("/archiv")});
    // Also false when the process never started, so a machine without python3 fails here.
    ASSERT_TRUE(python.waitForFinished(20000));
    const QString output = QString::fromUtf8(python.readAllStandardOutput());
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("NSKeyedArchiver 10500 "))) << output.toStdString();
    for (const char* name : {"TSDocument", "TSSheet", "TSStyleManager", "TSStyle"})
        EXPECT_TRUE(output.contains(QLatin1String(name))) << name << " in " << output.toStdString();
}

// Gives each test an intact package with one cell to damage. The folder belongs to the fixture
// object, which is made anew for each test, so no damage carries over to the next one.
class DamagedPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Workbook book({QStringLiteral("Sheet1")});
        book.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
        path = folder.filePath(QStringLiteral("Damaged.plenar"));
        ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr));
        // The fuzz corpus takes a package as its content, a NUL byte and its archive.
        if (qEnvironmentVariableIsSet("PLENAR_KEEP_PACKAGE"))
            writeFile(qEnvironmentVariable("PLENAR_KEEP_PACKAGE"),
                      readFile(path + "/content.xml") + QByteArray(1, '\0') + readFile(path + "/archiv"));
    }
    Ref<TSDocument> read(QVariantMap* error) { return reopen(path, error); }

    // Deletes the folder and the package in it when the fixture is destroyed.
    QTemporaryDir folder;
    QString path;
};

// A class name the unarchiver does not know must refuse the whole workbook, not just leave out the
// object.
TEST_F(DamagedPackage, UnknownArchivedClassIsRefused)
{
    QByteArray archive = readFile(path + "/archiv");
    const qsizetype at = archive.indexOf("TSStyleManager");
    ASSERT_GE(at, 0);
    // Both names are 14 bytes long. A binary property list stores lengths and offsets, so a name
    // of another length would break the list itself and the test would no longer reach the lookup
    // of the class.
    archive.replace(at, 14, "NSUnknownThing");
    writeFile(path + "/archiv", archive);
    QVariantMap error;
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("It is heavily damaged!"));
}

// A symbolic link among the resources is neither followed nor skipped: the package is refused,
// whatever the link points to.
TEST_F(DamagedPackage, LinkInResourcesIsRefused)
{
    ASSERT_TRUE(QDir().mkdir(path + "/Resources"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), path + "/Resources/picture.png"));
    QVariantMap error;
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("It is heavily damaged!"));
}

TEST_F(DamagedPackage, TruncatedContentIsAParseError)
{
    const QByteArray content = readFile(path + "/content.xml");
    // Half the bytes leave elements unclosed, so the XML cannot be well formed. This case has a
    // reason of its own and a detail, unlike the missing members below.
    writeFile(path + "/content.xml", content.left(content.size() / 2));
    QVariantMap error;
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("Error parsing document!"));
    EXPECT_EQ(error.value("detail").toString(), TSLoader::damagedContentDetail());
}

// First only the content is gone, then the archive too. Either way the reason is the one for
// damage, not the one for a parse error.
TEST_F(DamagedPackage, MissingMembersAreDamage)
{
    QVariantMap error;
    QFile::remove(path + "/content.xml");
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("It is heavily damaged!"));
    QFile::remove(path + "/archiv");
    // Without this the second check could be met by the reason left over from the first attempt.
    error.clear();
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("It is heavily damaged!"));
}

// Replaces the archive with one that is sound except for its version, one above the 10500 that the
// saver writes. The refusal therefore comes from the number alone, and with a reason of its own.
TEST_F(DamagedPackage, NewerVersionIsRefused)
{
    Workbook book({QStringLiteral("Sheet1")});
    KeyedArchiver archiver;
    archiver.encodeInt32(10501, QStringLiteral("version"));
    archiver.encodeObject(book.document.get(), QStringLiteral("document"));
    writeFile(path + "/archiv", archiver.finishEncoding());
    QVariantMap error;
    EXPECT_FALSE(read(&error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("It is created with a newer version of Plenar!"));
}

// Follows one package through three saves: an autosave, a full save over it with files the
// application does not know, and a full save with a link that cannot be carried over.
TEST(Package, AutosaveWritesNoPreviewAndSavesKeepForeignMembers)
{
    Workbook book({QStringLiteral("Sheet1")});
    book.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Budget.plenar"));
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr));
    EXPECT_FALSE(QFileInfo::exists(path + "/QuickLook"));
    // The complete listing, so any further member an autosave wrote would fail here.
    EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"archiv", "content.xml"}));

    writeFile(path + "/Notes.rtf", "{\\rtf1 notes}");
    ASSERT_TRUE(QDir().mkdir(path + "/Extras"));
    writeFile(path + "/Extras/inner.txt", "inner");
    // The workbook now counts the package as its own document. The other tests that expect foreign
    // members to survive set the path before saving as well.
    book.document->setDocumentPath(path);
    Recorder recorder;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), false, &recorder));
    EXPECT_EQ(readFile(path + "/Notes.rtf"), QByteArray("{\\rtf1 notes}"));
    EXPECT_EQ(readFile(path + "/Extras/inner.txt"), QByteArray("inner"));
    EXPECT_TRUE(QFileInfo(path + "/QuickLook/Thumbnail.jpg").isFile());
    EXPECT_TRUE(recorder.warnings.isEmpty());
    // Nothing is left beside the package.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Budget.plenar"});

    // A member that cannot be kept is reported.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), path + "/Link"));
    // The recorder is the one from the save before, which left its warnings empty, so the single
    // warning below comes from this save. The link is reported but does not make the save fail,
    // and the other foreign members stay.
    ASSERT_TRUE(book.document->writeToPath(path, QString(), false, &recorder));
    ASSERT_EQ(recorder.warnings.size(), 1);
    EXPECT_TRUE(recorder.warnings[0].value("reason").toString().contains("Link"));
    EXPECT_EQ(readFile(path + "/Notes.rtf"), QByteArray("{\\rtf1 notes}"));
}

TEST(Package, EmbeddedFilesGoInTheirFolder)
{
    Workbook book({QStringLiteral("Sheet1")});
    // The length counts the 25 characters and the closing zero byte of the literal, so the
    // comparison also covers a zero byte at the end.
    const QByteArray bytes("\x89PNG not really a picture", 26);
    // Only the file name of this path is used in the package: /somewhere/photo.png is written as
    // Resources/photo.png.
    Ref<TSResource> resource = book.document->resourceManager()->addResource(
        TSResource::resourceWithPath(QStringLiteral("/somewhere/photo.png"), bytes).get());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pictures.plenar"));
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr));
    EXPECT_EQ(readFile(path + "/Resources/photo.png"), bytes);
    QVariantMap error;
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    read->close();
}

// Saves a sheet with a picture and a chart. The picture must come back byte for byte, and the
// chart must read the reopened sheet's cells rather than a copy of its old data.
TEST(Package, GraphicsComeBackWithTheirPicturesAndLiveCharts)
{
    Workbook book({QStringLiteral("Sheet1")});
    TSSheet* sheet = book.sheet(0);
    // Each cell holds 10 times its row plus its column, so a value tells where it came from: B3 is
    // 10*2+1 = 21.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sheet->setCellContent(QString::number(10 * r + c), c, r);
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    Ref<TSResource> resource = book.document->resourceManager()->addResource(
        TSResource::resourceWithPath(QStringLiteral("logo.png"), png).get());
    Ref<TSImageObject> image = TSImageObject::imageObjectWithName(QStringLiteral("Logo"), resource.get());
    image->setFrame(QRectF(5, 5, 24, 16));
    sheet->addGraphicObject(image.get());
    auto chart = makeRef<TSChart>();
    chart->setFrame(QRectF(40, 10, 200, 150));
    // Columns 0 to 1 and rows 0 to 2, that is A1:B3. The chart data further down is therefore 2
    // wide and 3 high.
    chart->setChartDataRange(makeRef<TSChartDataRange>(sheet, 0, 0, 1, 2).get());
    sheet->addGraphicObject(chart.get());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Graphics.plenar"));
    QVariantMap error;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* loaded = read->sheetAtIndex(0);
    // The order of the objects is kept as well; the image is expected first and the chart second.
    ASSERT_EQ(loaded->graphicObjects().size(), 2);

    auto* readImage = dynamic_cast<TSImageObject*>(loaded->graphicObjects()[0].get());
    ASSERT_TRUE(readImage && readImage->resource());
    // The file's bytes as they were added, not the picture encoded once more.
    EXPECT_EQ(readImage->resource()->data(), png);
    EXPECT_EQ(readImage->image().size(), picture.size());
    EXPECT_EQ(readImage->image().pixelColor(3, 3), QColor(10, 120, 200));
    ASSERT_EQ(read->resourceManager()->resources().size(), 1);

    auto* readChart = dynamic_cast<TSChart*>(loaded->graphicObjects()[1].get());
    ASSERT_TRUE(readChart);
    // Bound to the loaded cells, not drawing the grid it was archived with.
    EXPECT_EQ(readChart->decodedChartDataRange(), nullptr);
    ASSERT_TRUE(readChart->chartDataRange());
    // The range has to point at the reopened sheet. A reference to any other sheet would leave the
    // chart deaf to edits made in this workbook.
    EXPECT_EQ(readChart->chartDataRange()->sheet(), loaded);
    ASSERT_TRUE(readChart->chartData());
    EXPECT_EQ(readChart->chartData()->size(), (_CKSize{2, 3}));
    // Column 1 and row 2 of the range, which is B3 with its 21.
    EXPECT_EQ(readChart->chartData()->valueAtColumn(1, 2), 21.0);
    read->close();

    // Without graphics, no resource is left behind either.
    Workbook plain({QStringLiteral("Sheet1")});
    plain.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
    const QString plainPath = folder.filePath(QStringLiteral("Plain.plenar"));
    ASSERT_TRUE(plain.document->writeToPath(plainPath, QString(), true, nullptr, &error));
    EXPECT_FALSE(QFileInfo::exists(plainPath + "/Resources"));
    Ref<TSDocument> readPlain = reopen(plainPath, &error);
    ASSERT_TRUE(readPlain) << reasonOf(error).toStdString();
    EXPECT_TRUE(readPlain->sheetAtIndex(0)->graphicObjects().isEmpty());
    EXPECT_TRUE(readPlain->resourceManager()->resources().isEmpty());
    readPlain->close();
}

// No Budget.plenar exists before this save; only its sibling with a tilde does. Foreign members
// are then taken from the sibling, while the archive is written anew.
TEST(Package, PreviousVersionBesideTheDocumentGivesItsMembers)
{
    Workbook book({QStringLiteral("Sheet1")});
    QTemporaryDir folder;
    const QString previous = folder.filePath(QStringLiteral("Budget~.plenar"));
    ASSERT_TRUE(QDir().mkdir(previous));
    ASSERT_TRUE(QDir().mkdir(previous + "/QuickLook"));
    writeFile(previous + "/Notes.rtf", "kept");
    writeFile(previous + "/archiv", "old");
    book.document->setDocumentPath(folder.filePath(QStringLiteral("Budget.plenar")));
    const QString path = folder.filePath(QStringLiteral("Budget.plenar"));
    ASSERT_TRUE(book.document->writeToPath(path, QString(), false, nullptr));
    EXPECT_EQ(readFile(path + "/Notes.rtf"), QByteArray("kept"));
    EXPECT_NE(readFile(path + "/archiv"), QByteArray("old"));
}

// Makes a save break off half way and checks that the old package is untouched and that nothing is
// left beside it. Then it removes the cause and saves again, to show that the failure left the
// workbook usable.
TEST(Package, FailedSaveLeavesThePreviousPackageAsItWas)
{
    Workbook book({QStringLiteral("Sheet1")});
    book.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Budget.plenar"));
    book.document->setDocumentPath(path);
    ASSERT_TRUE(book.document->writeToPath(path, QString(), false, nullptr));
    writeFile(path + "/Notes.rtf", "notes");
    // Taken after the foreign file was added, so the digest covers that file too.
    const auto before = folderDigest(path);

    // A value that has no archived form makes the writer fail after it began the package.
    book.sheet(0)->setCellContent(QStringLiteral("2"), 0, 0);
    book.sheet(0)->setUserDataValue(QVariant(QPointF(1, 2)), QStringLiteral("unarchivable"));
    QVariantMap error;
    EXPECT_FALSE(book.document->writeToPath(path, QString(), false, nullptr, &error));
    EXPECT_EQ(reasonOf(error), QStringLiteral("The document could not be saved."));
    EXPECT_FALSE(error.value("detail").toString().isEmpty());
    EXPECT_EQ(folderDigest(path), before);
    // Hidden entries are included, since a half-written package might be left under a hidden name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Budget.plenar"});

    // Once the value is gone the save goes through.
    book.sheet(0)->setUserDataValue(QVariant(), QStringLiteral("unarchivable"));
    EXPECT_TRUE(book.document->writeToPath(path, QString(), false, nullptr, &error));
    // The failed attempt did not lose the edit: A1 is now saved as 2, so the package has to differ
    // from the first one.
    EXPECT_NE(folderDigest(path), before);
    EXPECT_EQ(readFile(path + "/Notes.rtf"), QByteArray("notes"));
}

// Checks the size arithmetic first and then the drawn picture. The picture is judged by where its
// ink lies and not pixel by pixel, so fonts and smoothing may vary.
TEST(Package, ThumbnailShowsTheFirstPage)
{
    int width = 0;
    int height = 0;
    // The longer side becomes 512 and the other follows in proportion: 600*512/800 = 384. The
    // second call swaps the sides.
    TSPackageThumbnail::scaledSize(600, 800, &width, &height);
    EXPECT_EQ(QSize(width, height), QSize(384, 512));
    TSPackageThumbnail::scaledSize(800, 600, &width, &height);
    EXPECT_EQ(QSize(width, height), QSize(512, 384));

    // A4 holds a text of 2.5 million characters that runs across the whole page.
    RichWorkbook book;
    const QImage image = TSPackageThumbnail::thumbnail(book.document.get());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(std::max(image.width(), image.height()), 512);
    // The red background of B1 shows near the top left of the page.
    bool red = false;
    // Searches the upper quarter and the left half for a pixel close to the cell's colour of 200,
    // 10, 10. The wide thresholds allow for smoothing when the page is scaled down.
    for (int y = 0; y < image.height() / 4 && !red; ++y)
        for (int x = 0; x < image.width() / 2 && !red; ++x)
            red = image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(red);
    // The long text runs as far right as anything else on the page: its row has ink in
    // every tenth of the width from the left margin to the rightmost ink of the other rows.
    TSSheet* data = book.sheet(0);
    const PrintInfo& page = *data->printInfo();
    // Pixels of the picture for each unit of paper size, used to turn margins and row heights into
    // pixel positions.
    const double scale = image.width() / page.paperSize().width();
    // The heights of rows 0 to 2 added up give the upper edge of row 3, which holds the long text.
    // Including row 3 itself gives its lower edge.
    const int top = int((page.topMargin() + data->heightFromRowIndex(0, 2)) * scale);
    const int bottom = int((page.topMargin() + data->heightFromRowIndex(0, 3)) * scale);
    const int left = int(page.leftMargin() * scale);
    // True if the column of pixels x has a dark one between the two heights, both included. The
    // caller has to stay within the picture.
    auto inked = [&](int x, int fromY, int toY) {
        for (int y = fromY; y <= toY; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        return false;
    };
    // Finds the rightmost ink outside the long text's row. That row is left out so that it is not
    // measured against itself.
    int right = left;
    for (int x = left; x < image.width(); ++x)
        if (inked(x, 0, top - 1) || inked(x, bottom + 1, image.height() - 1))
            right = x;
    // If the other rows were narrow, the ten strips below would cover little of the page and prove
    // nothing.
    ASSERT_GT(right, image.width() / 2);
    for (int tenth = 0; tenth < 10; ++tenth) {
        bool ink = false;
        // Cuts the span from left to right into ten strips, each without its end. If left were 40
        // and right 340, strip 3 would run from 130 up to but not including 160.
        for (int x = left + (right - left) * tenth / 10; x < left + (right - left) * (tenth + 1) / 10 && !ink; ++x)
            ink = inked(x, top, bottom);
        EXPECT_TRUE(ink) << tenth;
    }
    if (qEnvironmentVariableIsSet("PLENAR_KEEP_THUMBNAIL"))
        image.save(qEnvironmentVariable("PLENAR_KEEP_THUMBNAIL"));
}

// A package as an older version wrote it: the archive of this workbook at that version and
// the content as given.
QString oldPackage(const QTemporaryDir& folder, TSDocument* document, int version, const QByteArray& content)
{
    const QString path = folder.filePath(QStringLiteral("Old%1.plenar").arg(version));
    // Fails without harm when the folder is already there: two calls with the same version in one
    // test write to the same package, the second replacing both files. The first workbook is
    // closed by then.
    QDir().mkdir(path);
    KeyedArchiver archiver;
    archiver.encodeInt32(version, QStringLiteral("version"));
    // The archive gives the workbook with its sheets; the cells come from the content passed in,
    // whatever the document itself holds.
    archiver.encodeObject(document, QStringLiteral("document"));
    writeFile(path + "/archiv", archiver.finishEncoding());
    writeFile(path + "/content.xml", content);
    return path;
}

// The content merges A1:C3 and then has A4 refer to B2, which the block covers, and B4 to
// SUM(A1:B2). The same content is read under two versions, so only the number in the archive
// decides whether references are repaired.
TEST(Package, OldVersionsRepairReferencesToMergedCells)
{
    Workbook book({QStringLiteral("Sheet1")});
    QTemporaryDir folder;
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"Sheet1\">"
        "<Row><Cell Width=\"3\" Height=\"3\" Type=\"number\">7</Cell></Row><Row/><Row/>"
        "<Row><Cell ResultType=\"number\" Result=\"0\">B2</Cell><Cell ResultType=\"number\" Result=\"0\">SUM(A1:B2)</Cell></Row>"
        "</Sheet></Document>";
    for (int version : {10400, 10500}) {
        Recorder recorder;
        QVariantMap error;
        Ref<TSDocument> read = reopen(oldPackage(folder, book.document.get(), version, content), &error, &recorder);
        ASSERT_TRUE(read) << reasonOf(error).toStdString();
        TSSheet* sheet = read->sheetAtIndex(0);
        if (version == 10400) {
            // B2 lies inside the block, and the repair moves the reference to the block's first
            // cell. The first warning names the reference it replaced.
            EXPECT_EQ(sheet->cellAtColumnIndex(0, 3)->content(), QStringLiteral("=A1"));
            ASSERT_EQ(recorder.cellWarnings.size(), 4);
            EXPECT_EQ(recorder.cellWarnings[0].value("arguments").toList(), QVariantList{QStringLiteral("B2")});
            EXPECT_FALSE(recorder.cellWarnings[1].contains("arguments"));
            // The range is recalculated: the saved result 0 gives way to the block's value.
            EXPECT_GT(sheet->cellAtColumnIndex(1, 3)->doubleValue(), 0.0);
        } else {
            // In the current version a reference to a covered cell is left as written, and the
            // saved result 0 is kept and not computed again.
            EXPECT_EQ(sheet->cellAtColumnIndex(0, 3)->content(), QStringLiteral("=B2"));
            EXPECT_TRUE(recorder.cellWarnings.isEmpty());
            EXPECT_DOUBLE_EQ(sheet->cellAtColumnIndex(1, 3)->doubleValue(), 0.0);
        }
        read->close();
    }
}

// Feeds the reader hand-written content the saver would not produce, one rule to an element, to
// pin down how odd or missing attributes are taken.
TEST(Package, ReaderRulesOfTheContent)
{
    Workbook book({QStringLiteral("Sheet1")});
    QTemporaryDir folder;
    // The sheet is called sheet1 here and Sheet1 in the archive. The cells checked below arrive
    // all the same, so the names are matched without regard to case.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"sheet1\">"
        "<Column Repeat=\"3\" Width=\"90\"/><Column Repeat=\"0\" Width=\"10\"/>"
        "<Row Height=\"15.555\" AutomaticHeight=\"2\"><Cell Type=\"string\">'007</Cell>"
        "<Cell Index=\"24\" Width=\"5\" Height=\"1\" Type=\"string\">wide</Cell></Row>"
        "<Row><Cell>looks like text</Cell><Cell ResultType=\"error\" Result=\"DivisionNull\">1/0</Cell>"
        "<Cell ResultType=\"number\" Result=\"42\">A3</Cell></Row>"
        "</Sheet></Document>";
    QVariantMap error;
    Ref<TSDocument> read = reopen(oldPackage(folder, book.document.get(), 10500, content), &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* sheet = read->sheetAtIndex(0);
    // Repeat 3 applies the width to columns 0, 1 and 2. The next element repeats 0 times and must
    // leave column 3 alone.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(sheet->columnWidthAtIndex(c), 90.0f);
    EXPECT_NE(sheet->columnWidthAtIndex(3), 10.0f);
    // The height is rounded to two decimals, and an AutomaticHeight of 2 does not count as true.
    EXPECT_FLOAT_EQ(sheet->rowAtIndex(0)->realHeight(), 15.56f);
    EXPECT_FALSE(sheet->rowAtIndex(0)->isAutomaticHeight());
    // The leading apostrophe is taken off the text and remembered as the quoted mark.
    auto* quoted = dynamic_cast<TSExprString*>(sheet->cellAtColumnIndex(0, 0)->expression());
    ASSERT_TRUE(quoted);
    EXPECT_TRUE(quoted->isQuoted());
    EXPECT_EQ(quoted->string(), QStringLiteral("007"));
    // A block past the last column is cut at it.
    auto* merged = static_cast<TSMergedCell*>(sheet->cellAtColumnIndex(24, 0));
    ASSERT_TRUE(merged->isMergedCell());
    // Five columns from index 24 would end at 28. Two remain, because 25 is the last column of
    // this sheet.
    EXPECT_EQ(merged->numberOfColumns(), 2);
    // A cell with neither Type nor result attributes is read as a formula, even if its text does
    // not look like one.
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 1)->content().startsWith(u'='));
    // A saved error is computed again; a saved number stays until its cells change.
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->error()->exceptionName(), QStringLiteral("DivisionNull"));
    // A3 is empty, so computing the formula could not give 42. The value can only be the saved
    // result.
    EXPECT_DOUBLE_EQ(sheet->cellAtColumnIndex(2, 1)->doubleValue(), 42.0);
    read->close();

    // Saved errors that are stale are all computed again, each after the cells it reads, also
    // where a cell of an earlier row reads a later one.
    const QByteArray chain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"Sheet1\">"
        "<Row><Cell ResultType=\"error\" Result=\"WrongDataType\">A2+1</Cell></Row>"
        "<Row><Cell ResultType=\"error\" Result=\"WrongDataType\">A3*2</Cell>"
        "<Cell ResultType=\"error\" Result=\"WrongDataType\">A1*10</Cell></Row>"
        "<Row><Cell Type=\"number\">5</Cell></Row>"
        "</Sheet></Document>";
    // The same version as above, so this writes over the first package, whose workbook has been
    // closed.
    Ref<TSDocument> recomputed = reopen(oldPackage(folder, book.document.get(), 10500, chain), &error);
    ASSERT_TRUE(recomputed) << reasonOf(error).toStdString();
    TSSheet* again = recomputed->sheetAtIndex(0);
    // A3 holds 5, so A2 is 5*2 = 10, A1 is 10+1 = 11 and B2 is 11*10 = 110. Computing in the order
    // of the file would take A1 first, while A2 still held its stale error.
    EXPECT_DOUBLE_EQ(again->cellAtColumnIndex(0, 1)->doubleValue(), 10.0);
    EXPECT_DOUBLE_EQ(again->cellAtColumnIndex(0, 0)->doubleValue(), 11.0);
    EXPECT_DOUBLE_EQ(again->cellAtColumnIndex(1, 1)->doubleValue(), 110.0);
    recomputed->close();

    // A root that is not a Document loads the workbook without cells.
    Ref<TSDocument> bare = reopen(oldPackage(folder, book.document.get(), 10499, "<Other><Sheet Name=\"Sheet1\"><Row><Cell Type=\"number\">1</Cell></Row></Sheet></Other>"), &error);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->sheetAtIndex(0)->cellAtColumnIndex(0, 0));
    bare->close();
}

} // namespace

// A content member larger than one piece of the reader, whose formulas read constants of
// rows written after theirs.
TEST(Package, ALargeContentComesBackWholeAndItsFormulasReadLaterRows)
{
    // The last row index is therefore 19999, and row 20000 in a formula's text.
    constexpr int Rows = 20000;
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(Rows - 1);
    sheet->setMaxColumns(3);
    for (int r = 0; r < Rows; ++r) {
        sheet->setCellContent(QString::number(r * 0.5), 0, r);
        sheet->setCellContent(QStringLiteral("row %1").arg(r), 1, r);
    }
    // C1 stands in the first row of the file and reads the last one, whose value the reader has
    // not yet seen when it comes to the formula.
    sheet->setCellContent(QStringLiteral("=A%1+A2").arg(Rows), 2, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Large.plenar"));
    ASSERT_TRUE(document->writeToPath(path, QString(), false, nullptr));
    document->close();
    // Guards the purpose of the test: with a content of 1 MiB or less it would no longer show what
    // it is meant to.
    ASSERT_GT(QFileInfo(path + QStringLiteral("/content.xml")).size(), 1 << 20);

    QVariantMap error;
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* data = read->sheetAtIndex(0);
    for (int r : {0, 1, Rows / 2, Rows - 1}) {
        EXPECT_DOUBLE_EQ(data->cellAtColumnIndex(0, r)->doubleValue(), r * 0.5) << r;
        EXPECT_EQ(data->cellAtColumnIndex(1, r)->stringValue(), QStringLiteral("row %1").arg(r)) << r;
    }
    // A20000 holds 19999*0.5 = 9999.5 and A2 holds 0.5, which makes 10000.
    EXPECT_DOUBLE_EQ(data->cellAtColumnIndex(2, 0)->doubleValue(), (Rows - 1) * 0.5 + 0.5);
    data->setCellContent(QStringLiteral("10"), 0, Rows - 1);
    // 10 + 0.5. The edit in the last row reaches the formula in the first, so the dependency was
    // set up although the cell came later.
    EXPECT_DOUBLE_EQ(data->cellAtColumnIndex(2, 0)->doubleValue(), 10.5);
    read->close();
}

// The formulas read into one sheet share their equal plain number literals, as filled ones
// share their copies': what each formula prints and reads, and what an edit makes of it, stay
// its own.
TEST(Package, FormulasOfASheetShareTheirEqualNumberLiterals)
{
    // Two sheets get the same formulas, so the test can tell sharing within a sheet from sharing
    // across sheets, which must not happen.
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto one = makeRef<TSSheet>(QStringLiteral("One"));
    auto two = makeRef<TSSheet>(QStringLiteral("Two"));
    document->addSheet(one.get());
    document->addSheet(two.get());
    const QStringList formulas{QStringLiteral("=A1+1"), QStringLiteral("=A1*1"), QStringLiteral("=A1+-1"),
                               QStringLiteral("=A1+1E0"), QStringLiteral("=A1+1.5")};
    for (TSSheet* sheet : {one.get(), two.get()}) {
        sheet->setCellContent(QStringLiteral("2"), 0, 0);
        for (int i = 0; i < formulas.size(); ++i)
            sheet->setCellContent(formulas[i], i + 1, 0);
    }
    // Taken before the document is closed, as the text each formula has to print after loading.
    QStringList written;
    for (int i = 0; i < formulas.size(); ++i)
        written << one->cellAtColumnIndex(i + 1, 0)->content();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Literals.plenar"));
    ASSERT_TRUE(document->writeToPath(path, QString(), false, nullptr));
    document->close();

    QVariantMap error;
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* first = read->sheetAtIndex(0);
    TSSheet* second = read->sheetAtIndex(1);
    // Gives the right operand of the cell's outermost operation, or null if the cell holds no
    // operation. The node itself is returned, because the checks below compare addresses.
    auto literal = [](TSSheet* sheet, int column) {
        auto* operation = dynamic_cast<TSExprOperation*>(sheet->cellAtColumnIndex(column, 0)->expression());
        return operation ? operation->rightExpression() : nullptr;
    };
    // Without this, two formulas that failed to load would give null twice and pass as shared.
    ASSERT_NE(literal(first, 1), nullptr);
    EXPECT_EQ(literal(first, 1), literal(first, 2));
    // These must have nodes of their own: -1 and 1.5 are other values, and 1E0 equals 1 but prints
    // with its exponent.
    for (int column : {3, 4, 5})
        EXPECT_NE(literal(first, column), literal(first, 1)) << column;
    EXPECT_NE(literal(second, 1), literal(first, 1));
    EXPECT_EQ(literal(second, 1), literal(second, 2));
    for (int i = 0; i < formulas.size(); ++i)
        EXPECT_EQ(first->cellAtColumnIndex(i + 1, 0)->content(), written[i]) << i;
    // The results for 2 in A1: 2+1, 2*1, 2+-1, 2+1E0 and 2+1.5.
    const std::vector<double> values{3, 2, 1, 3, 3.5};
    for (int i = 0; i < formulas.size(); ++i)
        EXPECT_DOUBLE_EQ(first->cellAtColumnIndex(i + 1, 0)->doubleValue(), values[std::size_t(i)]) << i;

    first->setCellContent(QStringLiteral("5"), 0, 0);
    EXPECT_DOUBLE_EQ(first->cellAtColumnIndex(1, 0)->doubleValue(), 6);
    EXPECT_DOUBLE_EQ(first->cellAtColumnIndex(2, 0)->doubleValue(), 5);
    // Replaces one of the two formulas that share a literal. The other must go on printing A1*1
    // and giving 5, so the edit may not change the shared node.
    first->setCellContent(QStringLiteral("=A1+2"), 1, 0);
    EXPECT_DOUBLE_EQ(first->cellAtColumnIndex(1, 0)->doubleValue(), 7);
    EXPECT_EQ(first->cellAtColumnIndex(2, 0)->content(), written[1]);
    EXPECT_DOUBLE_EQ(first->cellAtColumnIndex(2, 0)->doubleValue(), 5);
    read->close();
}

// Every row of whole columns hidden and every column of whole rows breaking: the default
// lines keep their flags, and a line shown again (or without a break) keeps its own.
TEST(Package, DefaultLineFlagsAndTheLinesThatDifferComeBack)
{
    Workbook book({QStringLiteral("Sheet1")});
    TSSheet* sheet = book.document->sheetAtIndex(0);
    // Comes before the defaults are set: this creates row 3 and column A, which keep the flags
    // they had when they were made.
    sheet->setCellContent(QStringLiteral("shown"), 0, 3);
    sheet->setDefaultRowHidden(true);
    sheet->setRowHidden(false, 3);
    sheet->setDefaultColumnPageBreak(true);
    sheet->setColumnPageBreak(false, 2);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Flags.plenar"));
    QVariantMap error;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* again = read->sheetAtIndex(0);
    EXPECT_TRUE(again->defaultRow()->isHidden());
    EXPECT_TRUE(again->defaultColumn()->isPageBreak());
    ASSERT_TRUE(again->rowAtIndex(3));
    EXPECT_FALSE(again->rowAtIndex(3)->isHidden());
    EXPECT_GT(again->rowHeightAtIndex(3), 0.0f);
    // Row 4 has no flag of its own and takes the default, so it is hidden and its height is 0.
    EXPECT_EQ(again->rowHeightAtIndex(4), 0.0f);
    ASSERT_TRUE(again->columnAtIndex(2));
    EXPECT_FALSE(again->columnAtIndex(2)->isPageBreak());
    // Column A was made before the default broke: it keeps its own flag.
    EXPECT_FALSE(again->columnAtIndex(0)->isPageBreak());
    // Loading the default must not create an object for each column it applies to; column 5 has
    // none.
    EXPECT_FALSE(again->columnAtIndex(5));
    read->close();
}

namespace {

// A workbook archive whose settings hold what a damaged or foreign file may hold there.
struct ArchivedSettings : Codable {
    QVariant settings;
    // The archive names the workbook's class, so the unarchiver builds a TSDocument from what this
    // struct wrote.
    QString archiveClassName() const override { return QStringLiteral("TSDocument"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // Writes the settings and nothing else, whatever type the value has; the real class would
        // not store such values.
        coder.encodePropertyList(settings, QStringLiteral("settings"));
    }
    // Nothing to read: the struct is only ever encoded, and decoding goes to the class named
    // above.
    void initWithCoder(KeyedUnarchiver&) override {}
};

} // namespace

// A workbook counts its serial days from the day its date system starts (1904, 1900 as Excel
// has it, or 1899-12-30 as OpenDocument has it), and so does it when saved and opened again:
// dates, times and what formulas make of them keep their numbers.
TEST(Package, TheDateSystemComesBack)
{
    for (const double offset : {3061152000.0, 3187468800.0, 3187296000.0}) {
        SCOPED_TRACE(offset);
        Workbook book({QStringLiteral("Sheet1")});
        // Set before any date is made, because the dates and the formula results below are counted
        // from this offset.
        book.document->setSettings({{QStringLiteral("dateOffset"), offset}});
        TSSheet* sheet = book.sheet(0);
        // The serial day is turned into a calendar date with the same offset, so the cell has to
        // count back to exactly 43862.
        sheet->setCellExpression(TSExprDate::dateWithCalendarDate(dateWithDouble(43862.0, offset)).get(), 0, 0, false);
        sheet->setCellExpression(TSExprTime::dateWithCalendarDate(dateWithDouble(1.5, offset)).get(), 1, 0, false);
        sheet->setCellContent(QStringLiteral("=DATE(2020;2;1)"), 2, 0);
        sheet->setCellContent(QStringLiteral("=A1+1"), 3, 0);
        // What DATE gives depends on the date system, so the result is remembered for each offset
        // instead of being compared with one literal.
        const double made = sheet->cellAtColumnIndex(2, 0)->doubleValue();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Dates.plenar"));
        QVariantMap error;
        ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
        Ref<TSDocument> read = reopen(path, &error);
        ASSERT_TRUE(read) << reasonOf(error).toStdString();
        EXPECT_EQ(read->dateOffset(), offset);
        TSSheet* again = read->sheetAtIndex(0);
        EXPECT_EQ(again->cellAtColumnIndex(0, 0)->doubleValue(), 43862.0);
        EXPECT_TRUE(again->cellAtColumnIndex(1, 0)->isTime());
        EXPECT_EQ(again->cellAtColumnIndex(1, 0)->doubleValue(), 1.5);
        // Typed again, the formulas count as they did.
        for (int c : {2, 3})
            again->setCellContent(again->cellAtColumnIndex(c, 0)->content(), c, 0);
        EXPECT_EQ(again->cellAtColumnIndex(2, 0)->doubleValue(), made);
        EXPECT_EQ(again->cellAtColumnIndex(3, 0)->doubleValue(), 43863.0);
        read->close();
    }

    // What no date system is leaves the workbook with the one of new workbooks.
    const QVariant damaged[] = {QStringLiteral("3187468800"), std::numeric_limits<double>::quiet_NaN(), 1e300,
                                QVariantList{3187468800.0}, QVariantMap{{QStringLiteral("dateOffset"), QVariantList{}}}};
    // Each value is stored where the offset belongs: a text, not a number, a number out of all
    // range, a list, and a map whose dateOffset is a list. The workbook has to open all the same,
    // with the default offset.
    for (const QVariant& settings : damaged) {
        SCOPED_TRACE(settings.typeName());
        ArchivedSettings archived;
        // A map already is a whole settings value and is stored as it is; the others are wrapped
        // under the key dateOffset.
        archived.settings = settings.metaType() == QMetaType::fromType<QVariantMap>()
                                ? settings
                                : QVariant(QVariantMap{{QStringLiteral("dateOffset"), settings}});
        KeyedArchiver archiver;
        archiver.encodeObject(&archived, QStringLiteral("document"));
        // Goes to the loader with bytes in memory, so no package is needed. The archive has no
        // version entry and the content no sheets.
        Ref<TSDocument> read = TSLoader().loadWithData(archiver.finishEncoding(),
                                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document/>", nullptr);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->dateOffset(), TSDocument::DefaultDateOffset);
        read->close();
    }
}

// A cell holding the empty text is no empty cell, and comes back as it was.
TEST(Package, TheEmptyTextComesBack)
{
    Workbook book({QStringLiteral("Sheet1")});
    TSSheet* sheet = book.sheet(0);
    // As a reader of Excel workbooks leaves a cell whose text is empty.
    sheet->setCellExpression(TSExprString::stringWithString(QString()).get(), 0, 0, false);
    // Sets the cell's value to a text of length 0, so that it is of the string kind although there
    // is nothing to show.
    sheet->cellAtColumnIndex(0, 0)->setObject(TSCellValue::string(QString()), true);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Empty.plenar"));
    QVariantMap error;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* again = read->sheetAtIndex(0);
    TSCell* cell = again->cellAtColumnIndex(0, 0);
    ASSERT_TRUE(cell);
    // The check that matters: QString treats null and empty as equal, so the comparison of the
    // text below could not tell a lost text from an empty one.
    EXPECT_TRUE(cell->isString());
    EXPECT_TRUE(dynamic_cast<TSExprString*>(cell->expression()));
    EXPECT_EQ(cell->object().stringValue(), QString());
    read->close();
}

// Numbers come back as the very same doubles, whatever their size: as values, as what
// formulas hold and as the results formulas saved. A plain number stays plain, one typed with
// an exponent keeps it.
TEST(Package, NumbersComeBackBitForBit)
{
    // Chosen to need all 17 significant digits or to lie at the edge of the range: 0.1 + 0.2 is
    // not 0.3, the large integer exceeds what a double holds exactly, and 4.9e-324 is the smallest
    // double above zero.
    const double values[] = {-1.01498312357553E-118, 9.99200722162641E-16, 1.5e-20, 0.1 + 0.2, 1.0 / 3.0,
                             123456789012345678.0, 1e300, -2.2250738585072014e-308, 4.9e-324, 1e-5};
    Workbook book({QStringLiteral("Sheet1")});
    TSSheet* sheet = book.sheet(0);
    int row = 0;
    for (const double value : values) {
        sheet->setCellExpression(TSExprNumber::numberWithDouble(value).get(), 0, row, false);
        // The exponent given is -3 for each value, whatever its size, so it must be saved by
        // itself and not worked out from the number.
        sheet->setCellExpression(TSExprScientific::numberWithDouble(value, -3).get(), 1, row, false);
        // A formula holding the number, and one whose result is it.
        Ref<TSExpression> formula = TSExprAdd::operationWithLeftExpression(TSExprNumber::numberWithDouble(value).get(),
                                                                          TSExprNumber::numberWithDouble(0).get());
        sheet->setCellExpression(formula.get(), 2, row, false);
        // Columns A to C hold the number as a plain value, with an exponent and inside a sum with
        // 0, which leaves it unchanged. D reads column A of its own row.
        sheet->setCellContent(QStringLiteral("=A%1").arg(row + 1), 3, row);
        ++row;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Numbers.plenar"));
    QVariantMap error;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* again = read->sheetAtIndex(0);
    row = 0;
    for (const double value : values) {
        SCOPED_TRACE(value);
        // EXPECT_EQ and not EXPECT_DOUBLE_EQ, which accepts neighbouring doubles and would hide a
        // lost last digit.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(again->cellAtColumnIndex(c, row)->doubleValue(), value) << c;
        TSExpression* plain = again->cellAtColumnIndex(0, row)->expression();
        // The scientific class derives from the plain one, so the first cast alone would also
        // accept a number that had gained an exponent.
        EXPECT_TRUE(dynamic_cast<TSExprNumber*>(plain) && !dynamic_cast<TSExprScientific*>(plain));
        auto* scientific = dynamic_cast<TSExprScientific*>(again->cellAtColumnIndex(1, row)->expression());
        ASSERT_TRUE(scientific);
        EXPECT_EQ(scientific->exponent(), -3);
        // The formula computes the same number again.
        again->setCellContent(again->cellAtColumnIndex(2, row)->content(), 2, row);
        // The formula was typed in again from its own text, so the saved result cannot answer for
        // it: the text must hold enough digits to give the same double.
        EXPECT_EQ(again->cellAtColumnIndex(2, row)->doubleValue(), value);
        ++row;
    }
    read->close();
}

// The formulas of the faults found in other programs' workbooks come back as formulas: sheets
// named like cells and columns, functions no longer known, error values, arguments left out,
// truth values among operators; so do references whose row or sheet is gone (as the #REF! they
// give) and references to named rows and columns, and formulas whose value is empty.
TEST(Package, FormulasTheReaderOnceRefusedComeBack)
{
    Workbook book({QStringLiteral("Sheet1"), QStringLiteral("S2"), QStringLiteral("A"), QStringLiteral("0"),
                   QStringLiteral("Bob's"), QStringLiteral("Gone")});
    TSSheet* sheet = book.sheet(0);
    const char* const formulas[] = {
        "=S2!A1",
        "=SUM(A!$B$2:$C$3)",
        "='0'!A1+'Bob''s'!B2",
        "=_XLFN.RRI(A1;B1;C1)",
        "=SUM(#REF!)",
        "=INDEX($I$104:$J$105;;F103)",
        "=AND(E21;)",
        "=TRUE*34",
        "=IF(#N/A!=A1;FALSE;-TRUE)",
        "=A1%+(1+2)%",
        "=B30&C30",
        "=B7+Gone!C3",
        "=Gone!A1:B2",
    };
    // The formulas go to the rows with index 50 to 62, far below the cells and the row that the
    // edits further down touch.
    for (int i = 0; i < int(std::size(formulas)); ++i)
        sheet->setCellContent(QString::fromLatin1(formulas[i]), 0, 50 + i);
    // Row 7 and the sheet Gone go: their references break. Column B gets a name.
    sheet->removeRowAtIndex(6);
    book.document->removeSheetAtIndex(5);
    // Index 2 is column C, the one the next formula reads; C2 is then printed by the column's name
    // and the row number as Price.2.
    sheet->setColumnName(QStringLiteral("Price"), 2);
    sheet->setCellContent(QStringLiteral("=C2*2"), 1, 0);
    const int rows = int(std::size(formulas));
    // Taken after the row and the sheet are gone, so the broken references are part of what has to
    // come back.
    QStringList before;
    for (int i = 0; i < rows; ++i)
        before << sheet->cellAtColumnIndex(0, 49 + i)->expression()->descriptionWithLocale(TSLocale::internalLocale());
    EXPECT_EQ(before[10], QStringLiteral("B29&C29"));
    EXPECT_EQ(before[11], QStringLiteral("#REF!+#REF!"));
    EXPECT_EQ(before[12], QStringLiteral("#REF!"));
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 0)->content(), QStringLiteral("=Price.2*2"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Formulas.plenar"));
    QVariantMap error;
    ASSERT_TRUE(book.document->writeToPath(path, QString(), true, nullptr, &error)) << reasonOf(error).toStdString();
    Ref<TSDocument> read = reopen(path, &error);
    ASSERT_TRUE(read) << reasonOf(error).toStdString();
    TSSheet* again = read->sheetAtIndex(0);
    for (int i = 0; i < rows; ++i) {
        TSCell* cell = again->cellAtColumnIndex(0, 49 + i);
        ASSERT_TRUE(cell) << before[i].toStdString();
        // A formula the reader cannot parse must not end up as a plain text of the same wording.
        EXPECT_FALSE(dynamic_cast<TSExprString*>(cell->expression())) << before[i].toStdString();
        EXPECT_EQ(cell->expression()->descriptionWithLocale(TSLocale::internalLocale()), before[i]);
    }
    // Row index 60 is 49 + 11, the formula that read row 7 and the removed sheet.
    EXPECT_EQ(again->cellAtColumnIndex(0, 60)->error()->exceptionName(), QStringLiteral("BrokenReference"));
    EXPECT_EQ(again->cellAtColumnIndex(1, 0)->content(), QStringLiteral("=Price.2*2"));
    // Puts 4 into C2, which the formula reaches by its name: 4*2 = 8 shows that the name is bound
    // to the column again.
    again->setCellContent(QStringLiteral("4"), 2, 1);
    EXPECT_EQ(again->cellAtColumnIndex(1, 0)->doubleValue(), 8.0);
    read->close();
}
