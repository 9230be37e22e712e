/*
 * Checks how keys move the selection in the cell view. One large table lists moves as a prepared
 * sheet, a starting selection, some actions and the selection that must result; further tests
 * cover paging, whole lines, the tab run and undo. Actions go straight to PLEditView::perform(),
 * with the modifiers set beforehand through setModifier(), and a separate test covers the way from
 * a key event to an action. Cells are written as names such as "B2" and turned into zero-based
 * points. In whole rows and columns -1 marks the open start and maxColumns() or maxRows() the end.
 */
#include "AppTestSupport.h"

#include "PLEditView.h"
#include "PLKeyBindings.h"
#include "TSSelection.h"
#include "TSCell.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QKeyEvent>
#include <functional>
#include <vector>

namespace {

using A = PLEditView::Action;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
// These follow the view's own constants. The case titles below call this one Meta, Command Ctrl
// and Option Alt, so it must not be mixed up with Qt::ControlModifier.
constexpr Qt::KeyboardModifiers Control = Qt::KeyboardModifiers(PLEditView::ControlKey);
constexpr Qt::KeyboardModifiers Command = Qt::KeyboardModifiers(PLEditView::CommandKey);
constexpr Qt::KeyboardModifiers Option = Qt::KeyboardModifiers(PLEditView::OptionKey);

// Takes one capital letter for the column and a one-based row number: "C256" gives (2, 255).
// Columns after Z cannot be written this way, and a name without a number gives row -1, as toInt()
// returns 0 when it fails.
_TSPoint cell(const char* name)
{
    // "B2" → (1, 1)
    return {name[0] - 'A', QByteArray(name + 1).toInt() - 1};
}

// One action with the modifiers held during it. The view reads the two separately, which is how
// the same MoveDown can step, move a block or move whole rows.
struct Step {
    A action;
    Qt::KeyboardModifiers modifiers = None;
};

// One row of the table. Only the selection after the last step is compared, not the ones in
// between. The two flags stand last and have defaults, so rows that need neither can leave them
// out.
struct NavigationCase {
    const char* what;
    std::function<void(TSSheet&)> setup;
    // The first two are the corners of the selection, the third is the current cell inside it.
    // Moves that extend the selection depend on the edge at which the current cell lies.
    const char* from;
    const char* to;
    const char* current;
    std::vector<Step> steps;
    const char* expectedFrom;
    const char* expectedTo;
    const char* expectedCurrent;
    // Whether the steps must beep at all; the number of beeps is not compared.
    bool beeps = false;
    // Written to the TabSequenceSetting default before the steps. It decides whether Return goes
    // back to the column where a run of Tabs began.
    bool tabSequence = false;
};

class KeyboardNavigationTest : public AppTest {
protected:
    // The view gets a fixed size because a page step depends on the visible height.
    void SetUp() override
    {
        AppTest::SetUp();
        sheet = makeRef<TSSheet>(QStringLiteral("Sheet"));
        view = std::make_unique<PLEditView>();
        view->resize(600, 400);
        view->setSheet(sheet.get());
    }
    // The view was given a plain pointer to the sheet, so it is destroyed before the sheet is
    // closed.
    void TearDown() override
    {
        view.reset();
        sheet->close();
        AppTest::TearDown();
    }

    // The range comes first and the current cell second, so that setCurrent() has the last word on
    // which cell of the range is current.
    void select(const char* from, const char* to, const char* current)
    {
        view->setSelectionFrom(cell(from), cell(to));
        view->selection()->setCurrent(cell(current));
    }

