#include "Exception.h"
#include "NotificationRecorder.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSXLSExporter.h"
#include "TSExprNumber.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSStyle.h"
#include "TSLocale.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

struct Workbook : ::testing::Test {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();

    Workbook() { document->setUndoManager(&undo); }
    ~Workbook() override { document->close(); }

    TSSheet* add(const QString& name)
    {
        auto sheet = makeRef<TSSheet>(name);
        document->addSheet(sheet.get());
        return sheet.get();
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& s : document->sheets())
            out << s->name();
        return out;
    }
};

} // namespace

TEST(TSDocument, NewWorkbookDefaults)
{
    auto document = makeRef<TSDocument>();
    EXPECT_EQ(document->count(), 0);
    EXPECT_EQ(document->settings(), (QVariantMap{{"dateOffset", 3061152000.0}}));
    EXPECT_EQ(document->locale(), TSLocale::defaultLocale());
    EXPECT_TRUE(document->userData().isEmpty());
    EXPECT_EQ(document->undoManager(), nullptr);
    EXPECT_EQ(document->firstSheet(), nullptr);
    EXPECT_EQ(document->firstVisibleSheet(), nullptr);
}

TEST_F(Workbook, SheetNamingTable)
{
    struct Case {
        QStringList existing;
        QString asked;
        QString answer;
    };
    const Case cases[] = {
        {{}, QString(), "Sheet1"},
        {{"Sheet1"}, "Sheet1", "Sheet2"},
        {{"Sheet1"}, "sheet1", "sheet2"},
        {{"Sheet1", "Sheet4"}, "Sheet1", "Sheet5"},
        {{"Data"}, "Data", "Data2"},
        {{"Data", "Data2", "Data7"}, "Data2", "Data8"},
        {{"2009"}, "2009", "2010"},
        {{"Q1 Budget"}, "Q1 Budget", "Q2"},
        {{"Free"}, "Other", "Other"},
        {{"Run9223372036854775806"}, "Run9223372036854775806", "Run9223372036854775807"},
        {{"Run99999999999999999999"}, "Run99999999999999999999", "Run999999999999999999992"},
    };
    for (const Case& k : cases) {
        auto fresh = makeRef<TSDocument>();
        for (const QString& name : k.existing)
            fresh->addSheet(makeRef<TSSheet>(name).get());
        EXPECT_EQ(fresh->validatedSheetName(k.asked), k.answer) << k.asked.toStdString();
        fresh->close();
    }
}

TEST_F(Workbook, AddAndInsertRenameClashesAndAnnounce)
{
    add("Sheet1");
    TSSheet* second = add("Sheet1");
    EXPECT_EQ(second->name(), "Sheet2");
    EXPECT_EQ(second->document(), document.get());
    NotificationRecorder recorder;
    auto first = makeRef<TSSheet>(QStringLiteral("Front"));
    document->insertSheet(first.get(), 0);
    EXPECT_EQ(names(), (QStringList{"Front", "Sheet1", "Sheet2"}));
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(recorder.summary().last(), "SheetName");
}

TEST_F(Workbook, MoveSheet)
{
    for (const char* n : {"A", "B", "C", "D"})
        add(QString::fromLatin1(n));
    document->moveSheetFromIndex(0, 3);
    EXPECT_EQ(names(), (QStringList{"B", "C", "A", "D"}));
    document->moveSheetFromIndex(3, 0);
    EXPECT_EQ(names(), (QStringList{"D", "B", "C", "A"}));
}

TEST_F(Workbook, RemoveSheetAndUndoKeepsItsCells)
{
    add("One");
    TSSheet* sheet = add("Two");
    Ref<TSSheet> keep(sheet);
    sheet->setCellExpression(TSExprNumber::numberWithDouble(4).get(), 1, 2, false);
    undo.removeAllActions();
    undo.beginUndoGrouping();
    document->removeSheetAtIndex(1);
    undo.endUndoGrouping();
    EXPECT_EQ(document->count(), 1);
    EXPECT_EQ(sheet->document(), nullptr);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 2), nullptr);
    undo.undo();
    document->insertSheet(sheet, 1); // the application's own half of the undo
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 2), 4.0);
    EXPECT_EQ(sheet->document(), document.get());
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canRedo() && undo.redoGroupCount() > 1);
}

