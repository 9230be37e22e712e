// Cut, copy, paste, duplicate and select all of graphics, pictures and charts, and the
// duplicate of whole rows and columns with its loss warning.

#include "AppTestSupport.h"

#include "PLClipboardCommands.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLGraphicCommands.h"
#include "PLLiveLinkCommands.h"
#include "PLLiveLinkService.h"
#include "PLMainMenu.h"
#include "PropertyListData.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicView.h"
#include "TSImageObject.h"
#include "TSPasteboard.h"
#include "TSResource.h"
#include "TSResourceManager.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QUrl>

namespace {

// Gives each test one shown document and a clipboard held in memory, so that nothing is read from
// or written to the desktop's clipboard. Commands run through the window's own actions, with the
// same validation that decides whether a menu item is enabled.
class GraphicClipboardTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TSPasteboard::setGeneralPasteboard(&pasteboard);
        document = newShownDocument(900, 700);
        sheet = document->editView()->sheet();
    }
    void TearDown() override
    {
        // The base class tears down while the memory clipboard is still in place. The pointer is
        // then taken back before the member it refers to is destroyed with the fixture.
        AppTest::TearDown();
        TSPasteboard::setGeneralPasteboard(nullptr);
    }

    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    QAction* action(PLDocument* in, const char* command) const { return in->mainWindow()->action(QString::fromLatin1(command)); }
    bool enabled(const char* command, PLDocument* in = nullptr) const
    {
        in = in ? in : document;
        // The enabled state is read only after validation, so that it reflects the selection and
        // clipboard of this moment and not those of an earlier check.
        PLMainMenu::validate(in->mainWindow()->actions(), in);
        return action(in, command)->isEnabled();
    }
    // Runs a command as a menu choice would and ends the event afterwards, so that what follows
    // counts as a new user action. A failed assertion leaves this helper but not the calling test,
    // which goes on with its next line.
    void choose(const char* command, PLDocument* in = nullptr)
    {
        in = in ? in : document;
        ASSERT_TRUE(enabled(command, in)) << command;
        action(in, command)->trigger();
        in->noteEventEnded();
    }
    static QByteArray png(int width, int height, QColor color = Qt::blue)
    {
        QImage picture(width, height, QImage::Format_ARGB32);
        // A new QImage holds uninitialized pixels until it is filled.
        picture.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }
    // Where a graphic placed at the cell starts, in view coordinates.
    QPointF cellCorner(_TSPoint cell) const { return {view()->xPointForColumn(cell.column), view()->yPointForRow(cell.row)}; }
    // Ends the event after adding, which keeps the setup apart from the command under test:
    // undoing a later cut brings the picture back instead of also taking away its insertion.
    Ref<TSImageObject> image(const QRectF& frame)
    {
        Ref<TSImageObject> graphic = addImage(sheet, frame);
        document->noteEventEnded();
        return graphic;
    }

    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

// View coordinates are computed in floating point, so positions are compared within a hundredth of
// a point.
void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
}

} // namespace

