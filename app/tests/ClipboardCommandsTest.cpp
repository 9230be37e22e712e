// Copy, cut, paste and paste special from the Edit menu of a document window.

#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLPasteChoicesDialog.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSPasteboard.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

namespace {

// Fixture for the clipboard commands: it puts its own pasteboard in place of the general one, so a
// test can write any mix of types to it and read back what a copy produced. Commands run through
// the window's actions, found by name.
class ClipboardCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Installed before the document exists, so that no command of the document can meet
        // another pasteboard.
        TSPasteboard::setGeneralPasteboard(&pasteboard);
        document = PLDocumentRegistry::shared().newDocument();
        sheet = document->document()->sheetAtIndex(0);
        document->mainWindow()->show();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        // The pasteboard is a member and dies with the fixture, so the general pointer has to be
        // dropped here. It goes after the base tear-down, which still finds the pasteboard in
        // place.
        TSPasteboard::setGeneralPasteboard(nullptr);
    }

    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    // What opening the Edit menu does to its items.
    void openEditMenu() const
    {
        QMenu* edit = document->mainWindow()->findChild<QMenu*>(QStringLiteral("editMenu"));
        ASSERT_TRUE(edit);
        // Sends the signal by hand, so the items are brought up to date without a menu popping up.
        // Their states hold for that moment; a test that changes the pasteboard or the lock has to
        // call this again.
        emit edit->aboutToShow();
    }
    // Takes column before row, both counted from 0, for the two corners: 0, 0, 1, 1 is A1:B2.
    void select(int fc, int fr, int tc, int tr) { document->editView()->setSelectionFrom({fc, fr}, {tc, tr}); }
    // A menu command as the user gives it: the action, then the end of the event.
    void run(const char* command)
    {
        QAction* a = action(command);
        ASSERT_TRUE(a) << command;
        // trigger() does nothing on a disabled action, and the state may be left from an earlier
        // opening of the menu. Whether a command is offered is therefore tested with
        // openEditMenu() and isEnabled(), not here.
        a->setEnabled(true);
        a->trigger();
        document->noteEventEnded();
    }
    QString content(int c, int r) const { return sheet->cellContentAtColumnIndex(c, r); }

    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(ClipboardCommandsTest, CopyAndPasteFromTheEditMenuWithUndo)
{
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    sheet->setCellContent(QStringLiteral("2"), 1, 0);
    sheet->setCellContent(QStringLiteral("3"), 0, 1);
    sheet->setCellContent(QStringLiteral("=A1+B1"), 1, 1);
    select(0, 0, 1, 1);
    run("copy");
    // Tabs part the columns and a line break the rows, with none at the end. The formula in B2
    // goes out as its result, 1 + 2 = 3.
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), QByteArray("1\t2\n3\t3"));

    select(3, 4, 3, 4);
    openEditMenu();
    EXPECT_TRUE(action("paste")->isEnabled());
    EXPECT_TRUE(action("pasteSpecial")->isEnabled());
    run("paste");
    EXPECT_EQ(content(3, 4), QStringLiteral("1"));
    // The block moves from A1 to D5, three columns right and four rows down, and relative
    // references move with it: A1+B1 becomes D5+E5.
    EXPECT_EQ(content(4, 5), QStringLiteral("=D5+E5"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Paste at D5"));
    document->undo();
    // Undo has to remove the cell that the paste created, not just empty it.
    EXPECT_EQ(sheet->cellAtColumnIndex(4, 5), nullptr);

    select(0, 0, 1, 1);
    run("cut");
    // The cut is named after the whole range, while the paste above is named after its top left
    // cell.
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Cut at A1:B2"));
    EXPECT_TRUE(content(0, 0).isEmpty());
    document->undo();
    EXPECT_EQ(content(1, 1), QStringLiteral("=A1+B1"));
}

TEST_F(ClipboardCommandsTest, PasteFollowsWhatThePasteboardOffers)
{
    // A picture offers a paste; bytes that are no picture make nothing of it.
    pasteboard.writeItems({{QStringLiteral("image/png"), QByteArray("png")}});
    select(0, 0, 0, 0);
    openEditMenu();
    // The offer depends on the type alone: these bytes are no picture, yet Paste is enabled. Paste
    // Special stays off, as there is no block of cells to choose parts from.
    EXPECT_TRUE(action("paste")->isEnabled());
    EXPECT_FALSE(action("pasteSpecial")->isEnabled());
    EXPECT_TRUE(action("copy")->isEnabled());
    run("paste");
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    // Nothing else has been done in this document, so any undo step would come from the failed
    // paste.
    EXPECT_FALSE(document->undoManager()->canUndo());
    pasteboard.writeItems({{QStringLiteral("application/octet-stream"), QByteArray("x")}});
    openEditMenu();
    EXPECT_FALSE(action("paste")->isEnabled());

    pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("7\t8")}});
    openEditMenu();
    EXPECT_TRUE(action("paste")->isEnabled()) << "plain text from another program pastes";
    EXPECT_FALSE(action("pasteSpecial")->isEnabled());
    run("paste");
    // The tab splits the text into two cells: 7 goes to A1, 8 to B1.
    EXPECT_EQ(content(1, 0), QStringLiteral("8"));

    sheet->setLocked(true);
    // The pasteboard still holds the text that was accepted a moment ago, so the lock alone turns
    // the items off.
    openEditMenu();
    EXPECT_FALSE(action("paste")->isEnabled()) << "a locked sheet takes no paste";
    EXPECT_FALSE(action("cut")->isEnabled());
    sheet->setLocked(false);
}

