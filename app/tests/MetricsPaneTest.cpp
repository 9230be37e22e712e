/*
 * Drives a PLMetricsController over a shown document with two pictures and checks how its length
 * fields, check box and button read and change the selected graphics. The fixture makes the
 * document first and the pane last, and select() refreshes the inspector so that the pane can be
 * read at once. A test then types a length or clicks a control, ends the event, and compares
 * frames, undo state and field values. Mixed selections get the most attention: a field has no
 * value while the graphics differ, yet one entry reaches both.
 */
#include "AppTestSupport.h"

#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLMetricsController.h"
#include "PLPreferencesController.h"
#include "NotificationCenter.h"
#include "TSChart.h"
#include "TSImageObject.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace {

class MetricsPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Points make a typed number equal to a frame unit, so "200" gives a width of 200; another
        // unit would scale the expected sizes.
        setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
        document = newShownDocument(900, 700);
        sheet = document->currentSheet();
        // The two frames differ in x, y, width and height, so a joint selection starts out mixed,
        // and their ratios of 2:1 and 1:1 show whose proportions a resize used.
        wide = addImage(sheet, {10, 10, 100, 50});
        square = addImage(sheet, {200, 30, 40, 40});
        // Ends the event that added the pictures, to keep it apart from the edits that the tests
        // count and undo.
        document->noteEventEnded();
        pane = std::make_unique<PLMetricsController>();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the pane goes before the inspectors and the base fixture.
        pane.reset();
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    // Replaces the selection: the null graphic with false clears it, then the graphics are added
    // one by one with true. An empty list therefore leaves nothing selected.
    void select(const QList<Ref<TSGraphicObject>>& graphics)
    {
        document->editView()->addSelectedGraphic(nullptr, false);
        for (const Ref<TSGraphicObject>& graphic : graphics)
            document->editView()->addSelectedGraphic(graphic.get(), true);
        document->updateInspector();
    }
    // QLineEdit::setText does not finish an edit, so the field's signal is emitted by hand to make
    // the pane take the text.
    static void typeInto(PLLengthField* field, const QString& text)
    {
        field->editor()->selectAll();
        field->editor()->setText(text);
        emit field->editingFinished();
    }
    void endEvent() { document->noteEventEnded(); }
    UndoManager* undo() const { return document->undoManager(); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    Ref<TSImageObject> wide;
    Ref<TSImageObject> square;
    std::unique_ptr<PLMetricsController> pane;
};

} // namespace

TEST_F(MetricsPaneTest, AWidthKeepsEachGraphicsOwnProportionsInOneResizeStep)
{
    struct Case {
        bool squareConstrained;
        QSizeF wideAfter;
        QSizeF squareAfter;
    };
    // 100x50 doubles to 200x100 in both cases. The 40x40 square grows five times to 200x200 when
    // constrained, and only in width, to 200x40, when not.
    const Case cases[] = {
        {true, {200, 100}, {200, 200}},
        {false, {200, 100}, {200, 40}},
    };
    for (const Case& c : cases) {
        wide->setConstrainProportions(true);
        square->setConstrainProportions(c.squareConstrained);
        select({wide, square});
        // 1 means on for the whole selection, -1 mixed; wide is on in both cases.
        EXPECT_EQ(pane->isConstrainProportions(), c.squareConstrained ? 1 : -1);
        EXPECT_FALSE(pane->widthField()->value()) << "the widths differ";
        // Two frames change, but the count may rise by one only.
        const std::size_t groups = undo()->undoGroupCount();
        typeInto(pane->widthField(), QStringLiteral("200"));
        endEvent();
        EXPECT_EQ(wide->frame().size(), c.wideAfter);
        EXPECT_EQ(square->frame().size(), c.squareAfter);
        EXPECT_EQ(wide->frame().topLeft(), QPointF(10, 10));
        EXPECT_EQ(undo()->undoGroupCount(), groups + 1);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Resize"));
        EXPECT_EQ(pane->widthField()->value(), std::optional<double>(200.0));
        // The same width again records nothing.
        typeInto(pane->widthField(), QStringLiteral("200"));
        endEvent();
        EXPECT_EQ(undo()->undoGroupCount(), groups + 1);
        // Also restores the sizes from which the next case starts.
        document->undo();
        EXPECT_EQ(wide->frame().size(), QSizeF(100, 50));
        EXPECT_EQ(square->frame().size(), QSizeF(40, 40));
    }
}