TEST_F(Workbook, FindingSheets)
{
    add("DATA");
    add("Q?");
    add("Q1");
    TSSheet* hidden = document->sheetAtIndex(0);
    EXPECT_EQ(document->sheetWithName("data"), hidden);
    EXPECT_EQ(document->findSheetName("data"), "DATA");
    EXPECT_EQ(document->findSheetName("q1"), "Q1"); // a stored "?" is no wildcard
    EXPECT_EQ(document->findSheetName("Q*"), "Q?");
    EXPECT_EQ(document->findSheetName("D?TA"), "DATA");
    EXPECT_TRUE(document->findSheetName("X").isNull());
    EXPECT_TRUE(document->findSheetName(QString()).isNull());
    EXPECT_EQ(document->sheetsFrom(document->sheetAtIndex(2), hidden).size(), 3);
    for (const auto& s : document->sheets())
        s->setVisible(false);
    EXPECT_EQ(document->firstVisibleSheet(), document->sheetAtIndex(2));
    QString error;
    try {
        document->sheetAtIndex(3);
    } catch (const Exception& e) {
        error = e.name();
    }
    EXPECT_EQ(error, Exception::RangeError);
}

TEST_F(Workbook, UserDataWithUndo)
{
    document->setUserDataValue(3, TSDocumentUserDataCurrentSheet);
    undo.endEventGroup();
    EXPECT_TRUE(document->setValueForKeyPath(5, "userData.current sheet"));
    EXPECT_FALSE(document->setValueForKeyPath(5, "settings.x"));
    undo.endEventGroup();
    EXPECT_EQ(document->userData().value("current sheet"), 5);
    undo.undo();
    EXPECT_EQ(document->userData().value("current sheet"), 3);
    undo.undo();
    EXPECT_FALSE(document->userData().contains("current sheet"));
}

TEST_F(Workbook, DuplicateCopiesSettingsAndAttributes)
{
    TSSheet* source = add("Plan");
    source->setShowGrid(false);
    source->setMaxRows(999);
    source->createRowAtIndex(4)->setHeight(40);
    source->printInfo()->setLeftMargin(10);
    source->setHeader(AttributedString("Top"));
    source->setFooterMargin(12);
    TSSheet* copy = document->duplicateSheet(source, "Plan", 1);
    EXPECT_NE(copy->printInfo(), source->printInfo());
    EXPECT_EQ(copy->printInfo()->dictionary(), source->printInfo()->dictionary());
    EXPECT_EQ(copy->header(), source->header());
    EXPECT_EQ(copy->footerMargin(), 12.0f);
    EXPECT_EQ(copy->name(), "Plan2");
    EXPECT_EQ(copy->index(), 1);
    EXPECT_FALSE(copy->isShowGrid());
    EXPECT_EQ(copy->maxRows(), 999);
    ASSERT_TRUE(copy->rowAtIndex(4));
    EXPECT_EQ(copy->rowAtIndex(4)->height(), 40.0f);
}