TEST_F(ClipboardCommandsTest, ACycleGetsTheAlertWhoseUndoTakesThePasteBack)
{
    sheet->setCellContent(QStringLiteral("5"), 0, 0);
    // Ends the step that wrote 5, so that undoing the paste cannot take A1 back with it.
    document->noteEventEnded();
    // Pasted at C3, the first formula refers to its own cell and the second lands harmlessly in
    // D3. References in plain text are taken as written and not shifted, or there would be no
    // cycle.
    pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("=C3*2\t=A1")}});
    select(2, 2, 2, 2);
    // Chosen before the command runs, because the alert is already answered when run() returns.
    alertAnswer = PLAlert::Default;
    run("paste");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("C3*2"))) << alerts[0].toStdString();
    // The undo may follow the alert later, so it is polled. Both outcomes are accepted: no cell at
    // C3, or a cell without a formula.
    ASSERT_TRUE(waitFor([&] { return !sheet->cellAtColumnIndex(2, 2) || !sheet->cellAtColumnIndex(2, 2)->expression(); }));
    // D3 was valid by itself, but it belongs to the same step and must go too.
    EXPECT_TRUE(content(3, 2).isEmpty()) << "the whole paste is undone";
    EXPECT_EQ(content(0, 0), QStringLiteral("5"));
}

TEST_F(ClipboardCommandsTest, PasteSpecialDialogChoosesTheParts)
{
    sheet->setCellContent(QStringLiteral("4"), 0, 0);
    sheet->setCellContent(QStringLiteral("=A1*3"), 0, 1);
    select(0, 0, 0, 1);
    run("copy");
    // Values, comments and styles but no formulas, set explicitly so that the dialog's opening
    // state does not depend on stored options.
    setDefault(PLPasteChoicesDialog::ContentDefault, 0);
    setDefault(PLPasteChoicesDialog::ValuesDefault, 1);
    setDefault(PLPasteChoicesDialog::CommentDefault, 1);
    setDefault(PLPasteChoicesDialog::StyleDefault, 1);
    setDefault(PLPasteChoicesDialog::KeepReferencesDefault, 1);

    select(2, 0, 2, 0);
    // The command returns with the dialog still open, which is what lets the test work its
    // buttons.
    run("pasteSpecial");
    auto* dialog = document->mainWindow()->findChild<PLPasteChoicesDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog->pasteContentButton()->isChecked());
    EXPECT_TRUE(dialog->pasteValuesButton()->isEnabled());
    EXPECT_FALSE(dialog->keepReferencesButton()->isEnabled()) << "no formulas, no references to keep";
    // The stored option is 1, but it has no effect while formulas are not pasted.
    EXPECT_FALSE(dialog->isKeepReferences());
    dialog->pasteContentButton()->setChecked(true);
    EXPECT_TRUE(dialog->pasteValuesButton()->isChecked());
    EXPECT_FALSE(dialog->pasteValuesButton()->isEnabled()) << "formulas bring their values";
    EXPECT_TRUE(dialog->keepReferencesButton()->isEnabled());
    // Back to values only, so the paste must give results and the stored option for formulas must
    // be 0 at the end.
    dialog->pasteContentButton()->setChecked(false);
    dialog->findChild<QPushButton*>(QStringLiteral("pasteButton"))->click();
    document->noteEventEnded();
    // Destroys a dialog that is waiting for deferred deletion; otherwise the next findChild()
    // could return the old one instead of the one just opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A2 held =A1*3 with A1 at 4; pasted at C1, it arrives in C2 as the plain 12.
    EXPECT_EQ(content(2, 1), QStringLiteral("12")) << "values only";
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Paste Special at C1"));
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLPasteChoicesDialog::ContentDefault), 0);

    run("pasteSpecial");
    dialog = document->mainWindow()->findChild<PLPasteChoicesDialog*>();
    ASSERT_TRUE(dialog);
    dialog->reject();
    document->noteEventEnded();
    EXPECT_EQ(content(2, 1), QStringLiteral("12")) << "cancel pastes nothing";
}

