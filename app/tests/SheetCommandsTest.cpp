/*
 * Runs the sheet commands of a document window, such as insert, delete, rename, duplicate, move,
 * lock and resize, and checks the workbook, the panes, their sheet pop-ups and the undo manager. A
 * command is chosen by its menu name; if it asks something, the test finds the dialog, fills it in
 * and closes it, while alerts go to a hook that records them. noteEventEnded() closes the undo
 * step of what was done so far, so it has to follow a direct change that should be undone by
 * itself. Several tests repeat undo and redo, as a sheet taken out has to come back as the same
 * object.
 */
#include "AppTestSupport.h"
#include "QtTestPrinters.h"

#include "NotificationCenter.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLMainMenu.h"
#include "PLNameDialog.h"
#include "PLSheetCommands.h"
#include "PLSheetSizeController.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSDocument.h"
#include "TSNotifications.h"
#include "TSClipView.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <cmath>

namespace {

class SheetCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(3);
        workbook = document->document();
        // Answers the alerts in place of a user. Each one is recorded in shown, so a test can tell
        // that a command was refused and with which words.
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            shown.append(content);
            return alertAnswer;
        });
    }

    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    UndoManager* undo() const { return document->undoManager(); }
    TSSheet* at(int index) const { return workbook->sheetAtIndex(index); }
    QStringList names() const
    {
        QStringList list;
        for (const Ref<TSSheet>& sheet : workbook->sheets())
            list.append(sheet->name());
        return list;
    }
    void choose(const char* command) { chooseMenuItem(document, command); }
    void settle()
    {
        // Several rounds, as handling one event may post another; the undo step is closed only
        // when the effects of the answer are in.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        document->noteEventEnded();
    }
    template <typename Dialog>
    Dialog* dialog()
    {
        Dialog* found = nullptr;
        // Looked up anew at each poll, since the dialog may be made only after the command has
        // returned. Hidden ones do not end the wait.
        waitFor([&] { return (found = document->mainWindow()->findChild<Dialog*>()) != nullptr && found->isVisible(); });
        return found;
    }
    // The name dialog of a command, answered with a name and a button.
    QString answerName(const char* command, const QString& name, int code = PLNameDialog::Ok)
    {
        choose(command);
        // Without a dialog, the text returned matches no proposal, so the comparison in the caller
        // fails instead of a null pointer being used.
        PLNameDialog* asked = dialog<PLNameDialog>();
        if (!asked)
            return QStringLiteral("<no dialog>");
        const QString proposed = asked->name();
        asked->nameTextField()->setText(name);
        asked->done(code);
        settle();
        return proposed;
    }
    void undoStep() { AppTest::undoStep(document); }
    void redoStep() { AppTest::redoStep(document); }
    // A second pane, below the first one, which stays active.
    PLEditViewController* split()
    {
        PLEditViewController* first = document->editViewController();
        document->splitViewHorizontal();
        for (PLEditViewController* pane : document->editViewControllers())
            if (pane != first)
                return pane;
        return nullptr;
    }

    PLDocument* document = nullptr;
    TSDocument* workbook = nullptr;
    QList<PLAlert::Content> shown;
    int alertAnswer = PLAlert::Default;
};

} // namespace

TEST_F(SheetCommandsTest, InsertProposesAFreeNameAndTheWorkbookFreesATypedOne)
{
    at(2)->setName(QStringLiteral("Sheet3"));
    // Two sheets are left, named Sheet1 and Sheet3, so counting the sheets and adding one would
    // propose a name in use.
    PLSheetCommands::removeSheet(document, at(1));
    document->noteEventEnded();
    undo()->removeAllActions();
    ASSERT_EQ(names(), (QStringList{"Sheet1", "Sheet3"}));
    document->setCurrentSheet(at(0));
    PLEditViewController* second = split();

    // "Sheet3" is taken, so the proposal is the next free number; a typed name another
    // sheet has is made free, not refused.
    EXPECT_EQ(answerName("insertSheet", QStringLiteral("  Sheet1 ")), QStringLiteral("Sheet4"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet4", "Sheet3"}));
    EXPECT_EQ(document->currentSheet(), at(1));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Sheet \"Sheet4\""));
    EXPECT_EQ(document->editViewController()->sheetsPopUp()->itemText(1), QStringLiteral("Sheet4"));
    // Held here because undo takes the sheet out of the workbook, and the pointer is still needed
    // to ask the panes for its view.
    Ref<TSSheet> inserted(at(1));
    EXPECT_NE(second->viewForSheet(inserted.get()), nullptr);
    EXPECT_EQ(second->sheetsPopUp()->itemText(1), QStringLiteral("Sheet4"));
    EXPECT_EQ(second->currentSheet(), at(0));

    undoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet3"}));
    EXPECT_EQ(document->currentSheet(), at(0));
    EXPECT_EQ(second->viewForSheet(inserted.get()), nullptr);
    EXPECT_EQ(second->sheetsPopUp()->count(), 2);
    EXPECT_EQ(undo()->redoActionName(), QStringLiteral("Insert Sheet \"Sheet4\""));
    redoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet4", "Sheet3"}));
    EXPECT_EQ(document->currentSheet()->name(), QStringLiteral("Sheet4"));

    // Cancel inserts nothing.
    answerName("insertSheet", QStringLiteral("Other"), PLNameDialog::Cancel);
    EXPECT_EQ(workbook->count(), 3);
}

