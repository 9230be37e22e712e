/*
 * Checks how menu items are enabled, titled, ticked and given shortcuts, first from a hand-made
 * state and then in a live document. In the first part Fixture fills a PLMenuValidation::State and
 * check() compares the answer for one command with an Expect row. In the second part the actions
 * of the main window are used: settle() lets the pending update run, and PLMainMenu::validate()
 * does what an opening menu would. Other tests trigger the commands and look at the cells, the
 * undo names and the running input. The selection summaries are tested apart, on sheets of up to
 * 36000 rows.
 */
#include "AppTestSupport.h"
#include "PLTextFieldEditor.h"
#include "PLColorPanel.h"
#include "PLFunctionCommands.h"
#include "PLDocumentWarningsController.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFormulaController.h"
#include "PLMainMenu.h"
#include "PLMenuValidation.h"
#include "PLSelectionSummary.h"
#include "PLSheetCommands.h"
#include "PLTextField.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TestFonts.h"
#include "UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <functional>

namespace {

using V = PLMenuValidation;

// A 10 × 10 sheet in the test family that has every face, with A1 and B1 bold, C1 regular,
// C1 unlocked, column C hidden and a print range; the selection is set per case.
struct Fixture {
    Fixture()
    {
        // The fonts are added before the family is named in the default style, so that the name
        // can resolve to them.
        fontsAdded = plenartest::addTestFonts();
        sheet = makeRef<TSSheet>(QStringLiteral("Sheet 1"));
        // These are the highest indexes, not counts: 9 gives ten columns, A to J.
        sheet->setMaxColumns(9);
        sheet->setMaxRows(9);
        QFont font = sheet->defaultStyle()->font();
        font.setFamily(plenartest::testSansFamily());
        // The default style is changed before any cell gets content, so the cells filled below
        // start in the test family.
        sheet->setDefaultStyle(sheet->defaultStyle()->convertStyleToFont(font).get());
        for (int c = 0; c < 3; ++c)
            sheet->setCellContent(QStringLiteral("x"), c, 0);
        QFont bold = sheet->styleAtColumnIndex(0, 0)->font();
        bold.setBold(true);
        sheet->setCellFont(bold, 0, 0);
        sheet->setCellFont(bold, 1, 0);
        // With A1 and B1 still locked, this one cell makes the lock of A1:C1 mixed.
        sheet->setCellLocked(false, 2, 0);
        sheet->setColumnHidden(true, 2);
        selection = makeRef<TSSelection>(sheet.get());
    }
    ~Fixture() { sheet->close(); }

    // Moves the one shared selection and sets the lock of the sheet itself, so a state should be
    // checked before the next one is made. An index of -1 as the start stands for whole columns or
    // rows. Leaving out the last argument unlocks the sheet again after a locked case.
    V::State state(_TSPoint from, _TSPoint to, bool locked = false)
    {
        selection->setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
        sheet->setLocked(locked);
        V::State s;
        s.sheet = sheet.get();
        s.selection = selection.get();
        s.cell = true;
        s.locked = locked;
        // The corners are read back from the selection, so the state holds them in the form the
        // selection gives them.
        s.from = selection->from();
        s.to = selection->to();
        // The middle one of three sheets, so there is a sheet before it and one after it to go to.
        s.sheetIndex = 1;
        s.sheetCount = 3;
        return s;
    }

    bool fontsAdded = false;
    Ref<TSSheet> sheet;
    Ref<TSSelection> selection;
};

// What a row leaves out is checked too: a null title, state or shortcut means that the validation
// must not give one.
struct Expect {
    const char* command;
    bool nested;
    bool enabled;
    const char* title = nullptr;                // null: left unchanged
    std::optional<int> state = std::nullopt;    // check state
    const char* shortcut = nullptr;             // null: left unchanged; "" cleared
};

// A nested item sits in a submenu that already names the verb, so its title is "Row" where the top
// one is "Delete Row". The trace carries the place, the command and this flag, since many rows run
// through the same lines.
void check(const V& validation, const Expect& e, const char* where)
{
    SCOPED_TRACE(std::string(where) + " / " + e.command + (e.nested ? " (nested)" : " (top)"));
    const std::optional<V::Item> item = validation.validate(QString::fromLatin1(e.command), e.nested);
    // A failure here leaves check() only; the caller goes on with its next row.
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->enabled, e.enabled);
    if (e.title)
        EXPECT_EQ(item->title, QString::fromUtf8(e.title));
    else
        EXPECT_TRUE(item->title.isNull()) << item->title.toStdString();
    EXPECT_EQ(item->state, e.state);
    if (e.shortcut) {
        // An empty shortcut and no shortcut are different answers: the first takes the key away
        // from the item, the second leaves the item's key as it is.
        ASSERT_TRUE(item->shortcut.has_value());
        EXPECT_EQ(item->shortcut->toString(QKeySequence::PortableText), QString::fromLatin1(e.shortcut));
    } else {
        EXPECT_FALSE(item->shortcut.has_value());
    }
}

} // namespace