    // Declared before the view: members are destroyed in reverse order, so the view goes first
    // here too.
    Ref<TSSheet> sheet;
    std::unique_ptr<PLEditView> view;
};

// For cases on an empty sheet. The test calls setup without checking it, and calling an empty
// std::function throws, so a function must be given.
void nothing(TSSheet&) {}

// B3:B6 and B10 filled.
void filledRun(TSSheet& s)
{
    // Rows count from zero, so 2 to 5 are B3 to B6 and 9 is B10. The empty cells B7 to B9 are the
    // gap that the Ctrl+Down cases jump.
    for (int row : {2, 3, 4, 5, 9})
        s.setCellContent(QStringLiteral("x"), 1, row);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The expected cells rest on a new sheet of 26 columns and 256 rows, which is why the
// far ends are Z and 256. Setup functions count from zero: hiding columns 2 and 3 hides C and D,
// so one step right from B1 lands on E1, and hiding row 255 makes C255 the end of the document.
const std::vector<NavigationCase>& cases()
{
    // In B2:D2 Shift+Right moves the left edge to C2 when D2 is current, but the right edge to E2
    // when B2 is: the current cell's own edge stays. Tab, Tab, Return from A5 passes B5 and C5;
    // with the tab sequence on, Return goes back to the starting column and gives A6, without it
    // C6. An arrow ends the run, so Tab, Right, Return gives B5, C5 and C6 even with the sequence
    // on.
    static const std::vector<NavigationCase> table{
        {"the last visible column stays, without a beep", nothing, "Z1", "Z1", "Z1", {{A::MoveRight}}, "Z1", "Z1", "Z1"},
        {"hidden columns are stepped over", [](TSSheet& s) { s.setColumnHidden(true, 2); s.setColumnHidden(true, 3); },
         "B1", "B1", "B1", {{A::MoveRight}}, "E1", "E1", "E1"},
        {"hidden rows are stepped over upwards", [](TSSheet& s) { s.setRowHidden(true, 3); },
         "A5", "A5", "A5", {{A::MoveUp}}, "A3", "A3", "A3"},
        {"right from a merged block leaves its right edge", [](TSSheet& s) { s.mergeCellsFrom(cell("B2"), cell("D4"), cell("B2")); },
         "B2", "B2", "B2", {{A::MoveRight}}, "E2", "E2", "E2"},
        {"down from a merged block leaves its bottom edge", [](TSSheet& s) { s.mergeCellsFrom(cell("B2"), cell("D4"), cell("B2")); },
         "B2", "B2", "B2", {{A::MoveDown}}, "B5", "B5", "B5"},
        {"Meta moves the selected block with its current cell", nothing, "B2", "C3", "C3", {{A::MoveDown, Control}}, "B3", "C4", "C4"},
        {"Meta+Ctrl on cells that are not whole rows beeps", nothing, "B2", "C3", "C3", {{A::MoveDown, Control | Command}},
         "B2", "C3", "C3", true},
        {"Shift+Right with the current cell right of the left edge moves that edge", nothing, "B2", "D2", "D2",
         {{A::MoveRightAndModifySelection}}, "C2", "D2", "D2"},
        {"Shift+Right with the current cell on the left edge grows the right one", nothing, "B2", "D2", "B2",
         {{A::MoveRightAndModifySelection}}, "B2", "E2", "B2"},
        {"Shift+Up with the current cell above the bottom edge pulls that edge up", nothing, "B3", "B5", "B3",
         {{A::MoveUpAndModifySelection}}, "B3", "B4", "B3"},
        {"Shift+Up with the current cell on the bottom edge grows the top", nothing, "B3", "B5", "B5",
         {{A::MoveUpAndModifySelection}}, "B2", "B5", "B5"},
        {"to the end of the document", nothing, "C4", "C4", "C4", {{A::MoveToEndOfDocument}}, "C256", "C256", "C256"},
        {"to the end of the document above a hidden last row", [](TSSheet& s) { s.setRowHidden(true, 255); },
         "C4", "C4", "C4", {{A::MoveToEndOfDocument}}, "C255", "C255", "C255"},
        {"to the beginning of the line", nothing, "D7", "D7", "D7", {{A::MoveToBeginningOfLine}}, "A7", "A7", "A7"},
        {"Shift to the end of the line keeps the rest", nothing, "B2", "C3", "B2", {{A::MoveToEndOfLineAndModifySelection}},
         "B2", "Z3", "B2"},
        {"Tab inside a range wraps to the next row", nothing, "A1", "B2", "B1", {{A::InsertTab}}, "A1", "B2", "A2"},
        {"Tab inside a range wraps to the top", nothing, "A1", "B2", "B2", {{A::InsertTab}}, "A1", "B2", "A1"},
        {"Return inside a range goes down the column, then on", nothing, "A1", "B2", "A2", {{A::InsertNewline}}, "A1", "B2", "B1"},
        {"Alt with one cell makes forward do nothing", nothing, "B2", "B2", "B2", {{A::MoveForward, Option}}, "B2", "B2", "B2"},
        {"Alt with a range makes forward a plain step", nothing, "B2", "C2", "B2", {{A::MoveForward, Option}}, "C2", "C2", "C2"},
        {"Tab, Tab, Return goes back to the run's column", nothing, "A5", "A5", "A5",
         {{A::InsertTab}, {A::InsertTab}, {A::InsertNewline}}, "A6", "A6", "A6", false, true},
        {"without the tab sequence Return stays in the column", nothing, "A5", "A5", "A5",
         {{A::InsertTab}, {A::InsertTab}, {A::InsertNewline}}, "C6", "C6", "C6"},
        {"an arrow ends the tab run", nothing, "A5", "A5", "A5",
         {{A::InsertTab}, {A::MoveRight}, {A::InsertNewline}}, "C6", "C6", "C6", false, true},
        {"Shift+Return goes up", nothing, "B3", "B3", "B3", {{A::InsertNewline, Qt::ShiftModifier}}, "B2", "B2", "B2"},
        {"on a locked sheet Tab goes to the next unlocked cell in row order",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("x"), 4, 9); s.setCellLocked(false, 4, 9); s.setCellContent(QStringLiteral("y"), 1, 20); s.setCellLocked(false, 1, 20); s.setLocked(true); },
         "A1", "A1", "A1", {{A::InsertTab}}, "E10", "E10", "E10"},
        {"on a locked sheet Return takes the same walk and wraps",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("x"), 4, 9); s.setCellLocked(false, 4, 9); s.setCellContent(QStringLiteral("y"), 1, 20); s.setCellLocked(false, 1, 20); s.setLocked(true); },
         "B21", "B21", "B21", {{A::InsertNewline}}, "E10", "E10", "E10"},
        {"on a locked sheet with one unlocked cell Tab beeps",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("x"), 4, 9); s.setCellLocked(false, 4, 9); s.setLocked(true); },
         "E10", "E10", "E10", {{A::InsertTab}}, "E10", "E10", "E10", true},
        {"Ctrl+Down from a lone filled cell goes to the next filled one",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("1"), 0, 0); s.setCellContent(QStringLiteral("2"), 0, 6); },
         "A1", "A1", "A1", {{A::MoveToEndOfParagraph}}, "A7", "A7", "A7"},
        {"Ctrl+Down inside a run goes to its last filled cell", filledRun,
         "B3", "B3", "B3", {{A::MoveToEndOfParagraph}}, "B6", "B6", "B6"},
        {"Ctrl+Down from a run's last cell jumps the gap to the next filled cell", filledRun,
         "B6", "B6", "B6", {{A::MoveToEndOfParagraph}}, "B10", "B10", "B10"},
        {"Ctrl+Down from an empty cell goes to the first filled cell below", filledRun,
         "B1", "B1", "B1", {{A::MoveToEndOfParagraph}}, "B3", "B3", "B3"},
        {"Ctrl+Down past the last filled cell goes to the sheet's last row", filledRun,
         "B10", "B10", "B10", {{A::MoveToEndOfParagraph}}, "B256", "B256", "B256"},
        {"Ctrl+Up inside a run goes to its first filled cell", filledRun,
         "B5", "B5", "B5", {{A::MoveToBeginningOfParagraph}}, "B3", "B3", "B3"},
        {"Ctrl+Up above the first filled cell goes to row 1", filledRun,
         "B3", "B3", "B3", {{A::MoveToBeginningOfParagraph}}, "B1", "B1", "B1"},
        {"Ctrl+Down steps over a hidden row inside a run",
         [](TSSheet& s) { filledRun(s); s.setRowHidden(true, 4); s.setCellContent(QString(), 1, 4); },
         "B3", "B3", "B3", {{A::MoveToEndOfParagraph}}, "B6", "B6", "B6"},
        {"Ctrl+Right on an empty row goes to the sheet's last column", nothing, "B2", "B2", "B2",
         {{A::MoveWordRight}}, "Z2", "Z2", "Z2"},
        {"Ctrl+Shift+Down extends to the end of the run", filledRun,
         "B3", "B3", "B3", {{A::MoveParagraphForwardAndModifySelection}}, "B3", "B6", "B3"},
        {"Ctrl+Shift+Down again extends over the gap to the next filled cell", filledRun,
         "B3", "B6", "B3", {{A::MoveParagraphForwardAndModifySelection}}, "B3", "B10", "B3"},
        {"Ctrl+Home goes to A1 from anywhere", nothing, "D7", "E9", "E8", {{A::MoveToFirstCell}}, "A1", "A1", "A1"},
        {"Ctrl+Home steps over a hidden first column and row",
         [](TSSheet& s) { s.setColumnHidden(true, 0); s.setRowHidden(true, 0); },
         "D7", "D7", "D7", {{A::MoveToFirstCell}}, "B2", "B2", "B2"},
        {"Ctrl+End goes to the used area's far corner, not the sheet's last row",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("1"), 3, 1); s.setCellContent(QStringLiteral("2"), 1, 11); },
         "A1", "A1", "A1", {{A::MoveToLastUsedCell}}, "D12", "D12", "D12"},
        {"Ctrl+End on an empty sheet stays at A1", nothing, "C3", "C3", "C3", {{A::MoveToLastUsedCell}}, "A1", "A1", "A1"},
        {"Ctrl+End above a hidden last used row", [](TSSheet& s) { s.setCellContent(QStringLiteral("1"), 2, 5); s.setRowHidden(true, 5); },
         "A1", "A1", "A1", {{A::MoveToLastUsedCell}}, "C5", "C5", "C5"},
        {"Ctrl+Shift+End selects from the current cell to the last used one",
         [](TSSheet& s) { s.setCellContent(QStringLiteral("1"), 4, 9); },
         "B2", "B2", "B2", {{A::MoveToLastUsedCellAndModifySelection}}, "B2", "E10", "B2"},
        {"Ctrl+Shift+Home selects from the current cell back to A1", nothing, "C4", "C4", "C4",
         {{A::MoveToFirstCellAndModifySelection}}, "A1", "C4", "C4"},
        {"Ctrl+Home ends the tab run", nothing, "C5", "C5", "C5",
         {{A::InsertTab}, {A::MoveToFirstCell}, {A::InsertNewline}}, "A2", "A2", "A2", false, true},
    };
    return table;
}

} // namespace

