/*
 * Drives the inspector's sheet pane through its widgets and setters and checks the result in the
 * sheet, in the pane and in the undo manager. A test changes a control, calls endEvent so that the
 * change becomes an undo step of its own, then reads the model back. Undoing goes through
 * undoStep, which also refreshes the inspector, because the pane's fields are compared with the
 * restored model. The document has a second sheet, used to show that edits and undo stay with the
 * sheet they were made on.
 */
#include "AppTestSupport.h"

#include "PLColumnIDFormatter.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLSheetController.h"
#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSImageObject.h"
#include "TSLine.h"
#include "TSPatternedLine.h"
#include "TSRange.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Holds a shown document and a pane built for it afresh in each test. The document is a plain
// pointer that the fixture does not delete, while the pane is owned here.
class SheetPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The margin test types 33 and expects 33.0 back, so the unit has to be points before the
        // pane is built.
        setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
        document = newShownDocument(2);
        document->updateInspector();
        pane = std::make_unique<PLSheetController>();
    }
    void TearDown() override
    {
        // The pane goes before the inspectors and before the base class tears down, the reverse of
        // the order in which things were set up.
        pane.reset();
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    // Follows the document's current sheet, so a test that switches sheets has to keep its own
    // reference to the first one.
    TSSheet* sheet() const { return document->currentSheet(); }
    UndoManager* undo() const { return document->undoManager(); }
    void endEvent() { document->noteEventEnded(); }
    void undoStep()
    {
        document->undo();
        document->updateInspector();
    }
    // Gives the rows as the spin boxes show them, counted from 1, with 0 and 0 for no repeated
    // rows. Indexes 0 to 2 come back as 1 and 3.
    std::pair<int, int> repeatedRows() const
    {
        const TSRowRange* range = sheet()->repeatRowHeader();
        return range ? std::pair(range->fromRowIndex() + 1, range->toRowIndex() + 1) : std::pair(0, 0);
    }
    // Key clicks replace the selected text, and editingFinished is emitted by hand because no
    // Return is pressed and the focus stays. An empty text types nothing and leaves the old one
    // selected, so a caller that wants an empty field has to clear it as well.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }

    PLDocument* document = nullptr;
    std::unique_ptr<PLSheetController> pane;
};

} // namespace

TEST_F(SheetPaneTest, RepeatedRowsFollowTheFirstAndLastRowAsTheyAreSet)
{
    // One edit and the rows expected after it. The steps build on each other, so their order
    // matters.
    struct Step {
        const char* field;
        int value;
        std::pair<int, int> rows;
    };
    const Step steps[] = {
        {"to", 3, {3, 3}},   // nothing repeated: the last row alone
        {"from", 1, {1, 3}}, // the first row moves up, the last stays
        {"to", 5, {1, 5}},   // above the first row: the first row stays
        {"from", 4, {4, 5}},
        {"to", 2, {2, 2}},   // below the first row: the first row comes down to it
        {"from", 0, {0, 0}}, // no first row: nothing repeats
    };
    for (const Step& step : steps) {
        // Comparing through a string_view compares the characters; two plain pointers would
        // compare addresses.
        QSpinBox* field = step.field == std::string_view("to") ? pane->repeatRowToField() : pane->repeatRowFromField();
        // A spin box signals only a changed value, so each step has to differ from what the field
        // already shows. The first-row field, for instance, goes from 3 to 1, later from 1 to 4
        // and from 2 to 0.
        field->setValue(step.value);
        endEvent();
        EXPECT_EQ(repeatedRows(), step.rows) << step.field << " " << step.value;
        EXPECT_EQ(pane->repeatRowFromField()->value(), step.rows.first);
        EXPECT_EQ(pane->repeatRowToField()->value(), step.rows.second);
    }
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Print Settings"));
    // Takes back the last step alone: from nothing repeated to row 2 by itself.
    undoStep();
    EXPECT_EQ(repeatedRows(), (std::pair(2, 2)));
    // The rows span every column of the sheet.
    EXPECT_EQ(sheet()->repeatRowHeader()->fromColumnIndex(), 0);
    // maxColumns is used as the index of the last column, not as a count.
    EXPECT_EQ(sheet()->repeatRowHeader()->toColumnIndex(), sheet()->maxColumns());
}