TEST(MenuValidation, ItemsFollowTheSheetState)
{
    Fixture f;
    ASSERT_TRUE(f.fontsAdded);
    // If the system had put another font in place of the test family, the bold and italic cases
    // below would depend on the faces of that font.
    ASSERT_EQ(QFontInfo(f.sheet->styleAtColumnIndex(2, 0)->font()).family(), plenartest::testSansFamily());
    const int maxRow = f.sheet->maxRows();
    const int maxColumn = f.sheet->maxColumns();

    // One cell, B2.
    {
        // Rows and columns can be deleted from a single cell, but the shortcut is cleared, as it
        // belongs to whole rows or columns. Duplicate, fill and sort need more than one cell.
        const V v(f.state({1, 1}, {1, 1}));
        for (const Expect& e : std::initializer_list<Expect>{
                 {"deleteRow", false, true, "Delete Row", std::nullopt, ""},
                 {"deleteRow", true, true, "Row", std::nullopt, ""},
                 {"insertColumn", false, true, "Insert Column", std::nullopt, ""},
                 {"deleteAll", false, true, "Delete All"},
                 {"deleteAll", true, true, "All"},
                 {"duplicate", true, false},
                 {"fillDown", true, false},
                 {"sort", true, false},
                 {"setPrintRange", true, true, "Set B2"},
                 {"insertCellsAndShiftCellsRight", true, true},
                 {"pasteStyle", true, false},
                 {"previousSheet", true, true},
                 {"nextSheet", true, true},
             })
            check(v, e, "B2");
    }
    // Whole columns B to D.
    {
        // Row -1 to the last row makes whole columns, and three of them give the plural titles.
        // The key goes to the column items while the row items lose theirs and are disabled.
        // Hidden is mixed because C is hidden and B and D are not.
        const V v(f.state({1, -1}, {3, maxRow}));
        for (const Expect& e : std::initializer_list<Expect>{
                 {"deleteColumn", true, true, "Columns", std::nullopt, "Meta+Ctrl+-"},
                 {"deleteColumn", false, true, "Delete Columns", std::nullopt, "Meta+Ctrl+-"},
                 {"insertColumn", true, true, "Columns", std::nullopt, "Meta+Ctrl++"},
                 {"deleteRow", false, false, "Delete Row", std::nullopt, ""},
                 {"insertRow", true, false, "Row", std::nullopt, ""},
                 {"duplicate", true, true},
                 {"columnHidden", true, true, "Hi&dden", V::Mixed},
                 {"columnPageBreak", true, true, "&Page Break", V::Off},
                 {"fillDown", true, true},
                 {"insertCellsAndShiftCellsDown", true, true},
             })
            check(v, e, "B:D");
    }
    // Whole rows 2 to 3: the row rule gets the shortcut, a single hidden column does not
    // matter for rows.
    {
        // Indexes 1 and 2 are the rows 2 and 3. The selection crosses every column, so the column
        // item still shows the mixed state that hidden column C causes.
        const V v(f.state({-1, 1}, {maxColumn, 2}));
        check(v, {"insertRow", true, true, "Rows", std::nullopt, "Meta+Ctrl++"}, "2:3");
        check(v, {"rowHidden", true, true, "Hi&dden", V::Off}, "2:3");
        check(v, {"columnHidden", true, true, "Hi&dden", V::Mixed}, "2:3");
        check(v, {"setAutomaticHeight", true, true, nullptr, V::On}, "2:3");
    }
    // The whole sheet.
    {
        // Deleting or inserting whole columns or rows is refused when the selection covers all of
        // them, and the titles fall back to the singular. Bold is mixed because A1 and B1 are bold
        // and the other cells are not.
        const V v(f.state({-1, -1}, {maxColumn, maxRow}));
        for (const Expect& e : std::initializer_list<Expect>{
                 {"deleteColumn", true, false, "Column", std::nullopt, ""},
                 {"deleteRow", true, false, "Row", std::nullopt, ""},
                 {"insertColumn", false, false, "Insert Column", std::nullopt, ""},
                 {"insertRow", false, false, "Insert Row", std::nullopt, ""},
                 {"insertCellsAndShiftCellsRight", true, false},
                 {"duplicate", true, false},
                 {"selectAll", true, true},
                 {"toggleCellLocked", true, true, "Locked", V::Mixed},
                 {"bold", true, true, nullptr, V::Mixed},
             })
            check(v, e, "whole sheet");
    }
    // Mixed fonts: A1:C1 holds two bold cells and one regular; A1:B1 only bold ones.
    {
        // The range is one row high and three columns wide, so there is nothing to fill down but
        // something to fill to the right.
        const V v(f.state({0, 0}, {2, 0}));
        check(v, {"bold", true, true, nullptr, V::Mixed}, "A1:C1");
        check(v, {"italic", true, true, nullptr, V::Off}, "A1:C1");
        check(v, {"toggleCellLocked", true, true, "Locked", V::Mixed}, "A1:C1");
        check(v, {"setAutomaticLineBreak", true, true, nullptr, V::Off}, "A1:C1");
        check(v, {"fillDown", true, false}, "A1:C1");
        check(v, {"fillRight", true, true}, "A1:C1");
        // Without C1 both remaining cells are bold and locked, so the two mixed states turn into
        // On.
        const V bold(f.state({0, 0}, {1, 0}));
        check(bold, {"bold", true, true, nullptr, V::On}, "A1:B1");
        check(bold, {"toggleCellLocked", true, true, "Locked", V::On}, "A1:B1");
    }
    // A family without an italic face cannot become italic; beside one that can, it may.
    {
        // D1 lies outside the cells the fixture filled, so it can take the upright family without
        // touching the cases above.
        QFont upright = f.sheet->styleAtColumnIndex(3, 0)->font();
        upright.setFamily(plenartest::testUprightFamily());
        f.sheet->setCellContent(QStringLiteral("x"), 3, 0);
        f.sheet->setCellFont(upright, 3, 0);
        const V v(f.state({3, 0}, {3, 0}));
        check(v, {"italic", true, false, nullptr, V::Off}, "D1 upright");
        check(v, {"bold", true, true, nullptr, V::Off}, "D1 upright");
        // C1 has an italic face, so the item is enabled for the pair although D1 cannot follow.
        check(V(f.state({2, 0}, {3, 0})), {"italic", true, true, nullptr, V::Off}, "C1:D1");
        // D1 is put back to the font of C1 and emptied, so the blocks below find the row as the
        // fixture made it.
        f.sheet->setCellFont(f.sheet->styleAtColumnIndex(2, 0)->font(), 3, 0);
        f.sheet->setCellContent(QString(), 3, 0);
    }
    // A locked sheet with a print range: cell, style, line, fill, sort and print-setting
    // items are off; the lock item, the print range, navigation, toggles and panes stay.
    {
        f.sheet->setPrintRange(TSPrintRange::rangeFromPoint({0, 0}, {2, 2}, f.sheet.get()).get());
        // A1:C1 again, now locked. Bold reports Off here, although the same cells gave Mixed
        // above, while the cell lock and the hidden column still report Mixed. Disabled items may
        // keep a title that follows the selection, as "Set A1:C1" does.
        const V v(f.state({0, 0}, {2, 0}, true));
        for (const Expect& e : std::initializer_list<Expect>{
                 {"copyStyle", true, false},
                 {"deleteFormat", true, false},
                 {"mergeCells", true, false},
                 {"sort", true, false},
                 {"fillRight", true, false},
                 {"runPageLayout", true, false},
                 {"renameSheet", true, false},
                 {"bold", true, false, nullptr, V::Off},
                 {"toggleCellLocked", true, false, "Locked", V::Mixed},
                 {"columnHidden", true, false, "Hi&dden", V::Mixed},
                 {"deleteColumn", true, false, nullptr, std::nullopt, ""},
                 {"insertRow", false, false, nullptr, std::nullopt, ""},
                 {"setPrintRange", true, false, "Set A1:C1"},
                 {"removePrintRange", true, false, "Remove A1:C3"},
                 {"sheetLocked", true, true, "Locked", V::On},
                 {"showPrintRange", true, true},
                 {"previousSheet", true, true},
                 {"insertSheet", true, true, "Sheet"},
                 {"selectAll", true, true},
                 {"toggleGrid", true, true, "Hide Grid"},
                 {"showDocumentWarnings", true, true, "Show Document Warnings"},
                 {"splitHorizontally", true, true},
                 // C1 is unlocked, so its content can still be deleted; A1 alone cannot.
                 {"deleteContent", true, true},
             })
            check(v, e, "locked");
        check(V(f.state({0, 0}, {0, 0}, true)), {"deleteContent", true, false}, "locked A1");
        // The print range goes so that the titles in the next block do not see it; the lock is
        // lifted by the next call of state().
        f.sheet->setPrintRange(nullptr);
    }
    // Two graphics selected and no current cell.
    {
        V::State s = f.state({0, 0}, {0, 0});
        // The selection object still points at A1, but without a current cell the cell items must
        // be off and "Set" names no range.
        s.cell = false;
        s.graphics = 2;
        // The topmost graphic is among the selected ones, so nothing can come further forward,
        // while sending back remains possible.
        s.topmostSelected = true;
        const V v(s);
        for (const Expect& e : std::initializer_list<Expect>{
                 {"deleteGraphic", true, true, "Graphics"},
                 {"deleteGraphic", false, true, "Delete Graphics"},
                 {"distributeGraphicsHorizontally", true, true},
                 {"bringForward", true, false},
                 {"sendBackward", true, true},
                 // One graphic is cut or copied, any number duplicated.
                 {"cut", true, false},
                 {"copy", true, false},
                 {"duplicate", true, true},
                 {"paste", true, false},
                 {"editLinkBackItem", true, false, "Edit Linked Graphic"},
                 {"selectAll", true, true},
                 {"copyStyle", true, false},
                 {"insertImage", true, true},
                 {"deleteRow", false, false, "Delete Row", std::nullopt, ""},
                 {"setPrintRange", true, false, "Set"},
                 {"toggleCellLocked", true, false, "Locked", V::Off},
             })
            check(v, e, "graphics");
        // A picture on the clipboard pastes beside the graphics; live-link data titles
        // the edit item.
        s.clipboardGraphic = true;
        // Both selected graphics carry live links, which enables the edit item and makes its title
        // plural. Until then it was disabled with the singular title.
        s.liveLinkGraphics = 2;
        check(V(s), {"paste", true, true}, "graphics");
        check(V(s), {"editLinkBackItem", true, true, "Edit Linked Graphics"}, "graphics");
        s.graphics = 1;
        s.liveLinkGraphics = 1;
        // With one linked graphic that names its source, the title becomes "Edit in" followed by
        // that name.
        s.liveLinkData = QVariantMap{{QStringLiteral("sourceName"), QStringLiteral("Sketch")}};
        check(V(s), {"cut", true, true}, "one graphic");
        check(V(s), {"copy", true, true}, "one graphic");
        check(V(s), {"editLinkBackItem", true, true, "Edit in Sketch"}, "one graphic");
        check(V(s), {"deleteGraphic", true, true, "Graphic"}, "one graphic");
        check(V(s), {"distributeGraphicsVertically", true, false}, "one graphic");
        // Only the state is changed here, while the sheet stays unlocked, so the refusals must
        // come from the flag in the state.
        s.locked = true;
        check(V(s), {"cut", true, false}, "one graphic, locked");
        check(V(s), {"paste", true, false}, "one graphic, locked");
    }
    // Panes: eight splits, or a frozen header, end splitting; closing needs a split.
    {
        V::State s = f.state({0, 0}, {0, 0});
        // Each tuple holds the number of splits, whether the header is frozen, whether another
        // split is allowed and whether one can be closed. Seven splits leave room for one more and
        // eight do not; a single frozen split already rules out the next one but can still be
        // closed.
        for (auto [splits, frozen, canSplit, canClose] :
             {std::tuple{0, false, true, false}, {7, false, true, true}, {8, false, false, true}, {1, true, false, true}}) {
            s.splitViews = splits;
            s.freezedSplit = frozen;
            const V v(s);
            check(v, {"splitVertically", true, canSplit}, "panes");
            check(v, {"freezeHeaders", true, canSplit}, "panes");
            check(v, {"closePane", true, canClose}, "panes");
        }
    }
}