// Undo, redo and undo again: the deleted sheet keeps its cells every time.
TEST_F(SheetCommandsTest, DeleteMovesEveryPaneToTheNeighbourAndUndoBringsTheSheetBackWhole)
{
    at(1)->setCellContent(QStringLiteral("kept"), 2, 3);
    document->setCurrentSheet(at(1));
    PLEditViewController* second = split();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->currentSheet(), at(1));
    document->noteEventEnded();
    Ref<TSSheet> deleted(at(1));

    choose("deleteSheet");
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet3"}));
    EXPECT_EQ(document->currentSheet(), at(1));
    EXPECT_EQ(second->currentSheet(), at(1));
    EXPECT_EQ(second->viewForSheet(deleted.get()), nullptr);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Sheet \"Sheet2\""));

    // The second round tests that redo has kept the sheet whole for the undo after it, and not
    // just the first deletion.
    for (int round = 0; round < 2; ++round) {
        undoStep();
        ASSERT_EQ(names(), (QStringList{"Sheet1", "Sheet2", "Sheet3"})) << round;
        // The same object has to come back, not a copy: viewForSheet() is asked for its views by
        // this pointer.
        EXPECT_EQ(at(1), deleted.get());
        EXPECT_EQ(document->currentSheet(), deleted.get());
        EXPECT_EQ(at(1)->cellContentAtColumnIndex(2, 3), QStringLiteral("kept")) << round;
        EXPECT_NE(second->viewForSheet(deleted.get()), nullptr);
        EXPECT_EQ(second->sheetsPopUp()->count(), 3);
        redoStep();
        EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet3"})) << round;
        EXPECT_EQ(document->currentSheet()->name(), QStringLiteral("Sheet3"));
    }

    // The last sheet gives way to the one before it.
    document->setCurrentSheet(at(1));
    choose("deleteSheet");
    EXPECT_EQ(document->currentSheet(), at(0));
    // One sheet is left: the alert, and nothing deleted.
    choose("deleteSheet");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Delete Sheet"));
    EXPECT_EQ(shown[0].message, QStringLiteral("A document must contain at least one sheet!\n\nInsert a new sheet first."));
    EXPECT_EQ(workbook->count(), 1);
}

TEST_F(SheetCommandsTest, SheetPopUpShowsNamesWholeUpToItsMaximumWidth)
{
    QComboBox* popUp = document->editViewController()->sheetsPopUp();
    // The style draws the label in the edit field, a pixel in from each side, and clips the rest.
    const auto labelWidth = [popUp] {
        // The option is filled in from the pop-up itself, so the style works out the edit field
        // for its real size and frame.
        QStyleOptionComboBox option;
        option.initFrom(popUp);
        option.frame = popUp->hasFrame();
        option.editable = popUp->isEditable();
        const QRect field = popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp);
        return field.width() - 2;
    };
    // whole tells whether the name has to fit; otherwise the pop-up has to stop at 240 pixels and
    // cut the label.
    struct Case {
        const char* name;
        bool whole;
    };
    const Case cases[] = {
        {"Summary", true},
        {"MMMMMMM", true},
        {"Quarterly figures 2024 A", true},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        answerName("renameSheet", name);
        ASSERT_EQ(at(0)->name(), name);
        EXPECT_EQ(popUp->currentText(), name);
        // Measured in the pop-up's own font, so the expectation holds on systems with other fonts.
        const int needed = popUp->fontMetrics().horizontalAdvance(name);
        if (c.whole) {
            EXPECT_GE(labelWidth(), needed) << c.name;
        } else {
            EXPECT_LT(labelWidth(), needed) << c.name;
            EXPECT_EQ(popUp->width(), 240) << c.name;
        }
    }
    // Back to short names, the pop-up shrinks again.
    answerName("renameSheet", QStringLiteral("S"));
    EXPECT_LT(popUp->width(), 240);
    EXPECT_GE(labelWidth(), popUp->fontMetrics().horizontalAdvance(QStringLiteral("S")));
}

