// Inserting charts and pictures, and deleting, restacking, flipping, aligning and
// distributing the selected graphics, as a user does it from the menus.

#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLGraphicCommands.h"
#include "PLMainMenu.h"
#include "PrintInfo.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicView.h"
#include "TSImageObject.h"
#include "TSPDFObject.h"
#include "TSResourceManager.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSTextFormatter.h"
#include "UndoManager.h"
#include "CKChartView.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <tuple>
#include <vector>

namespace {

// Fixture that opens a shown document for each test and keeps its first sheet at hand. Tests fill
// cells or add graphics, set a selection, run a command through the main window's action or a
// direct call, and then read back the sheet's graphics, the selection and the undo stack. Menu
// state is only brought up to date by validation, so enabled() and choose() validate before they
// read or trigger an action. A command called directly must be followed by noteEventEnded(), which
// choose() does itself.
class GraphicCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        // The sheet is read once. A test that made the view show another sheet would still work on
        // this one through the member.
        sheet = view()->sheet();
    }

    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    // Validation runs over all the window's actions and not just the one asked for, so a test can
    // read an action's text right after this call. The action is dereferenced unchecked: the
    // command must exist, which choose() asserts beforehand.
    bool enabled(const char* command) const
    {
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        return action(command)->isEnabled();
    }
    // A menu item as the user chooses it, then the end of that turn of the event loop.
    void choose(const char* command)
    {
        // A failed ASSERT returns from this helper only. The calling test carries on, so its own
        // checks still run after a command that was missing or disabled.
        ASSERT_TRUE(action(command)) << command;
        ASSERT_TRUE(enabled(command)) << command;
        action(command)->trigger();
        document->noteEventEnded();
    }
    // A picture file of that size in the test's folder.
    QString pictureFile(const char* name, int width, int height, const char* format = "PNG")
    {
        // A new QImage has uninitialized pixels; the fill gives the file defined contents. The
        // format is passed to save() explicitly, so it does not depend on the file name.
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString path = folder.filePath(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }
    // Writes the bytes as they are, whatever the extension claims, so it can also make a .png that
    // does not decode. The QFile closes when the function returns, which flushes the bytes before
    // the caller uses the path.
    QString textFile(const char* name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Ends the event turn after adding, so that the addition does not share a turn with the
    // command the test runs next.
    Ref<TSImageObject> image(const QRectF& frame)
    {
        Ref<TSImageObject> graphic = addImage(sheet, frame);
        document->noteEventEnded();
        return graphic;
    }
    // As a click does: no cell stays current.
    void select(const QList<Ref<TSGraphicObject>>& graphics)
    {
        view()->clearSelection();
        view()->selectGraphics(graphics);
    }
    // Returns copies in the order of the list passed in, not in drawing order, so a result taken
    // before a command still holds the old frames afterwards.
    QList<QRectF> frames(const QList<Ref<TSGraphicObject>>& graphics) const
    {
        QList<QRectF> out;
        for (const Ref<TSGraphicObject>& g : graphics)
            out << g->frame();
        return out;
    }
    // Null unless the sheet holds exactly one graphic and that one is a chart, so asserting on the
    // result checks the count and the type together.
    TSChart* onlyChart() const
    {
        return sheet->graphicObjects().size() == 1 ? dynamic_cast<TSChart*>(sheet->graphicObjects()[0].get()) : nullptr;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

// Labels: a first row (column) without numbers names the series (categories); a number
// formatted as text counts as a label in the first column only.
TEST_F(GraphicCommandsTest, InsertChartReadsTheLabelsOfTheFirstRowAndColumn)
{
    // Points are column first, then row, both from zero and inclusive: {0, 0} to {2, 3} covers
    // three columns and four rows. fill runs on cells that have just been emptied.
    struct Case {
        const char* name;
        std::function<void()> fill;
        _TSPoint from, to;
        bool firstRow, firstColumn;
    };
    // Texts in row 0 and column 0, numbers elsewhere: row 2 becomes T20, 21, 22. Each case that
    // needs a deviation calls this first and then overwrites one cell, so only that cell can
    // change the outcome.
    const auto grid = [this] {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                sheet->setCellContent(row == 0 || column == 0 ? QStringLiteral("T%1%2").arg(row).arg(column)
                                                              : QString::number(row * 10 + column),
                                      column, row);
    };
    // The 5 put at column 1, row 0 stops the first row from being labels with or without the text
    // format, while the 5 at column 0, row 2 stops the first column only without it. The single
    // cell {1, 1} holds 11, a number, so neither flag is set.
    const std::vector<Case> cases = {
        {"texts above and left", grid, {0, 0}, {2, 3}, true, true},
        {"a number in the first row", [&] { grid(); sheet->setCellContent(QStringLiteral("5"), 1, 0); }, {0, 0}, {2, 3}, false, true},
        {"a number in the first column", [&] { grid(); sheet->setCellContent(QStringLiteral("5"), 0, 2); }, {0, 0}, {2, 3}, true, false},
        {"a number formatted as text in the first column",
         [&] {
             grid();
             sheet->setCellContent(QStringLiteral("5"), 0, 2);
             sheet->setCellFormat(TSTextFormatter::formatter(), 0, 2);
         },
         {0, 0}, {2, 3}, true, true},
        {"a number formatted as text in the first row",
         [&] {
             grid();
             sheet->setCellContent(QStringLiteral("5"), 1, 0);
             sheet->setCellFormat(TSTextFormatter::formatter(), 1, 0);
         },
         {0, 0}, {2, 3}, false, true},
        {"empty cells", [] {}, {0, 0}, {2, 3}, true, true},
        {"one cell", grid, {1, 1}, {1, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is dropped before the list is emptied, so the view does not keep the last
        // case's chart selected.
        view()->unselectGraphics();
        sheet->setGraphicObjects({});
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                sheet->setCellContent(QString(), column, row);
        c.fill();
        document->noteEventEnded();
        view()->setSelectionFrom(c.from, c.to);
        choose("insertChart");
        TSChart* chart = onlyChart();
        // Being in the test body, this ends the whole test, so the later cases do not run once one
        // yields no chart.
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->isFirstRowAsLabel(), c.firstRow);
        EXPECT_EQ(chart->isFirstColumnAsLabel(), c.firstColumn);
    }
}

// Cells that hold texts and no number to draw get no chart, which would be an empty frame:
// the user is told why, and the sheet, the selection and the undo stack stay as they were.
TEST_F(GraphicCommandsTest, InsertChartOfTextsOnlySaysWhyAndInsertsNothing)
{
    // Each tuple is column, row and text. chart tells whether a chart is expected; if not, the
    // alert and the unchanged state are checked instead.
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, const char*>> cells;
        _TSPoint from, to;
        bool chart;
    };
    // What counts is the cell's value: =2*3 yields 6 and gives a chart, while n/a inside text
    // labels does not. One number is enough even with a text beside it. Wholly empty cells still
    // get a chart, since the refusal is for cells that hold texts. A from row of -1 marks whole
    // columns, and the loop then replaces the to row with the sheet's last one.
    const std::vector<Case> cases = {
        {"one text cell", {{1, 1, "Sales"}}, {1, 1}, {1, 1}, false},
        {"a column of texts", {{0, 0, "a"}, {0, 1, "b"}, {0, 2, "c"}}, {0, 0}, {0, 2}, false},
        {"labels around texts", {{0, 0, "x"}, {1, 0, "North"}, {0, 1, "Q1"}, {1, 1, "n/a"}}, {0, 0}, {1, 1}, false},
        {"whole columns of texts", {{2, 5, "far"}}, {2, -1}, {2, 0}, false},
        {"one number cell", {{1, 1, "4"}}, {1, 1}, {1, 1}, true},
        {"a label and a number", {{0, 0, "Sales"}, {0, 1, "4"}}, {0, 0}, {0, 1}, true},
        {"a text among numbers", {{0, 0, "3"}, {0, 1, "x"}}, {0, 0}, {0, 1}, true},
        {"a formula's number", {{0, 0, "x"}, {1, 0, "=2*3"}}, {0, 0}, {1, 0}, true},
        {"empty cells", {}, {0, 0}, {1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view()->unselectGraphics();
        sheet->setGraphicObjects({});
        sheet->removeAllCells();
        for (const auto& [column, row, text] : c.cells)
            sheet->setCellContent(QString::fromUtf8(text), column, row);
        document->noteEventEnded();
        // Whole columns reach the last row.
        view()->setSelectionFrom(c.from, c.from.row < 0 ? _TSPoint{c.to.column, sheet->maxRows()} : c.to);
        // Taken after the selection is made and just before the command, so the comparisons below
        // see only what the command changed.
        const _TSPoint current = view()->selection()->current();
        const std::size_t groups = undo()->undoGroupCount();
        // Without this, an alert from an earlier case would be counted in this one.
        alerts.clear();
        choose("insertChart");
        // Several rounds, so that work queued by the command runs before the checks, and also work
        // which that work queues in turn.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (c.chart) {
            EXPECT_TRUE(onlyChart());
            EXPECT_TRUE(alerts.isEmpty());
            continue;
        }
        EXPECT_TRUE(sheet->graphicObjects().isEmpty());
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first(), QStringLiteral("The selected cells hold no numbers to chart."));
        // The count must be equal, so even an undo group with nothing in it would fail here.
        EXPECT_EQ(undo()->undoGroupCount(), groups);
        EXPECT_TRUE(view()->selectedGraphics().isEmpty());
        EXPECT_EQ(view()->selection()->current(), current);
    }
}

TEST_F(GraphicCommandsTest, InsertChartPlacesAColumnChartOfTheRangeAtTheCurrentCellWithUndo)
{
    sheet->setCellContent(QStringLiteral("4"), 1, 1);
    document->noteEventEnded();
    view()->setSelectionFrom({0, 0}, {2, 3});
    // Moves the current cell away from the range's corner. A chart placed at {0, 0} instead of the
    // current cell would otherwise go unnoticed.
    view()->selection()->setCurrent({1, 2});
    choose("insertChart");
    TSChart* chart = onlyChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Chart"));
    EXPECT_EQ(chart->chartView()->chartType(), 8);
    EXPECT_EQ(chart->frame().size(), QSizeF(400, 200));
    TSSizeF page;
    TSPointF point;
    // Gives the expected page and the point on it from the same helper the other placement tests
    // use. The comparison with the column and row positions in the view below does not rely on it.
    PLGraphicCommands::cellAnchor(view(), {1, 2}, &page, &point);
    EXPECT_EQ(chart->frame().topLeft(), point.toQt());
    EXPECT_EQ(chart->page(), page.toQt());
    // Drawn with its top-left corner on the cell's.
    const QRectF inView = chart->frameInView(view()->graphicView());
    EXPECT_NEAR(inView.x(), view()->xPointForColumn(1), 0.01);
    EXPECT_NEAR(inView.y(), view()->yPointForRow(2), 0.01);
    ASSERT_TRUE(chart->chartDataRange());
    EXPECT_TRUE(chart->chartDataRange()->isSheetReference());
    EXPECT_EQ(chart->chartDataRange()->sheet(), sheet);
    // The range's end is inclusive, so the last column and row are the 2 and 3 that were selected.
    EXPECT_EQ(chart->chartDataRange()->toColumn()->index(), 2);
    EXPECT_EQ(chart->chartDataRange()->toRow()->index(), 3);
    // Only the chart is selected: no cell is current.
    EXPECT_EQ(view()->selectedGraphics().size(), 1);
    EXPECT_TRUE(view()->selection()->isEmpty());

    document->undo();
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    EXPECT_TRUE(view()->selectedGraphics().isEmpty());
    // Undo must bring back the cell that was current before the insertion, not merely remove the
    // chart; redo then selects the chart again.
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{1, 2}));
    document->redo();
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(view()->selectedGraphics().size(), 1);

    // The toolbar's kinds come as the type.
    view()->setSelectionTo({0, 0});
    // Called directly with a type, so neither the menu's validation nor its own choice of type
    // plays a part. The redone chart stays at index 0 and the new one is added after it.
    PLGraphicCommands::insertChart(document, 1);
    ASSERT_EQ(sheet->graphicObjects().size(), 2);
    EXPECT_EQ(static_cast<TSChart*>(sheet->graphicObjects()[1].get())->chartView()->chartType(), 1);
}

// Three pictures at one point step 25 points down and right; one that would cross the right
// margin starts at the left one, one that would cross the bottom margin at the top-left
// margin corner of the next page down.
TEST_F(GraphicCommandsTest, InsertedPicturesStepDiagonallyAndWrapAtTheMargins)
{
    const QString small = pictureFile("small.png", 40, 30);
    // The sheet's own print setup, or the shared one if it has none. The expected origins are
    // built from it, so the cases hold for whatever paper and margins are set.
    const PrintInfo& setup = sheet->printInfo() ? *sheet->printInfo() : *PrintInfo::sharedPrintInfo();
    const QSizeF paper = setup.scaledPaperSize();
    // Origins are relative to each picture's page, and pageRows holds how many pages down that
    // page lies.
    struct Case {
        const char* name;
        TSPointF start;
        QList<QPointF> origins;
        QList<float> pageRows;
    };
    const float right = float(paper.width()) - setup.rightMargin();
    const float bottom = float(paper.height()) - setup.bottomMargin();
    // With 40 by 30 pictures starting at right - 60, the first ends at right - 20. A step of 25
    // would end the second at right + 5, so it goes to the left margin while its y still steps to
    // 145. Starting at bottom - 40, the second would end at bottom + 15, so it moves to the next
    // page's top-left margin corner, and the third steps on from there.
    const std::vector<Case> cases = {
        {"inside the page", {100, 120}, {{100, 120}, {125, 145}, {150, 170}}, {0, 0, 0}},
        {"at the right margin", {right - 60, 120}, {{right - 60, 120}, {setup.leftMargin(), 145}, {setup.leftMargin() + 25, 170}}, {0, 0, 0}},
        {"at the bottom margin", {100, bottom - 40}, {{100, bottom - 40}, {setup.leftMargin(), setup.topMargin()},
                                                      {setup.leftMargin() + 25, setup.topMargin() + 25}}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->setGraphicObjects({});
        PLGraphicCommands::insertImagesWithPaths(document, {small, small, small}, {0, 0}, c.start);
        document->noteEventEnded();
        const QList<Ref<TSGraphicObject>>& graphics = sheet->graphicObjects();
        ASSERT_EQ(graphics.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(graphics[i]->frame(), QRectF(c.origins[i], QSizeF(40, 30))) << i;
            EXPECT_EQ(graphics[i]->page(), QSizeF(0, c.pageRows[i])) << i;
        }
        // The comparison covers order as well: the selection lists the new pictures in drawing
        // order.
        EXPECT_EQ(view()->selectedGraphics(), graphics);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Graphic"));
    }
    // The same bytes are stored once.
    EXPECT_EQ(document->document()->resourceManager()->resources().size(), 1);
}

// Only files with a picture's or PDF document's extension whose bytes decode become
// graphics; a list with none of them changes nothing.
TEST_F(GraphicCommandsTest, OnlyPicturesAndPDFDocumentsThatDecodeAreInserted)
{
    const QString photo = pictureFile("photo.jpg", 20, 10, "JPEG");
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    {
        // The block ends the painter and then the writer, as locals are destroyed in reverse
        // order. The PDF is complete on disk only after that, so it must happen before the
        // insertion reads it.
        QPdfWriter writer(pdf);
        // A page of 100 by 50 points without margins, which is the frame size expected of the
        // inserted graphic.
        writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.drawLine(0, 0, 50, 50);
    }
    const QString text = textFile("notes.txt", "plain words");
    const QString broken = textFile("broken.png", "not a picture");
    const QString missing = folder.filePath(QStringLiteral("gone.png"));
    EXPECT_TRUE(PLGraphicCommands::canInsertImagesWithPaths({text, photo}));
    // No such file exists, so the answer rests on the extension alone, whatever its case. Whether
    // the bytes decode only matters on insertion.
    EXPECT_TRUE(PLGraphicCommands::canInsertImagesWithPaths({folder.filePath(QStringLiteral("LOUD.PNG"))}));
    EXPECT_FALSE(PLGraphicCommands::canInsertImagesWithPaths({text, folder.filePath(QStringLiteral("noextension"))}));

    view()->setSelectionTo({0, 0});
    // The kept files are the third and the fifth, and their order in the list becomes their
    // drawing order.
    PLGraphicCommands::insertImagesWithPaths(document, {text, broken, photo, missing, pdf});
    document->noteEventEnded();
    const QList<Ref<TSGraphicObject>>& graphics = sheet->graphicObjects();
    ASSERT_EQ(graphics.size(), 2);
    EXPECT_TRUE(dynamic_cast<TSImageObject*>(graphics[0].get()));
    EXPECT_TRUE(dynamic_cast<TSPDFObject*>(graphics[1].get()));
    EXPECT_EQ(graphics[1]->frame().size(), QSizeF(100, 50));
    // The second of those kept steps by 25 points.
    EXPECT_EQ(graphics[1]->frame().topLeft() - graphics[0]->frame().topLeft(), QPointF(25, 25));
    EXPECT_EQ(document->document()->resourceManager()->resources().size(), 2);

    // The beep counter belongs to the class and not to this view, so the check compares the
    // difference and not the total.
    const int beeps = PLEditView::beepCount();
    const std::size_t groups = undo()->undoGroupCount();
    PLGraphicCommands::insertImagesWithPaths(document, {text, broken, missing});
    document->noteEventEnded();
    EXPECT_EQ(sheet->graphicObjects().size(), 2);
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_EQ(PLEditView::beepCount(), beeps + 1);
    EXPECT_EQ(document->document()->resourceManager()->resources().size(), 2);
}

// Insert > Image... asks for files, then places them at the current cell once the panel has
// gone; a file dropped on the sheet lands where it was dropped.
TEST_F(GraphicCommandsTest, TheImagePanelAndADropInsertPictures)
{
    const QString picture = pictureFile("dropped.png", 30, 20);
    // Stands in for the user's answer to the open panel, so that no real panel needs to be
    // operated. It stays set until replaced, as is done below for the cancelled panel.
    PLFilePanel::setOpenAnswererForTesting([picture] { return QStringList{picture}; });
    view()->setSelectionTo({2, 4});
    choose("insertImage");
    // The picture arrives in a later turn of the event loop, after the command has returned, so
    // the test has to wait for it.
    ASSERT_TRUE(waitFor([&] { return sheet->graphicObjects().size() == 1; }));
    document->noteEventEnded();
    TSSizeF page;
    TSPointF point;
    PLGraphicCommands::cellAnchor(view(), {2, 4}, &page, &point);
    EXPECT_EQ(sheet->graphicObjects()[0]->frame(), QRectF(point.toQt(), QSizeF(30, 20)));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Graphic"));

    // With graphics selected, the panel still inserts, at the top-left cell in sight.
    EXPECT_TRUE(view()->selection()->isEmpty());
    EXPECT_TRUE(enabled("insertImage"));
    // A cancelled panel changes nothing.
    PLFilePanel::setOpenAnswererForTesting([] { return QStringList(); });
    choose("insertImage");
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->graphicObjects().size(), 1);

    // Five points inside the top-left corner of the cell at column 1, row 2, so that the drop
    // differs from a placement on the cell's corner.
    const QPointF spot = view()->cellWidgetRect({1, 2}, {1, 2}).topLeft() + QPointF(5, 5);
    // One picture among the files is enough for the drop to be accepted; the text file adds no
    // graphic.
    EXPECT_TRUE(view()->dropFiles({picture, textFile("readme.txt", "words")}, spot));
    document->noteEventEnded();
    ASSERT_EQ(sheet->graphicObjects().size(), 2);
    // Its corner lies where the pointer let it go, inside B3.
    const QPointF dropped = sheet->graphicObjects()[1]->frameInView(view()->graphicView()).topLeft();
    EXPECT_GT(dropped.x(), view()->xPointForColumn(1));
    EXPECT_LT(dropped.x(), view()->xPointForColumn(2));
    EXPECT_GT(dropped.y(), view()->yPointForRow(2));
    EXPECT_LT(dropped.y(), view()->yPointForRow(3));
    EXPECT_EQ(view()->selectedGraphics().size(), 1);
}

TEST_F(GraphicCommandsTest, DeleteNamesOneOrSeveralAndTheKeysDeleteToo)
{
    Ref<TSImageObject> a = image({10, 10, 20, 20});
    Ref<TSImageObject> b = image({40, 10, 20, 20});
    Ref<TSImageObject> c = image({70, 10, 20, 20});
    EXPECT_FALSE(enabled("deleteGraphic"));
    select({a});
    EXPECT_EQ(action("deleteGraphic")->text(), QStringLiteral("Graphic"));
    choose("deleteGraphic");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Graphic"));
    EXPECT_EQ(sheet->graphicObjects(), (QList<Ref<TSGraphicObject>>{b, c}));
    select({b, c});
    EXPECT_TRUE(enabled("deleteGraphic"));
    // The plural is read after enabled() has validated the actions against the two selected
    // graphics.
    EXPECT_EQ(action("deleteGraphic")->text(), QStringLiteral("Graphics"));
    // The keys reach the document without the menu, so the turn has to be ended by hand here.
    document->deleteForward();
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Graphics"));
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    // The undos run backwards: the first returns b and c with both selected, the second returns a
    // to the bottom of the stack with only a selected.
    document->undo();
    EXPECT_EQ(sheet->graphicObjects(), (QList<Ref<TSGraphicObject>>{b, c}));
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{b, c}));
    document->undo();
    EXPECT_EQ(sheet->graphicObjects(), (QList<Ref<TSGraphicObject>>{a, b, c}));
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{a}));
    // Backspace with graphics selected deletes them too; a locked sheet keeps them.
    document->deleteBackward();
    document->noteEventEnded();
    EXPECT_EQ(sheet->graphicObjects().size(), 2);
    select({b});
    sheet->setLocked(true);
    document->noteEventEnded();
    // The command is called although the sheet is locked, so the refusal is checked in the
    // document itself and not just in the menu item's state.
    document->deleteForward();
    EXPECT_EQ(sheet->graphicObjects().size(), 2);
    EXPECT_FALSE(enabled("deleteGraphic"));
    sheet->setLocked(false);
}