TEST(MenuValidation, TriStateTakesTheFirstValueUntilAnotherDiffers)
{
    // No values at all count as Off, not as Mixed.
    EXPECT_EQ(V::triState({}), V::Off);
    EXPECT_EQ(V::triState({true, true}), V::On);
    EXPECT_EQ(V::triState({false}), V::Off);
    EXPECT_EQ(V::triState({false, false, true}), V::Mixed);
}

class MenuDocumentTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = PLDocumentRegistry::shared().newDocument();
        sheet = document->document()->sheetAtIndex(0);
    }
    void TearDown() override
    {
        // The controller is shared by the whole process, so a style left on it would reach later
        // tests, and the style test needs to start with paste disabled.
        AppController::shared().setNamedStyle(nullptr);
        AppTest::TearDown();
    }
    // The window keeps one action per command, so a test may hold on to the pointer and watch its
    // text and state change.
    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    PLEditView* view() const { return document->editView(); }
    // The second round serves work that the first one queued in turn.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

TEST_F(MenuDocumentTest, ItemsFollowTheSelectionWithoutAMenuOpeningAndShowTheMixedState)
{
    // Whole columns B to D, the same range as in the validation test above, but now the answer has
    // to arrive at a real action.
    view()->setSelectionFrom({1, -1}, {3, sheet->maxRows()});
    settle();
    QAction* deleteColumns = action("deleteColumn");
    ASSERT_TRUE(deleteColumns);
    EXPECT_EQ(deleteColumns->text(), QStringLiteral("Columns"));
    EXPECT_EQ(deleteColumns->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Minus));
    EXPECT_TRUE(deleteColumns->isEnabled());

    // A single cell must undo both changes: the title goes back to the singular and the shortcut
    // is removed, not just left in place.
    view()->setSelectionTo({0, 0});
    settle();
    EXPECT_EQ(deleteColumns->text(), QStringLiteral("Column"));
    EXPECT_TRUE(deleteColumns->shortcut().isEmpty());

    // Two cells, one bold: the bold item is unchecked with the dash of the mixed state.
    sheet->setCellContent(QStringLiteral("a"), 0, 0);
    sheet->setCellContent(QStringLiteral("b"), 1, 0);
    QFont bold = sheet->styleAtColumnIndex(0, 0)->font();
    bold.setBold(true);
    sheet->setCellFont(bold, 0, 0);
    document->noteEventEnded();
    view()->setSelectionFrom({0, 0}, {1, 0});
    settle();
    QAction* boldItem = action("bold");
    // With the menus closed check states are left alone; an opening menu brings them.
    EXPECT_TRUE(boldItem->isEnabled());
    // The enabled state came with the selection, but the check state has not been worked out yet,
    // so the property does not exist.
    EXPECT_FALSE(boldItem->property("checkState").isValid());
    // Takes the place of an opening menu, which is when check states are brought up to date.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    // An action can only be checked or unchecked, so the third state is an unchecked item with an
    // icon, and the property holds the exact value.
    EXPECT_FALSE(boldItem->isChecked());
    EXPECT_FALSE(boldItem->icon().isNull());
    EXPECT_EQ(boldItem->property("checkState").toInt(), V::Mixed);
    view()->setSelectionTo({0, 0});
    settle();
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(boldItem->isChecked());
    // The dash has to go again once the state is clear, or the item would show a tick and a dash.
    EXPECT_TRUE(boldItem->icon().isNull());

    // Choosing it in the mixed state makes every cell plain, in one undo step, although the
    // item last showed the single bold cell; choosing it again makes both bold.
    view()->setSelectionFrom({0, 0}, {1, 0});
    settle();
    // The item was last validated for A1 alone and is therefore checked. The command has to read
    // the cells as they are now, not the tick.
    boldItem->trigger();
    document->noteEventEnded();
    EXPECT_FALSE(sheet->styleAtColumnIndex(0, 0)->font().bold());
    EXPECT_FALSE(sheet->styleAtColumnIndex(1, 0)->font().bold());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Font at A1:B1"));
    boldItem->trigger();
    document->noteEventEnded();
    EXPECT_TRUE(sheet->styleAtColumnIndex(0, 0)->font().bold());
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 0)->font().bold());
    // The cells went from bold and plain to both plain and then to both bold. Two steps back
    // therefore give the first mix again; one step per trigger is what makes this come out.
    document->undo();
    document->undo();
    EXPECT_FALSE(sheet->styleAtColumnIndex(1, 0)->font().bold());
    EXPECT_TRUE(sheet->styleAtColumnIndex(0, 0)->font().bold());
}