TEST_F(KeyboardNavigationTest, MovesAsTheTableSays)
{
    for (const NavigationCase& c : cases()) {
        // Adds the case's title to each failure below, which would otherwise name just a line
        // shared by the whole table.
        SCOPED_TRACE(c.what);
        sheet->close();
        sheet = makeRef<TSSheet>(QStringLiteral("Sheet"));
        view = std::make_unique<PLEditView>();
        view->resize(600, 400);
        // The sheet is prepared before the view gets it, so hidden lines, merged blocks and locks
        // are in place when the selection is set.
        c.setup(*sheet);
        view->setSheet(sheet.get());
        // Written for each case, also when false, so that a true from the case before does not
        // stay in force.
        setDefault(QStringLiteral("TabSequenceSetting"), c.tabSequence);
        select(c.from, c.to, c.current);
        // beepCount() is a running total, so the value from before the steps is needed to see
        // whether this case added to it.
        const int beeps = PLEditView::beepCount();
        for (const Step& step : c.steps) {
            // Set for each step, even to none, so that a step does not run with the modifiers of
            // the one before.
            view->setModifier(step.modifiers);
            view->perform(step.action);
        }
        const TSSelection* s = view->selection();
        EXPECT_EQ(s->from(), cell(c.expectedFrom));
        EXPECT_EQ(s->to(), cell(c.expectedTo));
        EXPECT_EQ(s->current(), cell(c.expectedCurrent));
        EXPECT_EQ(PLEditView::beepCount() > beeps, c.beeps);
    }
}