// A group moves one step, or to the end, keeping its own order; undo brings the order and
// the selection back.
TEST_F(GraphicCommandsTest, RestackingMovesTheSelectedGroupKeepingItsOrder)
{
    Ref<TSImageObject> a = image({10, 10, 20, 20});
    Ref<TSImageObject> b = image({20, 10, 20, 20});
    Ref<TSImageObject> c = image({30, 10, 20, 20});
    Ref<TSImageObject> d = image({40, 10, 20, 20});
    using L = QList<Ref<TSGraphicObject>>;
    // Lists run from the bottom-most graphic to the top-most.
    struct Case {
        const char* command;
        L selected;
        L after;
        const char* name;
    };
    // From a, b, c, d, bringing a and b forward lifts them together past c, giving c, a, b, d.
    // Bringing a and c to the front closes the gap between them, giving b, d, a, c: a stays below
    // c.
    const std::vector<Case> cases = {
        {"bringForward", {a, b}, {c, a, b, d}, "Bring Forward"},
        {"bringToFront", {a, c}, {b, d, a, c}, "Bring To Front"},
        {"sendBackward", {c, d}, {a, c, d, b}, "Send Backward"},
        {"sendToBack", {b, d}, {b, d, a, c}, "Send To Back"},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.command);
        select(c0.selected);
        choose(c0.command);
        EXPECT_EQ(sheet->graphicObjects(), c0.after);
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(c0.name));
        // Clears the selection first, so that the selection checked after the undo can only have
        // come from the undo.
        view()->unselectGraphics();
        document->undo();
        EXPECT_EQ(sheet->graphicObjects(), (L{a, b, c, d}));
        EXPECT_EQ(view()->selectedGraphics(), c0.selected);
    }
    // The top-most graphic goes no further up, the bottom-most no further down.
    select({d});
    EXPECT_FALSE(enabled("bringForward"));
    EXPECT_FALSE(enabled("bringToFront"));
    EXPECT_TRUE(enabled("sendBackward"));
    select({a});
    EXPECT_FALSE(enabled("sendToBack"));
}