// Keys act while the menus are closed: their items follow every change, not only a moving
// selection (a sheet put in after the first one, the sheet locked under the current cell).
TEST_F(MenuDocumentTest, ItemsWithKeysFollowChangesThatLeaveTheSelection)
{
    document->setCurrentSheet(sheet);
    // Goes to another cell and back, so the selection really moves even if A1 was selected
    // already, and the items are brought up to date.
    view()->setSelectionTo({1, 1});
    view()->setSelectionTo({0, 0});
    settle();
    QAction* previous = action("previousSheet");
    ASSERT_TRUE(previous);
    // The current sheet is the first one, so there is none before it.
    EXPECT_FALSE(previous->isEnabled());

    // The new sheet goes in at index 1 and becomes the current one, so the same action now has a
    // sheet to go back to.
    document->perform([&] { PLSheetCommands::insertNewSheet(document, PLSheetCommands::newSheet(document->document()).get(), 1); });
    document->noteEventEnded();
    settle();
    ASSERT_EQ(document->currentSheetIndex(), 1);
    EXPECT_TRUE(previous->isEnabled());

    QAction* boldItem = action("bold");
    EXPECT_TRUE(boldItem->isEnabled());
    // Locks the sheet that was just added, as it is the current one. The selection is not touched,
    // yet the item has to turn off.
    document->perform([&] { PLSheetCommands::sheetLocked(document); });
    document->noteEventEnded();
    settle();
    ASSERT_TRUE(document->currentSheet()->isLocked());
    EXPECT_FALSE(boldItem->isEnabled());
}