TEST_F(SheetPaneTest, ColumnLettersAreTakenUpToTheLastValidColumn)
{
    PLColumnIDFormatter formatter;
    // The maximum is an index from 0, while the numbers the formatter returns start at 1. Z gives
    // 26 and is still accepted; AA would be 27 and is refused.
    formatter.setMaximum(25); // A..Z
    struct Case {
        const char* text;
        std::optional<int> number;
        const char* error;
    };
    // Empty text is valid and means 0, no column. Fourteen Zs stand for a number beyond 64 bits,
    // so the limit has to hold before the sum can overflow and wrap to something small.
    const Case cases[] = {
        {"", 0, ""}, {"A", 1, ""}, {"c", 3, ""}, {"Z", 26, ""}, {"AA", std::nullopt, "Maximum exceeded"},
        {"ZZZZZZZZZZZZZZ", std::nullopt, "Maximum exceeded"}, {"1", std::nullopt, "Invalid column"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(formatter.objectValueForString(QString::fromLatin1(c.text), &error), c.number) << c.text;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text;
    }
    EXPECT_EQ(PLColumnIDFormatter::stringForObjectValue(0), QString());
    // 28 is 1 * 26 + 2, hence A followed by B.
    EXPECT_EQ(PLColumnIDFormatter::stringForObjectValue(28), QStringLiteral("AB"));
    // Typing: letters only, upper-cased.
    QString typed = QStringLiteral("ab");
    int position = 2;
    // validate rewrites the text it is given, which is how the capitals appear while typing. AB is
    // 28 and past the maximum, yet it counts as unfinished and not as invalid.
    EXPECT_EQ(formatter.validate(typed, position), QValidator::Intermediate);
    EXPECT_EQ(typed, QStringLiteral("AB"));
    typed = QStringLiteral("a1");
    EXPECT_EQ(formatter.validate(typed, position), QValidator::Invalid);

    // In the pane: the sheet's last column repeats, typed in lower case.
    const QString last = TSColumn::stringForIndex(sheet()->maxColumns());
    typeInto(pane->repeatColumnToField(), last.toLower());
    endEvent();
    ASSERT_TRUE(sheet()->repeatColumnHeader());
    // Setting only the last column while nothing repeats gives that column alone, the same rule as
    // for the rows.
    EXPECT_EQ(sheet()->repeatColumnHeader()->fromColumnIndex(), sheet()->maxColumns());
    EXPECT_EQ(sheet()->repeatColumnHeader()->toColumnIndex(), sheet()->maxColumns());
    EXPECT_EQ(sheet()->repeatColumnHeader()->toRowIndex(), sheet()->maxRows());
    typeInto(pane->repeatColumnFromField(), QStringLiteral("b"));
    endEvent();
    // Moving the first column leaves the last one in place. B is column 2, index 1.
    EXPECT_EQ(sheet()->repeatColumnHeader()->fromColumnIndex(), 1);
    EXPECT_EQ(pane->repeatColumnFromField()->text(), QStringLiteral("B"));
    // An emptied first field: no repeated columns.
    typeInto(pane->repeatColumnFromField(), QString());
    pane->repeatColumnFromField()->clear();
    emit pane->repeatColumnFromField()->editingFinished();
    endEvent();
    EXPECT_EQ(sheet()->repeatColumnHeader(), nullptr);
}

TEST_F(SheetPaneTest, ScaleMarginsAndNumberingChangeTheirSheetAndUndoThere)
{
    // Both references are taken before the first edit: the sheet because the current one changes
    // further down, the print info because the edit replaces it and undo is expected to bring the
    // very same object back.
    Ref<TSSheet> first(sheet());
    Ref<PrintInfo> before(first->printInfo());
    pane->scaleField()->setValue(50);
    endEvent();
    ASSERT_NE(first->printInfo(), before.get()) << "a new print info";
    // The field holds percent and the print info a factor, so 50 becomes 0.5, both in the accessor
    // and under its key.
    EXPECT_FLOAT_EQ(first->printInfo()->scaleFactor(), 0.5f);
    EXPECT_EQ(first->printInfo()->value(PrintInfo::ScalingFactorKey).toDouble(), 0.5);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Print Scale"));
    undoStep();
    EXPECT_EQ(first->printInfo(), before.get());
    EXPECT_EQ(pane->scaleField()->value(), 100);

    struct Margin {
        PLSheetController::Margin which;
        const char* undoName;
    };
    const Margin margins[] = {{PLSheetController::Top, "Document Margin"}, {PLSheetController::Left, "Document Margin"},
                              {PLSheetController::Header, "Header Margin"}, {PLSheetController::Footer, "Footer Margin"}};
    for (const Margin& m : margins) {
        const float old = pane->margin(m.which);
        PLLengthField* field = pane->marginField(m.which);
        field->editor()->selectAll();
        field->editor()->setText(QStringLiteral("33"));
        // Setting the text from code does not emit editingFinished, so the signal that commits the
        // margin is sent by hand.
        emit field->editingFinished();
        endEvent();
        EXPECT_FLOAT_EQ(pane->margin(m.which), 33.0f) << m.undoName;
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(m.undoName));
        // Undone while the other sheet is shown, the margin of this one comes back.
        document->setCurrentSheet(document->document()->sheetAtIndex(1));
        undoStep();
        document->setCurrentSheet(first.get());
        // undoStep refreshed the inspector while the other sheet was current, so it needs another
        // refresh once this sheet is back.
        document->updateInspector();
        EXPECT_FLOAT_EQ(pane->margin(m.which), old) << m.undoName;
        EXPECT_EQ(pane->marginField(m.which)->value(), std::optional<double>(old));
    }

    EXPECT_EQ(pane->pageNumbers(), 0);
    EXPECT_FALSE(pane->isStartPageNumberEnabled());
    EXPECT_FALSE(pane->startPageNumberField()->isEnabled());
    // Choosing a start page and setting its number are two events and so two undo steps. The first
    // undo below takes 7 back to 1, the second returns to continued numbering.
    QTest::mouseClick(pane->startPageNumbersButton(), Qt::LeftButton);
    endEvent();
    EXPECT_FALSE(first->isPageNumbersContinued());
    EXPECT_TRUE(pane->startPageNumberField()->isEnabled());
    pane->startPageNumberField()->setValue(7);
    endEvent();
    EXPECT_EQ(first->startPageNumber(), 7);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Page Numbers"));
    undoStep();
    EXPECT_EQ(first->startPageNumber(), 1);
    undoStep();
    EXPECT_TRUE(first->isPageNumbersContinued());

    QTest::mouseClick(pane->flippedButton(), Qt::LeftButton);
    endEvent();
    EXPECT_TRUE(first->printInfo()->value(QStringLiteral("HorizontallyFlipped")).toBool());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Print Settings"));
    undoStep();
    EXPECT_FALSE(pane->isHorizontallyFlipped());
}