// Without a side to take a ratio from, the other side stays as it is.
TEST_F(MetricsPaneTest, AZeroSideGivesNoNaN)
{
    struct Case {
        QRectF frame;
        bool byWidth;
        float value;
        QRectF expected;
    };
    // The first three would divide by zero, the third even 0 by 0. The last is the ordinary path:
    // 40:20 at height 10 gives width 20.
    const Case cases[] = {
        {{5, 5, 0, 30}, true, 80, {5, 5, 80, 30}},
        {{5, 5, 30, 0}, false, 80, {5, 5, 30, 80}},
        {{5, 5, 0, 0}, true, 80, {5, 5, 80, 0}},
        {{5, 5, 40, 20}, false, 10, {5, 5, 20, 10}},
    };
    for (const Case& c : cases) {
        const QRectF result = c.byWidth ? PLMetricsController::resizedToWidth(c.frame, c.value, true)
                                        : PLMetricsController::resizedToHeight(c.frame, c.value, true);
        EXPECT_FALSE(std::isnan(result.width()) || std::isnan(result.height()));
        EXPECT_EQ(result, c.expected);
    }
    // The same rule through the pane: the flag is on, but a width of 0 has no ratio, so the height
    // stays 50.
    wide->setFrame({10, 10, 0, 50});
    wide->setConstrainProportions(true);
    select({wide});
    typeInto(pane->widthField(), QStringLiteral("60"));
    endEvent();
    EXPECT_EQ(wide->frame(), QRectF(10, 10, 60, 50));
}

// The steps build on each other: the x of 72 typed here is still in the frames expected at the
// end.
TEST_F(MetricsPaneTest, PositionFlagNameAndOriginalSize)
{
    select({wide, square});
    EXPECT_FALSE(pane->offsetXField()->value());
    typeInto(pane->offsetXField(), QStringLiteral("72"));
    endEvent();
    EXPECT_EQ(wide->frame(), QRectF(72, 10, 100, 50));
    EXPECT_EQ(square->frame(), QRectF(72, 30, 40, 40));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move"));
    EXPECT_EQ(pane->offsetXField()->value(), std::optional<double>(72.0));

    // A click on the mixed box ends on, for both.
    wide->setConstrainProportions(true);
    square->setConstrainProportions(false);
    // The flags were set on the graphics directly, so the pane has to be told to read them again.
    document->updateInspector();
    EXPECT_EQ(pane->constrainProportionsButton()->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(pane->constrainProportionsButton(), Qt::LeftButton);
    endEvent();
    EXPECT_TRUE(square->isConstrainProportions());
    EXPECT_EQ(pane->constrainProportionsButton()->checkState(), Qt::Checked);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Constrain Proportions"));
    document->undo();
    EXPECT_FALSE(square->isConstrainProportions());

    // Both pictures are at their pixel size: nothing to return to, until one is resized.
    wide->setFrame({72, 10, 100, 50});
    EXPECT_FALSE(pane->isOriginalSizeEnabled());
    // A chart beside the shrunken square must neither disable the button nor hide the picture's
    // name, and the click must leave its 120x80 alone.
    Ref<TSChart> chart = makeRef<TSChart>();
    chart->setFrame({300, 300, 120, 80});
    sheet->addGraphicObject(chart.get());
    square->setFrame({72, 30, 20, 20});
    select({square, chart});
    EXPECT_TRUE(pane->isOriginalSizeEnabled());
    EXPECT_TRUE(pane->originalSizeButton()->isEnabled());
    EXPECT_EQ(pane->name(), std::optional<QString>(QStringLiteral("picture")));
    EXPECT_EQ(pane->fileInfoField()->text(), QStringLiteral("picture"));
    EXPECT_TRUE(pane->canFlipHorizontally());
    QTest::mouseClick(pane->originalSizeButton(), Qt::LeftButton);
    endEvent();
    EXPECT_EQ(square->frame(), QRectF(72, 30, 40, 40));
    EXPECT_EQ(chart->frame(), QRectF(300, 300, 120, 80));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Original Size"));

    // Nothing selected: no content, and the setters do nothing.
    select({});
    EXPECT_EQ(pane->content(), nullptr);
    EXPECT_FALSE(pane->widthField()->isEnabled());
    // Called directly, since the disabled field could not pass a value on.
    pane->setWidth(10);
    EXPECT_EQ(square->frame().width(), 40);
}

TEST_F(MetricsPaneTest, TheFieldsFollowTheUnitPreference)
{
    // 72 points are one inch, hence 2.54 centimeters.
    wide->setFrame({10, 10, 72, 50});
    select({wide});
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Centimeters"));
    // The preference is stored before the change is announced, so a listener that reads it finds
    // the new unit.
    NotificationCenter::defaultCenter().post(PLPreferencesController::MeasurementUnitsChangedNotification, nullptr);
    EXPECT_NEAR(*pane->widthField()->value(), 2.54, 1e-6);
    EXPECT_NEAR(pane->widthField()->increment(), 0.04, 1e-9);
    EXPECT_TRUE(pane->widthField()->editor()->text().contains(QStringLiteral("2.54")));
}