TEST_F(MenuDocumentTest, TheWarningsItemShowsAndHidesThePanelAndSaysWhich)
{
    QAction* warnings = action("showDocumentWarnings");
    warnings->trigger();
    ASSERT_TRUE(PLDocumentWarningsController::existing());
    EXPECT_TRUE(PLDocumentWarningsController::existing()->isVisible());
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    // The action's text carries the mnemonic, while PLMenuValidation answers with a title that has
    // none.
    EXPECT_EQ(warnings->text(), QStringLiteral("Hide Document &Warnings"));
    warnings->trigger();
    EXPECT_FALSE(PLDocumentWarningsController::existing()->isVisible());
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(warnings->text(), QStringLiteral("Show Document &Warnings"));
}

TEST_F(MenuDocumentTest, CopyStyleAndPasteStyleCarryACellsStyleWithUndo)
{
    QAction* paste = action("pasteStyle");
    // A1 is the cell the style is copied from further down; nothing has been copied yet, so paste
    // must be off.
    view()->setSelectionTo({0, 0});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(paste->isEnabled());

    sheet->setCellContent(QStringLiteral("styled"), 0, 0);
    QFont font = sheet->styleAtColumnIndex(0, 0)->font();
    font.setItalic(true);
    sheet->setCellFont(font, 0, 0);
    sheet->setCellBackgroundColor(QColor(Qt::yellow), 0, 0);
    // Copying changes neither the selection nor the sheet, and still the next validation has to
    // enable paste.
    action("copyStyle")->trigger();
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(paste->isEnabled());

    view()->setSelectionFrom({2, 2}, {3, 4});
    settle();
    paste->trigger();
    document->noteEventEnded();
    // Two opposite corners stand for the whole of C3:D5.
    for (_TSPoint p : {_TSPoint{2, 2}, _TSPoint{3, 4}}) {
        EXPECT_TRUE(sheet->styleAtColumnIndex(p.column, p.row)->font().italic());
        EXPECT_EQ(sheet->styleAtColumnIndex(p.column, p.row)->backgroundColor(), QColor(Qt::yellow));
    }
    // The whole range is named in one undo step, so a single undo takes the style off all its
    // cells.
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Style at C3:D5"));
    document->undo();
    EXPECT_FALSE(sheet->styleAtColumnIndex(3, 4)->font().italic());
    // Undo also brings back the selection the paste acted on.
    EXPECT_EQ(view()->selection()->from(), (_TSPoint{2, 2}));
    EXPECT_EQ(view()->selection()->to(), (_TSPoint{3, 4}));
}

