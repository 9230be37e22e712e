/*
 * Exercises the chart pane of the inspector against selected charts of a two-sheet document.
 * SetUp() fills A1:C4 with numbers, puts a pie and a line chart over that range and creates the
 * pane. A test selects graphics through select(), which also refreshes the pane, then works a
 * control as a user would and calls endEvent() to close the undo step. The outcome is read in the
 * charts themselves, in what the pane shows and in the undo name. Values set directly on a chart
 * do not count as shown until updateInspector() runs.
 */
#include "AppTestSupport.h"

#include "CKChartView.h"
#include "CKTypes.h"
#include "PLChartController.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorWindowController.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSImageObject.h"
#include "TSNumberFormatter.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

namespace {

class ChartPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(2);
        sheet = document->currentSheet();
        // Fills three columns by four rows with 1 to 12; row 3, column 2 gets 3 * 3 + 2 + 1 = 12.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                sheet->setCellContent(QString::number(row * 3 + column + 1), column, row);
        pie = chart(CKPieChart, {20, 20, 120, 90});
        // Despite its name this is a line chart at the start, so the two charts differ in kind.
        columns = chart(CKLineChart, {200, 20, 120, 90});
        // Closes the set-up changes into their own undo step, so the undo in a test does not reach
        // them.
        document->noteEventEnded();
        pane = std::make_unique<PLChartController>();
    }
    void TearDown() override
    {
        // The pane goes first, while the charts and the document it has been showing still exist.
        pane.reset();
        // Charts hold their range's sheet: they go while its workbook is still there.
        pie = nullptr;
        columns = nullptr;
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    // Makes a chart over A1:C4 (columns 0 to 2, rows 0 to 3) and puts it on the sheet. The
    // returned reference lets a test reach the chart without going through the sheet.
    Ref<TSChart> chart(int kind, const QRectF& frame)
    {
        Ref<TSChart> made = makeRef<TSChart>();
        made->setFrame(frame);
        made->chartView()->setChartType(kind);
        made->setChartDataRange(makeRef<TSChartDataRange>(sheet, 0, 0, 2, 3).get());
        sheet->addGraphicObject(made.get());
        return made;
    }
    void select(const QList<Ref<TSGraphicObject>>& graphics)
    {
        // A null graphic without extending empties the selection; the graphics are then added one
        // by one with extending on, so none replaces the one before.
        document->editView()->addSelectedGraphic(nullptr, false);
        for (const Ref<TSGraphicObject>& graphic : graphics)
            document->editView()->addSelectedGraphic(graphic.get(), true);
        document->updateInspector();
    }
    static int kind(const TSChart* chart) { return chart->chartView()->chartType(); }
    void endEvent() { document->noteEventEnded(); }
    UndoManager* undo() const { return document->undoManager(); }
    // Imitates typing. setText() clears the modified flag, so the flag has to be set after it, and
    // it does not emit editingFinished, so that signal is sent by hand.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        field->setModified(true);
        emit field->editingFinished();
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    Ref<TSChart> pie;
    Ref<TSChart> columns;
    std::unique_ptr<PLChartController> pane;
};

} // namespace