TEST_F(Workbook, DuplicateCopiesCellsWithoutUndo)
{
    TSSheet* other = add("Other");
    other->setCellContent("10", 0, 0);
    TSSheet* source = add("Plan");
    source->setCellContent("4", 0, 0);
    source->setCellContent("=A1*2", 1, 0);
    source->setCellContent("=Other!A1+1", 2, 0);
    source->setCellComment("why", 1, 0);
    source->setCellBackgroundColor(QColor(Qt::green), 4, 6); // a style, far out, no content
    source->setCellContent("m", 0, 3);
    source->mergeCellsFrom({0, 3}, {1, 4}, {0, 3});
    undo.endEventGroup();
    const std::size_t groups = undo.undoGroupCount();
    TSSheet* copy = document->duplicateSheet(source, "Copy", 2);
    EXPECT_EQ(undo.undoGroupCount(), groups);
    ASSERT_TRUE(copy->cellAtColumnIndex(1, 0));
    EXPECT_EQ(copy->cellAtColumnIndex(1, 0)->content(), "=A1*2");
    EXPECT_EQ(copy->cellAtColumnIndex(1, 0)->doubleValue(), 8.0);
    EXPECT_EQ(copy->cellAtColumnIndex(1, 0)->comment(), "why");
    source->setCellContent("5", 0, 0);
    EXPECT_EQ(copy->cellAtColumnIndex(1, 0)->doubleValue(), 8.0) << "the copy reads its own cells";
    EXPECT_EQ(copy->cellAtColumnIndex(2, 0)->doubleValue(), 11.0) << "another sheet stays named";
    EXPECT_EQ(copy->styleAtColumnIndex(4, 6)->backgroundColor(), QColor(Qt::green));
    TSCell* block = copy->cellAtColumnIndex(1, 4);
    ASSERT_TRUE(block && block->isMergedCell());
    EXPECT_EQ(static_cast<TSMergedCell*>(block)->numberOfRows(), 2);
}

TEST(TSDocumentFiles, ReaderDispatchByExtensionOrType)
{
    struct Case {
        QString path;
        QString type;
        QString reader;
    };
    for (const Case& k : {Case{"/tmp/a.XLS", "", "TSXLSLoader"}, Case{"/tmp/a.xlt", "", "TSXLSLoader"}, Case{"b.Ods", "", "ODLoader"},
                          Case{"c.PLENAR", "", "TSLoader"}, Case{"d.csv", "", "TSCSVLoader"}, Case{"e.cwk", "", "TSAppleWorksLoader"},
                          Case{"report.txt", "PLDocumentTypeCSV", "TSCSVLoader"}, Case{"report.txt", "Unknown", ""}})
        EXPECT_EQ(TSDocument::readerNameForPath(k.path, k.type), k.reader) << k.path.toStdString();

    QVariantMap error;
    EXPECT_FALSE(TSDocument::documentAtPath("report.txt", "Unknown", &error));
    EXPECT_EQ(error.value("reason"), "The file format of the document is not supported!");
    error.clear();
    EXPECT_FALSE(TSDocument::documentAtPath("/tmp/none.cwk", {}, &error));
    EXPECT_EQ(error.value("reason"), "You need AppleWorks 6 to open it with Plenar!");
    EXPECT_FALSE(TSDocument::documentAtPath("report.txt", "Unknown", nullptr));

    TSDocument::setReader("TSCSVLoader", [](const QString&, QVariantMap*) { return makeRef<TSDocument>(); });
    Ref<TSDocument> read = TSDocument::documentAtPath("/tmp/t.CSV", {}, &error);
    TSDocument::setReader("TSCSVLoader", {});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->documentPath(), "/tmp/t.CSV");
    error.clear();
    EXPECT_FALSE(TSDocument::documentAtPath("/tmp/none.csv", {}, &error));
    EXPECT_TRUE(error.value("detail").toString().contains("TSCSVLoader"));
}

TEST(TSDocumentFiles, ExportTypes)
{
    auto document = makeRef<TSDocument>();
    QVariantMap error{{"untouched", true}};
    EXPECT_FALSE(document->exportToPath("/tmp/x.csv", "CSV Document", &error));
    EXPECT_EQ(error, (QVariantMap{{"untouched", true}}));
    // Dispatch to a name without exporter fails with a reason.
    TSDocument::setExporter("TSXLSExporter", {});
    EXPECT_FALSE(document->exportToPath("/tmp/x.xls", TSXLSDocumentType, &error));
    EXPECT_TRUE(error.contains("reason"));
    TSDocument::setExporter("TSXLSExporter", [](TSDocument* workbook, const QString& path, QVariantMap* failure) {
        return TSXLSExporter::exportDocument(workbook, path, nullptr, failure);
    });
}