TEST_F(SheetPaneTest, TheGridTakesTheStyleAndTheColourChosen)
{
    QComboBox* menu = pane->gridTypeButton();
    ASSERT_EQ(menu->count(), 13);
    // Each entry carries its line style as data, and the styles are not in menu order: entry 1
    // holds style 6 and entry 12 holds style 7. A style therefore has to be looked up with
    // findData, never used as an index.
    EXPECT_EQ(menu->itemData(0).toInt(), 0);
    EXPECT_EQ(menu->itemData(1).toInt(), 6);
    EXPECT_EQ(menu->itemData(12).toInt(), 7);
    // A colour without a grid waits.
    pane->setGridColor(Qt::red);
    endEvent();
    EXPECT_EQ(sheet()->printGridLine(), nullptr);
    // Choosing a style creates the line, and it takes the red set earlier while there was none.
    pane->setGridLine(4);
    endEvent();
    ASSERT_TRUE(sheet()->printGridLine());
    EXPECT_EQ(sheet()->printGridLine(), TSPatternedLine::patternedLineForLineStyle(4, Qt::red));
    EXPECT_EQ(pane->gridLine(), 4);
    EXPECT_EQ(menu->currentIndex(), menu->findData(4));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Print Settings"));
    pane->setGridColor(Qt::blue);
    endEvent();
    EXPECT_EQ(sheet()->printGridLine(), TSPatternedLine::patternedLineForLineStyle(4, Qt::blue));
    // Style 0 stands for no grid and removes the line itself, so the sheet returns null.
    pane->setGridLine(0);
    endEvent();
    EXPECT_EQ(sheet()->printGridLine(), nullptr);
    EXPECT_EQ(menu->currentIndex(), 0);
}

TEST_F(SheetPaneTest, TheCommentAndTheGraphicsListBelongToTheSheet)
{
    pane->tabView()->setCurrentIndex(1);
    pane->commentView()->setFocus();
    pane->commentView()->setPlainText(QStringLiteral("Figures of May"));
    pane->setComments(pane->commentView()->toPlainText());
    endEvent();
    // The comment is kept in the sheet's user data under this key.
    EXPECT_EQ(sheet()->userData().value(QStringLiteral("comments")).toString(), QStringLiteral("Figures of May"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Comments"));
    undoStep();
    EXPECT_EQ(pane->commentView()->toPlainText(), QString());

    Ref<TSImageObject> a = addImage(sheet(), {20, 20, 40, 40});
    Ref<TSImageObject> b = addImage(sheet(), {100, 20, 40, 40});
    endEvent();
    document->updateInspector();
    // The list follows the order in which the images were added: row 0 is a and row 1 is b.
    ASSERT_EQ(pane->graphicsTable()->count(), 2);
    // The view's selection shows in the list ...
    document->editView()->addSelectedGraphic(b.get(), false);
    // The view's selection reaches the list only with this refresh. In the other direction, below,
    // the view follows at once without one.
    document->updateInspector();
    EXPECT_FALSE(pane->graphicsTable()->item(0)->isSelected());
    EXPECT_TRUE(pane->graphicsTable()->item(1)->isSelected());
    // ... and the list's selection in the view.
    pane->graphicsTable()->item(0)->setSelected(true);
    EXPECT_EQ(document->editView()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{a, b}));
    pane->graphicsTable()->item(1)->setSelected(false);
    EXPECT_EQ(document->editView()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{a}));
    // Checked first because the next line dereferences it. The shared inspector has to hold the
    // same selection as the view.
    ASSERT_TRUE(PLInspectorController::sharedInstance().graphics());
    EXPECT_EQ(*PLInspectorController::sharedInstance().graphics(), (QList<Ref<TSGraphicObject>>{a}));
    // The other sheet lists its own graphics: none.
    document->setCurrentSheet(document->document()->sheetAtIndex(1));
    document->updateInspector();
    EXPECT_EQ(pane->graphicsTable()->count(), 0);
}
