/*
 * Sends mouse events to the sheet view, its headers and its corner, and checks the selection,
 * block drags, cell editing, scrolling, sheet turning and file drops that follow. Cells are
 * written as "B2": cell() turns the name into indexes and at() into a point in the view. A block
 * drag starts with a press on the current cell, held until the cursor becomes a closed hand; a
 * move sent earlier would not carry the block. SetUp puts a recorder in place of the real block
 * move, so a drag is only noted in moves; the tests that need cells to change remove it first.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLTextField.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSImageObject.h"
#include "TSClipView.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Turns a name into zero-based column and row: "C4" gives {2, 3}. It takes one capital letter and
// then the row number; "AA1" would leave "A1" for toInt(), which yields 0 and so row -1.
_TSPoint cell(const char* name)
{
    return {name[0] - 'A', QByteArray(name + 1).toInt() - 1};
}

// A move with the button held and modifiers, which QTest's moves do not carry.
void dragTo(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers)
{
    // In a move event no button is the cause, so the first button argument is NoButton and the
    // held one goes into the second. sendEvent() returns after the handler has run, which lets the
    // event live on the stack.
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The arguments of one call to the block mover, kept for checking after the release.
struct Move {
    _TSPointRange from;
    _TSPointRange to;
    bool copy;
};

class MouseSelectionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(700, 500);
        // The recorder changes no cells, so a test sees the ranges that the drag asked for and
        // nothing else.
        PLDocument::setBlockMover([this](TSSheet*, _TSPointRange from, _TSPointRange to, bool copy) { moves.push_back({from, to, copy}); });
    }
    void TearDown() override
    {
        // The mover is set on the class, not on a document, and the lambda holds this; left in
        // place, it would outlive the fixture it points to.
        PLDocument::setBlockMover({});
        AppTest::TearDown();
    }

    PLEditView* view() const { return document->editView(); }
    // The centre keeps clear of the borders to neighbouring cells. It is worked out anew at each
    // call, so it holds after a zoom or a scroll.
    QPoint at(const char* name) const { return view()->cellWidgetRect(cell(name), cell(name)).center(); }
    void click(const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view(), Qt::LeftButton, modifiers, at(name));
    }
    // Sets the range without mouse events. The current cell is set second, because it may lie
    // anywhere in the range, such as C3 in B2:C3.
    void select(const char* from, const char* to, const char* current)
    {
        view()->setSelectionFrom(cell(from), cell(to));
        view()->selection()->setCurrent(cell(current));
    }
    void expectSelection(const char* from, const char* to, const char* current)
    {
        const TSSelection* s = view()->selection();
        EXPECT_EQ(s->from(), cell(from));
        EXPECT_EQ(s->to(), cell(to));
        EXPECT_EQ(s->current(), cell(current));
    }

    // The hold is counted in timer ticks, which a loaded machine delays: wait for the hand.
    void holdUntilTheHandCloses() const
    {
        // qWaitFor() runs the event loop, without which the timer would not tick, and returns as
        // soon as the cursor changes. The ten seconds are only the upper limit.
        EXPECT_TRUE(QTest::qWaitFor([this] { return view()->cursor().shape() == Qt::ClosedHandCursor; }, 10000));
    }

    PLDocument* document = nullptr;
    std::vector<Move> moves;
};

} // namespace

TEST_F(MouseSelectionTest, AClickSelectsACellAndADragARange)
{
    click("C3");
    expectSelection("C3", "C3", "C3");
    // The drag passes through C3 on its way, so the range has to follow the pointer while B2 stays
    // both its start and the current cell.
    QTest::mousePress(view(), Qt::LeftButton, {}, at("B2"));
    QTest::mouseMove(view(), at("C3"));
    QTest::mouseMove(view(), at("D5"));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at("D5"));
    expectSelection("B2", "D5", "B2");
    EXPECT_FALSE(view()->isDragging());
}

TEST_F(MouseSelectionTest, ShiftAndCtrlClicksExtendOrMoveTheCurrentCell)
{
    click("B2");
    // Shift extends from the current cell, which the first click put at B2.
    click("D4", Qt::ShiftModifier);
    expectSelection("B2", "D4", "B2");
    // Ctrl is the original's Command: the current cell moves inside the range.
    click("C3", Qt::ControlModifier);
    expectSelection("B2", "D4", "C3");
    // A plain click inside the range collapses it to the clicked cell.
    click("D2");
    expectSelection("D2", "D2", "D2");
}

TEST_F(MouseSelectionTest, AHeldPressOnTheCurrentCellDragsTheBlock)
{
    select("B2", "C3", "B2");
    QTest::mousePress(view(), Qt::LeftButton, {}, at("B2"));
    // The closed hand comes after the wait of about two thirds of a second.
    holdUntilTheHandCloses();
    QTest::mouseMove(view(), at("D6"));
    // The block keeps its offset from the grabbed cell: B2 to D6 is two columns and four rows, so
    // its far corner C3 goes to E7. The handle is this landing range and is TSNotFoundRange again
    // after the release.
    EXPECT_EQ(view()->handle(), (_TSPointRange{cell("D6"), cell("E7")}));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at("D6"));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, (_TSPointRange{cell("B2"), cell("C3")}));
    EXPECT_EQ(moves[0].to, (_TSPointRange{cell("D6"), cell("E7")}));
    EXPECT_FALSE(moves[0].copy);
    EXPECT_EQ(view()->handle(), TSNotFoundRange);
    // The selection goes along with the drop even though the recorder moved no cells; the next
    // press relies on D6 being the current cell.
    expectSelection("D6", "E7", "D6");

    // Alt copies.
    QTest::mousePress(view(), Qt::LeftButton, Qt::AltModifier, at("D6"));
    holdUntilTheHandCloses();
    dragTo(view(), at("F6"), Qt::AltModifier);
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::AltModifier, at("F6"));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_TRUE(moves[1].copy);
}

// The real commands behind the drag: the block lands, references follow it, one undo step
// named "Drag and Drop" takes it back; Alt leaves the source in place.
TEST_F(MouseSelectionTest, DraggingABlockMovesOrCopiesItWithOneUndoStep)
{
    // Without the recorder a drop changes the cells for real.
    PLDocument::setBlockMover({});
    TSSheet* sheet = view()->sheet();
    UndoManager* undo = document->undoManager();
    ASSERT_NE(undo, nullptr);
    auto text = [sheet](const char* name) {
        const _TSPoint p = cell(name);
        return sheet->cellContentAtColumnIndex(p.column, p.row);
    };
    // B2 holds 7 and E1 doubles it to 14. The group is then closed so that undoing the drag does
    // not take these entries back too.
    sheet->setCellContent(QStringLiteral("7"), 1, 1);
    sheet->setCellContent(QStringLiteral("=B2*2"), 4, 0);
    undo->endEventGroup();

    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        const char* source; // after the drag
        const char* formula;
    };
    // E1 shows which kind of drop it was: after a move its formula follows the cell to C4, after a
    // copy it still reads B2. Its value is 14 either way.
    const Case cases[]{
        {"a plain drag moves", Qt::NoModifier, "", "=C4*2"},
        {"Alt copies", Qt::AltModifier, "7", "=B2*2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes B2 the current cell, the only one from which a held press picks up the block here.
        click("B2");
        QTest::mousePress(view(), Qt::LeftButton, c.modifiers, at("B2"));
        holdUntilTheHandCloses();
        dragTo(view(), at("C4"), c.modifiers);
        QTest::mouseRelease(view(), Qt::LeftButton, c.modifiers, at("C4"));
        // Lets queued events run before the group is closed, so that work left by the drop belongs
        // to the same undo step.
        QCoreApplication::processEvents();
        undo->endEventGroup();
        EXPECT_EQ(text("C4"), QStringLiteral("7"));
        EXPECT_EQ(text("B2"), QString::fromLatin1(c.source));
        EXPECT_EQ(text("E1"), QString::fromLatin1(c.formula));
        EXPECT_EQ(sheet->cellAtColumnIndex(4, 0)->doubleValue(), 14.0);
        expectSelection("C4", "C4", "C4");
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Drag and Drop"));

        // One undo must bring back the cells, the formula and the selection; the second case
        // starts from that state.
        undo->undo();
        EXPECT_EQ(text("B2"), QStringLiteral("7"));
        EXPECT_EQ(text("C4"), QString());
        EXPECT_EQ(text("E1"), QStringLiteral("=B2*2"));
        EXPECT_EQ(sheet->cellAtColumnIndex(4, 0)->doubleValue(), 14.0);
        expectSelection("B2", "B2", "B2");
    }
}

// B2 reads C4; dropped onto C4 it would read itself: the alert offers Undo, which takes the
// whole drop back.
TEST_F(MouseSelectionTest, ADropThatReadsItselfIsOfferedUndo)
{
    PLDocument::setBlockMover({});
    TSSheet* sheet = view()->sheet();
    // D1 is 5 and C4 is empty, so B2 starts at 5.
    sheet->setCellContent(QStringLiteral("5"), 3, 0);
    sheet->setCellContent(QStringLiteral("=C4+D1"), 1, 1);
    document->undoManager()->endEventGroup();
    select("B2", "B2", "B2");
    // Calls the drop's command directly, as no pointer is needed to reach the alert.
    document->moveFrom({cell("B2"), cell("B2")}, {cell("C4"), cell("C4")}, Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("is creating a circular reference")));
    // The alert and the undo come some time after the call, so each is waited for. The final value
    // of 5 shows that B2 was also calculated again.
    ASSERT_TRUE(waitFor([&] { return sheet->cellContentAtColumnIndex(1, 1) == QStringLiteral("=C4+D1"); }));
    EXPECT_EQ(sheet->cellContentAtColumnIndex(2, 3), QString());
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->doubleValue(), 5.0);
}

TEST_F(MouseSelectionTest, TheLandingMarqueeStaysOnTheSheetAndReleasingAtTheStartMovesNothing)
{
    // The block is grabbed at its lower right cell. With the pointer at A3, column B would land at
    // index -1, while the rows are unchanged.
    select("B2", "C3", "C3");
    QTest::mousePress(view(), Qt::LeftButton, {}, at("C3"));
    holdUntilTheHandCloses();
    QTest::mouseMove(view(), at("A3"));
    // Two columns left would leave the sheet: the block stops at column A.
    EXPECT_EQ(view()->handle(), (_TSPointRange{cell("A2"), cell("B3")}));
    // Back at the starting cell the offset is zero, so the release must not call the mover at all.
    QTest::mouseMove(view(), at("C3"));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at("C3"));
    EXPECT_TRUE(moves.empty());
    expectSelection("B2", "C3", "C3");
}

TEST_F(MouseSelectionTest, AShortPressOnTheCurrentCellMovesNothing)
{
    // A plain click elsewhere in a range collapses it, but a click on the current cell is also how
    // a block drag begins, so there the range stays.
    select("B2", "C3", "B2");
    click("B2");
    EXPECT_TRUE(moves.empty());
    expectSelection("B2", "C3", "B2");
}

TEST_F(MouseSelectionTest, ADoubleClickEditsTheCell)
{
    document->document()->sheetAtIndex(0)->setCellContent(QStringLiteral("hello"), 1, 1);
    // These two checks make sure that the text is in the model and that the view shows this very
    // sheet, so a later failure points to the double click.
    ASSERT_EQ(document->document()->sheetAtIndex(0)->cellAtColumnIndex(1, 1)->content(), QStringLiteral("hello"));
    ASSERT_EQ(view()->sheet(), document->document()->sheetAtIndex(0));
    // A real double click begins with a plain click.
    click("B2");
    QTest::mouseDClick(view(), Qt::LeftButton, {}, at("B2"));
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("hello"));
    // Ends the input without keeping it, so that no cell is still being edited at tear-down.
    document->abortInput();
}

// At every zoom a header click hits the line drawn under it: the headers' coordinates are
// the view's units times the zoom and the screen's scale.
TEST_F(MouseSelectionTest, HeaderClicksSelectWholeColumnsAndRows)
{
    TSSheet* sheet = view()->sheet();
    for (float zoom : {1.0f, 2.0f, 0.75f}) {
        SCOPED_TRACE(zoom);
        document->editViewController()->setScaleFactor(zoom);
        // The new zoom has to reach the layout before positions are measured.
        QCoreApplication::processEvents();
        QWidget* columns = view()->columnHeaderView();
        ASSERT_NE(columns, nullptr);
        const int y = columns->height() / 2;
        // View and header have different origins, so the cell's centre goes through screen
        // coordinates into the header's own.
        auto columnX = [&](const char* name) { return columns->mapFromGlobal(view()->mapToGlobal(at(name))).x(); };
        QTest::mousePress(columns, Qt::LeftButton, {}, QPoint(columnX("C1"), y));
        QTest::mouseMove(columns, QPoint(columnX("E1"), y));
        QTest::mouseRelease(columns, Qt::LeftButton, {}, QPoint(columnX("E1"), y));
        // A whole column runs from row -1 to maxRows(), one step outside the cells at both ends.
        // Dragging from C to E thus gives {2, -1} to {4, maxRows()}.
        EXPECT_EQ(view()->selection()->from(), (_TSPoint{2, -1}));
        EXPECT_EQ(view()->selection()->to(), (_TSPoint{4, sheet->maxRows()}));

        click("B2");
        // Shift on a header extends from the current cell's column: from B2 to D, which is columns
        // 1 to 3. The row of B2 is dropped.
        QTest::mouseClick(columns, Qt::LeftButton, Qt::ShiftModifier, QPoint(columnX("D1"), y));
        EXPECT_EQ(view()->selection()->from(), (_TSPoint{1, -1}));
        EXPECT_EQ(view()->selection()->to(), (_TSPoint{3, sheet->maxRows()}));

        QWidget* rows = view()->rowHeaderView();
        const int x = rows->width() / 2;
        const int rowY = rows->mapFromGlobal(view()->mapToGlobal(at("A4"))).y();
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(x, rowY));
        EXPECT_EQ(view()->selection()->from(), (_TSPoint{-1, 3}));
        EXPECT_EQ(view()->selection()->to(), (_TSPoint{sheet->maxColumns(), 3}));
        // Leaves a single cell selected, so the next zoom does not start from a whole row.
        click("A1");
    }
}

TEST_F(MouseSelectionTest, ADragBelowTheViewScrollsWhileThePointerRests)
{
    TSScrollView* scroll = document->editViewController()->sheetScrollView();
    const float before = scroll->contentOffset().y;
    QTest::mousePress(view(), Qt::LeftButton, {}, at("B2"));
    QTest::mouseMove(view(), QPoint(at("B2").x(), view()->height() + 30));
    // No further move is sent during the wait, so the scrolling has to come from the view itself
    // while the button is down.
    QTest::qWait(600);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(at("B2").x(), view()->height() + 30));
    EXPECT_GT(scroll->contentOffset().y, before);
    const TSSelection* s = view()->selection();
    EXPECT_EQ(s->from(), cell("B2"));
    // The end of the range follows the scrolling although the pointer rests; B2 remains its start.
    EXPECT_GT(s->to().row, 25);
}

TEST_F(MouseSelectionTest, SwipesTurnSheetsAndDroppedFilesBecomeImages)
{
    TSDocument* model = document->document();
    model->addSheet(makeRef<TSSheet>(QStringLiteral("Second")).get());
    ASSERT_EQ(model->count(), 2);
    // Starting on the second sheet leaves room to turn back. A swipe of 0 stays, -1 goes to the
    // previous sheet and 1 to the next; the vertical 1 has no effect here.
    document->setCurrentSheet(model->sheetAtIndex(1));
    view()->swipe(0, 0);
    EXPECT_EQ(document->currentSheet(), model->sheetAtIndex(1));
    view()->swipe(-1, 1);
    EXPECT_EQ(document->currentSheet(), model->sheetAtIndex(0));
    view()->swipe(1, 0);
    EXPECT_EQ(document->currentSheet(), model->sheetAtIndex(1));

    QStringList inserted;
    TSPointF where;
    // The lambda writes to local variables, so the inserter is removed again before they go out of
    // scope.
    PLDocument::setImageInserter([&](PLDocument*, const QStringList& paths, TSSizeF, TSPointF point) {
        inserted = paths;
        where = point;
    });
    // A dragged text is taken and changes nothing.
    EXPECT_TRUE(view()->dropFiles({}, QPointF(40, 40)));
    EXPECT_TRUE(inserted.isEmpty());
    const QPointF spot = view()->cellWidgetRect(cell("B3"), cell("B3")).topLeft() + QPointF(5, 5);
    EXPECT_TRUE(view()->dropFiles({QStringLiteral("/tmp/picture.png")}, spot));
    PLDocument::setImageInserter({});
    EXPECT_EQ(inserted, QStringList{QStringLiteral("/tmp/picture.png")});
    // The point counts from the page's corner.
    EXPECT_GE(where.x, 0.0f);
    EXPECT_GE(where.y, 0.0f);
}

TEST_F(MouseSelectionTest, TheCornerSelectsTheWholeSheet)
{
    TSScrollView* scroll = document->editViewController()->sheetScrollView();
    QWidget* corner = scroll->topLeftView();
    ASSERT_NE(corner, nullptr);
    // Begins with a single cell, so the full range can only come from the click on the corner.
    click("C3");
    QTest::mouseClick(corner, Qt::LeftButton, {}, corner->rect().center());
    TSSheet* sheet = view()->sheet();
    // Both directions use the bounds of a whole row and a whole column at once: from -1 up to the
    // sheet's column and row limits.
    EXPECT_EQ(view()->selection()->from(), (_TSPoint{-1, -1}));
    EXPECT_EQ(view()->selection()->to(), (_TSPoint{sheet->maxColumns(), sheet->maxRows()}));
}

TEST_F(MouseSelectionTest, TheCornerOfAnotherPaneMakesItActiveAndTakesOverFromAGraphic)
{
    TSSheet* sheet = view()->sheet();
    document->splitViewHorizontal();
    ASSERT_EQ(document->editViewControllers().size(), 2);
    QCoreApplication::processEvents();
    // The split leaves the old pane active; the click goes to the other one's corner.
    PLEditViewController* other = nullptr;
    for (PLEditViewController* pane : document->editViewControllers())
        if (pane != document->editViewController())
            other = pane;
    ASSERT_NE(other, nullptr);
    // Each pane has its own view of the same sheet, with its own selection; the checks below must
    // look at this one.
    PLEditView* otherView = other->viewForSheet(sheet);
    ASSERT_NE(otherView, nullptr);
    Ref<TSImageObject> picture = addImage(sheet, {40, 40, 80, 40});
    // A selected graphic gives the click three things to do: activate the pane, let go of the
    // picture and select the cells.
    otherView->selectGraphics({picture});
    ASSERT_EQ(otherView->selectedGraphics().size(), 1);

    QWidget* corner = other->sheetScrollView()->topLeftView();
    ASSERT_NE(corner, nullptr);
    QTest::mouseClick(corner, Qt::LeftButton, {}, corner->rect().center());
    EXPECT_EQ(document->editView(), otherView);
    EXPECT_EQ(document->editViewController(), other);
    EXPECT_TRUE(otherView->selectedGraphics().isEmpty());
    EXPECT_EQ(otherView->selection()->from(), (_TSPoint{-1, -1}));
    EXPECT_EQ(otherView->selection()->to(), (_TSPoint{sheet->maxColumns(), sheet->maxRows()}));
}