// Shift+Space and Ctrl+Space take whole lines of the selection and leave the cells as they were.
TEST_F(KeyboardNavigationTest, ShiftSpaceSelectsRowsAndCtrlSpaceColumnsKeepingTheCurrentCell)
{
    // Gives C3 a text, so that the end of the test can show that selecting whole lines typed
    // nothing over it.
    sheet->setCellContent(QStringLiteral("kept"), 2, 2);
    struct Case {
        A action;
        _TSPoint from, to;
    };
    // A whole line is open at both ends. From B2:C4 the rows give (-1, 1) to (maxColumns, 3), and
    // the columns give (1, -1) to (2, maxRows).
    const Case cases[] = {
        {A::SelectRows, {-1, 1}, {sheet->maxColumns(), 3}},
        {A::SelectColumns, {1, -1}, {2, sheet->maxRows()}},
    };
    for (const Case& c : cases) {
        // Selected anew each time, because the case before leaves whole lines selected.
        select("B2", "C4", "C3");
        view->perform(c.action);
        EXPECT_EQ(view->selection()->from(), c.from) << int(c.action);
        EXPECT_EQ(view->selection()->to(), c.to) << int(c.action);
        EXPECT_EQ(view->selection()->current(), cell("C3")) << int(c.action);
    }
    // Columns first, then Shift+Space: the current cell's row, every column.
    select("C3", "C3", "C3");
    // After this the selection spans all rows, so taking its row range next would select the whole
    // sheet. SelectRows must go by the current cell C3 instead, which gives row index 2 alone.
    view->perform(A::SelectColumns);
    view->perform(A::SelectRows);
    EXPECT_EQ(view->selection()->from(), (_TSPoint{-1, 2}));
    EXPECT_EQ(view->selection()->to(), (_TSPoint{sheet->maxColumns(), 2}));
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 2)->content(), QStringLiteral("kept"));
}

