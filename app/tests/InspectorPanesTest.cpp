#include "AppTestSupport.h"

#include "PLApplication.h"
#include "PLCellFormatCommands.h"
#include "PLColorPanel.h"
#include "PLColorWell.h"
#include "PLColumnRowController.h"
#include "PLCommentProxy.h"
#include "PLEditView.h"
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class InspectorPanesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
        document = newShownDocument(900, 700);
        sheet = document->document()->sheetAtIndex(0);
    }
    void TearDown() override
    {
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    // The cells chosen and the context filled, as a click on the sheet does.
    void select(_TSPoint from, _TSPoint to)
    {
        view()->setSelectionFrom(from, to);
        document->updateInspector();
    }
    // A command as one user event.
    template <typename F>
    void onCells(_TSPoint from, _TSPoint to, F command)
    {
        select(from, to);
        document->perform([&] { command(document); });
        document->noteEventEnded();
    }
    void endEvent() { document->noteEventEnded(); }
    const TSStyle* style(int column, int row) const { return sheet->styleAtColumnIndex(column, row); }
    static void typeInto(PLLengthField* field, const QString& text)
    {
        field->editor()->selectAll();
        field->editor()->setText(text);
        emit field->editingFinished();
    }
    static QAbstractButton* segment(QButtonGroup* group, int code) { return group->button(code); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(InspectorPanesTest, AlignmentSegmentsShowTheAgreedValueAndKeepAtMostOneChosen)
{
    onCells({0, 0}, {0, 0}, [](PLDocument* d) { PLCellFormatCommands::setHorizontalAlignment(d, TSStyle::Left); });
    onCells({1, 0}, {1, 0}, [](PLDocument* d) { PLCellFormatCommands::setHorizontalAlignment(d, TSStyle::Right); });
    PLTextController pane;
    select({0, 0}, {1, 0});
    for (QAbstractButton* button : pane.horizontalAlignmentControl()->buttons())
        EXPECT_FALSE(button->isChecked()) << pane.horizontalAlignmentControl()->id(button);
    // Left for both.
    QTest::mouseClick(segment(pane.horizontalAlignmentControl(), TSStyle::Left), Qt::LeftButton);
    endEvent();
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
    EXPECT_EQ(pane.verticalAlignmentControl()->checkedId(), TSStyle::Middle);
}

TEST_F(InspectorPanesTest, MixedLineBreakAndColourShowMixedAndOneChoiceSetsThemAll)
{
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
    ASSERT_TRUE(well->isActive());
    EXPECT_FALSE(PLColorPanel::shared().isAccessoryViewEnabled());
    PLColorPanel::shared().panel()->setCurrentColor(QColor(Qt::blue));
    endEvent();
    EXPECT_EQ(style(0, 1)->fontColor(), QColor(Qt::blue));
    EXPECT_EQ(style(1, 1)->fontColor(), QColor(Qt::blue));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Foreground at A2:B2"));
    EXPECT_EQ(undo()->undoGroupCount(), 4u) << "the panel's colour came once, not also through the document";
    well->deactivate();
    EXPECT_TRUE(PLColorPanel::shared().isAccessoryViewEnabled());
    PLColorPanel::shared().panel()->hide();
}

TEST_F(InspectorPanesTest, TwoActiveWellsKeepTheSwitchOffUntilNeitherIs)
{
    PLColorWell first;
    PLColorWell second;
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
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Centimeters"));
    NotificationCenter::defaultCenter().post(PLPreferencesController::MeasurementUnitsChangedNotification, nullptr);
    EXPECT_EQ(pane.topInsetField()->editor()->text(), QStringLiteral("0.04 cm"));
    EXPECT_DOUBLE_EQ(pane.topInsetField()->increment(), 0.04);
    typeInto(pane.leftInsetField(), QStringLiteral("0.5 cm"));
    endEvent();
    EXPECT_FLOAT_EQ(style(1, 1)->leftInset(), 14.17f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Spacing at B2"));
    EXPECT_EQ(pane.leftInsetField()->editor()->text(), QStringLiteral("0.5 cm"));
    // A step adds the unit's increment.
    pane.rightInsetField()->stepBy(1);
    endEvent();
    EXPECT_FLOAT_EQ(style(1, 1)->rightInset(), 1.13f);
    // What is no number brings the shown value back and changes nothing.
    const std::size_t groups = undo()->undoGroupCount();
    typeInto(pane.topInsetField(), QStringLiteral("lots"));
    EXPECT_EQ(pane.topInsetField()->editor()->text(), QStringLiteral("0.04 cm"));
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    // Insets that differ show an empty field.
    onCells({2, 1}, {2, 1}, [](PLDocument* d) { PLCellFormatCommands::setCellLeftInset(d, 3.0f); });
    select({1, 1}, {2, 1});
    EXPECT_TRUE(pane.leftInsetField()->editor()->text().isEmpty());
    EXPECT_FALSE(pane.leftInset().has_value());
}

TEST_F(InspectorPanesTest, TheLanguagePopUpSetsAndClearsTheSpellingLanguage)
{
    PLTextController pane;
    select({0, 0}, {0, 0});
    QComboBox* languages = pane.languagePopUpButton();
    ASSERT_GE(languages->count(), 1);
    // No language yet: the first item.
    EXPECT_EQ(languages->currentIndex(), 0);
    if (languages->count() < 2)
        GTEST_SKIP() << "no spelling dictionary installed (scripts/setup.sh installs hunspell-en-us)";
    languages->activated(1);
    endEvent();
    EXPECT_FALSE(style(0, 0)->spellCheckerLanguage().isEmpty());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Language at A1"));
    EXPECT_EQ(languages->currentIndex(), 1);
    // The first item clears it again: no language at all, not an empty one.
    languages->activated(0);
    endEvent();
    EXPECT_TRUE(style(0, 0)->spellCheckerLanguage().isNull());
}

TEST_F(InspectorPanesTest, WidthsAndHeightsShowWhatTheLinesShareAndSetThemAll)
{
    onCells({1, 0}, {1, 0}, [](PLDocument* d) { PLSizeCommands::of(d)->setColumnWidth(80.0f); });
    PLColumnRowController pane;
    select({0, 0}, {1, 2});
    EXPECT_TRUE(pane.widthField()->editor()->text().isEmpty());
    EXPECT_EQ(pane.heightField()->editor()->text(), QStringLiteral("%1 pt").arg(double(sheet->rowHeightAtIndex(0))));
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
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(2), 30.0f);
    EXPECT_EQ(pane.automaticHeightButton()->checkState(), Qt::Unchecked);
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Inches"));
    NotificationCenter::defaultCenter().post(PLPreferencesController::MeasurementUnitsChangedNotification, nullptr);
    EXPECT_EQ(pane.widthField()->editor()->text(), QStringLiteral("1.25 in"));
}

TEST_F(InspectorPanesTest, MixedAutomaticHeightAndLocksMoveOnToADefiniteState)
{
    onCells({0, 1}, {0, 1}, [](PLDocument* d) { PLSizeCommands::of(d)->setRowHeight(20.0f); });
    onCells({0, 0}, {0, 0}, [](PLDocument* d) { PLCellFormatCommands::setCellLocked(d, false); });
    PLColumnRowController pane;
    select({0, 0}, {0, 1});
    EXPECT_EQ(pane.isAutomaticRowHeight(), -1);
    EXPECT_EQ(pane.automaticHeightButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(pane.isLocked(), -1);
    QTest::mouseClick(pane.automaticHeightButton(), Qt::LeftButton);
    endEvent();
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
    pane.commentEdited(pane.commentView()->toPlainText());
    endEvent();
    const TSCell* cell = sheet->cellAtColumnIndex(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->comment(), QStringLiteral("Checked"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Comment at B2"));
    // Two different comments show as mixed; one text sets them all, in one step.
    onCells({2, 1}, {2, 1}, [](PLDocument* d) { PLCellFormatCommands::setComment(d, QStringLiteral("Other")); });
    select({1, 1}, {2, 1});
    EXPECT_EQ(pane.commentProxies().size(), 2);
    EXPECT_TRUE(pane.commentView()->toPlainText().isEmpty());
    EXPECT_FALSE(pane.commentView()->placeholderText().isEmpty());
    const std::size_t groups = undo()->undoGroupCount();
    pane.commentEdited(QStringLiteral("Both"));
    endEvent();
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->comment(), QStringLiteral("Both"));
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 1)->comment(), QStringLiteral("Both"));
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
        std::shared_ptr<PLCommentProxy> proxy = PLCommentProxy::commentProxyWithComment(QStringLiteral("Note"), document);
        EXPECT_EQ(proxy->comment(), QStringLiteral("Note"));
        proxy->setComment(QStringLiteral("Note"));
    }
    endEvent();
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 0) == nullptr || sheet->cellAtColumnIndex(0, 0)->comment().isEmpty());
}