TEST_F(MenuDocumentTest, TheColourPanelSwitchSendsAColourToTextOrBackground)
{
    document->showWindows();
    document->mainWindow()->activateWindow();
    QApplication::setActiveWindow(document->mainWindow());
    // The panel's colour goes to the current document, which depends on the active window, so the
    // test waits until this document is the current one.
    ASSERT_TRUE(waitFor([&] { return PLDocumentRegistry::shared().currentDocument() == document; }));
    view()->setSelectionFrom({0, 0}, {1, 1});
    PLColorPanel& panel = PLColorPanel::shared();
    panel.setAccessoryViewEnabled(true);
    panel.setTextColor(true);
    // The signal is sent by hand in place of a colour picked in the panel; the switch set just
    // before decides where it goes.
    emit panel.colorChanged(QColor(Qt::red));
    panel.setTextColor(false);
    emit panel.colorChanged(QColor(Qt::blue));
    // B2 is the far corner of the selection. Its text is still red after the blue arrived, so the
    // second colour changed the background alone; C3 lies outside and stays as it was.
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 1)->fontColor(), QColor(Qt::red));
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 1)->backgroundColor(), QColor(Qt::blue));
    EXPECT_NE(sheet->styleAtColumnIndex(2, 2)->backgroundColor(), QColor(Qt::blue));
}

TEST_F(MenuDocumentTest, FunctionSubmenusListTheirCategoryAndTypeTheFunctionIntoTheCell)
{
    auto* bar = document->mainWindow()->menuBar();
    auto names = [bar](const char* category) {
        QStringList list;
        // The submenus are found by object name, which is the name of the category.
        for (QAction* a : bar->findChild<QMenu*>(QString::fromLatin1(category))->actions())
            list.append(a->text());
        return list;
    };
    EXPECT_TRUE(names("Mathematical").contains(QStringLiteral("SUM")));
    EXPECT_FALSE(names("Mathematical").contains(QStringLiteral("AVERAGE")));
    EXPECT_TRUE(names("Statistical").contains(QStringLiteral("AVERAGE")));
    EXPECT_TRUE(names("Logical").contains(QStringLiteral("IF")));
    EXPECT_TRUE(names("Date and Time").contains(QStringLiteral("TODAY")));
    int total = 0;
    // The sizes of the submenus have to add up to the full list, which -1 asks for, so a function
    // left out or listed twice would shift the total.
    for (const QString& category : PLMainMenu::functionCategories())
        total += int(names(category.toLatin1().constData()).size());
    EXPECT_EQ(total, int(PLFunctionCommands::functionsForCategory(-1).size()));

    view()->setSelectionTo({1, 1});
    QAction* sum = nullptr;
    for (QAction* a : bar->findChild<QMenu*>(QStringLiteral("Mathematical"))->actions())
        if (a->text() == QStringLiteral("SUM"))
            sum = a;
    ASSERT_TRUE(sum);
    // Starts the input in B2 with the call and its parameter names as text.
    sum->trigger();
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("=SUM(number1;number2;...)"));
    // Typing replaces the selected first argument; within a running formula the call goes
    // in at the caret.
    document->inputField()->insertText(QStringLiteral("1"));
    // The caret has to leave the brackets of SUM first, or the plus sign would become part of its
    // arguments.
    document->content()->moveCursor(QTextCursor::End);
    document->inputField()->insertText(QStringLiteral("+"));
    PLFunctionCommands::insertFunctionWithName(document, QStringLiteral("MAX"));
    // Drops the optional parameters nobody filled in. The first argument of SUM was replaced by 1
    // and number2 is gone, while number1 of MAX stays because it is required.
    document->cleanOptionalFunctionParameter();
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("=SUM(1)+MAX(number1)"));
}

