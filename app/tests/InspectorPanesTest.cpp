/*
 * Drives the inspector's text, column/row and format panes against a real document window and
 * checks both directions of their traffic. A selection fills the inspector's context, from which
 * the panes show either the value the cells share or a mixed state. A click, pick or typed text in
 * a pane then changes the selected cells, and the tests read the result back from the styles, the
 * sheet, the undo stack and the pane itself. The steps depend on order: select first, act, then
 * end the event, so that the change stands as its own undo step with its own action name.
 */
#include "AppTestSupport.h"

#include "PLApplication.h"
#include "PLCellFormatCommands.h"
#include "PLColorPanel.h"
#include "PLColorWell.h"
#include "PLColumnRowController.h"
#include "PLCommentProxy.h"
#include "PLEditView.h"
#include "TSNumberFormatter.h"
#include "TSDateFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSCurrencyFormatter.h"
#include "PLPlaceholderTextView.h"
#include "PLFormatController.h"
#include "PLFormatAssistantController.h"
#include "PLInspectorController.h"
#include "PLInspectorWindow.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLObjectController.h"
#include "PLPreferencesController.h"
#include "PLSizeCommands.h"
#include "PLTextController.h"
#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Gives each test a fresh document with its first sheet, plus helpers that imitate user events.
// Points are written column first and count from zero, so {1, 0} is B1 and {0, 1} is A2; the cell
// names in the expected undo titles follow from this.
class InspectorPanesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Points are fixed before the document is made, because the tests compare texts such as "1
        // pt"; a test that wants another unit changes it itself.
        setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
        document = newShownDocument(900, 700);
        sheet = document->document()->sheetAtIndex(0);
    }
    void TearDown() override
    {
        // The inspectors go before the base class tears down, so a panel that a test opened does
        // not outlive the fixture it was working on.
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    // The cells chosen and the context filled, as a click on the sheet does.
    void select(_TSPoint from, _TSPoint to)
    {
        // Setting the selection alone is not enough here: updateInspector() is what hands the new
        // selection to the inspector, and the panes are compared with it right afterwards. Most
        // tests therefore make the pane first and select second.
        view()->setSelectionFrom(from, to);
        document->updateInspector();
    }
    // A command as one user event.
    template <typename F>
    void onCells(_TSPoint from, _TSPoint to, F command)
    {
        // The command runs inside perform() and the event is closed straight after. Two calls in a
        // row thus leave two undo groups, which the tests that count groups rely on.
        select(from, to);
        document->perform([&] { command(document); });
        document->noteEventEnded();
    }
    // Pane actions go through widgets rather than onCells(), so the tests must close the event
    // themselves before they look at the undo name or count.
    void endEvent() { document->noteEventEnded(); }
    const TSStyle* style(int column, int row) const { return sheet->styleAtColumnIndex(column, row); }
    static void typeInto(PLLengthField* field, const QString& text)
    {
        // Setting the text of a line edit from code does not count as finished editing, so the
        // field's signal is sent by hand, as Return or a loss of focus would do. The text may be
        // one the field cannot read; the field then has to restore its old value.
        field->editor()->selectAll();
        field->editor()->setText(text);
        emit field->editingFinished();
    }
    // The button ids are the alignment values themselves, so a style constant finds its segment
    // directly.
    static QAbstractButton* segment(QButtonGroup* group, int code) { return group->button(code); }

    // Set anew in SetUp(); the sheet pointer belongs to this document and is of use only as long
    // as the document is.
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(InspectorPanesTest, AlignmentSegmentsShowTheAgreedValueAndKeepAtMostOneChosen)
{
    // A1 gets left and B1 right, so the pair has no common alignment and no segment may be chosen
    // when both are selected.
    onCells({0, 0}, {0, 0}, [](PLDocument* d) { PLCellFormatCommands::setHorizontalAlignment(d, TSStyle::Left); });
    onCells({1, 0}, {1, 0}, [](PLDocument* d) { PLCellFormatCommands::setHorizontalAlignment(d, TSStyle::Right); });
    PLTextController pane;
    select({0, 0}, {1, 0});
    for (QAbstractButton* button : pane.horizontalAlignmentControl()->buttons())
        EXPECT_FALSE(button->isChecked()) << pane.horizontalAlignmentControl()->id(button);
    // Left for both.
    QTest::mouseClick(segment(pane.horizontalAlignmentControl(), TSStyle::Left), Qt::LeftButton);
    endEvent();
    // Both cells are read, not just the first, since a pane that wrote to one corner of the
    // selection would otherwise pass.
    EXPECT_EQ(style(0, 0)->horizontalAlignment(), TSStyle::Left);
    EXPECT_EQ(style(1, 0)->horizontalAlignment(), TSStyle::Left);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Horizontal Alignment at A1:B1"));
    EXPECT_TRUE(segment(pane.horizontalAlignmentControl(), TSStyle::Left)->isChecked());
    // Center takes over; the left segment goes.
    QTest::mouseClick(segment(pane.horizontalAlignmentControl(), TSStyle::Center), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(style(1, 0)->horizontalAlignment(), TSStyle::Center);
    EXPECT_FALSE(segment(pane.horizontalAlignmentControl(), TSStyle::Left)->isChecked());
    // The chosen segment clicked again: general alignment, nothing chosen.
    QTest::mouseClick(segment(pane.horizontalAlignmentControl(), TSStyle::Center), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(style(0, 0)->horizontalAlignment(), TSStyle::General);
    for (QAbstractButton* button : pane.horizontalAlignmentControl()->buttons())
        EXPECT_FALSE(button->isChecked());
    // Vertical: one of three.
    QTest::mouseClick(segment(pane.verticalAlignmentControl(), TSStyle::Middle), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(style(0, 0)->verticalAlignment(), TSStyle::Middle);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Vertical Alignment at A1:B1"));
    // The checked id is compared with the style value, which shows that the pane refreshed itself
    // from the cells after the click.
    EXPECT_EQ(pane.verticalAlignmentControl()->checkedId(), TSStyle::Middle);
}

TEST_F(InspectorPanesTest, MixedLineBreakAndColourShowMixedAndOneChoiceSetsThemAll)
{
    // Each cell gets one setting the other lacks: A2 breaks lines and B2 is red. Selected together
    // they differ in both, which the check box shows as partially checked and the well as an
    // invalid colour.
    onCells({0, 1}, {0, 1}, [](PLDocument* d) { PLCellFormatCommands::setAutomaticLineBreak(d, true); });
    onCells({1, 1}, {1, 1}, [](PLDocument* d) { PLCellFormatCommands::setCellForegroundColor(d, QColor(Qt::red)); });
    PLTextController pane;
    select({0, 1}, {1, 1});
    EXPECT_EQ(pane.automaticLineBreakButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(pane.foregroundColorWell()->color().isValid());
    QTest::mouseClick(pane.automaticLineBreakButton(), Qt::LeftButton);
    endEvent();
    EXPECT_TRUE(style(0, 1)->isAutomaticLineBreak());
    EXPECT_TRUE(style(1, 1)->isAutomaticLineBreak());
    EXPECT_EQ(pane.automaticLineBreakButton()->checkState(), Qt::Checked);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Automatic line break at A2:B2"));
    // The well is active: the colour panel's pick is for the cells, through the well only.
    PLColorWell* well = pane.foregroundColorWell();
    QTest::mouseClick(well, Qt::LeftButton);
    // The rest makes sense only with an active well: without one, the colour set in the panel
    // would not be expected to reach the cells by this path.
    ASSERT_TRUE(well->isActive());
    // An active well switches the panel's accessory view off, so that a picked colour has a single
    // receiver. It comes back once the well is deactivated.
    EXPECT_FALSE(PLColorPanel::shared().isAccessoryViewEnabled());
    PLColorPanel::shared().panel()->setCurrentColor(QColor(Qt::blue));
    endEvent();
    EXPECT_EQ(style(0, 1)->fontColor(), QColor(Qt::blue));
    EXPECT_EQ(style(1, 1)->fontColor(), QColor(Qt::blue));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Foreground at A2:B2"));
    // The count is two setup commands, one line break and one colour, which makes 4. A fifth group
    // would mean the same pick had also been applied by a second route.
    EXPECT_EQ(undo()->undoGroupCount(), 4u) << "the panel's colour came once, not also through the document";
    well->deactivate();
    EXPECT_TRUE(PLColorPanel::shared().isAccessoryViewEnabled());
    // The panel is shared by the whole process, so it is hidden again here rather than left open
    // for the tests that follow.
    PLColorPanel::shared().panel()->hide();
}

TEST_F(InspectorPanesTest, TwoActiveWellsKeepTheSwitchOffUntilNeitherIs)
{
    PLColorWell first;
    PLColorWell second;
    // The argument false leaves other wells active, so both count at the same time. The accessory
    // view depends on that count reaching zero, not on the last call: after the first deactivation
    // one well is left and the view stays off.
    first.activate(false);
    second.activate(false);
    EXPECT_EQ(PLColorWell::activateCount(), 2);
    first.deactivate();
    EXPECT_FALSE(PLColorPanel::shared().isAccessoryViewEnabled());
    second.deactivate();
    EXPECT_TRUE(PLColorPanel::shared().isAccessoryViewEnabled());
    // An exclusive activation ends the others.
    first.activate(false);
    second.activate(true);
    EXPECT_FALSE(first.isActive());
    // Activating the second well exclusively must take the first off the count as well as mark it
    // inactive; otherwise the count would stay at 2 and the accessory view could never return.
    EXPECT_EQ(PLColorWell::activateCount(), 1);
    second.deactivate();
    PLColorPanel::shared().panel()->hide();
}

TEST_F(InspectorPanesTest, InsetsShowInTheUsersUnitAndFollowAUnitChange)
{
    PLTextController pane;
    select({1, 1}, {1, 1});
    // The default insets: 1 point above and below, none at the sides.
    EXPECT_EQ(pane.topInsetField()->editor()->text(), QStringLiteral("1 pt"));
    EXPECT_EQ(pane.leftInsetField()->editor()->text(), QStringLiteral("0 pt"));
    // The stored unit changes before the notification goes out, so that a pane refreshing on it
    // already reads centimetres.
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Centimeters"));
    NotificationCenter::defaultCenter().post(PLPreferencesController::MeasurementUnitsChangedNotification, nullptr);
    // One point is 2.54 / 72 = 0.0353 cm, shown with two decimals as 0.04. The cell still holds 1
    // point; only the display has changed.
    EXPECT_EQ(pane.topInsetField()->editor()->text(), QStringLiteral("0.04 cm"));
    EXPECT_DOUBLE_EQ(pane.topInsetField()->increment(), 0.04);
    typeInto(pane.leftInsetField(), QStringLiteral("0.5 cm"));
    endEvent();
    // 0.5 cm is 0.5 * 72 / 2.54 = 14.173 points, and the style keeps 14.17. The float comparison
    // is tight enough to tell the two apart, so the rounding to hundredths of a point is part of
    // what is checked.
    EXPECT_FLOAT_EQ(style(1, 1)->leftInset(), 14.17f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Spacing at B2"));
    EXPECT_EQ(pane.leftInsetField()->editor()->text(), QStringLiteral("0.5 cm"));
    // A step adds the unit's increment.
    pane.rightInsetField()->stepBy(1);
    endEvent();
    // The right inset starts at 0 and one step adds 0.04 cm, which is 1.134 points and is kept as
    // 1.13.
    EXPECT_FLOAT_EQ(style(1, 1)->rightInset(), 1.13f);
    // What is no number brings the shown value back and changes nothing.
    const std::size_t groups = undo()->undoGroupCount();
    typeInto(pane.topInsetField(), QStringLiteral("lots"));
    EXPECT_EQ(pane.topInsetField()->editor()->text(), QStringLiteral("0.04 cm"));
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    // Insets that differ show an empty field.
    onCells({2, 1}, {2, 1}, [](PLDocument* d) { PLCellFormatCommands::setCellLeftInset(d, 3.0f); });
    // B2 has a left inset of 14.17 and C2 one of 3, so there is no shared number. The pane reports
    // this as an absent value, which keeps it distinct from an agreed inset of 0.
    select({1, 1}, {2, 1});
    EXPECT_TRUE(pane.leftInsetField()->editor()->text().isEmpty());
    EXPECT_FALSE(pane.leftInset().has_value());
}

TEST_F(InspectorPanesTest, TheLanguagePopUpSetsAndClearsTheSpellingLanguage)
{
    PLTextController pane;
    select({0, 0}, {0, 0});
    QComboBox* languages = pane.languagePopUpButton();
    // The first item stands for no language and is there whatever is installed, while the others
    // depend on the dictionaries of the machine. That is why the test can be skipped further down
    // but not fail for want of a dictionary.
    ASSERT_GE(languages->count(), 1);
    // No language yet: the first item.
    EXPECT_EQ(languages->currentIndex(), 0);
    if (languages->count() < 2)
        GTEST_SKIP() << "no spelling dictionary installed (scripts/setup.sh installs hunspell-en-us)";
    // Calling the signal directly imitates the user's choice without opening the list. It does not
    // move the current index, so the index check below shows that the pane refreshed from the
    // cell.
    languages->activated(1);
    endEvent();
    EXPECT_FALSE(style(0, 0)->spellCheckerLanguage().isEmpty());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Language at A1"));
    EXPECT_EQ(languages->currentIndex(), 1);
    // The first item clears it again: no language at all, not an empty one.
    languages->activated(0);
    endEvent();
    // isNull() is stricter than isEmpty(): a string that is empty but not null would fail here,
    // because the style must go back to having no language set.
    EXPECT_TRUE(style(0, 0)->spellCheckerLanguage().isNull());
}

TEST_F(InspectorPanesTest, WidthsAndHeightsShowWhatTheLinesShareAndSetThemAll)
{
    // Only column B is changed, so A and B differ in width while the rows keep a common height.
    // The width field must then be empty and the height field filled.
    onCells({1, 0}, {1, 0}, [](PLDocument* d) { PLSizeCommands::of(d)->setColumnWidth(80.0f); });
    PLColumnRowController pane;
    select({0, 0}, {1, 2});
    EXPECT_TRUE(pane.widthField()->editor()->text().isEmpty());
    EXPECT_EQ(pane.heightField()->editor()->text(), QStringLiteral("%1 pt").arg(double(sheet->rowHeightAtIndex(0))));
    // A number without a unit is read in the user's unit, here points, and the field adds the unit
    // when it shows the value again.
    typeInto(pane.widthField(), QStringLiteral("90"));
    endEvent();
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(0), 90.0f);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), 90.0f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Width at A1:B3"));
    EXPECT_EQ(pane.widthField()->editor()->text(), QStringLiteral("90 pt"));
    // The width's limit is the printable width of the sheet's page, read at every refresh.
    EXPECT_DOUBLE_EQ(pane.widthField()->maximum(), double(sheet->maxColumnWidth()));
    // A height set by hand ends automatic height.
    typeInto(pane.heightField(), QStringLiteral("30 pt"));
    endEvent();
    // Row index 2 is the last row of A1:B3, so this shows that the height reached the end of the
    // selection and not just its first row.
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(2), 30.0f);
    EXPECT_EQ(pane.automaticHeightButton()->checkState(), Qt::Unchecked);
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Inches"));
    NotificationCenter::defaultCenter().post(PLPreferencesController::MeasurementUnitsChangedNotification, nullptr);
    // 90 points at 72 to the inch are 1.25 in. Only the notification comes between the two texts;
    // no new selection is made.
    EXPECT_EQ(pane.widthField()->editor()->text(), QStringLiteral("1.25 in"));
}

TEST_F(InspectorPanesTest, MixedAutomaticHeightAndLocksMoveOnToADefiniteState)
{
    // Setting a height by hand turns automatic height off for the second row, while the first
    // keeps it. Unlocking A1 alone splits the lock state in the same way, so both settings start
    // out mixed.
    onCells({0, 1}, {0, 1}, [](PLDocument* d) { PLSizeCommands::of(d)->setRowHeight(20.0f); });
    onCells({0, 0}, {0, 0}, [](PLDocument* d) { PLCellFormatCommands::setCellLocked(d, false); });
    PLColumnRowController pane;
    select({0, 0}, {0, 1});
    // These state getters have three results: -1 for mixed, 1 for on and, in between, 0 for off. A
    // caller that treats the result as a plain truth value would take mixed for on.
    EXPECT_EQ(pane.isAutomaticRowHeight(), -1);
    EXPECT_EQ(pane.automaticHeightButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(pane.isLocked(), -1);
    QTest::mouseClick(pane.automaticHeightButton(), Qt::LeftButton);
    endEvent();
    // A row that was never changed may have no object at all, and that counts as automatic height.
    // The second row was given a height above, so its object must exist.
    EXPECT_TRUE(sheet->rowAtIndex(0) == nullptr || sheet->rowAtIndex(0)->isAutomaticHeight());
    EXPECT_TRUE(sheet->rowAtIndex(1)->isAutomaticHeight());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Automatic Height at A1:A2"));
    QTest::mouseClick(pane.lockedButton(), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(pane.isLocked(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Cell locked at A1:A2"));
    // Merge and split follow what the selection allows.
    EXPECT_TRUE(pane.mergeButton()->isEnabled());
    EXPECT_FALSE(pane.splitButton()->isEnabled());
    QTest::mouseClick(pane.mergeButton(), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Merge Cells at A1:A2"));
    EXPECT_TRUE(pane.splitButton()->isEnabled());
}

TEST_F(InspectorPanesTest, CommentsAreEditedThroughTheirProxies)
{
    PLColumnRowController pane;
    select({1, 1}, {1, 1});
    EXPECT_TRUE(pane.commentView()->toPlainText().isEmpty());
    pane.commentView()->setPlainText(QStringLiteral("Checked"));
    // Setting the text in code and reporting the edit are kept apart: commentEdited() is called
    // directly, so the test does not depend on when the view itself would report typing.
    pane.commentEdited(pane.commentView()->toPlainText());
    endEvent();
    const TSCell* cell = sheet->cellAtColumnIndex(1, 1);
    // The cell pointer is fetched after the edit because an untouched place may have no cell; the
    // comment is what brings this one into being.
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->comment(), QStringLiteral("Checked"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Comment at B2"));
    // Two different comments show as mixed; one text sets them all, in one step.
    onCells({2, 1}, {2, 1}, [](PLDocument* d) { PLCellFormatCommands::setComment(d, QStringLiteral("Other")); });
    select({1, 1}, {2, 1});
    // The proxies stand for different comments, not for cells: "Checked" and "Other" give two, and
    // once both cells say "Both" there is one. The placeholder tells the mixed state from a cell
    // that has no comment.
    EXPECT_EQ(pane.commentProxies().size(), 2);
    EXPECT_TRUE(pane.commentView()->toPlainText().isEmpty());
    EXPECT_FALSE(pane.commentView()->placeholderText().isEmpty());
    const std::size_t groups = undo()->undoGroupCount();
    pane.commentEdited(QStringLiteral("Both"));
    endEvent();
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->comment(), QStringLiteral("Both"));
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 1)->comment(), QStringLiteral("Both"));
    // Two cells change but one group is added, so a single undo must bring back the separate
    // comments.
    EXPECT_EQ(undo()->undoGroupCount(), groups + 1);
    EXPECT_EQ(pane.commentProxies().size(), 1);
    EXPECT_EQ(pane.commentView()->toPlainText(), QStringLiteral("Both"));
    document->undo();
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 1)->comment(), QStringLiteral("Other"));
}

TEST_F(InspectorPanesTest, MakingAndFreeingProxiesSendsNothing)
{
    select({0, 0}, {0, 0});
    const std::size_t groups = undo()->undoGroupCount();
    {
        // The inner scope drops the proxy before the event ends, so anything sent on making it, on
        // setting the same text again or on freeing it would show up in the group count below.
        std::shared_ptr<PLCommentProxy> proxy = PLCommentProxy::commentProxyWithComment(QStringLiteral("Note"), document);
        EXPECT_EQ(proxy->comment(), QStringLiteral("Note"));
        proxy->setComment(QStringLiteral("Note"));
    }
    endEvent();
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    // Either there is still no cell at A1 or it has no comment; both show that the proxy's text
    // never reached the sheet.
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 0) == nullptr || sheet->cellAtColumnIndex(0, 0)->comment().isEmpty());
}

TEST_F(InspectorPanesTest, WithoutCellsOrDuringADialogThePanesAreReadOnly)
{
    PLTextController text;
    PLColumnRowController lines;
    select({0, 0}, {0, 0});
    EXPECT_TRUE(text.topInsetField()->isEnabled());
    EXPECT_TRUE(lines.widthField()->isEnabled());
    // The dialog is a child of the document window, which is the window whose attached sheet is
    // awaited below.
    auto* sheetDialog = new QDialog(document->mainWindow());
    document->runSheet(sheetDialog, [](int) {});
    EXPECT_FALSE(text.topInsetField()->isEnabled());
    EXPECT_FALSE(text.languagePopUpButton()->isEnabled());
    EXPECT_FALSE(lines.commentView()->isEnabled());
    EXPECT_FALSE(lines.mergeButton()->isEnabled());
    sheetDialog->reject();
    // The dialog's end is waited for rather than assumed, since the panes stay read-only while the
    // window still has a sheet attached.
    ASSERT_TRUE(waitFor([&] { return !PLApplication::attachedSheet(document->mainWindow()); }));
    // The document window is main again (offscreen nothing activates it by itself).
    document->updateInspector();
    EXPECT_TRUE(text.topInsetField()->isEnabled());
    EXPECT_TRUE(lines.lockedButton()->isEnabled());
    // No document: nothing to show.
    PLInspectorController::sharedInstance().clear();
    EXPECT_FALSE(text.topInsetField()->isEnabled());
    EXPECT_FALSE(lines.widthField()->isEnabled());
}

TEST_F(InspectorPanesTest, UndoAfterThePanelClosedTouchesNoPane)
{
    // The panes used here belong to the panel instead of the test's stack, so that they can be
    // destroyed while their undo steps live on.
    PLInspectorWindowController* panel = PLInspectorWindowController::inspector();
    panel->setSelection(2);
    panel->showWindow();
    select({1, 1}, {1, 1});
    // The cast relies on pane 2 being the text pane, and the one further down on pane 6 being the
    // column/row pane. If the order of the panes changes, these numbers must change with it.
    auto* pane = static_cast<PLTextController*>(panel->pane(2));
    typeInto(pane->topInsetField(), QStringLiteral("6"));
    endEvent();
    ASSERT_FLOAT_EQ(style(1, 1)->topInset(), 6.0f);
    panel->setSelection(6);
    auto* lines = static_cast<PLColumnRowController*>(panel->pane(6));
    lines->commentEdited(QStringLiteral("Gone soon"));
    endEvent();
    // The panel and its panes go; their steps stay on the workbook's undo stack.
    PLInspectorWindowController::removeAllInspectors();
    // Objects given to deleteLater() wait for a deferred-delete event, which is sent here
    // explicitly. The undo steps below then run with the panes really gone; the local pane
    // pointers must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Steps come back in reverse order: first the comment, then the inset, which returns from 6 to
    // the default of 1 point. The redo after that applies the inset again and leaves the comment
    // alone.
    document->undo();
    EXPECT_TRUE(sheet->cellAtColumnIndex(1, 1)->comment().isEmpty());
    document->undo();
    EXPECT_FLOAT_EQ(style(1, 1)->topInset(), 1.0f);
    document->redo();
    EXPECT_FLOAT_EQ(style(1, 1)->topInset(), 6.0f);
}

// --- The Format pane

namespace {

// Chooses an item of a pop-up as a user does.
void choose(QComboBox* popUp, const QString& title)
{
    const int index = popUp->findText(title);
    // A missing title gives -1 and fails here. A fatal assertion in a helper leaves just the
    // helper, so the calling test goes on and its later checks may fail too.
    ASSERT_GE(index, 0) << title.toStdString();
    // Changing the index from code does not send activated(), which Qt keeps for choices by the
    // user, so the signal is sent separately. The index is set first so that a receiver reading
    // the pop-up finds the new item.
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// A style without a format of its own falls back to the shared standard formatter, so the callers
// can ask for a kind or region without testing for null. Check the kind before casting the result
// to a particular formatter.
const TSFormatter* formatOf(const TSStyle* style)
{
    return style->format() ? style->format() : TSFormatter::standardFormatter();
}

} // namespace

TEST_F(InspectorPanesTest, TheFormatKindShowsWhatTheCellsShareAndChoosingOneFormatsThemAll)
{
    // The rows hold 1234.5, -1234.5 and 1234.5. The first two are formatted differently to make a
    // mixed selection, and the third is kept for the prefix checks at the end.
    for (int row = 0; row < 3; ++row)
        sheet->setCellContent(row % 2 ? QStringLiteral("-1234.5") : QStringLiteral("1234.5"), 0, row);
    onCells({0, 0}, {0, 0}, [](PLDocument* d) { PLCellFormatCommands::changeCellFormatter(d, TSNumberFormatter::formatter().get()); });
    onCells({0, 1}, {0, 1}, [](PLDocument* d) { PLCellFormatCommands::changeCellFormatter(d, TSCurrencyFormatter::formatter().get()); });
    PLFormatController pane;
    select({0, 0}, {0, 1});
    // Two kinds: no kind shown, but both count for the decimals.
    EXPECT_FALSE(pane.formatType());
    EXPECT_EQ(pane.formatTypePopUp()->currentIndex(), -1);
    // KindCount is one past the last kind and serves as the page for a mixed selection, so no
    // kind's settings are on view.
    EXPECT_EQ(pane.kindViews()->currentIndex(), int(PLFormatController::KindCount));
    EXPECT_EQ(pane.numberDecimals(), std::optional<double>(2.0));
    // Only the number cell counts for the prefix, which it does not have.
    EXPECT_EQ(pane.numberPrefix(), QStringLiteral("None"));

    choose(pane.formatTypePopUp(), QStringLiteral("Currency"));
    endEvent();
    EXPECT_EQ(formatOf(style(0, 0))->kind(), TSFormatterKind::Currency);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Format at A1:A2"));
    EXPECT_EQ(pane.formatType(), std::optional<QString>(QStringLiteral("Currency")));
    EXPECT_EQ(pane.kindViews()->currentIndex(), int(PLFormatController::Currency));
    // The settings, each one step; the cells show them.
    const struct {
        std::function<void()> change;
        std::function<bool(const TSCurrencyFormatter*)> holds;
    } steps[] = {
        {[&] { pane.decimalsField(PLFormatController::Currency)->setValue(0); }, [](const TSCurrencyFormatter* f) { return f->decimals() == 0; }},
        {[&] { choose(pane.currencySeparatorPopUp(), pane.currencySeparatorPopUp()->itemText(1)); },
         [](const TSCurrencyFormatter* f) { return f->isThousandsSeparator(); }},
        {[&] { choose(pane.negativeFormatPopUp(PLFormatController::Currency), pane.stringForNegativeFormat(48)); },
         [](const TSCurrencyFormatter* f) { return f->negativeFormat() == 48; }},
        {[&] { choose(pane.zeroFormatPopUp(PLFormatController::Currency), pane.stringForZeroFormat(1)); },
         [](const TSCurrencyFormatter* f) { return f->zeroFormat() == 1; }},
        {[&] { pane.currencySymbolField()->setText(QStringLiteral("EUR ")); emit pane.currencySymbolField()->editingFinished(); },
         [](const TSCurrencyFormatter* f) { return f->currencySymbol() == QLatin1String("EUR "); }},
    };
    for (const auto& [change, holds] : steps) {
        change();
        endEvent();
        for (int row = 0; row < 2; ++row) {
            // This assertion must come before the cast below it: casting a formatter of another
            // kind to the currency type would be undefined behaviour.
            ASSERT_EQ(formatOf(style(0, row))->kind(), TSFormatterKind::Currency);
            EXPECT_TRUE(holds(static_cast<const TSCurrencyFormatter*>(formatOf(style(0, row))))) << row;
        }
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Format at A1:A2"));
    }
    EXPECT_EQ(pane.decimalsField(PLFormatController::Currency)->value(), 0);
    EXPECT_EQ(pane.currencySymbolField()->text(), QStringLiteral("EUR "));
    EXPECT_EQ(pane.numberNegativeFormat(), std::optional<QString>(pane.stringForNegativeFormat(48)));
    // This is the cell with -1234.5. Without decimals it rounds to 1235, and the chosen format
    // puts it in parentheses after the symbol. Only the two ends are compared, so the thousands
    // separator between 1 and 235 can be whichever the region uses.
    const QString shown = sheet->cellAtColumnIndex(0, 1)->stringValue();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("(EUR")) && shown.endsWith(QStringLiteral("235)")) && !shown.contains(QLatin1Char('.')))
        << shown.toStdString();
    // "Auto" typed back clears the symbol.
    pane.currencySymbolField()->setText(QStringLiteral("Auto"));
    emit pane.currencySymbolField()->editingFinished();
    endEvent();
    // "Auto" is the field's text for an empty symbol and must not be stored as a symbol itself.
    // "None" plays the same part for the prefix below.
    EXPECT_TRUE(static_cast<const TSCurrencyFormatter*>(formatOf(style(0, 0)))->currencySymbol().isEmpty());
    EXPECT_EQ(pane.currencySymbolField()->text(), QStringLiteral("Auto"));
    // Undo goes back step by step.
    undoStep(document);
    EXPECT_EQ(static_cast<const TSCurrencyFormatter*>(formatOf(style(0, 0)))->currencySymbol(), QStringLiteral("EUR "));

    // A number's prefix: "None" typed back clears it.
    select({0, 2}, {0, 2});
    choose(pane.formatTypePopUp(), QStringLiteral("Number"));
    endEvent();
    pane.prefixField()->setText(QStringLiteral("ca. "));
    emit pane.prefixField()->editingFinished();
    endEvent();
    EXPECT_EQ(static_cast<const TSNumberFormatter*>(formatOf(style(0, 2)))->prefix(), QStringLiteral("ca. "));
    pane.prefixField()->setText(QStringLiteral("None"));
    emit pane.prefixField()->editingFinished();
    endEvent();
    EXPECT_TRUE(static_cast<const TSNumberFormatter*>(formatOf(style(0, 2)))->prefix().isEmpty());
    EXPECT_EQ(pane.prefixField()->text(), QStringLiteral("None"));
    // Lookups with unknown titles change nothing.
    EXPECT_EQ(pane.formatTypeFromString(QString()), -1);
    EXPECT_EQ(pane.formatTypeFromString(QStringLiteral("Roman")), -1);
    EXPECT_TRUE(pane.stringForFormatType(8).isNull());
    EXPECT_TRUE(pane.stringForNegativeFormat(2).isNull());
    EXPECT_EQ(pane.negativeFormatForString(QStringLiteral("x")), -1);
}

TEST_F(InspectorPanesTest, TheRegionMenuGroupsTheRegionsByLanguageWithThePreferredOnesFirst)
{
    // These two languages decide the layout checked below: their regions stand at the top level,
    // and the others move into the last submenu.
    setDefault(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("de"), QStringLiteral("fr")});
    PLFormatController pane;
    const QStringList& identifiers = pane.localeIdentifiers();
    ASSERT_GT(identifiers.size(), 100);
    for (const QString& identifier : identifiers)
        ASSERT_TRUE(identifier.contains(QLatin1Char('_'))) << identifier.toStdString();
    EXPECT_TRUE(identifiers.contains(QStringLiteral("de_DE")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("en_US")));
    // Top level: none, the selected region, a separator, the preferred languages (sorted),
    // a separator and the rest under "More...".
    const QList<QAction*> items = pane.formatRegionMenu()->actions();
    // Seven is the smallest possible menu: none, the selected region, a separator, two languages,
    // a second separator and "More...". The fixed indices used below depend on this layout.
    ASSERT_GE(items.size(), 7);
    EXPECT_TRUE(items[2]->isSeparator());
    QStringList preferred;
    // The loop stops at the first item without a submenu, which is the second separator, so it
    // collects the preferred languages and nothing after them.
    for (int i = 3; i < items.size() && items[i]->menu(); ++i)
        preferred << items[i]->text();
    ASSERT_EQ(preferred.size(), 2);
    EXPECT_LT(preferred[0].compare(preferred[1]), 0);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    QMenu* more = items.last()->menu();
    ASSERT_TRUE(more);
    EXPECT_EQ(items.last()->text(), QStringLiteral("More..."));
    // The German regions sit together under their language, each tagged with its place.
    QAction* germany = nullptr;
    // Items 3 and 4 are the two preferred languages. A region's tag is its index in
    // localeIdentifiers() plus one, so tag 1 means index 0; value() gives an empty string for an
    // index outside the list, so an odd tag fails a comparison instead of crashing.
    for (int i = 3; i < 5; ++i) {
        bool german = false;
        for (QAction* region : items[i]->menu()->actions())
            if (pane.localeIdentifiers().value(region->data().toInt() - 1) == QLatin1String("de_DE")) {
                germany = region;
                german = true;
            }
        if (german)
            for (QAction* region : items[i]->menu()->actions())
                EXPECT_TRUE(pane.localeIdentifiers().value(region->data().toInt() - 1).startsWith(QLatin1String("de_")));
    }
    ASSERT_TRUE(germany);
    bool english = false;
    for (QAction* language : more->actions())
        for (QAction* region : language->menu()->actions())
            english = english || pane.localeIdentifiers().value(region->data().toInt() - 1) == QLatin1String("en_US");
    EXPECT_TRUE(english);

    // Choosing Germany gives the cell that region; a general format chosen then is a copy.
    sheet->setCellContent(QStringLiteral("1234.5"), 0, 0);
    select({0, 0}, {0, 0});
    // Region item 0 means no region and item 1 the region of the selected cells. The pane reports
    // the region by the item's text, so the tests compare with the items and not with fixed
    // wording.
    EXPECT_EQ(pane.formatRegion(), pane.regionItem(0)->text());
    germany->trigger();
    endEvent();
    EXPECT_EQ(formatOf(style(0, 0))->localeIdentifier(), QStringLiteral("de_DE"));
    EXPECT_EQ(pane.formatRegionPopUp()->text(), pane.regionItem(1)->text());
    EXPECT_TRUE(pane.regionItem(1)->text().contains(germany->text()));
    choose(pane.formatTypePopUp(), QStringLiteral("Number"));
    endEvent();
    EXPECT_EQ(formatOf(style(0, 0))->localeIdentifier(), QStringLiteral("de_DE"));
    // The decimal comma shows that the German region survived the change of kind; the number
    // format adds the second decimal.
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->stringValue(), QStringLiteral("1234,50"));
    select({1, 0}, {1, 0});
    EXPECT_EQ(pane.formatRegion(), pane.regionItem(0)->text());
    select({0, 0}, {0, 0});
    EXPECT_EQ(pane.formatRegion(), pane.regionItem(1)->text());
    choose(pane.formatTypePopUp(), QStringLiteral("General"));
    endEvent();
    EXPECT_EQ(formatOf(style(0, 0))->kind(), TSFormatterKind::Standard);
    EXPECT_EQ(formatOf(style(0, 0))->localeIdentifier(), QStringLiteral("de_DE"));
    // The standard formatter is shared by the cells that have no format, so the region must go to
    // a copy. Setting it on the shared object would turn the others German too.
    EXPECT_TRUE(TSFormatter::standardFormatter()->localeIdentifier().isEmpty());
    // No region: the user's own again.
    pane.regionItem(0)->trigger();
    endEvent();
    EXPECT_TRUE(formatOf(style(0, 0))->localeIdentifier().isEmpty());
}