// A picture from another program lands with its corner on the current cell's; with graphics
// selected, on the top-left cell in sight.
TEST_F(GraphicClipboardTest, APicturePastesAtTheCurrentCellOrTheVisibleTopLeft)
{
    // Points name the column first: {1, 2} is column 1, row 2, both counted from 0.
    pasteboard.writeItems({{TSPasteboard::PNGType, png(30, 20)}});
    view()->setSelectionTo({1, 2});
    choose("paste");
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    TSGraphicObject* pasted = sheet->graphicObjects()[0].get();
    EXPECT_TRUE(dynamic_cast<TSImageObject*>(pasted));
    EXPECT_EQ(pasted->frame().size(), QSizeF(30, 20));
    expectNear(pasted->frameInView(view()->graphicView()).topLeft(), cellCorner({1, 2}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Paste"));
    // The pasted picture is left selected, and the second half of the test depends on that: it
    // makes the next paste go by the visible area instead of the current cell.
    EXPECT_EQ(view()->selectedGraphics().size(), 1);
    EXPECT_EQ(document->document()->resourceManager()->resources().first()->path(), QStringLiteral("pasteboardData"));

    // Scrolled away, graphics selected: at the first cell in sight.
    view()->scrollClipViewToPoint({view()->xPointForColumn(4), view()->yPointForRow(10)});
    // Lets the scrolling take effect before the first visible cell is asked for.
    QCoreApplication::processEvents();
    // Taken before pasting, so that the expected place does not depend on anything the paste
    // itself may scroll.
    const _TSPoint visible = PLGraphicCommands::insertionCell(view());
    // Proves that the view did scroll. At row 0 the check further down could pass without telling
    // the visible corner from the sheet's own.
    EXPECT_GT(visible.row, 0);
    // Paste is still enabled here, as choose() asserts: the offered types decide that, not whether
    // there are bytes behind them. The good PNG data is not used as a substitute for the empty
    // TIFF.
    pasteboard.writeItems({{TSPasteboard::TIFFType, QByteArray()}, {TSPasteboard::PNGType, png(10, 10)}});
    choose("paste");
    // Empty data under the preferred type pastes nothing.
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    pasteboard.writeItems({{TSPasteboard::PNGType, png(10, 10)}});
    choose("paste");
    ASSERT_EQ(sheet->graphicObjects().size(), 2);
    expectNear(sheet->graphicObjects()[1]->frameInView(view()->graphicView()).topLeft(), cellCorner(visible));

    // Takes back the second paste alone and selects the first picture again, as it was before that
    // paste.
    document->undo();
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(view()->selectedGraphics().size(), 1);
}

// Copy and cut put a picture on the clipboard as TIFF; paste brings it back as a new
// picture; cut takes it off the sheet with undo.
TEST_F(GraphicClipboardTest, CutCopyAndPasteOfOnePicture)
{
    Ref<TSImageObject> picture = image({40, 40, 30, 20});
    view()->addSelectedGraphic(picture.get(), false);
    EXPECT_TRUE(enabled("copy"));
    // The count is compared instead of the action name, since a stray group could carry any name.
    const std::size_t groups = undo()->undoGroupCount();
    choose("copy");
    EXPECT_EQ(pasteboard.types(), QStringList{TSPasteboard::TIFFType});
    EXPECT_EQ(undo()->undoGroupCount(), groups) << "copy registers nothing";

    choose("cut");
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Cut"));
    document->undo();
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(view()->selectedGraphics().size(), 1);

    // Two selected: neither cut nor copy applies.
    Ref<TSImageObject> other = image({100, 40, 10, 10});
    // With true the graphic joins the selection, which undo has just restored to the first
    // picture, so two are selected. The false used earlier starts a new selection.
    view()->addSelectedGraphic(other.get(), true);
    EXPECT_FALSE(enabled("cut"));
    EXPECT_FALSE(enabled("copy"));
    // The clipboard still holds the picture from the cut, and pasting does not depend on how many
    // graphics are selected.
    choose("paste");
    ASSERT_EQ(sheet->graphicObjects().size(), 3);
    auto* pasted = dynamic_cast<TSImageObject*>(sheet->graphicObjects()[2].get());
    ASSERT_TRUE(pasted);
    // The size shows that it is the cut picture, come through TIFF unchanged, and not a copy of
    // the 10 by 10 one selected since.
    EXPECT_EQ(pasted->frame().size(), QSizeF(30, 20));
    EXPECT_EQ(view()->selectedGraphics().size(), 1);
}

// A chart copied into a workbook without its sheet shows the same cells of the sheet
// current there; with a sheet of that name, of that sheet.
TEST_F(GraphicClipboardTest, AChartCopiedIntoAnotherWorkbookBindsTheSameRange)
{
    sheet->setName(QStringLiteral("Sales"));
    sheet->setCellContent(QStringLiteral("3"), 1, 1);
    // Columns 0 to 2 and rows 0 to 3, both ends included; the pasted chart has to show the same
    // numbers.
    view()->setSelectionFrom({0, 0}, {2, 3});
    choose("insertChart");
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    // Works without selecting anything first, because inserting a chart leaves it selected.
    choose("copy");
    // The order matters: the chart's own format comes first, so that a paste here gives a chart
    // again, and the two picture formats follow for programs that cannot read it.
    EXPECT_EQ(pasteboard.types(), (QStringList{QStringLiteral("application/x-plenar-chart"), TSPasteboard::PDFType,
                                               TSPasteboard::TIFFType}));

    PLDocument* other = newShownDocument(900, 700);
    TSSheet* current = other->editView()->sheet();
    // If the new workbook's sheet had the chart's sheet name, the paste would bind by name and the
    // fallback to the current sheet would go untested.
    ASSERT_NE(current->name(), QStringLiteral("Sales"));
    other->editView()->setSelectionTo({4, 5});
    choose("paste", other);
    ASSERT_EQ(current->graphicObjects().size(), 1);
    auto* chart = dynamic_cast<TSChart*>(current->graphicObjects()[0].get());
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->chartDataRange());
    // Once the range is bound to a sheet, the chart has a live range and no decoded one remains.
    EXPECT_EQ(chart->decodedChartDataRange(), nullptr);
    EXPECT_EQ(chart->chartDataRange()->sheet(), current);
    EXPECT_TRUE(chart->chartDataRange()->isSheetReference());
    // The range keeps the copied columns and rows although the chart is pasted at column 4, row 5:
    // the current cell places the frame and does not shift the data.
    EXPECT_EQ(chart->chartDataRange()->fromColumn()->index(), 0);
    EXPECT_EQ(chart->chartDataRange()->toColumn()->index(), 2);
    EXPECT_EQ(chart->chartDataRange()->toRow()->index(), 3);
    EXPECT_EQ(chart->frame().size(), QSizeF(400, 200));
    expectNear(chart->frameInView(other->editView()->graphicView()).topLeft(),
               {other->editView()->xPointForColumn(4), other->editView()->yPointForRow(5)});

    // A sheet named as the chart's (in any case) is the one bound.
    Ref<TSSheet> sales = makeRef<TSSheet>(QStringLiteral("SALES"));
    // The sheet is added but not shown, so the next paste puts the chart on the current sheet
    // while its data comes from this one.
    other->document()->addSheet(sales.get());
    other->noteEventEnded();
    other->editView()->setSelectionTo({0, 0});
    choose("paste", other);
    ASSERT_EQ(current->graphicObjects().size(), 2);
    EXPECT_EQ(static_cast<TSChart*>(current->graphicObjects()[1].get())->chartDataRange()->sheet(), sales.get());
}

// Duplicates stand 10 points right of and below what they copy, and only they are selected.
TEST_F(GraphicClipboardTest, DuplicateOffsetsCopiesOfTheSelectedGraphics)
{
    Ref<TSImageObject> a = image({40, 40, 30, 20});
    Ref<TSImageObject> b = image({200, 60, 10, 10});
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    view()->setSelectionFrom({0, 0}, {1, 1});
    choose("insertChart");
    // The two pictures were added first, so the chart is at index 2. The reference keeps it alive
    // for the comparison with its copy.
    Ref<TSGraphicObject> chart = sheet->graphicObjects()[2];
    view()->selectGraphics({a, b, chart});
    choose("duplicate");
    // Refers to the sheet's own list, not to a copy. Duplicates go to its end in the order of
    // their originals, so 3 + i is the copy of i: the picture at (40, 40) has its copy at (50,
    // 50).
    const QList<Ref<TSGraphicObject>>& graphics = sheet->graphicObjects();
    ASSERT_EQ(graphics.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(graphics[3 + i]->frame(), graphics[i]->frame().translated(10, 10)) << i;
        EXPECT_EQ(graphics[3 + i]->page(), graphics[i]->page()) << i;
    }
    EXPECT_EQ(view()->selectedGraphics(), graphics.mid(3));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Duplicate"));
    auto* copied = dynamic_cast<TSChart*>(graphics[5].get());
    ASSERT_TRUE(copied && copied->chartDataRange());
    EXPECT_EQ(copied->chartDataRange()->sheet(), sheet);
    // The copy shows the same sheet through a range object of its own, so that changing the range
    // of one chart cannot change the other.
    EXPECT_NE(copied->chartDataRange(), static_cast<TSChart*>(chart.get())->chartDataRange());
    // One undo takes away the three copies together and selects the originals again.
    document->undo();
    EXPECT_EQ(sheet->graphicObjects().size(), 3);
    EXPECT_EQ(view()->selectedGraphics().size(), 3);
}

// Whole rows on a fixed-size sheet whose last used row is near its end: the plural warning;
// going on loses the last rows, Cancel changes nothing; a plain range is left alone.
TEST_F(GraphicClipboardTest, DuplicatingRowsWarnsBeforeContentIsLost)
{
    sheet->setDynamicSize(false);
    // With the sheet's growth switched off, row 254 is the last one, and content moved beyond it
    // is lost.
    sheet->setMaxRows(255);
    sheet->setCellContent(QStringLiteral("row 3"), 0, 2);
    sheet->setCellContent(QStringLiteral("last"), 0, 254);
    document->noteEventEnded();
    QList<PLAlert::Content> shown;
    // The lambda reads alertAnswer when an alert is answered, so setting it before a command
    // decides what that command's alert gets.
    PLAlert::setAnswererForTesting([&](const PLAlert::Content& content) {
        shown.append(content);
        return alertAnswer;
    });
    // From -1 to the column count marks whole rows, here 2 and 3. Two rows are what call for the
    // plural wording.
    view()->setSelectionFrom({-1, 2}, {sheet->maxColumns(), 3});
    alertAnswer = PLAlert::Other;
    choose("duplicate");
    // The alert may be answered after choose() has returned, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0].message, QStringLiteral("You will lose the content in the last rows when you duplictate these rows!"));
    EXPECT_EQ(shown[0].alternateButton, QStringLiteral("Duplicate Rows"));
    // Gives work that may follow the answer a chance to run. Otherwise the check that nothing
    // changed could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->cellContentAtColumnIndex(0, 254), QStringLiteral("last"));

    alertAnswer = PLAlert::Alternate;
    choose("duplicate");
    // The copies of rows 2 and 3 go into rows 4 and 5, and what was below moves down by two. The
    // content of row 254 would need row 256, which the sheet does not have.
    ASSERT_TRUE(waitFor([&] { return sheet->cellContentAtColumnIndex(0, 4) == QStringLiteral("row 3"); }));
    // The rows are duplicated once the alert is answered, possibly after choose() has ended its
    // event, so the event is ended again before the undo name is read.
    document->noteEventEnded();
    EXPECT_EQ(sheet->cellContentAtColumnIndex(0, 2), QStringLiteral("row 3"));
    EXPECT_TRUE(sheet->cellContentAtColumnIndex(0, 254).isEmpty()) << "pushed past the last row";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Duplicate"));

    // One alert for each of the two tries: going on does not ask a second time.
    EXPECT_EQ(shown.size(), 2);

    // One column, with room: no warning.
    view()->setSelectionFrom({1, -1}, {1, sheet->maxRows()});
    // Content stands in column 0 alone, so moving the columns to the right pushes nothing off the
    // sheet.
    choose("duplicate");
    EXPECT_EQ(shown.size(), 2);
    // A plain range: Duplicate does not apply, and does nothing when sent.
    view()->setSelectionFrom({0, 0}, {1, 1});
    EXPECT_FALSE(enabled("duplicate"));
    const QString name = undo()->undoActionName();
    // Called directly because choose() would fail on the disabled action. The command has to check
    // the selection itself, and an unchanged undo name shows that it registered nothing.
    PLClipboardCommands::duplicate(document);
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), name);
}

