/*
 * Drives the graphic inspector pane against a shown document with three pictures, through the
 * pane's own methods and through its widgets. A selection made in the edit view reaches the pane
 * by updateInspector, and changes go back from the pane to the selected cells or graphics with
 * undo support. The tests end the event after a change, because undo names and group counts are
 * read per finished event. Values on which the selection disagrees come back as an empty optional,
 * a clear colour or -1, and the widgets show that as blank or partly checked.
 */
#include "AppTestSupport.h"

#include "PLColorWell.h"
#include "PLEditView.h"
#include "PLGraphicController.h"
#include "PLInspectorController.h"
#include "PLInspectorWindow.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLStylePreview.h"
#include "TSChart.h"
#include "TSColor.h"
#include "TSImageObject.h"
#include "TSPatternedLine.h"
#include "TSShadow.h"
#include "TSSheet.h"
#include "TSStroke.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Holds a pane that stands alone, outside any inspector window, so a test can ask it directly and
// can also drop it early to work with a pane inside a real panel.
class GraphicPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        sheet = document->currentSheet();
        pictures = {addImage(sheet, {10, 10, 60, 40}), addImage(sheet, {100, 10, 60, 40}), addImage(sheet, {200, 10, 60, 40})};
        // Closes the event in which the pictures were added, so that they don't share an undo step
        // with the first change a test makes.
        document->noteEventEnded();
        pane = std::make_unique<PLGraphicController>();
    }
    void TearDown() override
    {
        // The pane goes first, while the document and the inspectors it works with are still
        // there; the base class clears up last.
        pane.reset();
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    void selectGraphics(const QList<Ref<TSGraphicObject>>& graphics)
    {
        // A null graphic without extending empties the graphic selection. The loop can then extend
        // it one by one, and nothing from an earlier selection stays in.
        document->editView()->addSelectedGraphic(nullptr, false);
        for (const Ref<TSGraphicObject>& graphic : graphics)
            document->editView()->addSelectedGraphic(graphic.get(), true);
        // The pane shows what the inspector was last given, so the new selection has to be passed
        // on before a test reads any value.
        document->updateInspector();
    }
    QList<Ref<TSGraphicObject>> allPictures() const { return {pictures[0], pictures[1], pictures[2]}; }
    void selectCells(_TSPoint from, _TSPoint to)
    {
        // Selected graphics would otherwise remain beside the cells, and the pane would go on
        // showing graphic values.
        document->editView()->addSelectedGraphic(nullptr, false);
        document->editView()->setSelectionFrom(from, to);
        document->noteEventEnded();
        document->updateInspector();
    }
    static void typeInto(PLLengthField* field, const QString& text)
    {
        field->editor()->selectAll();
        field->editor()->setText(text);
        // Setting the text of a line edit from code raises no editingFinished, so the signal that
        // makes the pane take the value is sent by hand.
        emit field->editingFinished();
    }
    void endEvent() { document->noteEventEnded(); }
    UndoManager* undo() const { return document->undoManager(); }
    // Both indexes count from zero: column 1, row 1 is B2, and the undo names in the tests use the
    // letter form.
    const TSStyle* style(int column, int row) const { return sheet->styleAtColumnIndex(column, row); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    QList<Ref<TSImageObject>> pictures;
    std::unique_ptr<PLGraphicController> pane;
};

} // namespace