TEST_F(InspectorPanesTest, CustomDatePatternsComeFromTheWorkbookAndTheAssistant)
{
    sheet->setCellContent(QStringLiteral("46000.25"), 0, 0);
    sheet->setCellContent(QStringLiteral("46000.25"), 1, 0);
    PLFormatController pane;
    // No pattern used yet: a custom date format without one.
    select({0, 0}, {0, 0});
    choose(pane.formatTypePopUp(), QStringLiteral("Custom Date"));
    endEvent();
    // Guards the cast on the next line, and shows that the kind is applied even when there is no
    // pattern to go with it.
    ASSERT_EQ(formatOf(style(0, 0))->kind(), TSFormatterKind::CustomDate);
    EXPECT_TRUE(static_cast<const TSCustomDateFormatter*>(formatOf(style(0, 0)))->formatString().isEmpty());
    EXPECT_TRUE(pane.customDateAndTimeFormats().isEmpty());
    // Editing the combo box's text from code does not finish the edit, so the line edit's signal
    // is sent by hand to make the pane take the pattern.
    pane.customFormatField()->setEditText(QStringLiteral("yyyy-MM-dd"));
    emit pane.customFormatField()->lineEdit()->editingFinished();
    endEvent();
    EXPECT_EQ(pane.customDateAndTimeFormats(), QStringList{QStringLiteral("yyyy-MM-dd")});
    // Another cell made custom takes the workbook's first pattern.
    select({1, 0}, {1, 0});
    choose(pane.formatTypePopUp(), QStringLiteral("Custom Date"));
    endEvent();
    EXPECT_EQ(static_cast<const TSCustomDateFormatter*>(formatOf(style(1, 0)))->formatString(), QStringLiteral("yyyy-MM-dd"));

    // The assistant on the document window: its pattern goes to the cell on OK only.
    auto shownAssistant = [&]() -> PLFormatAssistantController* {
        for (auto* assistant : document->mainWindow()->findChildren<PLFormatAssistantController*>())
            if (assistant->isVisible())
                return assistant;
        return nullptr;
    };
    ASSERT_TRUE(pane.assistantButton()->isEnabled());
    ASSERT_EQ(pane.kindViews()->currentIndex(), int(PLFormatController::CustomDate));
    pane.assistantButton()->click();
    PLFormatAssistantController* assistant = nullptr;
    ASSERT_TRUE(waitFor([&] { return (assistant = shownAssistant()) != nullptr; }));
    // The assistant starts empty although B1 already has a pattern, so what is put together here
    // replaces the old pattern and is not added to it.
    EXPECT_TRUE(assistant->formatStringField()->toPlainText().isEmpty());
    // Component and typed text go into the same field in turn: the day gives "d", the keys add ".
    // " and the month in its long form gives "MMMM", together "d. MMMM". This first round is
    // rejected, so the cell must keep its old pattern.
    assistant->addComponent(PLFormatAssistantController::DayOfMonth, 0);
    QTest::keyClicks(assistant->formatStringField(), QStringLiteral(". "));
    assistant->addComponent(PLFormatAssistantController::Month, 4);
    assistant->reject();
    ASSERT_TRUE(waitFor([&] { return !PLApplication::attachedSheet(document->mainWindow()); }));
    // The document window is main again (offscreen nothing activates it by itself).
    document->updateInspector();
    EXPECT_EQ(static_cast<const TSCustomDateFormatter*>(formatOf(style(1, 0)))->formatString(), QStringLiteral("yyyy-MM-dd"));
    pane.assistantButton()->click();
    ASSERT_TRUE(waitFor([&] { return (assistant = shownAssistant()) != nullptr; }));
    assistant->addComponent(PLFormatAssistantController::DayOfMonth, 0);
    QTest::keyClicks(assistant->formatStringField(), QStringLiteral(". "));
    assistant->addComponent(PLFormatAssistantController::Month, 4);
    // The same pattern is accepted this time. The wait for the sheet to detach comes before
    // endEvent(), so that the change is in place when the event is closed and its undo name read.
    assistant->accept();
    ASSERT_TRUE(waitFor([&] { return !PLApplication::attachedSheet(document->mainWindow()); }));
    endEvent();
    EXPECT_EQ(static_cast<const TSCustomDateFormatter*>(formatOf(style(1, 0)))->formatString(), QStringLiteral("d. MMMM"));
    EXPECT_EQ(pane.customDateAndTimeFormatString(), std::optional<QString>(QStringLiteral("d. MMMM")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Format at B1"));

    // Date styles: the chosen item's tag.
    choose(pane.formatTypePopUp(), QStringLiteral("Date and Time"));
    endEvent();
    // The date and time styles are chosen one after the other within the same event. The second
    // choice must keep the first, which the two checks on the one formatter show.
    choose(pane.dateFormatPopUp(), pane.dateFormatPopUp()->itemText(3));
    choose(pane.timeFormatPopUp(), pane.timeFormatPopUp()->itemText(1));
    endEvent();
    const auto* date = static_cast<const TSDateFormatter*>(formatOf(style(1, 0)));
    EXPECT_EQ(date->dateStyle(), 3);
    EXPECT_EQ(date->timeStyle(), 1);
    EXPECT_TRUE(pane.dateFormatPopUp()->itemText(3).endsWith(QStringLiteral("(Long)")));
    // Without cells the pane has nothing to show.
    PLInspectorController::sharedInstance().clear();
    EXPECT_FALSE(pane.formatTypePopUp()->isEnabled());
    EXPECT_FALSE(pane.assistantButton()->isEnabled());
}