// Select All follows the kind of selection there is: with a graphic selected it takes the graphics
// and leaves the cell selection empty, otherwise it takes the cells and no graphic.
TEST_F(GraphicClipboardTest, SelectAllTakesEveryGraphicWhileGraphicsAreSelected)
{
    Ref<TSImageObject> a = image({10, 10, 20, 20});
    Ref<TSImageObject> b = image({40, 10, 20, 20});
    Ref<TSImageObject> c = image({70, 10, 20, 20});
    view()->addSelectedGraphic(b.get(), false);
    choose("selectAll");
    // The result is in the order of the sheet, although b was the one selected beforehand.
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{a, b, c}));
    EXPECT_TRUE(view()->selection()->isEmpty());
    view()->setSelectionTo({0, 0});
    view()->unselectGraphics();
    choose("selectAll");
    // A start of -1 in both directions, with an end at the column and row counts, marks the whole
    // sheet, in the same way that -1 in one direction marks whole rows or columns.
    EXPECT_EQ(view()->selection()->from(), (_TSPoint{-1, -1}));
    EXPECT_EQ(view()->selection()->to(), (_TSPoint{sheet->maxColumns(), sheet->maxRows()}));
    EXPECT_TRUE(view()->selectedGraphics().isEmpty());
}

// Files copied in a file manager paste as pictures when any is one; live-link data that came
// with a picture stays with the pasted graphic.
TEST_F(GraphicClipboardTest, FileListsAndLiveLinkDataPaste)
{
    const QString picture = folder.filePath(QStringLiteral("copied.png"));
    QImage(12, 8, QImage::Format_ARGB32).save(picture, "PNG");
    // A list in the text/uri-list form: lines end in CR LF and those starting with # are comments.
    // The remote address is left out of the paths, as it names no local file.
    const QByteArray list = "# copied\r\n" + QUrl::fromLocalFile(picture).toEncoded() + "\r\nhttp://example.org/remote.png\r\n";
    pasteboard.writeItems({{TSPasteboard::FileListType, list}});
    EXPECT_EQ(PLClipboardCommands::pasteboardFilePaths(&pasteboard), QStringList{picture});
    view()->setSelectionTo({0, 0});
    choose("paste");
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(sheet->graphicObjects()[0]->frame().size(), QSizeF(12, 8));
    // The undo name differs from that of pasted picture data: files from the clipboard go in as an
    // inserted graphic, not as a paste.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Graphic"));

    pasteboard.writeItems({{TSPasteboard::FileListType, QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.txt"))).toEncoded()}});
    // Selects a cell again, since the paste above leaves its graphic selected. With no picture in
    // the list, Paste stays disabled for this selection too.
    view()->setSelectionTo({0, 0});
    EXPECT_FALSE(enabled("paste"));

    const QVariantMap link{{QStringLiteral("sourceName"), QStringLiteral("Sketch")}, {QStringLiteral("item"), 7}};
    // The picture and the link travel in one clipboard item, the link as a binary property list.
    // The picture makes the graphic and the link goes into its user data.
    pasteboard.writeItems({{TSPasteboard::PNGType, png(5, 5)}, {PLLiveLinkService::PasteboardType, PropertyListData::binaryData(link)}});
    choose("paste");
    ASSERT_EQ(sheet->graphicObjects().size(), 2);
    const QVariantMap userData = sheet->graphicObjects()[1]->userData();
    // The link is stored under a single key and nothing else is added to the graphic's user data.
    EXPECT_EQ(userData.keys(), QStringList{PLLiveLinkCommands::UserDataKey});
    EXPECT_EQ(userData.value(PLLiveLinkCommands::UserDataKey).toMap().value(QStringLiteral("sourceName")), QStringLiteral("Sketch"));
    EXPECT_TRUE(enabled("editLinkBackItem"));
    // Read after enabled() has validated the actions, because the title depends on the selected
    // graphic: it takes in the sourceName of its link.
    EXPECT_EQ(action(document, "editLinkBackItem")->text(), QStringLiteral("Edit in Sketch"));
}
