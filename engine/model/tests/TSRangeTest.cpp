// Range objects: their corners and texts, how they follow the sheet's rows and columns, that
// they relay no cell change, and the sheet's print and repeated ranges with undo.

#include "NotificationRecorder.h"
#include "SheetTestFixture.h"
#include "TSExprRangeReference.h"
#include "TSLine.h"
#include "TSNotifications.h"
#include "TSRange.h"

namespace {

struct RangeObjects : CellSheetFixture {
    struct KeyCounter : Observer {
        int told = 0;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
        {
            if (phase == ObservationPhase::Did)
                ++told;
        }
    };
    static _TSPoint pt(int c, int r) { return {c, r}; }
    // The sheet's own changes, without the corner cells a new range makes.
    static QStringList changesBesideCells(const NotificationRecorder& recorder, const TSSheet* sheet)
    {
        QStringList changes = recorder.sheetChanges(sheet);
        changes.removeAll(QStringLiteral("insertCell"));
        return changes;
    }
};

} // namespace

TEST_F(RangeObjects, CornersAndTexts)
{
    auto range = TSRange::rangeFromPoint(pt(-1, -1), pt(2, 4), sheet.get());
    EXPECT_EQ(range->from(), pt(0, 0));
    EXPECT_EQ(range->to(), pt(2, 4));
    EXPECT_EQ(range->string(), "A1:C5");
    // The receiving class decides what is made.
    auto print = TSPrintRange::rangeFromPoint(pt(3, 3), pt(1, 1), sheet.get());
    EXPECT_EQ(print->string(), "B2:D4");
    EXPECT_EQ(print->fromColumnIndex(), 1);
    EXPECT_EQ(print->toRowIndex(), 3);
    EXPECT_EQ(TSColumnRange::rangeFromPoint(pt(1, 0), pt(3, 255), sheet.get())->string(), "B:D");
    EXPECT_EQ(TSRowRange::rangeFromPoint(pt(0, 0), pt(25, 1), sheet.get())->string(), "1:2");
}

TEST_F(RangeObjects, CornersFollowInsertionsRemovalsAndMoves)
{
    struct Case {
        const char* what;
        std::function<void(TSSheet*)> change;
        const char* expected;
    } cases[] = {
        {"row inserted above", [](TSSheet* s) { s->insertRowAtIndex(0); }, "B3:D5"},
        {"row inserted inside", [](TSSheet* s) { s->insertRowAtIndex(2); }, "B2:D5"},
        {"row inserted below", [](TSSheet* s) { s->insertRowAtIndex(4); }, "B2:D4"},
        {"column inserted left", [](TSSheet* s) { s->insertColumnAtIndex(0); }, "C2:E4"},
        {"row removed above", [](TSSheet* s) { s->removeRowAtIndex(0); }, "B1:D3"},
        {"last column removed", [](TSSheet* s) { s->removeColumnAtIndex(3); }, "B2:C4"},
        {"row above moved below", [](TSSheet* s) { s->moveRowFromIndex(0, 5); }, "B1:D3"},
    };
    for (const Case& c : cases) {
        auto range = TSPrintRange::rangeFromPoint(pt(1, 1), pt(3, 3), sheet.get());
        ASSERT_EQ(range->string(), "B2:D4");
        endEvent();
        c.change(sheet.get());
        EXPECT_EQ(range->string(), c.expected) << c.what;
        endEvent();
        undo.undo();
        EXPECT_EQ(range->string(), "B2:D4") << c.what << " (undone)";
    }
}

TEST_F(RangeObjects, PrintRangeFollowsARowInsertedAbove)
{
    sheet->setPrintRangeFromPoint(pt(1, 1), pt(3, 3));
    TSPrintRange* range = sheet->printRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->string(), "B2:D4");
    sheet->insertRowAtIndex(0);
    EXPECT_EQ(range->from(), pt(1, 2));
    EXPECT_EQ(range->to(), pt(3, 4));
    EXPECT_EQ(range->string(), "B3:D5");
}