TEST_F(GraphicCommandsTest, FlipsMirrorEachSelectedGraphicWithUndo)
{
    Ref<TSImageObject> a = image({10, 10, 20, 20});
    Ref<TSImageObject> b = image({40, 10, 20, 20});
    // One graphic starts mirrored and the other does not, which tells toggling each one from
    // giving both the same state: a goes from true to false, b from false to true.
    a->setFlippedHorizontally(true);
    select({a, b});
    choose("flipHorizontally");
    EXPECT_FALSE(a->isFlippedHorizontally());
    EXPECT_TRUE(b->isFlippedHorizontally());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Flip Horizontally"));
    choose("flipVertically");
    EXPECT_TRUE(a->isFlippedVertically() && b->isFlippedVertically());
    document->undo();
    document->undo();
    EXPECT_TRUE(a->isFlippedHorizontally());
    EXPECT_FALSE(b->isFlippedHorizontally() || b->isFlippedVertically());
}

// Several graphics align on their group, one on the page's printable area; distributing
// lines them up edge to edge in drawing order.
TEST_F(GraphicCommandsTest, AlignAndDistributeMoveFramesWithoutResizingThem)
{
    // The group spans x 100 to 330 and y 10 to 130, and each of its edges is set by b or c. The
    // sizes all differ, so aligning on corners instead of edges or centres would show.
    Ref<TSImageObject> a = image({150, 40, 10, 20});
    Ref<TSImageObject> b = image({100, 90, 20, 40});
    Ref<TSImageObject> c = image({300, 10, 30, 10});
    const QList<Ref<TSGraphicObject>> all{a, b, c};
    const QList<QRectF> before = frames(all);
    struct Case {
        const char* command;
        QList<QRectF> after;
        const char* name;
    };
    // The group's centre is x 215, so a, 10 wide, goes to 210 and c, 30 wide, to 200. The middle
    // is y 70, so b, 40 high, goes to 50. Distributing starts at the group's left edge, 100, and
    // puts a first although b lies further left: a at 100, b at 110, c at 130.
    const std::vector<Case> cases = {
        {"alignGraphicsLeft", {{100, 40, 10, 20}, {100, 90, 20, 40}, {100, 10, 30, 10}}, "Align Left"},
        {"alignGraphicsCenter", {{210, 40, 10, 20}, {205, 90, 20, 40}, {200, 10, 30, 10}}, "Align Center"},
        {"alignGraphicsRight", {{320, 40, 10, 20}, {310, 90, 20, 40}, {300, 10, 30, 10}}, "Align Right"},
        {"alignGraphicsTop", {{150, 10, 10, 20}, {100, 10, 20, 40}, {300, 10, 30, 10}}, "Align Top"},
        {"alignGraphicsMiddle", {{150, 60, 10, 20}, {100, 50, 20, 40}, {300, 65, 30, 10}}, "Align Middle"},
        {"alignGraphicsBottom", {{150, 110, 10, 20}, {100, 90, 20, 40}, {300, 120, 30, 10}}, "Align Bottom"},
        {"distributeGraphicsHorizontally", {{100, 40, 10, 20}, {110, 90, 20, 40}, {130, 10, 30, 10}}, "Distribute Horizontally"},
        {"distributeGraphicsVertically", {{150, 10, 10, 20}, {100, 30, 20, 40}, {300, 70, 30, 10}}, "Distribute Vertically"},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.command);
        select(all);
        choose(c0.command);
        EXPECT_EQ(frames(all), c0.after);
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(c0.name));
        // Each case starts from the original frames because this undo restores them, and the next
        // line proves it.
        document->undo();
        EXPECT_EQ(frames(all), before);
    }
    // One graphic goes to the printable area's edge; it cannot be distributed.
    const PrintInfo& setup = sheet->printInfo() ? *sheet->printInfo() : *PrintInfo::sharedPrintInfo();
    const QRectF bounds = setup.imageablePageBounds();
    select({b});
    // Distributing needs more than one graphic, while aligning a single one stays possible, with
    // the page as its reference.
    EXPECT_FALSE(enabled("distributeGraphicsHorizontally"));
    choose("alignGraphicsLeft");
    EXPECT_EQ(b->frame(), QRectF(bounds.x(), 90, 20, 40));
    choose("alignGraphicsBottom");
    // The printable area's y is measured from the bottom of the paper, while frames count from the
    // top. On paper 800 high with y 60 and height 700, the area starts 40 from the top, and a
    // graphic 40 high aligned to its bottom sits at 40 + 700 - 40 = 700.
    const double top = setup.scaledPaperSize().height() - (bounds.y() + bounds.height());
    EXPECT_EQ(b->frame(), QRectF(bounds.x(), top + bounds.height() - 40, 20, 40));
}