// Long rectangles are walked in shares; what each share meets counts once, wherever it lies.
TEST(SelectionSummary, WholeColumnsOfALongSheetAgreeWithTheCellsWherever)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Long"));
    sheet->setMaxRows(35999);
    sheet->setMaxColumns(3);
    for (int row = 0; row < 36000; ++row)
        sheet->setCellContent(QStringLiteral("1"), 0, row);
    // The two odd cells lie far down and far apart, at 20001 and 35990, so a summary that looked
    // only at the start of the column would miss them.
    sheet->setCellLocked(false, 0, 35990);
    QFont bold = sheet->styleAtColumnIndex(0, 0)->font();
    bold.setBold(true);
    sheet->setCellFont(bold, 0, 20001);
    // The locks are the different values found, in the order in which they were met, and styles is
    // the number of different styles.
    struct Case {
        _TSPoint from, to;
        QList<bool> locks;
        int bold;
        int styles;
    };
    const int last = sheet->maxRows();
    // The rectangles are cut around the odd cells: 0 to 20000 stops just before the bold one,
    // 20001 holds nothing else, and from 25000 on only the unlocked one is left. That last range
    // still counts one style, so unlocking a cell does not give it a style of its own.
    for (const Case& c : {
             Case{{0, -1}, {0, last}, {true, false}, V::Mixed, 2},
             Case{{0, 0}, {0, 20000}, {true}, V::Off, 1},
             Case{{0, 20001}, {0, 20001}, {true}, V::On, 1},
             Case{{0, 25000}, {0, last}, {true, false}, V::Off, 1},
             // Columns B to D hold no cells: locked, in the sheet's style.
             Case{{1, -1}, {3, last}, {true}, V::Off, 1},
             Case{{-1, -1}, {3, last}, {true, false}, V::Mixed, 2},
         }) {
        SCOPED_TRACE(testing::Message() << c.from.column << "," << c.from.row << " " << c.to.column << "," << c.to.row);
        const PLSelectionSummary summary(sheet.get(), c.from, c.to);
        EXPECT_EQ(summary.lockFlags(), c.locks);
        EXPECT_EQ(summary.bold(), c.bold);
        EXPECT_EQ(summary.styles().size(), c.styles);
        EXPECT_FALSE(summary.coversMergedCell());
    }
    // Merges C6:D7. Column D alone holds just the right half of the block and must still report
    // it, while A:B does not touch it.
    sheet->mergeCellsFrom({2, 5}, {3, 6}, {2, 5});
    EXPECT_TRUE(PLSelectionSummary(sheet.get(), {-1, -1}, {3, last}).coversMergedCell());
    EXPECT_TRUE(PLSelectionSummary(sheet.get(), {3, -1}, {3, last}).coversMergedCell());
    EXPECT_FALSE(PLSelectionSummary(sheet.get(), {0, -1}, {1, last}).coversMergedCell());
    sheet->close();
}