TEST_F(ChartPaneTest, OneKindForChartsOfTwoKindsAndOneUndoGivesEachItsOwnBack)
{
    select({pie, columns});
    // A pie has no axes and a line chart does, so neither the Pie nor the Axis page fits both and
    // the neutral page is shown.
    EXPECT_EQ(pane->labelsAndAxisTab(), QStringLiteral("Multi"));
    EXPECT_EQ(pane->labelAndAxisTabView()->currentWidget()->objectName(), QStringLiteral("Multi"));
    EXPECT_EQ(pane->chartTypePopUp()->currentIndex(), -1) << "no kind shows while they differ";
    const int column = pane->chartTypePopUp()->findData(int(CKColumnChart));
    ASSERT_GE(column, 0);
    // Setting the index from code does not emit activated, which stands for a user's choice, so
    // the next line emits it.
    pane->chartTypePopUp()->setCurrentIndex(column);
    emit pane->chartTypePopUp()->activated(column);
    endEvent();
    EXPECT_EQ(kind(pie.get()), CKColumnChart);
    EXPECT_EQ(kind(columns.get()), CKColumnChart);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Chart Type"));
    EXPECT_EQ(pane->labelsAndAxisTab(), QStringLiteral("Axis"));
    // A single undo has to restore two different kinds, so the step must hold the old kind per
    // chart and not one shared old value.
    document->undo();
    EXPECT_EQ(kind(pie.get()), CKPieChart);
    EXPECT_EQ(kind(columns.get()), CKLineChart);

    // A choice a chart already has records nothing for it; the other one changes.
    const std::size_t groups = undo()->undoGroupCount();
    // Precondition for the next step: if the schemes differed, setting the pie's value on both
    // would rightly record a change.
    ASSERT_EQ(pie->chartView()->colorSheme(), columns->chartView()->colorSheme());
    pane->setValue(PLChartController::Part::View, "colorSheme", pie->chartView()->colorSheme(), "Color Scheme");
    endEvent();
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    // Set on the chart views directly, past the pane. The undo below goes back to 3, the value set
    // here, so this change is not part of the step being undone.
    columns->chartView()->setColorSheme(3);
    pie->chartView()->setColorSheme(5);
    document->updateInspector();
    EXPECT_EQ(pane->colorShemePopUp()->currentIndex(), -1);
    const int scheme = pane->colorShemePopUp()->findData(5);
    // The popup's current index is still -1 here, so the choice has to be taken from the signal's
    // argument.
    emit pane->colorShemePopUp()->activated(scheme);
    endEvent();
    EXPECT_EQ(columns->chartView()->colorSheme(), 5);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Color Scheme"));
    document->undo();
    EXPECT_EQ(columns->chartView()->colorSheme(), 3);
    EXPECT_EQ(pie->chartView()->colorSheme(), 5);

    // Only pies, then no chart at all.
    select({pie});
    EXPECT_EQ(pane->labelsAndAxisTab(), QStringLiteral("Pie"));
    Ref<TSImageObject> picture = addImage(sheet, {400, 20, 30, 30});
    // With a picture selected there is no chart to show: the content is null, the page falls back
    // to Multi and the kind popup is disabled.
    select({picture});
    EXPECT_EQ(pane->content(), nullptr);
    EXPECT_EQ(pane->labelsAndAxisTab(), QStringLiteral("Multi"));
    EXPECT_FALSE(pane->chartTypePopUp()->isEnabled());
}

TEST_F(ChartPaneTest, ARangeTypedRebindsTheChartsAndNamesItsSheet)
{
    TSSheet* second = document->document()->sheetAtIndex(1);
    // The name is set explicitly because the range typed further down refers to the sheet by it.
    second->setName(QStringLiteral("Sheet2"));
    select({pie, columns});
    const QString before = pane->chartDataRangeField()->text();
    EXPECT_FALSE(before.isEmpty());
    // Not a range: a single cell, a number, nonsense.
    for (const char* text : {"B2", "42", "SUM(A1:B2)", "A1:"}) {
        // A refused text must leave the old range in place. "B2" would otherwise move the first
        // column to index 1, and "SUM(A1:B2)" contains a range without being one.
        typeInto(pane->chartDataRangeField(), QString::fromLatin1(text));
        endEvent();
        EXPECT_EQ(pie->chartDataRange()->sheet(), sheet) << text;
        EXPECT_EQ(pie->chartDataRange()->fromColumn()->index(), 0) << text;
    }
    typeInto(pane->chartDataRangeField(), QStringLiteral("Sheet2!A1:C4"));
    endEvent();
    for (const Ref<TSChart>& each : {pie, columns}) {
        ASSERT_TRUE(each->chartDataRange());
        EXPECT_EQ(each->chartDataRange()->sheet(), second);
        // Row 4 in the typed range is index 3.
        EXPECT_EQ(each->chartDataRange()->toRow()->index(), 3);
    }
    // Compares the pointers: both charts must share one range object, not hold two equal ones.
    EXPECT_EQ(pie->chartDataRange(), columns->chartDataRange()) << "one range for all";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Chart Data Range"));
    EXPECT_EQ(pane->chartDataRangeField()->text(), QStringLiteral("Sheet2!A1:C4"));
    document->undo();
    // Makes the pane read the charts again after the undo, before its field is compared with the
    // earlier text.
    document->updateInspector();
    EXPECT_EQ(pie->chartDataRange()->sheet(), sheet);
    EXPECT_EQ(pane->chartDataRangeField()->text(), before);
}

