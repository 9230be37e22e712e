// The sheet's user data, graphic list and scripting cells.

#include "NotificationRecorder.h"
#include "ObjectVariant.h"
#include "SheetTestFixture.h"
#include "TSAppleScriptCell.h"
#include "TSCellAddress.h"
#include "TSNotifications.h"
#include "TSRange.h"
#include "TSStyle.h"
#include "TestGraphic.h"

namespace {

using Extras = CellSheetFixture;

} // namespace

// Single user data entries can be set by key or by key path and undone, while replacing the whole
// map registers no undo action.
TEST_F(Extras, UserDataEntriesChangeWithUndo)
{
    sheet->setUserData({{"zoom", 100}, {"frame", "0 0 10 10"}});
    EXPECT_EQ(undo.undoActionCount(), 0u);
    // A null value removes the key instead of storing an empty entry.
    sheet->setUserDataValue(QVariant(), "zoom");
    EXPECT_FALSE(sheet->userData().contains("zoom"));
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->userData().value("zoom"), 100);

    EXPECT_TRUE(sheet->setValueForKeyPath(150, "userData.zoom"));
    // Only the last component of a path below `userData` names the entry:
    // `userData.view.split.side` is stored under `side`, and `view` and `split` build no nested
    // maps.
    EXPECT_TRUE(sheet->setValueForKeyPath("left", "userData.view.split.side"));
    EXPECT_EQ(sheet->userData().value("zoom"), 150);
    EXPECT_EQ(sheet->userData().value("side"), "left");
    // A path that does not start at `userData` is refused with false.
    EXPECT_FALSE(sheet->setValueForKeyPath(1, "showGrid"));
    endEvent();
    // Both key path writes fall in one event, so a single undo restores `zoom` to 100 and drops
    // `side`.
    undo.undo();
    EXPECT_EQ(sheet->userData().value("zoom"), 100);
    EXPECT_FALSE(sheet->userData().contains("side"));
}

TEST_F(Extras, GraphicsAreAddedAndRemovedOnceAndUndoneSilently)
{
    auto graphic = makeRef<TestGraphic>();
    NotificationRecorder recorder;
    sheet->addGraphicObject(graphic.get());
    // Adding a listed graphic again changes nothing and posts nothing, which is why one entry and
    // one `insertGraphic` are expected.
    sheet->addGraphicObject(graphic.get());
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(recorder.sheetChanges(sheet.get()), QStringList{"insertGraphic"});
    EXPECT_EQ(variantObject<TSGraphicObject>(recorder.notifications.back().userInfo.value("graphic")), graphic.get());
    endEvent();

    auto stranger = makeRef<TestGraphic>();
    recorder.clear();
    // Removing a graphic that was not added is ignored and posts nothing.
    sheet->removeGraphicObject(stranger.get());
    EXPECT_TRUE(recorder.notifications.empty());

    // Observers of the removal still find the graphic in the list.
    bool listedWhileTold = false;
    // The notification is delivered during the `removeGraphicObject` call, so the lambda sees the
    // list as it is at that moment. It captures locals by reference and must be removed before the
    // test ends.
    NotificationCenter::defaultCenter().addObserver(this, TSNotification::SheetChanged, sheet.get(), [&](const Notification&) {
        listedWhileTold = sheet->graphicObjects().contains(Ref<TSGraphicObject>(graphic.get()));
    });
    sheet->removeGraphicObject(graphic.get());
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(listedWhileTold);
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    endEvent();

    recorder.clear();
    // Addition and removal were closed as separate events. The first undo therefore brings the
    // graphic back and the second takes away its addition, both without a notification.
    undo.undo();
    EXPECT_EQ(sheet->graphicObjects().size(), 1);
    undo.undo();
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    EXPECT_TRUE(recorder.notifications.empty());
}