// As first installed: every part on, values bound to formulas, references kept.
TEST_F(ClipboardCommandsTest, PasteSpecialOpensWithEveryPartAndChangesNothingWithoutABlock)
{
    for (const QString& key : {PLPasteChoicesDialog::ContentDefault, PLPasteChoicesDialog::ValuesDefault,
                               PLPasteChoicesDialog::CommentDefault, PLPasteChoicesDialog::StyleDefault,
                               PLPasteChoicesDialog::KeepReferencesDefault}) {
        // Removing a value does not go through setDefault(), so the key is entered in the list of
        // changed defaults by hand.
        changedDefaults.append(key);
        UserDefaults::standard().removeValue(key);
    }
    sheet->setCellContent(QStringLiteral("=B1+1"), 0, 0);
    select(0, 0, 0, 0);
    run("copy");
    select(2, 2, 2, 2);
    // Closes the step of the formula before its undo name is noted down for the comparison at the
    // end.
    document->noteEventEnded();
    const QString undoName = document->undoManager()->undoActionName();
    run("pasteSpecial");
    auto* dialog = document->mainWindow()->findChild<PLPasteChoicesDialog*>();
    ASSERT_TRUE(dialog);
    for (QCheckBox* box : {dialog->pasteContentButton(), dialog->pasteValuesButton(), dialog->pasteCommentButton(),
                           dialog->pasteStyleButton(), dialog->keepReferencesButton()})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    // Checked and disabled together: formulas bring their values, so this part cannot be dropped
    // while formulas are on.
    EXPECT_FALSE(dialog->pasteValuesButton()->isEnabled());
    EXPECT_TRUE(dialog->keepReferencesButton()->isEnabled());

    // Without formulas: values can be chosen again and stay on; keeping references is off and
    // keeps its state, but counts for nothing.
    dialog->pasteContentButton()->setChecked(false);
    EXPECT_TRUE(dialog->pasteValuesButton()->isEnabled());
    EXPECT_TRUE(dialog->pasteValuesButton()->isChecked());
    EXPECT_FALSE(dialog->keepReferencesButton()->isEnabled());
    EXPECT_TRUE(dialog->keepReferencesButton()->isChecked());
    EXPECT_FALSE(dialog->isKeepReferences());

    // Cancel keeps the options as they were.
    dialog->pasteCommentButton()->setChecked(false);
    dialog->reject();
    document->noteEventEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both boxes were unchecked before the cancel, so a saved choice would read 0. The keys were
    // removed at the start, so the 1 is the built-in default.
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLPasteChoicesDialog::ContentDefault), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLPasteChoicesDialog::CommentDefault), 1);

    // Text in place of the block by the time Paste is pressed: nothing arrives, and no step
    // is named.
    run("pasteSpecial");
    dialog = document->mainWindow()->findChild<PLPasteChoicesDialog*>();
    ASSERT_TRUE(dialog);
    // Swapped while the dialog is open, so the check made on opening is out of date and the paste
    // has to look at the pasteboard again.
    pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("9")}});
    dialog->findChild<QPushButton*>(QStringLiteral("pasteButton"))->click();
    document->noteEventEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 2), nullptr);
    EXPECT_EQ(document->undoManager()->undoActionName(), undoName);
}

// Select All: the whole sheet from a cell; from selected graphics, every graphic.
TEST_F(ClipboardCommandsTest, SelectAllTakesTheWholeSheetOrEveryGraphic)
{
    PLEditView* view = document->editView();
    select(2, 2, 3, 4);
    run("selectAll");
    // The whole sheet starts at -1 in both directions, which is no cell index, and so differs from
    // a selection that merely starts at A1.
    EXPECT_EQ(view->selection()->from(), (_TSPoint{-1, -1}));
    EXPECT_EQ(view->selection()->to(), (_TSPoint{sheet->maxColumns(), sheet->maxRows()}));

    Ref<TSImageObject> first = addImage(sheet, {40, 40, 80, 40});
    Ref<TSImageObject> second = addImage(sheet, {200, 60, 60, 60});
    Ref<TSImageObject> third = addImage(sheet, {300, 60, 60, 60});
    // As a click selects one: the cells give way.
    view->addSelectedGraphic(second.get(), false);
    // An empty cell selection with a graphic selected is what makes the next command choose
    // graphics instead of cells.
    ASSERT_TRUE(view->selection()->isEmpty());
    run("selectAll");
    EXPECT_EQ(view->selectedGraphics().size(), 3);
    EXPECT_TRUE(view->selection()->isEmpty()) << "no cell comes with them";
    // Repeating the command must neither add a graphic twice nor fall back to the cells.
    run("selectAll");
    EXPECT_EQ(view->selectedGraphics().size(), 3);
}