TEST_F(InspectorPanesTest, WithoutCellsOrDuringADialogThePanesAreReadOnly)
{
    PLTextController text;
    PLColumnRowController lines;
    select({0, 0}, {0, 0});
    EXPECT_TRUE(text.topInsetField()->isEnabled());
    EXPECT_TRUE(lines.widthField()->isEnabled());
    auto* sheetDialog = new QDialog(document->mainWindow());
    document->runSheet(sheetDialog, [](int) {});
    EXPECT_FALSE(text.topInsetField()->isEnabled());
    EXPECT_FALSE(text.languagePopUpButton()->isEnabled());
    EXPECT_FALSE(lines.commentView()->isEnabled());
    EXPECT_FALSE(lines.mergeButton()->isEnabled());
    sheetDialog->reject();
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
    PLInspectorWindowController* panel = PLInspectorWindowController::inspector();
    panel->setSelection(2);
    panel->showWindow();
    select({1, 1}, {1, 1});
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    document->undo();
    EXPECT_TRUE(sheet->cellAtColumnIndex(1, 1)->comment().isEmpty());
    document->undo();
    EXPECT_FLOAT_EQ(style(1, 1)->topInset(), 1.0f);
    document->redo();
    EXPECT_FLOAT_EQ(style(1, 1)->topInset(), 6.0f);
}