TEST_F(KeyboardNavigationTest, PageDownMovesByTheVisibleHeightAndMetaTakesTheRangeAlong)
{
    // 400 points at 15 per row: 26 whole rows.
    select("B3", "B3", "B3");
    view->perform(A::PageDown);
    EXPECT_EQ(view->selection()->current().column, 1);
    const int target = view->selection()->current().row;
    // The exact step is left open: 26 rows from index 2 would lead to 28, and a somewhat shorter
    // page still passes.
    EXPECT_GT(target, 20);
    EXPECT_FALSE(view->selection()->isRange());
    view->perform(A::PageUp);
    // Page Up must take back exactly what Page Down did, whatever the length of the page.
    EXPECT_EQ(view->selection()->current(), cell("B3"));

    select("B3", "C6", "B4");
    // With this modifier the block B3:C6 travels as a whole. Its current cell B4 lies one row
    // below the top and two above the bottom, so once it is at index row, the block must reach
    // from row - 1 to row + 2 and still cover columns 1 and 2.
    view->setModifier(Control);
    view->perform(A::PageDown);
    const TSSelection* s = view->selection();
    const int row = s->current().row;
    EXPECT_GT(row, 20);
    EXPECT_EQ(s->current().column, 1);
    EXPECT_EQ(s->from(), (_TSPoint{1, row - 1}));
    EXPECT_EQ(s->to(), (_TSPoint{2, row + 2}));
}

TEST_F(KeyboardNavigationTest, AClickBetweenTabAndReturnKeepsTheRun)
{
    // With the setting off, Return would stay in the clicked column and give D10 instead of A10.
    setDefault(QStringLiteral("TabSequenceSetting"), true);
    select("A5", "A5", "A5");
    view->perform(A::InsertTab);
    // Two Tabs lead from A5 to C5, and the run remembers column A. Return then takes its row from
    // the clicked D9 and its column from the run: A10.
    view->perform(A::InsertTab);
    // A click elsewhere selects a cell but leaves the run's column.
    view->setSelectionTo(cell("D9"));
    view->perform(A::InsertNewline);
    EXPECT_EQ(view->selection()->current(), cell("A10"));
}