TEST_F(RangeObjects, RelayNoCellChange)
{
    number(1, 1, 1);
    auto range = TSRange::rangeFromPoint(pt(0, 0), pt(2, 2), sheet.get());
    auto formulaRange = makeRef<TSExprRangeReference>(sheet.get(), 0, false, 0, false, 2, false, 2, false);
    KeyCounter rangeObserver, formulaObserver;
    range->addObserver(&rangeObserver, ObservationKey::value());
    formulaRange->addObserver(&formulaObserver, ObservationKey::value());

    number(1, 1, 2);      // a changed cell
    number(2, 0, 3);      // a new cell
    sheet->insertRowAtIndex(1);
    EXPECT_EQ(rangeObserver.told, 0);
    EXPECT_GT(formulaObserver.told, 0);
    EXPECT_TRUE(range->detectReferencedCells().isEmpty());
    EXPECT_TRUE(range->detectReferencedRows().isEmpty());
    range->removeObserver(&rangeObserver, ObservationKey::value());
    formulaRange->removeObserver(&formulaObserver, ObservationKey::value());
}

TEST_F(RangeObjects, SheetRangeSettersUndoWithNewRangesOverTheOldCorners)
{
    NotificationRecorder recorder;
    sheet->setPrintRangeFromPoint(pt(0, 0), pt(1, 1));
    endEvent();
    Ref<TSPrintRange> first(sheet->printRange());
    sheet->setPrintRangeFromPoint(pt(2, 2), pt(4, 4));
    endEvent();
    sheet->setPrintRange(sheet->printRange()); // the same object: nothing
    EXPECT_EQ(changesBesideCells(recorder, sheet.get()), (QStringList{"printRange", "printRange"}));

    undo.undo();
    ASSERT_TRUE(sheet->printRange());
    EXPECT_NE(sheet->printRange(), first.get());
    EXPECT_EQ(sheet->printRange()->string(), "A1:B2");
    undo.undo();
    EXPECT_EQ(sheet->printRange(), nullptr);
    undo.redo();
    EXPECT_EQ(sheet->printRange()->string(), "A1:B2");

    sheet->setRepeatColumnRangeFromPoint(pt(1, 0), pt(2, 255));
    endEvent();
    sheet->setRepeatColumnRangeFromPoint(pt(0, 0), pt(0, 255));
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->repeatColumnHeader()->string(), "B:C");
}

TEST_F(RangeObjects, RepeatedRangesRegisterNothingWhileRegistrationIsOff)
{
    NotificationRecorder recorder;
    undo.disableUndoRegistration();
    sheet->setRepeatRowRangeFromPoint(pt(0, 0), pt(25, 1));
    sheet->setPrintRangeFromPoint(pt(0, 0), pt(1, 1));
    undo.enableUndoRegistration();
    EXPECT_EQ(undo.undoActionCount(), 0u);
    EXPECT_EQ(changesBesideCells(recorder, sheet.get()), (QStringList{"repeatRowHeader", "printRange"}));

    // With a repeated range set, the print grid line is announced.
    recorder.clear();
    sheet->setPrintGridLine(TSLine::lineWithDictionaryRepresentation({{"LineStyle", 1}}).get());
    EXPECT_EQ(changesBesideCells(recorder, sheet.get()), QStringList{"printGrid"});
}

TEST_F(RangeObjects, DetachingOrClosingTheSheetDropsTheRanges)
{
    sheet->setPrintRangeFromPoint(pt(0, 0), pt(1, 1));
    sheet->setRepeatRowRangeFromPoint(pt(0, 0), pt(25, 1));
    sheet->setDocument(nullptr);
    EXPECT_EQ(sheet->printRange(), nullptr);
    EXPECT_NE(sheet->repeatRowHeader(), nullptr);
    sheet->close();
    EXPECT_EQ(sheet->repeatRowHeader(), nullptr);
}

