/*
 * Drives inspector panes over a small filled sheet with a chart while that sheet is locked and
 * unlocked. The fixture's selection helpers and lock() end with updateInspector(), and an open
 * pane is expected to follow without being rebuilt. The first test walks a table of panes: it
 * collects a pane's controls while unlocked, expects the same widgets disabled after the lock,
 * then calls a setter directly and expects no new undo group. The second test keeps one pane open
 * and holds its buttons against what the command registry answers for the current selection.
 */
#include "AppTestSupport.h"

#include "PLBasisController.h"
#include "PLChartController.h"
#include "PLColorWell.h"
#include "PLColumnRowController.h"
#include "PLCommandRegistry.h"
#include "PLEditView.h"
#include "PLFormatController.h"
#include "PLGraphicController.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLMetricsController.h"
#include "PLSheetController.h"
#include "PLTextController.h"
#include "TSCell.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <functional>
#include <memory>

namespace {

// A locked sheet takes no change from any inspector pane: every control that would change
// it is read-only exactly where the menu command of the same change is disabled, and a
// change a control still sends (a field losing the keyboard after the lock) does nothing.
class LockedSheetPanesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The unit is set before the document and the panes exist, so their length fields start
        // out in points.
        setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
        document = newShownDocument(900, 700);
        sheet = document->currentSheet();
        // Fills A1:C4 with 1 to 12: the last cell, row 3 and column 2, gets 3 * 3 + 2 + 1 = 12.
        // The chart's data range below has the same corners.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                sheet->setCellContent(QString::number(row * 3 + column + 1), column, row);
        chart = makeRef<TSChart>();
        chart->setFrame({300, 40, 120, 90});
        chart->setChartDataRange(makeRef<TSChartDataRange>(sheet, 0, 0, 2, 3).get());
        sheet->addGraphicObject(chart.get());
        // Ends the event of the set-up, so that its changes stay apart from the undo groups a test
        // counts.
        document->noteEventEnded();
    }
    void TearDown() override
    {
        // The test's own reference to the chart and the inspectors go before the base class takes
        // down the rest.
        chart = nullptr;
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    // Graphics are unselected first because an earlier case may have left the chart selected.
    // A1:B2 has more than one cell, which the merge command needs in the second test.
    void selectCells()
    {
        document->editView()->unselectGraphics();
        document->editView()->setSelectionFrom({0, 0}, {1, 1});
        document->updateInspector();
    }
    void selectChart()
    {
        document->editView()->addSelectedGraphic(nullptr, false);
        document->editView()->addSelectedGraphic(chart.get(), true);
        document->updateInspector();
    }
    // The event ends before the inspector is updated, so the panes read the sheet with its new
    // lock. Callers may go on at once: the lock's own undo group is closed by then.
    void lock(bool locked)
    {
        sheet->setLocked(locked);
        document->noteEventEnded();
        document->updateInspector();
    }

    // The pane's controls that change something: buttons, fields, pop-ups, wells, lists;
    // the tabs that only show another page are not among them.
    static QList<QWidget*> inputControls(const PLBasisController& pane)
    {
        QList<QWidget*> controls;
        // The search is recursive, so controls inside boxes and tab pages are found too, as are
        // the inner parts of compound widgets, such as the line edit of a spin box.
        for (QWidget* widget : pane.view()->findChildren<QWidget*>()) {
            // The parent is tested as well because a tab bar owns buttons of its own, which scroll
            // the tabs and change nothing on the sheet.
            if (qobject_cast<QTabBar*>(widget->parentWidget()) || qobject_cast<QTabBar*>(widget))
                continue;
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
                || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QListWidget*>(widget))
                controls.append(widget);
        }
        return controls;
    }
    // Names the live controls so that a failure tells which ones they are. isEnabled() is also
    // false under a disabled parent, so a pane may switch off a whole box instead of its single
    // controls.
    static QStringList enabledNames(const QList<QWidget*>& controls)
    {
        QStringList names;
        for (const QWidget* control : controls)
            if (control->isEnabled())
                names.append(QStringLiteral("%1 '%2'").arg(QString::fromLatin1(control->metaObject()->className()),
                                                             control->objectName().isEmpty() ? control->accessibleName() : control->objectName()));
        return names;
    }

    // The fixture does not own the document or the sheet; the chart below is held by a counted
    // reference.
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    Ref<TSChart> chart;
};

// One row of the table. The graphics flag picks the chart or the cells as the selection, and an
// empty change means that just the controls are checked.
struct PaneCase {
    const char* name;
    bool graphics;
    std::function<std::unique_ptr<PLBasisController>()> make;
    // A change as a control of the pane would send it.
    std::function<void(PLBasisController*)> change;
};

} // namespace