TEST_F(SheetCommandsTest, RenameRefusesTakenAndBlankNamesAndNamesTheStepShortly)
{
    struct Case {
        const char* typed;
        const char* message; // null: renamed
    };
    // Blanks are trimmed before names are compared, hence "Sheet2" in the first message, and case
    // does not count. "sheet1" is refused even though the only sheet it collides with is the one
    // being renamed; the exact own name passes silently. A blank name is quoted as it was typed.
    const Case cases[] = {
        {" Sheet2", "There is already a sheet named \"Sheet2\" in this document!"},
        {"sheet1", "There is already a sheet named \"sheet1\" in this document!"},
        {"  \n", "This sheet name \"  \n\" is not valid!"},
        {"Sheet1", nullptr}, // its own name: nothing to do
    };
    for (const Case& c : cases) {
        shown.clear();
        answerName("renameSheet", QString::fromUtf8(c.typed));
        EXPECT_EQ(at(0)->name(), QStringLiteral("Sheet1")) << c.typed;
        if (c.message) {
            ASSERT_EQ(shown.size(), 1) << c.typed;
            EXPECT_EQ(shown[0].title, QStringLiteral("Rename sheet"));
            EXPECT_EQ(shown[0].message, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
    // Neither a refusal nor the unchanged name may leave a step to undo.
    EXPECT_FALSE(undo()->canUndo());

    PLEditViewController* second = split();
    const QString longName = QStringLiteral("Quarterly figures 2024 A"); // 24 characters
    EXPECT_EQ(answerName("renameSheet", QStringLiteral(" ") + longName), QStringLiteral("Sheet1"));
    EXPECT_EQ(at(0)->name(), longName);
    // The name is cut after 20 characters, "Quarterly figures 20", and three dots follow; the
    // sheet itself keeps all 24.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rename to Quarterly figures 20..."));
    EXPECT_EQ(second->sheetsPopUp()->itemText(0), longName);
    undoStep();
    EXPECT_EQ(at(0)->name(), QStringLiteral("Sheet1"));
    EXPECT_EQ(document->editViewController()->sheetsPopUp()->itemText(0), QStringLiteral("Sheet1"));
    redoStep();
    EXPECT_EQ(at(0)->name(), longName);
}

TEST_F(SheetCommandsTest, ADuplicateOpensAsItsSourceWasShownAndItsLaterEditsSurviveUndoAndRedo)
{
    TSSheet* source = at(0);
    source->setCellContent(QStringLiteral("7"), 0, 0);
    PLEditViewController* pane = document->editViewController();
    PLEditView* view = document->editView();
    // Puts the source in a state that can be recognised in the copy: zoom, mode, selected range,
    // current cell inside it and scroll offset.
    pane->setScaleFactor(1.5f);
    view->setMode(1);
    view->setSelectionFrom({1, 2}, {3, 5});
    view->selection()->setCurrent({2, 4});
    view->setMode(0);
    pane->sheetScrollView()->scrollToPoint({150.0f, 300.0f});
    view->setMode(1);
    // Read back after the last change of mode and not taken from the numbers asked for, since this
    // is the offset the duplicate has to take over.
    const TSPointF scrolled = pane->sheetScrollView()->contentOffset();
    PLEditViewController* second = split();
    document->noteEventEnded();

    // The proposal is the source's own name, which is taken.
    EXPECT_EQ(answerName("duplicateSheet", QStringLiteral("sheet1")), QStringLiteral("Sheet1"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Duplicate sheet"));
    EXPECT_EQ(workbook->count(), 3);

    answerName("duplicateSheet", QStringLiteral("Copy"));
    ASSERT_EQ(names(), (QStringList{"Sheet1", "Copy", "Sheet2", "Sheet3"}));
    TSSheet* copy = at(1);
    EXPECT_EQ(document->currentSheet(), copy);
    EXPECT_EQ(copy->cellContentAtColumnIndex(0, 0), QStringLiteral("7"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Duplicate Sheet \"Sheet1\""));
    PLEditView* shownCopy = document->editView();
    EXPECT_EQ(shownCopy->sheet(), copy);
    EXPECT_EQ(shownCopy->mode(), 1);
    EXPECT_EQ(shownCopy->selection()->from(), (_TSPoint{1, 2}));
    EXPECT_EQ(shownCopy->selection()->to(), (_TSPoint{3, 5}));
    EXPECT_EQ(shownCopy->selection()->current(), (_TSPoint{2, 4}));
    EXPECT_FLOAT_EQ(pane->scaleFactor(), 1.5f);
    EXPECT_EQ(pane->sheetScrollView()->contentOffset(), scrolled);
    EXPECT_NE(second->viewForSheet(copy), nullptr);

    // A step of its own on top of the duplication, so two undos are needed to get rid of the copy.
    copy->setCellContent(QStringLiteral("edited"), 4, 4);
    document->noteEventEnded();
    undoStep();
    undoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet2", "Sheet3"}));
    EXPECT_EQ(document->currentSheet(), source);
    EXPECT_EQ(second->viewForSheet(copy), nullptr);
    redoStep();
    redoStep();
    ASSERT_EQ(names(), (QStringList{"Sheet1", "Copy", "Sheet2", "Sheet3"}));
    // Redo has to put back the very sheet undo took out. The edit's step works on that object, and
    // a fresh copy would come back without "edited".
    EXPECT_EQ(at(1), copy);
    EXPECT_EQ(copy->cellContentAtColumnIndex(4, 4), QStringLiteral("edited"));
}

// The fixed pane of a frozen split works on the scrolling pane's selection, of a new sheet too.
TEST_F(SheetCommandsTest, ASheetInsertedUnderFrozenHeadersSharesOneSelection)
{
    document->freezeColumnHeader();
    ASSERT_TRUE(document->isFreezedSplit());
    // The reference returned by newSheet() lives only until the end of this statement, so the
    // workbook has to hold the sheet from then on. Index 1 puts it after the first sheet.
    PLSheetCommands::insertNewSheet(document, PLSheetCommands::newSheet(workbook).get(), 1);
    document->noteEventEnded();
    TSSheet* added = at(1);
    ASSERT_EQ(document->editViewControllers().size(), 2);
    PLEditView* top = document->editViewControllers()[0]->viewForSheet(added);
    PLEditView* bottom = document->editViewControllers()[1]->viewForSheet(added);
    ASSERT_TRUE(top && bottom);
    // The same object is wanted, not two that are equal, so a selection made in one pane is there
    // in the other at once.
    EXPECT_EQ(top->selection(), bottom->selection());
}

TEST_F(SheetCommandsTest, MovingCountsPlacesBeforeTheSheetIsTakenOut)
{
    PLSheetCommands::insertNewSheet(document, PLSheetCommands::newSheet(workbook).get(), 3);
    document->noteEventEnded();
    ASSERT_EQ(names(), (QStringList{"Sheet1", "Sheet2", "Sheet3", "Sheet4"}));
    TSSheet* shownSheet = document->currentSheet();
    // Place 3 means before Sheet4 while Sheet1 is still counted. Taking Sheet1 out shifts the rest
    // down by one, so it ends at index 2.
    PLSheetCommands::moveSheetFromIndex(document, 0, 3);
    document->noteEventEnded();
    EXPECT_EQ(names(), (QStringList{"Sheet2", "Sheet3", "Sheet1", "Sheet4"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move Sheet \"Sheet1\""));
    EXPECT_EQ(document->currentSheet(), shownSheet);
    EXPECT_EQ(document->editViewController()->sheetsPopUp()->itemText(2), QStringLiteral("Sheet1"));
    undoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet1", "Sheet2", "Sheet3", "Sheet4"}));
    redoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet2", "Sheet3", "Sheet1", "Sheet4"}));
    // Towards the front nothing before the target shifts, so place 0 is index 0 in the end as
    // well.
    PLSheetCommands::moveSheetFromIndex(document, 3, 0);
    document->noteEventEnded();
    EXPECT_EQ(names(), (QStringList{"Sheet4", "Sheet2", "Sheet3", "Sheet1"}));
    undoStep();
    EXPECT_EQ(names(), (QStringList{"Sheet2", "Sheet3", "Sheet1", "Sheet4"}));
}

TEST_F(SheetCommandsTest, LockAndDynamicSizeToggleWithTheirNames)
{
    TSSheet* sheet = document->currentSheet();
    // Set to off first, so that choosing the command below can only turn it on.
    sheet->setDynamicSize(false);
    document->noteEventEnded();
    choose("sheetLocked");
    EXPECT_TRUE(sheet->isLocked());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Sheet locked"));
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(action("sheetSize")->isEnabled());
    EXPECT_FALSE(action("renameSheet")->isEnabled());
    // Locking protects the sheet itself; adding another one does not touch it and stays possible.
    EXPECT_TRUE(action("insertSheet")->isEnabled());
    choose("sheetLocked");
    EXPECT_FALSE(sheet->isLocked());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Sheet unlocked"));
    choose("sheetDynamicSize");
    EXPECT_TRUE(sheet->isDynamicSize());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Sheet Dynamic Size"));
    undoStep();
    EXPECT_FALSE(sheet->isDynamicSize());
}

TEST_F(SheetCommandsTest, TheSizeDialogCountsUsedLinesAndWarnsInRed)
{
    TSSheet* sheet = document->currentSheet();
    // These are the highest indexes and not counts: 25 stands for 26 columns and 255 for 256 rows,
    // the numbers the dialog shows further down.
    ASSERT_EQ(sheet->maxColumns(), 25);
    ASSERT_EQ(sheet->maxRows(), 255);
    PLSheetSizeController empty;
    empty.setSheet(sheet);
    EXPECT_EQ(empty.textColumnsUsed()->text(), QStringLiteral("0 used"));
    EXPECT_EQ(empty.textRowsUsed()->text(), QStringLiteral("0 used"));
    // With nothing in the sheet even a size of one by one cuts no cell off, so no warning appears.
    empty.setColumns(1);
    empty.setRows(1);
    EXPECT_EQ(empty.columnsTextColor(), QColor(Qt::black));
    EXPECT_EQ(empty.rowsTextColor(), QColor(Qt::black));

    // Column index 10 and row index 120 make 11 columns and 121 rows used.
    sheet->setCellContent(QStringLiteral("x"), 10, 120);
    PLSheetSizeController used;
    used.setSheet(sheet);
    EXPECT_EQ(used.columns(), 26);
    EXPECT_EQ(used.rows(), 256);
    EXPECT_EQ(used.columnsUsedTextField()->value(), 26);
    EXPECT_EQ(used.textColumnsUsed()->text(), QStringLiteral("11 used"));
    EXPECT_EQ(used.textRowsUsed()->text(), QStringLiteral("121 used"));
    // 11 is the smallest count that still holds the used column, so the warning starts at 10.
    used.columnsUsedTextField()->setValue(11);
    EXPECT_EQ(used.columnsTextColor(), QColor(Qt::black));
    used.columnsUsedTextField()->setValue(10);
    EXPECT_EQ(used.columns(), 10);
    EXPECT_EQ(used.columnsTextColor(), QColor(Qt::red));
    EXPECT_EQ(used.columnsUsedTextField()->palette().color(QPalette::Text), QColor(Qt::red));
    used.rowsUsedTextField()->setValue(120);
    EXPECT_EQ(used.rowsTextColor(), QColor(Qt::red));
    // A field without a count keeps the dialog open.
    used.rowsUsedTextField()->findChild<QLineEdit*>()->setText(QString());
    // ok() must not close the dialog here, seen by the result still at 0; with 300 typed in it
    // closes with 1.
    used.ok();
    EXPECT_EQ(used.result(), 0);
    used.rowsUsedTextField()->findChild<QLineEdit*>()->setText(QStringLiteral("300"));
    used.ok();
    EXPECT_EQ(used.result(), 1);
    EXPECT_EQ(used.rows(), 300);
}

// One undo brings back the size, the cut-off cells and the selection.
TEST_F(SheetCommandsTest, ShrinkingClampsTheSelectionAndOneUndoRestoresEverything)
{
    TSSheet* sheet = document->currentSheet();
    // Three cells around the new edge of 5 columns and 20 rows: H40 lies outside both ways, F3
    // just past the columns, and E20 is the last cell that stays.
    sheet->setCellContent(QStringLiteral("far"), 7, 39);    // H40
    sheet->setCellContent(QStringLiteral("right"), 5, 2);   // F3
    sheet->setCellContent(QStringLiteral("inside"), 4, 19); // E20
    PLEditView* view = document->editView();
    view->setSelectionFrom({1, 2}, {7, 39});
    // G30 lies outside the new size, so the current cell has to be clamped as well: to {4, 19},
    // which is E20.
    view->selection()->setCurrent({6, 29});
    document->noteEventEnded();

    choose("sheetSize");
    PLSheetSizeController* asked = dialog<PLSheetSizeController>();
    ASSERT_TRUE(asked);
    // Typed as a user types them, confirmed with Return.
    QTest::keyClick(asked->columnsUsedTextField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(asked->columnsUsedTextField(), QStringLiteral("5"));
    QTest::keyClick(asked->columnsUsedTextField(), Qt::Key_Tab);
    QTest::keyClick(asked->rowsUsedTextField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(asked->rowsUsedTextField(), QStringLiteral("20"));
    QTest::keyClick(asked->rowsUsedTextField(), Qt::Key_Return);
    settle();
    // Counts typed as 5 and 20 are stored as the highest indexes 4 and 19.
    EXPECT_EQ(sheet->maxColumns(), 4);
    EXPECT_EQ(sheet->maxRows(), 19);
    EXPECT_EQ(view->selection()->string(), QStringLiteral("B3:E20"));
    EXPECT_EQ(view->selection()->current(), (_TSPoint{4, 19}));
    EXPECT_EQ(sheet->cellAtColumnIndex(4, 19) != nullptr, true);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Sheet Size"));

    // Undone while another sheet is shown: the resized sheet comes first.
    document->setCurrentSheet(at(1));
    // The second round checks that a redo keeps enough for another undo to restore the cells and
    // the selection.
    for (int round = 0; round < 2; ++round) {
        undoStep();
        EXPECT_EQ(document->currentSheet(), sheet);
        EXPECT_EQ(sheet->maxColumns(), 25);
        EXPECT_EQ(sheet->maxRows(), 255);
        EXPECT_EQ(sheet->cellContentAtColumnIndex(7, 39), QStringLiteral("far")) << round;
        EXPECT_EQ(sheet->cellContentAtColumnIndex(5, 2), QStringLiteral("right"));
        EXPECT_EQ(document->editView()->selection()->string(), QStringLiteral("B3:H40"));
        EXPECT_EQ(document->editView()->selection()->current(), (_TSPoint{6, 29}));
        redoStep();
        EXPECT_EQ(sheet->maxColumns(), 4);
        EXPECT_EQ(sheet->maxRows(), 19);
        EXPECT_EQ(sheet->cellContentAtColumnIndex(4, 19), QStringLiteral("inside"));
        EXPECT_EQ(document->editView()->selection()->string(), QStringLiteral("B3:E20"));
    }

    // Whole rows stay whole rows; Cancel and unchanged counts change nothing.
    view->setSelectionFrom({-1, 4}, {sheet->maxColumns(), 8});
    PLSheetCommands::setSheetSize(document, sheet, {2, 19});
    document->noteEventEnded();
    EXPECT_EQ(view->selection()->from(), (_TSPoint{-1, 4}));
    EXPECT_EQ(view->selection()->to(), (_TSPoint{2, 8}));
    // Counted to show that neither a cancelled dialog nor one confirmed without a change adds a
    // step.
    const std::size_t steps = undo()->undoGroupCount();
    choose("sheetSize");
    ASSERT_TRUE(asked = dialog<PLSheetSizeController>());
    asked->reject();
    settle();
    choose("sheetSize");
    ASSERT_TRUE(asked = dialog<PLSheetSizeController>());
    asked->okButton()->click();
    settle();
    EXPECT_EQ(undo()->undoGroupCount(), steps);
    EXPECT_EQ(sheet->maxColumns(), 2);
}

// Input under way in a view whose selection holds no cell (the current cell cleared, as
// graphics are selected): deleting the sheet aborts the input and scrolls nowhere, in page
// layout too, instead of walking the lines up to the not-found index.
TEST_F(SheetCommandsTest, DeletingASheetWhileTypingWithoutACurrentCellEndsAtOnce)
{
    // Each pass deletes a sheet, so the three sheets of the fixture leave one over after both
    // modes; the last one could not be deleted.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        PLEditView* view = document->editView();
        view->setMode(mode);
        view->setSelectionTo({2, 5});
        document->beginInput(nullptr);
        ASSERT_TRUE(document->isInputRunning());
        // Comes after beginInput(), so that the input is running while the selection no longer has
        // a current cell.
        view->clearSelection();
        ASSERT_TRUE(view->selection()->isEmpty());
        const qsizetype before = workbook->sheets().size();
        choose("deleteSheet");
        EXPECT_EQ(workbook->sheets().size(), before - 1);
        EXPECT_FALSE(document->isInputRunning());
    }
}

// Ctrl+Page Up from a sheet scrolled down: the sheet shown draws its own rows, in its grid and
// its row header alike, at once and not after the next scroll; back on the other sheet, its
// rows and header are where they were left.
TEST_F(SheetCommandsTest, ASheetShownAgainShowsItsOwnRowsInItsHeader)
{
    document->nextSheet();
    // One scroll view serves the sheets of the pane in turn, so its offset and its header have to
    // be set anew at each change.
    TSScrollView* scroll = document->editViewController()->sheetScrollView();
    const float down = document->editView()->yPointForRow(40);
    // The header's clip view counts in pixels, the zoom times the screen's scale a point.
    const float downInHeader = std::round(down * scroll->pixelScale());
    scroll->scrollToPoint({0.0f, down});
    ASSERT_EQ(scroll->contentOffset().y, down);
    ASSERT_NE(scroll->rowHeaderClipView(), nullptr);
    EXPECT_EQ(scroll->rowHeaderClipView()->bounds().y, downInHeader);

    document->previousSheet();
    EXPECT_EQ(document->currentSheet(), at(0));
    EXPECT_EQ(scroll->contentOffset().y, 0.0f) << "a sheet not shown before starts at its top";
    EXPECT_EQ(scroll->rowHeaderClipView()->bounds().y, 0.0f);

    document->nextSheet();
    EXPECT_EQ(scroll->contentOffset().y, down);
    EXPECT_EQ(scroll->rowHeaderClipView()->bounds().y, downInHeader);
}

// A deleted sheet lives on in the undo step that brings it back; once the document closes
// with the step never undone, the sheet is closed, so that a chart on it drawing its own
// cells (which holds it) lets it go.
TEST_F(SheetCommandsTest, ADeletedSheetWithAChartIsClosedWhenItsUndoStepGoes)
{
    TSSheet* deleted = at(0);
    deleted->setCellContent(QStringLiteral("4"), 0, 0);
    {
        // In a block of its own, so the test's reference to the chart is gone afterwards and does
        // not keep it alive.
        Ref<TSChart> chart = makeRef<TSChart>();
        chart->setFrame({20, 20, 120, 90});
        // The data range names cell A1 of the sheet the chart stands on. Sheet and chart thus hold
        // each other, and reference counts alone would never free them.
        chart->setChartDataRange(makeRef<TSChartDataRange>(deleted, 0, 0, 0, 0).get());
        deleted->addGraphicObject(chart.get());
    }
    document->noteEventEnded();
    int closed = 0;
    QObject probe;
    // Listens to this sheet alone. The notification can report other changes too, so only those
    // marked "closed" are counted.
    NotificationCenter::defaultCenter().addObserver(&probe, TSNotification::SheetChanged, deleted, [&closed](const Notification& n) {
        if (n.userInfo.value(TSUserInfo::Changed).toString() == QStringLiteral("closed"))
            ++closed;
    });
    choose("deleteSheet");
    // Out of the workbook, the sheet is kept by its undo step, which is why the bare pointer can
    // still be used below.
    ASSERT_EQ(deleted->document(), nullptr);
    // Undone and done again, it stays whole meanwhile.
    undoStep();
    EXPECT_EQ(deleted->graphicObjects().size(), 1);
    redoStep();
    EXPECT_EQ(deleted->graphicObjects().size(), 1);
    EXPECT_EQ(closed, 0);

    closeAllDocuments();
    // From here on the sheet's pointer is no longer used, as closing the documents may have freed
    // it; the counter is what tells.
    EXPECT_EQ(closed, 1);
    // The observer refers to probe and closed, both local, and so has to go before they do.
    NotificationCenter::defaultCenter().removeObserver(&probe);
}