TEST(TSDocumentLoading, FinishLoadingRunsEachWaitingReferenceOnce)
{
    auto document = makeRef<TSDocument>();
    document->setLoading(true);
    auto reference = makeRef<TSExprNumber>(1.0);
    int scans = 0;
    document->addUpdateRangeReference(reference.get(), [&] { ++scans; });
    document->addUpdateRangeReference(reference.get(), [&] { ++scans; });
    document->setLoading(false);
    document->finishLoading();
    document->finishLoading();
    EXPECT_EQ(scans, 1);
}

TEST(TSDocumentClose, CloseUnlinksSheetsAndKeepsTheList)
{
    UndoManager undo;
    auto document = makeRef<TSDocument>();
    document->setUndoManager(&undo);
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    sheet->setCellExpression(TSExprNumber::numberWithDouble(1).get(), 0, 0, false);
    document->close();
    EXPECT_EQ(document->undoManager(), nullptr);
    EXPECT_EQ(sheet->document(), nullptr);
    EXPECT_EQ(document->count(), 1);
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0), nullptr);
}

// A sheet can outlive its workbook and the workbook's undo manager (a chart on the clipboard
// or an undo record of another workbook holds it): it must not call the freed manager when it
// records a change or when it goes.
TEST(TSDocumentClose, SheetOutlivesItsUndoManager)
{
    auto undo = std::make_unique<UndoManager>();
    auto document = makeRef<TSDocument>();
    document->setUndoManager(undo.get());
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    ASSERT_EQ(sheet->undoManager(), undo.get());
    ASSERT_TRUE(undo->canUndo());
    // Out of the workbook, as a deleted sheet is, it keeps the manager for its own actions.
    document->removeSheetAtIndex(0);
    EXPECT_EQ(sheet->undoManager(), undo.get());
    document->close();
    document = nullptr;
    undo.reset();
    EXPECT_EQ(sheet->undoManager(), nullptr);
    sheet->setCellContent(QStringLiteral("2"), 1, 0);
    EXPECT_EQ(sheet->cellContentAtColumnIndex(1, 0), QStringLiteral("2"));
    sheet->close();
}

TEST(TSDocumentClose, CloseTakesOutEveryCellOfWideRowsAndDetachesFormulas)
{
    UndoManager undo;
    auto document = makeRef<TSDocument>();
    document->setUndoManager(&undo);
    auto sheet = makeRef<TSSheet>(QStringLiteral("S"));
    document->addSheet(sheet.get());
    const int width = 3000;
    sheet->setMaxColumns(width - 1);
    for (int c = 0; c < width; c += 3)
        sheet->setCellExpression(TSExprNumber::numberWithDouble(c).get(), c, 0, false);
    sheet->setCellContent(QStringLiteral("=A1+D1"), 1, 1);
    sheet->setCellContent(QStringLiteral("7"), 5, 1);
    sheet->mergeCellsFrom({5, 1}, {6, 2}, {5, 1});
    std::vector<Ref<TSCell>> cells;
    for (int c = 0; c < width; c += 3)
        cells.emplace_back(sheet->cellAtColumnIndex(c, 0));
    Ref<TSCell> formula(sheet->cellAtColumnIndex(1, 1));
    Ref<TSCell> merged(sheet->cellAtColumnIndex(5, 1));
    ASSERT_TRUE(formula && merged);
    ASSERT_EQ(formula->doubleValue(), 3.0);
    document->close();
    for (const Ref<TSCell>& cell : cells) {
        EXPECT_EQ(cell->row(), nullptr);
        EXPECT_EQ(cell->column(), nullptr);
    }
    EXPECT_EQ(formula->expression(), nullptr);
    EXPECT_FALSE(cells[0]->hasObservers(ObservationKey::value()));
    EXPECT_EQ(merged->row(), nullptr);
    EXPECT_TRUE(sheet->rows().isEmpty());
}