// A paste that would reach past the last row or column of a fixed-size sheet says so first,
// as the insertions do: Cancel pastes nothing, Paste pastes what fits. One that fits, a
// tiled range, and a sheet of dynamic size paste at once.
TEST_F(ClipboardCommandsTest, APastePastTheSheetsEndAsksFirst)
{
    PLAlert::Content asked;
    // Takes the place of the fixture's answerer to keep the whole alert, since the button titles
    // are checked too. It still fills alerts and returns alertAnswer, so both work as in the other
    // tests.
    PLAlert::setAnswererForTesting([&](const PLAlert::Content& content) {
        asked = content;
        alerts.append(content.message);
        return alertAnswer;
    });
    sheet->setDynamicSize(false);
    // Fills A1:B3 with 1 to 6, row by row, so the pasted corner cells can be told by their
    // numbers.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sheet->setCellContent(QString::number(r * 2 + c + 1), c, r);
    document->noteEventEnded();
    struct Case {
        const char* what;
        bool block;           // the own block of A1:B3, else the text of two lines
        _TSPoint from, to;
        bool asks;
    };
    // The last row index is 255 and the last column index 25. The block is two columns by three
    // rows: at row 254 it would need row 256, at 253 it ends exactly on 255, and at column 25 it
    // would need column 26. Two lines of text at row 255 also run over. The last range is three
    // columns by six rows, larger than the block, so the block is repeated within it and nothing
    // passes the edge.
    const Case cases[] = {
        {"the block at the last row", true, {4, 254}, {4, 254}, true},
        {"the block at the last column", true, {25, 5}, {25, 5}, true},
        {"the block where it fits", true, {4, 253}, {4, 253}, false},
        {"text at the last row", false, {4, 255}, {4, 255}, true},
        {"onto one column, wider than the room", true, {25, 10}, {25, 13}, true},
        {"tiled onto a range", true, {23, 250}, {25, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.block) {
            // Copied afresh for every block case, because the text case replaces what is on the
            // pasteboard.
            select(0, 0, 1, 2);
            run("copy");
        } else {
            pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("x\ty\nz\tw")}});
        }
        select(c.from.column, c.from.row, c.to.column, c.to.row);
        alerts.clear();
        // This answer is the Cancel button; Paste is the alternate one and Resize... the default.
        alertAnswer = PLAlert::Other;
        // Taken per case, as the pastes and undos of earlier cases change the number.
        const std::size_t groups = document->undoManager()->undoGroupCount();
        run("paste");
        // Lets anything the command has posted run first, so a late alert or paste is not missed
        // by the checks below.
        QCoreApplication::processEvents();
        if (!c.asks) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_EQ(document->undoManager()->undoGroupCount(), groups + 1);
            // Takes the paste back and ends the event, so the next case meets the sheet as it was.
            document->undo();
            document->noteEventEnded();
            continue;
        }
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0], QStringLiteral("You will lose the content that lies past the last row or column of the sheet when you paste here!"));
        EXPECT_EQ(asked.alternateButton, QStringLiteral("Paste"));
        EXPECT_EQ(asked.defaultButton, QStringLiteral("Resize..."));
        EXPECT_EQ(document->undoManager()->undoGroupCount(), groups) << "Cancel pastes nothing";
        // Same selection and pasteboard, now agreeing to the loss: one step must result, with the
        // part that fits.
        alertAnswer = PLAlert::Alternate;
        run("paste");
        // The paste waits for the alert's answer and may arrive after run() returns, so the new
        // undo step is awaited before the cell is read.
        ASSERT_TRUE(waitFor([&] { return document->undoManager()->undoGroupCount() == groups + 1; }));
        // The top left cell lies inside the sheet in each asking case, so the first item must be
        // there: 1 from the block or x from the text.
        EXPECT_EQ(content(c.from.column, c.from.row), QString::fromLatin1(c.block ? "1" : "x"));
        document->undo();
        document->noteEventEnded();
    }
    // Dynamic size: the sheet grows to take it all.
    sheet->setDynamicSize(true);
    select(0, 0, 1, 2);
    run("copy");
    select(4, 254, 4, 254);
    alerts.clear();
    run("paste");
    EXPECT_TRUE(alerts.isEmpty());
    // Pasted at row index 254, the block's third row lands at 256, beyond the old last row. B3,
    // the 6, ends up in column index 5.
    EXPECT_EQ(content(5, 256), QStringLiteral("6"));
}