// The sheet passes on changes of a graphic as its own `SheetChanged` only as long as the graphic
// is in its list.
TEST_F(Extras, GraphicChangesAreRepostedWhileListed)
{
    auto graphic = makeRef<TestGraphic>();
    sheet->addGraphicObject(graphic.get());
    NotificationRecorder recorder;
    graphic->setVisible(false);
    graphic->setFrame({1, 2, 3, 4});
    EXPECT_EQ(recorder.summary(), (QStringList{"SheetChanged:visible {graphicObject}", "SheetChanged:frame {graphicObject}"}));
    sheet->removeGraphicObject(graphic.get());
    // Clearing after the removal drops the removal's own notification, so anything recorded next
    // could come only from the graphic.
    recorder.clear();
    graphic->setVisible(true);
    EXPECT_TRUE(recorder.notifications.empty());
}

TEST_F(Extras, ScriptingCellsCoverEveryPositionLazily)
{
    TSScriptingCells cells = sheet->cells();
    // 26 columns times 256 rows make 6656 positions, counted row by row: index 26 starts the
    // second row, and 255 * 26 + 25 = 6655 is Z256. One index further gives null.
    ASSERT_EQ(cells.size(), 6656);
    EXPECT_EQ(cells.at(0)->id(), "A1");
    EXPECT_EQ(cells.at(26)->id(), "A2");
    EXPECT_EQ(cells.at(6655)->id(), "Z256");
    EXPECT_EQ(cells.at(6656), nullptr);
    int count = 0;
    for (const Ref<TSAppleScriptCell>& c : cells)
        count += c->sheet() == sheet.get();
    EXPECT_EQ(count, 6656);

    // A sequence over a billion positions costs nothing until it is read.
    sheet->setMaxRows(999999);
    // The setters take the highest index, not a count, so 999 and 999999 give 1000 columns and
    // 1,000,000 rows.
    sheet->setMaxColumns(999);
    TSScriptingCells large = sheet->cells();
    EXPECT_EQ(large.size(), qsizetype(1000000) * 1000);
    EXPECT_EQ(large[large.size() - 1]->id(), TSCellAddress(999, 999999).description());
}

TEST_F(Extras, ScriptingCellsByIdentifier)
{
    // The letters give the column and the number the row counted from 1, so C7 becomes column
    // index 2 and row index 6.
    Ref<TSAppleScriptCell> c7 = sheet->valueInCellsWithUniqueID("C7");
    ASSERT_TRUE(c7);
    EXPECT_EQ(c7->columnIndex(), 2);
    EXPECT_EQ(c7->rowIndex(), 6);
    EXPECT_EQ(c7->id(), "C7");
    for (const char* bad : {"", "hello", "7", "A0", "AA1"}) // AA is beyond the 26 columns
        EXPECT_EQ(sheet->valueInCellsWithUniqueID(bad), nullptr) << bad;
}

