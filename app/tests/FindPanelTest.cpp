/*
 * Runs the shared find and replace panel against a document with two sheets. Tests fill cells, set
 * the fields and options, call the panel's commands and compare the sheet, cell and selected text
 * reached, the result message, and the undo history. A find leaves the match selected in a running
 * cell editor, so tests end that input before they move the current cell or read what a replace
 * left in the editor. The panel outlives a single test, so the fixture resets its options before
 * each one and hides it afterwards.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFindCommands.h"
#include "PLFindController.h"
#include "PLTextField.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QTabWidget>

namespace {

class FindPanelTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(2);
        first = document->document()->sheetAtIndex(0);
        second = document->document()->sheetAtIndex(1);
        // The shared panel still carries the state of the previous test, so it is pointed at this
        // document and its tab, scope, case and wrap options go back to a known start.
        panel().setCurrentDocument(document);
        panel().tabView()->setCurrentIndex(0);
        panel().findInPopUp()->setCurrentIndex(0);
        panel().matchCase()->setChecked(false);
        panel().repeat()->setChecked(true);
    }
    void TearDown() override
    {
        panel().hide();
        AppTest::TearDown();
    }

    static PLFindController& panel() { return PLFindController::shared(); }
    // Fills the fields of the tab that is showing and searches nothing; the caller picks the
    // command. Leaving out the replacement empties that field.
    void find(const char* text, const char* replacement = "")
    {
        const bool extended = panel().tabView()->currentIndex() != 0;
        panel().findField(extended)->setText(QString::fromUtf8(text));
        panel().replaceField(extended)->setText(QString::fromUtf8(replacement));
    }
    _TSPoint current() const { return document->editView()->selection()->current(); }
    // The sheet, cell and selected text after a find.
    QString where() const
    {
        const _TSPoint at = current();
        QString selected;
        // A cell editor can be a single-line or a multi-line widget, so both are tried. With no
        // input running the field is null, both casts fail and the selected text stays empty.
        QWidget* field = document->isInputRunning() ? document->inputField()->widget() : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(field))
            selected = line->selectedText();
        else if (auto* edit = qobject_cast<QTextEdit*>(field))
            selected = edit->textCursor().selectedText();
        return QStringLiteral("%1 %2,%3 %4").arg(document->currentSheet()->name()).arg(at.column).arg(at.row).arg(selected);
    }
    // Switches to the second tab before setting its options, so a find() called afterwards writes
    // to the fields of that tab.
    void extended(int scope, bool matchCase = false, bool wrap = true)
    {
        panel().tabView()->setCurrentIndex(1);
        panel().findInPopUp()->setCurrentIndex(scope);
        panel().matchCase()->setChecked(matchCase);
        panel().repeat()->setChecked(wrap);
    }

    PLDocument* document = nullptr;
    TSSheet* first = nullptr;
    TSSheet* second = nullptr;
};

} // namespace

TEST_F(FindPanelTest, FindNextSelectsInTheCurrentCellThenWalksRowsAndSheetsAndWraps)
{
    first->setCellContent(QStringLiteral("the word, a Word"), 0, 0);
    first->setCellContent(QStringLiteral("no"), 1, 0);
    first->setCellContent(QStringLiteral("words"), 0, 2);
    // The match lies inside a formula's text, so the search has to look at formulas as well as
    // plain entries.
    second->setCellContent(QStringLiteral("=\"word\""), 3, 1);
    document->editView()->setSelectionTo({0, 0});
    find("word");
    QStringList seen;
    // There are four matches: two in the first cell, one in the third row and one on the second
    // sheet. The fifth and sixth finds therefore have to wrap round to the first two.
    for (int i = 0; i < 6; ++i) {
        panel().findNext();
        seen << where();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Sheet1 0,0 word"), QStringLiteral("Sheet1 0,0 Word"),
                                 QStringLiteral("Sheet1 0,2 word"), QStringLiteral("Sheet2 3,1 word"),
                                 QStringLiteral("Sheet1 0,0 word"), QStringLiteral("Sheet1 0,0 Word")}));
    EXPECT_EQ(panel().resultText(), QStringLiteral("Found"));
    find("absent");
    // The counter keeps running, so the test compares the difference: one failed find, one beep.
    const int beeps = PLEditView::beepCount();
    panel().findNext();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Not Found"));
    EXPECT_EQ(PLEditView::beepCount(), beeps + 1);
}

TEST_F(FindPanelTest, TheSelectionScopeWrapsInsideTheRangeAndKeepsIt)
{
    // Of these five cells, (1,1) and (2,1) lie inside the range selected below; the other three
    // would show a search that leaves it.
    for (auto [c, r] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 3}, {2, 4}})
        first->setCellContent(QStringLiteral("x"), c, r);
    document->editView()->setSelectionFrom({1, 1}, {2, 2});
    // Starting from the last cell of the range makes the very first find wrap to (1,1).
    document->editView()->selection()->setCurrent({2, 2});
    extended(PLFindCommands::Selection);
    find("x");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        panel().findNext();
        seen << where();
        // The current cell moves with the finds, but the selected rectangle has to stay, since it
        // is also the scope of the next find.
        EXPECT_EQ(document->editView()->selection()->from(), (_TSPoint{1, 1}));
        EXPECT_EQ(document->editView()->selection()->to(), (_TSPoint{2, 2}));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Sheet1 1,1 x"), QStringLiteral("Sheet1 2,1 x"), QStringLiteral("Sheet1 1,1 x")}));
    // Without wrapping the end of the range is the end.
    document->endInputAndSwitchSheet(true);
    extended(PLFindCommands::Selection, false, false);
    document->editView()->selection()->setCurrent({2, 2});
    // From the corner (2,2) nothing is left ahead in the range, and with wrapping off the match at
    // (1,1) must not be reached.
    panel().findNext();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Not Found"));
}

TEST_F(FindPanelTest, FindPreviousWrapsFromTheLastUsedCellAndMatchCaseMisses)
{
    first->setCellContent(QStringLiteral("Apple"), 1, 1);
    first->setCellContent(QStringLiteral("apple"), 4, 7);
    // The current cell lies between the two entries: "Apple" is behind it and "apple" ahead.
    document->editView()->setSelectionTo({2, 3});
    extended(PLFindCommands::ActiveSheet, true);
    find("apple");
    // Behind the current cell nothing matches the case: the search restarts at the end.
    panel().findPrevious();
    EXPECT_EQ(where(), QStringLiteral("Sheet1 4,7 apple"));
    // This cell holds the one match for the exact case, so the search goes all the way round and
    // ends where it began.
    panel().findPrevious();
    EXPECT_EQ(where(), QStringLiteral("Sheet1 4,7 apple"));
    extended(PLFindCommands::ActiveSheet, false);
    panel().findPrevious();
    EXPECT_EQ(where(), QStringLiteral("Sheet1 1,1 Apple"));
    panel().tabView()->setCurrentIndex(0); // the simple tab ignores case too
    find("APPLE");
    panel().findNext();
    EXPECT_EQ(where(), QStringLiteral("Sheet1 4,7 apple"));
}

TEST_F(FindPanelTest, ReplaceAllRewritesFormulasAsOneStepThatUndoes)
{
    // The values tell the two formulas apart: =A1*2 gives 6, and =B1*2 gives 10 after the
    // replacement.
    first->setCellContent(QStringLiteral("3"), 0, 0);
    first->setCellContent(QStringLiteral("5"), 1, 0);
    first->setCellContent(QStringLiteral("=A1*2"), 2, 2);
    second->setCellContent(QStringLiteral("=A1+Sheet1!A1"), 0, 3);
    document->editView()->setSelectionTo({4, 4});
    document->noteEventEnded();
    UndoManager* undo = document->undoManager();
    // Taken after the event has ended, so the setup is closed off and the run can be measured as
    // exactly one more group.
    const std::size_t groups = undo->undoGroupCount();
    find("A1", "B1");
    panel().replaceAll();
    // Occurrences are counted, not cells: one in =A1*2 and two in =A1+Sheet1!A1.
    EXPECT_EQ(panel().resultText(), QStringLiteral("Replaced 3"));
    EXPECT_EQ(first->cellContentAtColumnIndex(2, 2), QStringLiteral("=B1*2"));
    EXPECT_EQ(first->cellDoubleValueAtColumnIndex(2, 2), 10.0);
    EXPECT_EQ(second->cellContentAtColumnIndex(0, 3), QStringLiteral("=B1+Sheet1!B1"));
    EXPECT_EQ(document->currentSheet(), second); // the last replacement is shown
    EXPECT_EQ(current(), (_TSPoint{0, 3}));
    document->noteEventEnded();
    EXPECT_EQ(undo->undoGroupCount(), groups + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Replace"));
    // One undo covers both sheets and also brings back the sheet shown and the current cell from
    // before the run.
    document->undo();
    EXPECT_EQ(first->cellContentAtColumnIndex(2, 2), QStringLiteral("=A1*2"));
    EXPECT_EQ(first->cellDoubleValueAtColumnIndex(2, 2), 6.0);
    EXPECT_EQ(second->cellContentAtColumnIndex(0, 3), QStringLiteral("=A1+Sheet1!A1"));
    EXPECT_EQ(document->currentSheet(), first);
    EXPECT_EQ(current(), (_TSPoint{4, 4}));
    find("nothing", "x");
    panel().replaceAll();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Not Replaced"));
}

TEST_F(FindPanelTest, ACycleInReplaceAllIsReportedWithWhatWasReplacedAndUndoesTheWholeRun)
{
    // This formula is rewritten too but takes no part in the cycle, which lies wholly on the
    // second sheet; it has to be replaced and undone with the rest.
    first->setCellContent(QStringLiteral("=A9+1"), 0, 0);
    second->setCellContent(QStringLiteral("=C5+1"), 3, 0);
    second->setCellContent(QStringLiteral("=A9*2"), 2, 4); // C5 and D1 read each other once A9 becomes D1
    document->noteEventEnded();
    const std::size_t groups = document->undoManager()->undoGroupCount();
    alertAnswer = PLAlert::Alternate; // keep the replacements
    find("A9", "D1");
    panel().replaceAll();
    // The run touches two formulas and must still end in a single alert, which quotes the
    // offending one without its equals sign.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("'D1*2'"))) << alerts[0].toStdString();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Replaced 2"));
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 0), QStringLiteral("=D1+1"));
    EXPECT_EQ(second->cellContentAtColumnIndex(2, 4), QStringLiteral("=D1*2"));
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups + 1);
    document->undo();
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 0), QStringLiteral("=A9+1"));
    EXPECT_EQ(second->cellContentAtColumnIndex(2, 4), QStringLiteral("=A9*2"));
    // D1 is recalculated once the cycle is gone: the empty A9 makes C5 0, and 0 + 1 is 1.
    EXPECT_EQ(second->cellDoubleValueAtColumnIndex(3, 0), 1.0);

    // The alert's Undo takes the run back at once.
    alerts.clear();
    alertAnswer = PLAlert::Default;
    // The fields still hold A9 and D1 from the first run.
    panel().replaceAll();
    ASSERT_EQ(alerts.size(), 1);
    // Waited for, because the undo may take effect after replaceAll has returned.
    EXPECT_TRUE(waitFor([&] { return first->cellContentAtColumnIndex(0, 0) == QStringLiteral("=A9+1"); }));
    EXPECT_EQ(second->cellContentAtColumnIndex(2, 4), QStringLiteral("=A9*2"));
}

// Replacing B by A in =B1 stored in A1 makes the formula read its own result.
TEST_F(FindPanelTest, AReplaceAllThatMakesAFormulaReadItsOwnCellIsACycle)
{
    first->setCellContent(QStringLiteral("7"), 1, 0);
    first->setCellContent(QStringLiteral("=B1"), 0, 0);
    // Becomes =A1+1, which reads the cell with the cycle but is not part of it. It counts towards
    // the two replacements and has to be restored with the other.
    first->setCellContent(QStringLiteral("=B1+1"), 0, 1);
    document->noteEventEnded();
    const std::size_t groups = document->undoManager()->undoGroupCount();
    // alertAnswer is left at its starting value here, which the alert takes as Undo.
    find("B", "A");
    panel().replaceAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("'A1'"))) << alerts[0].toStdString();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Replaced 2"));
    // The alert's Undo takes back the whole run as one step.
    EXPECT_TRUE(waitFor([&] { return first->cellContentAtColumnIndex(0, 0) == QStringLiteral("=B1"); }));
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 1), QStringLiteral("=B1+1"));
    // The values have to come back along with the texts: B1 is 7, so the two formulas show 7 and 8
    // again.
    EXPECT_EQ(first->cellDoubleValueAtColumnIndex(0, 0), 7.0);
    EXPECT_EQ(first->cellDoubleValueAtColumnIndex(0, 1), 8.0);
    document->noteEventEnded();
    // A run taken back from the alert leaves no undo step behind, unlike one that is kept.
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);
}

TEST_F(FindPanelTest, ReplaceChangesTheMatchInTheEditorAndReplaceAndFindGoesOn)
{
    first->setCellContent(QStringLiteral("red and red"), 0, 0);
    first->setCellContent(QStringLiteral("=\"red\""), 0, 1);
    document->editView()->setSelectionTo({0, 0});
    find("red", "blue");
    panel().findNext();
    // Acts on the match findNext has selected, stores the changed text in the cell and goes on to
    // the second "red" in the same cell.
    panel().replaceAndFind();
    EXPECT_EQ(panel().resultText(), QStringLiteral("Replaced 1"));
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 0), QStringLiteral("blue and red"));
    EXPECT_EQ(where(), QStringLiteral("Sheet1 0,0 red"));
    panel().replace();
    // The replacement was made in the editor, so ending the input is what brings it into the sheet
    // for the check below.
    document->endInputAndSwitchSheet(true);
    document->noteEventEnded();
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 0), QStringLiteral("blue and blue"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Replace"));
    // No "red" is left in the first cell, so the search goes on to the formula below it.
    panel().findNext();
    panel().replace();
    document->endInputAndSwitchSheet(true);
    EXPECT_EQ(first->cellContentAtColumnIndex(0, 1), QStringLiteral("=\"blue\""));
    // Changing the literal inside the formula has to change its result as well, not just its text.
    EXPECT_EQ(first->cellStringValueAtColumnIndex(0, 1), QStringLiteral("blue"));
}

TEST_F(FindPanelTest, TabsCarryTheTextsAndTheButtonsFollowTheFindField)
{
    panel().findField(false)->setText(QStringLiteral("abc"));
    panel().replaceField(false)->setText(QStringLiteral("xyz"));
    // Switching tabs copies both texts to the fields of the tab being shown. The cleared find
    // field below travels back the same way and disables the replace field there too.
    panel().tabView()->setCurrentIndex(1);
    EXPECT_EQ(panel().findField(true)->text(), QStringLiteral("abc"));
    EXPECT_EQ(panel().replaceField(true)->text(), QStringLiteral("xyz"));
    panel().findField(true)->clear();
    EXPECT_FALSE(panel().replaceField(true)->isEnabled());
    panel().tabView()->setCurrentIndex(0);
    EXPECT_TRUE(panel().findField(false)->text().isEmpty());
    EXPECT_FALSE(panel().replaceField(false)->isEnabled());
    panel().findField(false)->setText(QStringLiteral("a"));
    EXPECT_TRUE(panel().replaceField(false)->isEnabled());
    // The simple tab always searches every sheet, ignoring case, wrapping.
    extended(PLFindCommands::Selection, true, false);
    panel().tabView()->setCurrentIndex(0);
    EXPECT_EQ(panel().findIn(), int(PLFindCommands::AllSheets));
    EXPECT_EQ(panel().mask(), 1u);
    EXPECT_TRUE(panel().isLoop());
}