TEST_F(ChartPaneTest, FlagsBoundsAndFormatsReadMixedAndWriteAll)
{
    // One chart with the flag and one without gives the partially checked state.
    pie->setFirstColumnAsLabel(true);
    select({pie, columns});
    EXPECT_EQ(pane->firstColumnAsLabelButton()->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(pane->firstColumnAsLabelButton(), Qt::LeftButton);
    endEvent();
    // Which way a click resolves the mixed state is left open; the test takes whatever state the
    // button reached and requires both charts to have it.
    const bool chosen = pane->firstColumnAsLabelButton()->checkState() == Qt::Checked;
    EXPECT_NE(pane->firstColumnAsLabelButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(pie->isFirstColumnAsLabel(), chosen);
    EXPECT_EQ(columns->isFirstColumnAsLabel(), chosen);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("First Column As Label"));

    // Rows as categories relabel the order controls.
    EXPECT_EQ(pane->seriesOrderControl()->itemText(0), QStringLiteral("series top to bottom"));
    QTest::mouseClick(pane->rowsAsCategoriesButton(), Qt::LeftButton);
    endEvent();
    EXPECT_TRUE(pie->isRowsAsCategories());
    EXPECT_TRUE(columns->isRowsAsCategories());
    // With rows as categories the series are the columns, so their order reads left to right and
    // the categories' order runs vertically.
    EXPECT_EQ(pane->seriesOrderControl()->itemText(0), QStringLiteral("series left to right"));
    EXPECT_EQ(pane->categoriesOrderControl()->itemText(1), QStringLiteral("categories bottom to top"));

    // An explicit maximum on one chart only is the one shown; an emptied field is automatic.
    columns->chartView()->setProperty("axisMaximum", 50.0);
    // The maximum was set past the pane, so the pane has to be refreshed before its field can show
    // 50.
    document->updateInspector();
    EXPECT_EQ(pane->axisMaximumField()->text(), QStringLiteral("50"));
    typeInto(pane->axisMinimumField(), QStringLiteral("5"));
    endEvent();
    EXPECT_EQ(pie->chartView()->property("axisMinimum").toDouble(), 5.0);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Y-Axis Minimum"));
    typeInto(pane->axisMinimumField(), QString());
    endEvent();
    // Automatic is stored as a null value, not as 0, which would be a real lower bound.
    EXPECT_TRUE(columns->chartView()->property("axisMinimum").isNull());

    // "None" takes the prefix away, and shows again when no chart has one.
    EXPECT_EQ(pane->valueLabelPrefixField()->text(), QStringLiteral("None"));
    typeInto(pane->valueLabelPrefixField(), QStringLiteral("$"));
    endEvent();
    EXPECT_EQ(pie->valueLabelFormatter()->prefix(), QStringLiteral("$"));
    // The prefix must reach the chart view's own format string as well as the formatter, or the
    // drawn labels would not show it.
    EXPECT_TRUE(pie->chartView()->valueLabelFormat().contains(u'$'));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Value Label Format"));
    // The word stands for no prefix: the formatter must end up with an empty one and not with the
    // text "None".
    typeInto(pane->valueLabelPrefixField(), QStringLiteral("None"));
    endEvent();
    EXPECT_EQ(columns->valueLabelFormatter()->prefix(), QString());
    EXPECT_EQ(pane->valueLabelPrefixField()->text(), QStringLiteral("None"));
    // A spin box emits its change signal from setValue() itself, so nothing is sent by hand here,
    // but it does so only when the value really changes.
    pane->valueDecimalsField()->setValue(0);
    endEvent();
    EXPECT_EQ(pie->valueFormatter()->decimals(), 0);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Value Format"));
}

TEST_F(ChartPaneTest, AShowItemReadsTheFirstChartAndSetsThemAll)
{
    Ref<TSChart> third = chart(CKColumnChart, {20, 200, 120, 90});
    for (const Ref<TSChart>& each : {pie, columns, third})
        each->chartView()->setShowYGridlines(true);
    // Makes the first selected chart the odd one out: two of three have gridlines, yet the item
    // must read unchecked.
    pie->chartView()->setShowYGridlines(false);
    select({pie, columns, third});
    // Called directly because the menu is not opened here, and the item's state is read right
    // after.
    pane->validateShowMenu();
    QAction* item = pane->showMenu()->findChild<QAction*>(QStringLiteral("changeShowYGridlines"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    // The new state is the opposite of the first chart's and goes to all three. Toggling chart by
    // chart would switch the lines off in the other two.
    item->trigger();
    endEvent();
    for (const Ref<TSChart>& each : {pie, columns, third})
        EXPECT_TRUE(each->chartView()->isShowYGridlines());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Show Y-Axis Gridlines"));
}