TEST_F(Extras, ScriptingCellReadsAndWritesThePosition)
{
    Ref<TSAppleScriptCell> c = sheet->valueInCellsWithUniqueID("B3");
    // B3 has no content yet, and reading it gives null values instead of failing.
    EXPECT_TRUE(c->stringValue().isNull());
    EXPECT_TRUE(c->content().isNull());
    // The scripting cell takes its size from column 1 and row 2, so it reports sizes set after it
    // was fetched.
    sheet->setColumnWidth(90, 1);
    sheet->setRowHeight(20, 2);
    EXPECT_FLOAT_EQ(c->width(), 90);
    EXPECT_FLOAT_EQ(c->height(), 20);

    c->setContent("12");
    EXPECT_EQ(c->content(), "12");
    EXPECT_EQ(c->stringValue(), sheet->cellStringValueAtColumnIndex(1, 2));
    EXPECT_FLOAT_EQ(c->width(), 90);
    c->setBackgroundColor(QColor(Qt::red));
    c->setFontColor(QColor(Qt::blue));
    EXPECT_EQ(c->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(c->fontColor(), QColor(Qt::blue));

    // A locked cell of a locked sheet keeps its content.
    sheet->setCellLocked(true, 1, 2);
    sheet->setLocked(true);
    // The write is dropped without raising, so the caller learns of it only by reading the content
    // back.
    c->setContent("99");
    EXPECT_EQ(c->content(), "12");
}

TEST_F(Extras, ScriptingObjectPathsNameTheSheetInTheApplicationsContainer)
{
    Ref<TSAppleScriptCell> c = sheet->valueInCellsWithUniqueID("B3");
    TSScriptingObjectPath cellPath = c->scriptingObjectPath();
    EXPECT_EQ(cellPath.form, TSScriptingObjectPath::UniqueID);
    EXPECT_EQ(cellPath.key, "cells");
    EXPECT_EQ(cellPath.value, "B3");
    EXPECT_EQ(cellPath.containerClass, "TSSheet");
    // The path is a chain from the inside out: cell B3 in `cells`, then Sheet1 in `sheets`. It
    // ends there because no container provider is installed.
    ASSERT_TRUE(cellPath.container);
    EXPECT_EQ(cellPath.container->key, "sheets");
    EXPECT_EQ(cellPath.container->value, "Sheet1");
    EXPECT_FALSE(cellPath.container->container);

    auto document = std::make_shared<const TSScriptingObjectPath>(TSScriptingObjectPath{TSScriptingObjectPath::Name, {}, {}, "documents", "Budget"});
    // The provider is set for the class, not for one sheet, so it is taken out again before the
    // checks and cannot reach later tests. The local `document` hides the fixture's member of that
    // name.
    TSSheet::setScriptingContainerProvider([document](const TSSheet*) { return TSSheet::ScriptingContainer{"PLDocument", document}; });
    TSScriptingObjectPath sheetPath = sheet->scriptingObjectPath();
    TSSheet::setScriptingContainerProvider(nullptr);
    EXPECT_EQ(sheetPath.containerClass, "PLDocument");
    EXPECT_EQ(sheetPath.container, document);
}

TEST_F(Extras, DuplicatedSheetGetsRangesGraphicsAndUserData)
{
    sheet->setUserData({{"zoom", 120}});
    sheet->setPrintRangeFromPoint({1, 1}, {3, 3});
    // Points are column first, then row: columns 0 to 25 on rows 0 and 1 cover two whole rows,
    // which reads as `1:2`.
    sheet->setRepeatRowRangeFromPoint({0, 0}, {25, 1});
    auto graphic = makeRef<TestGraphic>(QRectF(1, 2, 3, 4));
    sheet->addGraphicObject(graphic.get());
    TSSheet* copy = document->duplicateSheet(sheet.get(), "Copy", 1);
    EXPECT_EQ(copy->userData(), sheet->userData());
    ASSERT_TRUE(copy->printRange());
    // The copy needs a range object of its own, since a range refers back to its sheet; sharing it
    // would tie the copy to the source.
    EXPECT_NE(copy->printRange(), sheet->printRange());
    EXPECT_EQ(copy->printRange()->sheet(), copy);
    EXPECT_EQ(copy->printRange()->string(), "B2:D4");
    EXPECT_EQ(copy->repeatRowHeader()->string(), "1:2");
    ASSERT_EQ(copy->graphicObjects().size(), 1);
    EXPECT_NE(copy->graphicObjects().first(), sheet->graphicObjects().first());
    EXPECT_EQ(static_cast<TestGraphic*>(copy->graphicObjects().first().get())->frame(), QRectF(1, 2, 3, 4));
    // The copied graphic leads to the copy, not to the source sheet; a null graphic leads to no
    // sheet.
    EXPECT_EQ(document->sheetForGraphicObject(copy->graphicObjects().first().get()), copy);
    EXPECT_EQ(document->sheetForGraphicObject(nullptr), nullptr);
    document->close();
}