TEST_F(LockedSheetPanesTest, EveryPaneIsReadOnlyOnALockedSheetAndItsChangesDoNothing)
{
    const PaneCase cases[] = {
        {"Text", false, [] { return std::make_unique<PLTextController>(); },
         [](PLBasisController* p) { static_cast<PLTextController*>(p)->setTopInset(9.0f); }},
        {"Text alignment", false, [] { return std::make_unique<PLTextController>(); },
         [](PLBasisController* p) {
             auto* pane = static_cast<PLTextController*>(p);
             // The button is checked before it is passed on, which is the state a click would have
             // left it in.
             QAbstractButton* right = pane->horizontalAlignmentControl()->button(1);
             right->setChecked(true);
             pane->setHorizontalAlignment(right);
         }},
        {"Format", false, [] { return std::make_unique<PLFormatController>(); },
         [](PLBasisController* p) { static_cast<PLFormatController*>(p)->setFormatType(static_cast<PLFormatController*>(p)->formatTypePopUp()->itemText(3)); }},
        {"Column/Row/Cell lock", false, [] { return std::make_unique<PLColumnRowController>(); },
         [](PLBasisController* p) { static_cast<PLColumnRowController*>(p)->setLocked(0); }},
        {"Column/Row/Cell width", false, [] { return std::make_unique<PLColumnRowController>(); },
         [](PLBasisController* p) { static_cast<PLColumnRowController*>(p)->setColumnWidth(140.0f); }},
        {"Sheet margin", false, [] { return std::make_unique<PLSheetController>(); },
         [](PLBasisController* p) { static_cast<PLSheetController*>(p)->setMargin(PLSheetController::Margin(0), 90.0f); }},
        {"Sheet comment", false, [] { return std::make_unique<PLSheetController>(); },
         [](PLBasisController* p) { static_cast<PLSheetController*>(p)->setComments(QStringLiteral("note")); }},
        {"Graphic cells", false, [] { return std::make_unique<PLGraphicController>(); }, {}},
        {"Graphic", true, [] { return std::make_unique<PLGraphicController>(); }, {}},
        {"Metrics", true, [] { return std::make_unique<PLMetricsController>(); },
         [](PLBasisController* p) { static_cast<PLMetricsController*>(p)->setWidth(250.0f); }},
        {"Chart", true, [] { return std::make_unique<PLChartController>(); },
         [](PLBasisController* p) { static_cast<PLChartController*>(p)->setChartType(8); }},
    };
    for (const PaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the sheet locked, so each round unlocks it before selecting
        // and building its pane.
        lock(false);
        c.graphics ? selectChart() : selectCells();
        std::unique_ptr<PLBasisController> pane = c.make();
        pane->updateContent();
        // The list is taken once and read again after the lock, so the pane has to keep its
        // widgets alive when its content is updated.
        const QList<QWidget*> controls = inputControls(*pane);
        // With no controls found, the check after the lock would pass without testing anything.
        ASSERT_FALSE(controls.isEmpty());
        EXPECT_FALSE(enabledNames(controls).isEmpty()) << "an unlocked sheet takes changes";

        lock(true);
        EXPECT_TRUE(enabledNames(controls).isEmpty()) << enabledNames(controls).join(u", ").toStdString();
        if (c.change) {
            // Counted after lock() has ended its event, so the lock itself is already included and
            // a further group can come only from the change.
            const std::size_t groups = document->undoManager()->undoGroupCount();
            c.change(pane.get());
            // The event has to end before the count is read again; a change still waiting in an
            // open group could otherwise be missed.
            document->noteEventEnded();
            EXPECT_EQ(document->undoManager()->undoGroupCount(), groups) << "nothing changed on the locked sheet";
        }
        pane->close();
    }
    lock(false);
}

TEST_F(LockedSheetPanesTest, APaneControlIsLiveExactlyWhereItsMenuCommandIs)
{
    // Unlocked cells of a locked sheet still take no change of their looks or their lock;
    // the merge button follows the merge command, not just the lock.
    selectCells();
    PLColumnRowController pane;
    EXPECT_TRUE(pane.lockedButton()->isEnabled());
    EXPECT_TRUE(pane.widthField()->isEnabled());
    // Comparing with the registry alone would also pass if both said no, so the next line pins the
    // answer to yes for the unmerged A1:B2.
    EXPECT_EQ(pane.mergeButton()->isEnabled(), PLCommandRegistry::applies(document, QStringLiteral("mergeCells")));
    EXPECT_TRUE(pane.mergeButton()->isEnabled());
    EXPECT_FALSE(pane.splitButton()->isEnabled()) << "nothing merged to split";

    // A1 loses its own lock before the sheet is locked, so the selection holds an unlocked cell
    // and the refusals below must come from the lock of the sheet.
    sheet->cellAtColumnIndex(0, 0)->setLocked(false);
    lock(true);
    for (const char* command : {"toggleCellLocked", "setColumnWidth", "mergeCells", "formatCells"})
        EXPECT_FALSE(PLCommandRegistry::applies(document, QString::fromLatin1(command))) << command;
    EXPECT_FALSE(pane.lockedButton()->isEnabled());
    EXPECT_FALSE(pane.widthField()->isEnabled());
    EXPECT_FALSE(pane.mergeButton()->isEnabled());
    // The sheet's own lock stays reachable: it is how the sheet is unlocked.
    EXPECT_TRUE(PLCommandRegistry::applies(document, QStringLiteral("sheetLocked")));

    // The pane opened before the lock must come back to life by itself, without being built again.
    lock(false);
    EXPECT_TRUE(pane.lockedButton()->isEnabled());
    pane.close();
}