// A rectangle as wide as the sheet is answered from what each row keeps of its cells: every
// kind of edit to a row must show in the next summary.
TEST(SelectionSummary, WideRangesFollowTheEditsOfTheirRows)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Wide"));
    sheet->setMaxRows(999);
    sheet->setMaxColumns(3);
    for (int row = 0; row < 1000; ++row)
        for (int column = 0; column < 4; ++column)
            sheet->setCellContent(QStringLiteral("1"), column, row);
    const int last = sheet->maxRows();
    QFont bold = sheet->styleAtColumnIndex(0, 0)->font();
    bold.setBold(true);
    // The steps build on each other: the values of a step describe the sheet after all edits up to
    // that one, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> edit;
        QList<bool> locks;
        int bold;
        int styles;
        bool merged;
    };
    for (const Step& step : {
             Step{"as filled", [] {}, {true}, V::Off, 1, false},
             Step{"one cell unlocked", [&] { sheet->setCellLocked(false, 2, 700); }, {true, false}, V::Off, 1, false},
             Step{"one cell bold", [&] { sheet->setCellFont(bold, 1, 300); }, {true, false}, V::Mixed, 2, false},
             Step{"both undone", [&] {
                      // Takes both edits back on the cells themselves instead of through the
                      // sheet, so what a row keeps has to follow that path too. The bold cell gets
                      // the very style of A1 again, which brings the count back to one.
                      sheet->cellAtColumnIndex(2, 700)->setLocked(true);
                      sheet->cellAtColumnIndex(1, 300)->setStyle(sheet->styleAtColumnIndex(0, 0));
                  }, {true}, V::Off, 1, false},
             Step{"a block merged", [&] { sheet->mergeCellsFrom({1, 10}, {2, 11}, {1, 10}); }, {true}, V::Off, 1, true},
             Step{"the block split", [&] { sheet->splitMergedCellAtColumnIndex(1, 10); }, {true}, V::Off, 1, false},
             Step{"a cell cleared away", [&] { sheet->removeCellAtColumnIndex(3, 999); }, {true}, V::Off, 1, false},
             Step{"a bold column", [&] {
                      // D1000 was removed in the step before and so takes its style from the
                      // column, while the other cells of D keep their own. That one place makes
                      // bold mixed and adds the second style.
                      auto style = makeRef<TSStyle>(sheet->styleAtColumnIndex(3, 999));
                      style->setFont(bold);
                      sheet->columnAtIndex(3)->setStyle(style.get());
                  }, {true}, V::Mixed, 2, false},
         }) {
        SCOPED_TRACE(step.what);
        step.edit();
        // The whole sheet, the same area given by its cells, and the whole rows from index 200 on.
        // The edits at rows 300, 700 and 999 lie in all three, but the merged block at rows 10 and
        // 11 lies above the third, hence the test on from.row.
        for (const _TSPoint from : {_TSPoint{-1, -1}, _TSPoint{0, 0}, _TSPoint{-1, 200}}) {
            const PLSelectionSummary summary(sheet.get(), from, {3, last});
            EXPECT_EQ(summary.lockFlags(), step.locks);
            EXPECT_EQ(summary.bold(), step.bold);
            EXPECT_EQ(summary.styles().size(), step.styles);
            EXPECT_EQ(summary.coversMergedCell(), step.merged && from.row < 10);
        }
    }
    sheet->close();
}

TEST_F(MenuDocumentTest, TheFunctionBrowserFiltersByCategoryAndDescriptionAndInserts)
{
    PLFormulaController* browser = PLFormulaController::sharedInstance();
    action("showFunctionBrowser")->trigger();
    ASSERT_TRUE(browser->isVisible());
    // With no function chosen there is nothing to insert or describe.
    EXPECT_FALSE(browser->okButton()->isEnabled());
    EXPECT_TRUE(browser->descriptionField()->toPlainText().isEmpty());
    // Picks the category by its visible name, as a user would; a name that is not in the list
    // would leave the pop-up without a choice.
    auto choose = [browser](const char* category) {
        browser->categoryPopUp()->setCurrentIndex(browser->categoryPopUp()->findText(QString::fromLatin1(category)));
    };
    choose("All Functions");
    EXPECT_EQ(browser->functions().size(), PLFunctionCommands::functionsForCategory(-1).size());
    EXPECT_TRUE(std::is_sorted(browser->functions().begin(), browser->functions().end()));

    // "cosine" is in descriptions only; the search keeps applying when the category changes.
    browser->searchField()->setText(QStringLiteral("CoSiNe"));
    EXPECT_EQ(browser->functions(), (QStringList{QStringLiteral("ACOS"), QStringLiteral("ACOSH"), QStringLiteral("COS"), QStringLiteral("COSH")}));
    choose("Statistical");
    EXPECT_TRUE(browser->functions().isEmpty());
    // The same word finds one function in each of two categories, so the results show that the
    // search and the category are applied together.
    browser->searchField()->setText(QStringLiteral("criterion"));
    EXPECT_EQ(browser->functions(), (QStringList{QStringLiteral("COUNTIF")}));
    choose("Mathematical");
    EXPECT_EQ(browser->functions(), (QStringList{QStringLiteral("SUMIF")}));
    // An empty search must let the whole category through again.
    browser->searchField()->clear();
    EXPECT_EQ(browser->functions(), PLFunctionCommands::functionsForCategory(0x1));

    // A function without parameters shows "none" under its arguments.
    const QString pi = QTextDocumentFragment::fromHtml(browser->descriptionText(QStringLiteral("PI"))).toPlainText();
    EXPECT_TRUE(pi.contains(QStringLiteral("Returns the value of pi.")));
    EXPECT_TRUE(pi.contains(QStringLiteral("Syntax: =PI()"))) << pi.toStdString();
    EXPECT_TRUE(pi.contains(QStringLiteral("Arguments: none")));

    view()->setSelectionTo({2, 3});
    // Rows of the table follow the order of functions(), so the index in that list is the row to
    // select.
    browser->functionTable()->setCurrentRow(int(browser->functions().indexOf(QStringLiteral("ROUND"))));
    EXPECT_TRUE(browser->okButton()->isEnabled());
    EXPECT_TRUE(browser->descriptionField()->toPlainText().startsWith(QStringLiteral("ROUND")));
    // OK closes the browser and starts the input in C4, the cell selected above, with the
    // parameter names as text.
    browser->okButton()->click();
    EXPECT_FALSE(browser->isVisible());
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("=ROUND(number;decimals)"));
}