TEST_F(KeyboardNavigationTest, TheKeyTableReadsTheOriginalModifiersAsLinuxOnes)
{
    // The modifiers here are Qt's own, as they arrive in a key event, and not the view's constants
    // used in the tests above.
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        A action;
    };
    // Shift picks the form that extends the selection: Alt+Down goes to the end of the document,
    // Alt+Shift+Down extends to it. Enter on the number pad carries KeypadModifier without the
    // user holding anything, so the lookup must still find the plain action.
    const Key keys[] = {
        {Qt::Key_Right, None, A::MoveRight},
        {Qt::Key_Right, Qt::ShiftModifier, A::MoveRightAndModifySelection},
        {Qt::Key_Right, Qt::ControlModifier, A::MoveWordRight},
        {Qt::Key_Right, Qt::AltModifier, A::MoveToEndOfLine},
        {Qt::Key_Down, Qt::AltModifier, A::MoveToEndOfDocument},
        {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, A::MoveToEndOfDocumentAndModifySelection},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, A::MoveParagraphForwardAndModifySelection},
        {Qt::Key_Up, Qt::ControlModifier, A::MoveToBeginningOfParagraph},
        {Qt::Key_Left, Qt::ControlModifier, A::MoveWordLeft},
        {Qt::Key_Up, Qt::MetaModifier, A::MoveUp},
        // Meta+Ctrl moves whole lines: the plain step reads both modifiers.
        {Qt::Key_Down, Qt::MetaModifier | Qt::ControlModifier, A::MoveDown},
        {Qt::Key_Space, Qt::ShiftModifier, A::SelectRows},
        {Qt::Key_Space, Qt::ControlModifier, A::SelectColumns},
        {Qt::Key_Home, Qt::ControlModifier, A::MoveToFirstCell},
        {Qt::Key_End, Qt::ControlModifier, A::MoveToLastUsedCell},
        {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, A::MoveToFirstCellAndModifySelection},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, A::MoveToLastUsedCellAndModifySelection},
        {Qt::Key_Up, Qt::AltModifier, A::MoveToBeginningOfDocument},
        {Qt::Key_Home, None, A::MoveToBeginningOfLine},
        {Qt::Key_End, None, A::MoveToEndOfLine},
        {Qt::Key_PageDown, None, A::PageDown},
        {Qt::Key_PageDown, Qt::AltModifier, A::ScrollPageDown},
        {Qt::Key_Tab, None, A::InsertTab},
        {Qt::Key_Backtab, Qt::ShiftModifier, A::InsertBacktab},
        {Qt::Key_Return, None, A::InsertNewline},
        {Qt::Key_Enter, Qt::KeypadModifier, A::InsertNewline},
    };
    for (const Key& k : keys) {
        // The event is built by hand and passed straight to the lookup, so neither a widget nor
        // the focus plays a part.
        const QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
        const std::optional<A> action = PLKeyBindings::actionForKey(event);
        // An unknown key gives an empty optional, so the test stops here before reading a value
        // that is not there.
        ASSERT_TRUE(action.has_value()) << k.key;
        EXPECT_EQ(*action, k.action) << k.key << " " << int(k.modifiers);
    }
    // A letter is text to be typed and must not map to an action.
    EXPECT_FALSE(PLKeyBindings::actionForKey(QKeyEvent(QEvent::KeyPress, Qt::Key_A, None)).has_value());
    // A plain space types; Shift+Space types one into running input.
    EXPECT_FALSE(PLKeyBindings::actionForKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Space, None)).has_value());
    // An action that yields leaves its key to running text input. Moving by a word does not yield,
    // so Ctrl+Right keeps its action there.
    EXPECT_TRUE(PLKeyBindings::yieldsToInput(A::SelectRows));
    EXPECT_FALSE(PLKeyBindings::yieldsToInput(A::MoveWordRight));
}