TEST_F(GraphicPaneTest, CellsShowTheBorderPageAndNoGraphicValues)
{
    selectCells({1, 1}, {2, 2});
    // The pane is its own content as long as something is selected; the end of this test shows
    // null once both styles and graphics are gone.
    EXPECT_EQ(pane->content(), pane.get());
    // Page 1 holds the cell borders and page 0 the outline of graphics; the kind of selection
    // decides which one shows.
    EXPECT_EQ(pane->strokeTab(), 1);
    EXPECT_EQ(pane->strokeTabView()->currentIndex(), 1);
    EXPECT_FALSE(pane->strokeType());
    // The shadow state has three values: 0 for none, 1 for all and -1 when the selected graphics
    // differ.
    EXPECT_EQ(pane->isShadow(), 0);
    EXPECT_FALSE(pane->shadowColor());
    EXPECT_FALSE(pane->shadowBlur());
    EXPECT_FALSE(pane->opacity());
    EXPECT_FALSE(pane->canHaveShadow());
    EXPECT_FALSE(pane->canHaveOpacity());
    EXPECT_FALSE(pane->canHaveFill());
    EXPECT_FALSE(pane->shadowButton()->isEnabled());
    // The clear colour stands both for cells without a fill and for cells with different fills, so
    // it can't tell the two apart.
    EXPECT_EQ(pane->fillColor(), TSColor::clearColor());
    EXPECT_EQ(pane->fillType(), QStringLiteral("Color"));
    // This is true when there is a fill to take away, and the button is enabled to match: false
    // here, true once the cells are red.
    EXPECT_FALSE(pane->isNoFill());
    EXPECT_FALSE(pane->noFillButton()->isEnabled());

    // The background goes through the document's command and its undo.
    pane->setFillColor(Qt::red);
    endEvent();
    EXPECT_EQ(style(1, 1)->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(style(2, 2)->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Background at B2:C3"));
    EXPECT_EQ(pane->fillColor(), QColor(Qt::red));
    EXPECT_EQ(pane->fillColorWell()->color(), QColor(Qt::red));
    EXPECT_TRUE(pane->isNoFill());
    EXPECT_TRUE(pane->noFillButton()->isEnabled());

    // B2:D3 now mixes red with no fill: the clear colour.
    selectCells({1, 1}, {3, 2});
    EXPECT_EQ(pane->fillColor(), TSColor::clearColor());
    // For mixed fills the well holds an invalid colour, whereas the pane itself answers with the
    // clear colour.
    EXPECT_FALSE(pane->fillColorWell()->color().isValid());
    // The click has to work although the shown colour is clear, since B2:C3 still has a red fill
    // to remove.
    QTest::mouseClick(pane->noFillButton(), Qt::LeftButton);
    endEvent();
    EXPECT_FALSE(style(1, 1)->hasBackground());
    EXPECT_EQ(pane->fillColor(), TSColor::clearColor());
    EXPECT_FALSE(pane->isNoFill());
    EXPECT_FALSE(pane->noFillButton()->isEnabled());
    document->undo();
    EXPECT_EQ(style(2, 2)->backgroundColor(), QColor(Qt::red));

    // A locked sheet shows the values and takes no changes.
    sheet->setLocked(true);
    // The lock was set on the sheet directly, so the pane's widgets only follow after an update.
    document->updateInspector();
    // The undo has brought back the mix of red and no fill in B2:D3, which reads as clear with or
    // without the lock; the lock shows in the disabled widgets.
    EXPECT_EQ(pane->fillColor(), TSColor::clearColor());
    EXPECT_FALSE(pane->fillColorWell()->isEnabled());
    EXPECT_FALSE(pane->borderSegments()->button(3)->isEnabled());
    sheet->setLocked(false);
    document->updateInspector();
    EXPECT_TRUE(pane->borderSegments()->button(3)->isEnabled());

    // Nothing selected at all: no content.
    PLInspectorController::sharedInstance().setStyles(std::nullopt);
    // Both parts must be unset, because either styles or graphics alone would still give the pane
    // something to show.
    PLInspectorController::sharedInstance().setGraphics(std::nullopt);
    EXPECT_EQ(pane->content(), nullptr);
    EXPECT_TRUE(pane->fillType().isNull());
    EXPECT_FALSE(pane->fillColorWell()->isEnabled());
}

TEST_F(GraphicPaneTest, ASegmentDrawsTheSharedLineOfTheChosenStyleAndColour)
{
    // Twelve styles after the menu's own items; style 8 is not among them.
    QList<int> offered;
    // The style number is kept as item data, since an item's position says nothing about it: style
    // 11 sits at index 5. The tests below therefore look up the index by style.
    for (int index = 0; index < pane->borderTypeButton()->count(); ++index)
        offered.append(pane->borderTypeButton()->itemData(index, Qt::UserRole + 1).toInt());
    EXPECT_EQ(offered, (QList<int>{6, 1, 4, 5, 13, 11, 10, 12, 3, 9, 2, 7}));
    EXPECT_EQ(pane->borderColor(), QColor(Qt::black));

    selectCells({1, 1}, {2, 2});
    pane->borderTypeButton()->setCurrentIndex(offered.indexOf(11));
    pane->setBorderColor(Qt::red);
    // Segment 3 draws the outer and the inner lines of the block, so every cell ends up with the
    // line on all four sides.
    QTest::mouseClick(pane->borderSegments()->button(3), Qt::LeftButton);
    endEvent();
    // The same style and colour give the same shared line object, which is why the tests can
    // compare lines by pointer.
    TSLine* doubleRed = TSPatternedLine::patternedLineForLineStyle(11, QColor(Qt::red));
    for (const _TSPoint& at : {_TSPoint{1, 1}, _TSPoint{2, 1}, _TSPoint{1, 2}, _TSPoint{2, 2}}) {
        const TSStyle* s = style(at.column, at.row);
        EXPECT_EQ(s->topLine(), doubleRed);
        EXPECT_EQ(s->bottomLine(), doubleRed);
        EXPECT_EQ(s->leftLine(), doubleRed);
        EXPECT_EQ(s->rightLine(), doubleRed);
    }
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change border at B2:C3"));
    // The swatch shows the current cell's new style.
    EXPECT_EQ(pane->stylePreview()->style(), style(1, 1));

    // Only the top of the block.
    pane->borderTypeButton()->setCurrentIndex(offered.indexOf(6));
    // An invalid colour falls back to black, as the comparison with the thin black line below
    // shows.
    pane->setBorderColor(QColor());
    // The red lines must go first, or the left side of B2 would still have one when the test
    // expects only a top line.
    pane->choosedBorder(0);
    endEvent();
    pane->choosedBorder(4);
    endEvent();
    TSLine* thinBlack = TSPatternedLine::patternedLineForLineStyle(6, QColor(Qt::black));
    EXPECT_EQ(style(1, 1)->topLine(), thinBlack);
    EXPECT_EQ(style(2, 1)->topLine(), thinBlack);
    // Segment 4 means the top of the whole block and not of each cell, so B3 in the second row
    // gets no line.
    EXPECT_EQ(style(1, 2)->topLine(), nullptr);
    EXPECT_EQ(style(1, 1)->leftLine(), nullptr);

    // Segment 0 clears whatever line is chosen; one undo brings the top back.
    pane->borderTypeButton()->setCurrentIndex(offered.indexOf(12));
    pane->choosedBorder(0);
    endEvent();
    EXPECT_FALSE(style(1, 1)->hasLines());
    // Each segment was its own event, so this undo takes back the clearing alone and not the
    // drawing of the top line before it.
    document->undo();
    EXPECT_EQ(style(1, 1)->topLine(), thinBlack);
}

TEST_F(GraphicPaneTest, MixedShadowsLandOnOneStateAndUndoRestoresEach)
{
    pictures[0]->setShadow(true);
    pictures[1]->setShadow(true);
    selectGraphics(allPictures());
    EXPECT_EQ(pane->stylePreview()->style(), nullptr);
    EXPECT_EQ(pane->strokeTab(), 0);
    EXPECT_EQ(pane->isShadow(), -1);
    EXPECT_EQ(pane->shadowButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(pane->canHaveShadow());
    // The default settings of the two with a shadow agree.
    EXPECT_EQ(pane->shadowAngle(), std::optional<int>(315));
    // The third picture has no shadow and is left out of the comparison; otherwise these values
    // would come back empty.
    EXPECT_EQ(pane->shadowOffset(), std::optional<int>(6));
    EXPECT_EQ(pane->shadowBlur(), std::optional<int>(10));

    // A click on a partly checked box settles on checked, so the shadow is added everywhere and
    // not removed from the two that have it.
    QTest::mouseClick(pane->shadowButton(), Qt::LeftButton);
    endEvent();
    for (const Ref<TSImageObject>& picture : pictures)
        EXPECT_TRUE(picture->isShadow());
    EXPECT_EQ(pane->isShadow(), 1);
    EXPECT_EQ(pane->shadowButton()->checkState(), Qt::Checked);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Shadow"));
    // Undo gives each picture its own earlier state back, so the third loses its shadow while the
    // first two keep theirs.
    document->undo();
    EXPECT_TRUE(pictures[0]->isShadow());
    EXPECT_TRUE(pictures[1]->isShadow());
    EXPECT_FALSE(pictures[2]->isShadow());

    // Off, by a second click once the box shows on; and the mixed value from code.
    pane->setShadow(1);
    endEvent();
    QTest::mouseClick(pane->shadowButton(), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Remove Shadow"));
    for (const Ref<TSImageObject>& picture : pictures)
        EXPECT_FALSE(picture->isShadow());
    EXPECT_FALSE(pane->shadowBlurField()->isEnabled());
    // All shadows are off at this point, and the mixed value counts as on when it is written.
    pane->setShadow(-1);
    endEvent();
    EXPECT_TRUE(pictures[2]->isShadow());
}

TEST_F(GraphicPaneTest, ShadowValuesByKeyPathWithUndo)
{
    // A picture that never had a shadow gets default settings for its colour; undo takes the
    // colour back and keeps the settings.
    ASSERT_EQ(pictures[0]->shadowSettings(), nullptr);
    // The call takes the document and the graphic as arguments, so it works without a pane or a
    // selection. Settings have to be created on the way before the colour can be stored in them.
    PLGraphicController::setValueForKeyPath(document, QColor(Qt::blue), QStringLiteral("shadowSettings.color"), pictures[0].get());
    endEvent();
    ASSERT_NE(pictures[0]->shadowSettings(), nullptr);
    // rgb() leaves out the alpha, so only the colour itself is compared and the shadow's opacity
    // has no part in it.
    EXPECT_EQ(pictures[0]->shadowSettings()->color().rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(pictures[0]->shadowSettings()->blur(), 10.0f);
    document->undo();
    ASSERT_NE(pictures[0]->shadowSettings(), nullptr);
    EXPECT_EQ(pictures[0]->shadowSettings()->color().rgb(), QColor(Qt::black).rgb());

    // Blur shows whole points; graphics agree on what they show.
    struct Blur {
        float first;
        float second;
        // Empty when the two pictures don't show the same whole number, in which case the field is
        // blank.
        std::optional<int> shown;
    };
    // Fractions are cut off, not rounded, and the comparison is made afterwards: 10.5 and 10.0
    // both show 10 and agree, 10.5 and 11.0 show 10 and 11 and don't, and 9.9 with 9.1 shows 9.
    for (const Blur& c : {Blur{10.5f, 10.5f, 10}, Blur{10.5f, 10.0f, 10}, Blur{10.5f, 11.0f, std::nullopt}, Blur{9.9f, 9.1f, 9}}) {
        for (int i = 0; i < 2; ++i) {
            // The shadow is turned on first because a picture that never had one has no settings
            // object to write the blur to.
            pictures[i]->setShadow(true);
            pictures[i]->shadowSettings()->setBlur(i == 0 ? c.first : c.second);
        }
        selectGraphics({pictures[0]});
        EXPECT_EQ(pane->shadowBlur(), std::optional<int>(int(c.first)));
        selectGraphics({pictures[0], pictures[1]});
        EXPECT_EQ(pane->shadowBlur(), c.shown) << c.first << " " << c.second;
        EXPECT_EQ(pane->shadowBlurField()->editor()->text().isEmpty(), !c.shown);
    }

    // A graphic without a shadow is passed over; picking a colour keeps the opacity.
    pictures[1]->shadowSettings()->setOpacity(0.25f);
    selectGraphics(allPictures());
    EXPECT_EQ(pane->isShadow(), -1);
    EXPECT_FALSE(pane->shadowOpacity()) << "1/3 and 25 % differ";
    pane->setShadowColor(Qt::green);
    endEvent();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Shadow Color"));
    EXPECT_EQ(pane->shadowColor(), std::optional<QColor>(QColor(Qt::green)));
    EXPECT_FLOAT_EQ(pictures[1]->shadowSettings()->opacity(), 0.25f);
    // Reading skips a graphic without a shadow, but writing does not, so the third picture has
    // settings by now.
    EXPECT_NE(pictures[2]->shadowSettings(), nullptr) << "written on every selected graphic";

    // Percents: whole ones for the shadow, and typed 37.9 stores 0.37.
    typeInto(pane->shadowOpacityField(), QStringLiteral("37.9"));
    endEvent();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Shadow Opacity"));
    EXPECT_FLOAT_EQ(pictures[0]->shadowSettings()->opacity(), 0.37f);
    EXPECT_FLOAT_EQ(pictures[1]->shadowSettings()->opacity(), 0.37f);
    typeInto(pane->shadowAngleField(), QStringLiteral("90"));
    endEvent();
    EXPECT_EQ(pictures[1]->shadowSettings()->angle(), 90);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Shadow Angle"));
    // Each typed value was a separate event, so this takes back the angle and leaves the opacity
    // at 0.37.
    document->undo();
    EXPECT_EQ(pictures[1]->shadowSettings()->angle(), 315);
}

TEST_F(GraphicPaneTest, OpacityStrokeAndAChartAmongThePictures)
{
    Ref<TSChart> chart = makeRef<TSChart>();
    chart->setFrame({300, 100, 120, 80});
    sheet->addGraphicObject(chart.get());
    selectGraphics({pictures[0], chart});
    // One graphic that supports opacity is enough to enable the field for the whole selection.
    EXPECT_TRUE(pane->canHaveOpacity()) << "the picture can, the chart cannot";
    EXPECT_EQ(pane->opacity(), std::optional<float>(100.0f));
    typeInto(pane->opacityField(), QStringLiteral("50"));
    endEvent();
    EXPECT_FLOAT_EQ(pictures[0]->opacity(), 0.5f);
    // The value is written to the chart as well, even though a chart alone leaves the field
    // disabled. The field works in percent and the graphic stores a fraction, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(chart->opacity(), 0.5f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Opacity"));
    EXPECT_EQ(pane->opacity(), std::optional<float>(50.0f));
    selectGraphics({chart});
    EXPECT_FALSE(pane->canHaveOpacity());
    EXPECT_FALSE(pane->opacityField()->isEnabled());
    // Only the chart is selected now, yet the picture must come back too: undo depends on the
    // graphics that were changed, not on the current selection.
    document->undo();
    EXPECT_FLOAT_EQ(pictures[0]->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(chart->opacity(), 1.0f);

    // The outline: item titles match the stroke type, undo by graphic.
    pictures[1]->stroke()->setType(TSStroke::Dashed);
    selectGraphics({pictures[0], pictures[1]});
    EXPECT_FALSE(pane->strokeType());
    // No item is current when the outlines differ, so the button doesn't claim a type that only
    // one picture has.
    EXPECT_EQ(pane->strokeTypeButton()->currentIndex(), -1);
    // Stroke types are passed as the text of their number; "1" is the solid type and also the
    // index of its item in the button.
    pane->setStrokeType(QStringLiteral("1"));
    endEvent();
    EXPECT_EQ(pictures[0]->stroke()->type(), int(TSStroke::Solid));
    EXPECT_EQ(pictures[1]->stroke()->type(), int(TSStroke::Solid));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Stroke Style"));
    EXPECT_EQ(pane->strokeType(), std::optional<QString>(QStringLiteral("1")));
    EXPECT_EQ(pane->strokeTypeButton()->currentIndex(), 1);
    document->undo();
    EXPECT_EQ(pictures[1]->stroke()->type(), int(TSStroke::Dashed));
    EXPECT_EQ(pictures[0]->stroke()->type(), int(TSStroke::None));

    typeInto(pane->strokeWidthField(), QStringLiteral("3"));
    endEvent();
    EXPECT_EQ(pane->strokeWidth(), std::optional<float>(3.0f));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Stroke Width"));

    // The same stroke colour chosen again records nothing.
    pane->setStrokeColor(Qt::red);
    endEvent();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Stroke Color"));
    // The count is kept as a baseline, because the undo name alone would stay "Stroke Color"
    // whether or not a second step were recorded.
    const std::size_t groups = undo()->undoGroupCount();
    pane->setStrokeColor(Qt::red);
    endEvent();
    EXPECT_EQ(undo()->undoGroupCount(), groups);

    // A picture keeps no fill colour: its fill records nothing either, while the chart's does.
    pane->setFillColor(Qt::yellow);
    endEvent();
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    selectGraphics({pictures[0], chart});
    pane->setFillColor(Qt::yellow);
    endEvent();
    EXPECT_EQ(chart->color(), QColor(Qt::yellow));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Color"));
    selectGraphics({chart});
    EXPECT_EQ(pane->fillColor(), QColor(Qt::yellow));
}

// The undo records hold the document and the graphic: an undo after the panel went runs
// without the pane.
TEST_F(GraphicPaneTest, UndoAfterThePanelThatMadeTheChangeClosed)
{
    // The fixture's pane is dropped so that the only one taking part is the pane inside the panel.
    pane.reset();
    PLInspectorWindowController* panel = PLInspectorWindowController::inspector();
    panel->setSelection(4);
    panel->showWindow();
    // Pane 4 of the panel is the graphic pane; the pointer dies with the panel and must not be
    // used after the inspectors are removed.
    auto* shown = dynamic_cast<PLGraphicController*>(panel->pane(4));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(panel->window()->windowTitle(), QStringLiteral("Graphic"));
    selectGraphics({pictures[0], pictures[1]});
    typeInto(shown->opacityField(), QStringLiteral("50"));
    endEvent();
    shown->setShadow(1);
    endEvent();
    shown->setShadowColor(Qt::red);
    endEvent();
    ASSERT_FLOAT_EQ(pictures[1]->opacity(), 0.5f);
    // Three finished steps now exist, opacity, shadow and shadow colour, and the pane that made
    // them goes away before any is undone.
    PLInspectorWindowController::removeAllInspectors();
    QCoreApplication::processEvents();

    // Steps come back in reverse: these two take away the colour and then the shadow, and the
    // third restores the opacity.
    document->undo();
    document->undo();
    EXPECT_FALSE(pictures[0]->isShadow());
    document->undo();
    EXPECT_FLOAT_EQ(pictures[0]->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(pictures[1]->opacity(), 1.0f);
    document->redo();
    EXPECT_FLOAT_EQ(pictures[1]->opacity(), 0.5f);
}

// The swatch's background dragged onto the fill well colours the cells then selected.
TEST_F(GraphicPaneTest, TheSwatchsColourDroppedOnTheFillWellFillsTheSelection)
{
    selectCells({1, 1}, {1, 1});
    pane->setFillColor(QColor(0, 128, 255));
    endEvent();
    ASSERT_EQ(pane->stylePreview()->style(), style(1, 1));
    // The caller owns the returned data, and it must outlive both events below, which only point
    // to it.
    std::unique_ptr<QMimeData> data(pane->stylePreview()->dragMimeData());
    ASSERT_TRUE(data);
    // The selection moves to D5:E5 after the data is made, so the fill has to land on the cells
    // selected at the drop and not on B2, where the colour came from.
    selectCells({3, 4}, {4, 4});
    QDragEnterEvent enter(QPoint(5, 5), PLStylePreview::DragActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Qt passes a drop on to the widget that took the drag before, so the enter event has to be
    // sent first.
    QApplication::sendEvent(pane->fillColorWell(), &enter);
    QDropEvent drop(QPointF(5, 5), PLStylePreview::DragActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->fillColorWell(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    endEvent();
    EXPECT_EQ(style(3, 4)->backgroundColor(), QColor(0, 128, 255));
    EXPECT_EQ(style(4, 4)->backgroundColor(), QColor(0, 128, 255));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Background at D5:E5"));
}