// Meta+Ctrl with whole lines selected moves them through the sheet's line moves: the
// selection goes along, formulas follow, and one undo step named after the move restores both.
TEST_F(KeyboardNavigationTest, MetaCtrlMovesWholeLinesAsOneUndoStep)
{
    // Uses a document's own view and sheet instead of the fixture's, because the move has to be
    // recorded by the document's undo manager.
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    PLEditView* v = document->editView();
    ASSERT_NE(v, nullptr);
    TSSheet* s = v->sheet();
    UndoManager* undo = document->undoManager();
    // A1 to A4 hold 1 to 4. The formula in A6 names A3, a cell in the row and in the column to be
    // moved, so it shows whether references follow.
    for (int r = 0; r < 4; ++r)
        s->setCellContent(QString::number(r + 1), 0, r);
    s->setCellContent(QStringLiteral("=A3*10"), 0, 5);
    s->setCellContent(QStringLiteral("b"), 1, 0);
    // Closes the group that holds the preparations, so that the undo below takes back the move and
    // not the cell contents.
    undo->endEventGroup();

    // The field after lists cells with the text they must hold once the line has moved. Its last
    // entry must be the formula, since the test takes from it the column in which to read the
    // computed value.
    struct Case {
        const char* what;
        _TSPoint from, to, current;
        A action;
        const char* name;
        _TSPoint movedFrom;
        std::vector<std::pair<_TSPoint, const char*>> after;
    };
    // Row 3 changes places with row 2: the 3 is now in A2, the 2 in A3, and the formula reads A2.
    // Column A changes places with B: the b is now in A1, the 1 in B1, and the formula itself
    // stands in B6 and reads B3. The second case starts from what the first one's undo restored.
    const Case table[]{
        {"row 3 up", {-1, 2}, {s->maxColumns(), 2}, {0, 2}, A::MoveUp, "Move Row", {-1, 1},
         {{{0, 1}, "3"}, {{0, 2}, "2"}, {{0, 5}, "=A2*10"}}},
        {"column A right", {0, -1}, {0, s->maxRows()}, {0, 0}, A::MoveRight, "Move Column", {1, -1},
         {{{0, 0}, "b"}, {{1, 0}, "1"}, {{1, 5}, "=B3*10"}}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        v->setSelectionFrom(c.from, c.to);
        v->selection()->setCurrent(c.current);
        const int beeps = PLEditView::beepCount();
        // With both modifiers a plain step moves the selected lines. On a block of cells the same
        // step beeps, as the large table shows, so the unchanged beep count below tells that the
        // move was accepted.
        v->setModifier(Control | Command);
        v->perform(c.action);
        // Set back by hand, so that no later step is taken for a line move.
        v->setModifier(None);
        // Ends the group, so that the move is a closed step which one undo can take back.
        undo->endEventGroup();
        EXPECT_EQ(PLEditView::beepCount(), beeps);
        for (const auto& [p, text] : c.after)
            EXPECT_EQ(s->cellContentAtColumnIndex(p.column, p.row), QString::fromLatin1(text)) << p.column << "," << p.row;
        // The moved 3 times ten must still give 30, read from A6 in the first case and from B6 in
        // the second.
        EXPECT_EQ(s->cellAtColumnIndex(c.after.back().first.column, 5)->doubleValue(), 30.0);
        EXPECT_EQ(v->selection()->from(), c.movedFrom);
        EXPECT_EQ(undo->undoActionName(), QString::fromLatin1(c.name));
        // One undo must restore texts, formula and selection together. The cells checked cover
        // both cases, so the same lines serve whichever line was moved.
        undo->undo();
        EXPECT_EQ(s->cellContentAtColumnIndex(0, 1), QStringLiteral("2"));
        EXPECT_EQ(s->cellContentAtColumnIndex(0, 2), QStringLiteral("3"));
        EXPECT_EQ(s->cellContentAtColumnIndex(0, 5), QStringLiteral("=A3*10"));
        EXPECT_EQ(s->cellContentAtColumnIndex(1, 0), QStringLiteral("b"));
        EXPECT_EQ(v->selection()->from(), c.from);
    }
}
