/*
 * Runs the formatting, border, font, size, merge and naming commands against a document in a shown
 * window, then checks the cell styles, the menu check marks and the undo steps they leave. A test
 * selects a range, issues a command through its menu action or a direct call, and closes the event
 * turn with noteEventEnded; a turn's changes are expected to form one undo step. Sheet indexes are
 * zero-based with the column first, while undo names use sheet notation, so {1, 1} to {3, 3} reads
 * B2:D4. The colour panel is shared between tests, so tests that alter its switches set them on
 * again.
 */
#include "AppTestSupport.h"

#include "FontConversion.h"
#include "PLCellFormatCommands.h"
#include "PLColorPanel.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFontPanel.h"
#include "PLInspectorController.h"
#include "PLDocumentRegistry.h"
#include "PLMainMenu.h"
#include "PLNameDialog.h"
#include "PLSizeCommands.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSFormatter.h"
#include "TSDocument.h"
#include "TSPatternedLine.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// GoogleTest builds a new fixture object for each test, so a test gets its own document and undo
// history. The raw pointers below only refer to the document and its first sheet; the fixture does
// not delete them.
class CellFormatCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        sheet = document->document()->sheetAtIndex(0);
    }

    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    // Both points are {column, row}. Ending the turn here keeps whatever the selection change
    // leaves behind out of the step that the next command makes.
    void select(_TSPoint from, _TSPoint to)
    {
        view()->setSelectionFrom(from, to);
        document->noteEventEnded();
    }
    // A menu item as the user chooses it, then the end of that turn of the event loop.
    void choose(const char* command)
    {
        QAction* item = action(command);
        // An ASSERT in a void helper returns from the helper only. The test goes on after a
        // missing or disabled item, already marked as failed, so later failures may merely follow
        // from this one.
        ASSERT_TRUE(item) << command;
        // Validation has to come before the enabled check, because the item's state depends on the
        // present selection and document. Without it the check would read what an earlier
        // selection left.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        // QAction::trigger does nothing on a disabled action, so without this check a command that
        // never ran would show up only as puzzling style failures further on.
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
        document->noteEventEnded();
    }
    // Reads the style from the sheet itself rather than from the view, so the checks see the model
    // after a command.
    const TSStyle* style(int column, int row) const { return sheet->styleAtColumnIndex(column, row); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

// Ctrl gives the panel's colour to the text, Alt to the background, both to both; without
// them the panel's switch decides, and a switch that is off lets the colour go nowhere.
TEST_F(CellFormatCommandsTest, TheColourPanelFollowsCtrlAltAndItsSwitch)
{
    PLColorPanel& panel = PLColorPanel::shared();
    // The first two fields set up the panel and the last two say where red must arrive. Where a
    // modifier is held alone, textSwitch points to the other target: Ctrl runs with it false, Alt
    // with it true. A correct result can then come only from the key. The last two cases both have
    // the switch off: without a key nothing is coloured, with Alt the background still is.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool textSwitch;
        bool switchOn;
        bool text;
        bool background;
    } cases[] = {
        {Qt::ControlModifier, false, true, true, false},
        {Qt::AltModifier, true, true, false, true},
        {Qt::ControlModifier | Qt::AltModifier, true, true, true, true},
        {Qt::NoModifier, true, true, true, false},
        {Qt::NoModifier, false, true, false, true},
        {Qt::NoModifier, true, false, false, false},
        {Qt::AltModifier, true, false, false, true},
    };
    // Serves as case number and sheet row, so a case works on cells that no earlier case coloured.
    int row = 0;
    for (const auto& c : cases) {
        select({1, row}, {2, row});
        panel.setTextColor(c.textSwitch);
        panel.setAccessoryViewEnabled(c.switchOn);
        // Taken before the command, so that the case without a target can show the background
        // stayed as it was.
        const QColor before = style(1, row)->backgroundColor();
        PLCellFormatCommands::changeColor(document, QColor(Qt::red), c.modifiers);
        document->noteEventEnded();
        // Column 2 is the far end of the selection, which shows the colour reached beyond its
        // first cell. Comparing the equality with a bool also tests that the colour is absent
        // where it should be.
        EXPECT_EQ(style(2, row)->fontColor() == QColor(Qt::red), c.text) << row;
        EXPECT_EQ(style(2, row)->backgroundColor() == QColor(Qt::red), c.background) << row;
        // Column 3 lies just outside the selection and must stay untouched.
        EXPECT_NE(style(3, row)->backgroundColor(), QColor(Qt::red)) << row;
        // With both targets coloured in one turn, the step carries the background's name. That is
        // the third case, where row is 2, so the name ends in B3:C3.
        if (c.text && c.background) {
            EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Background at B%1:C%1").arg(row + 1));
        }
        if (!c.text && !c.background) {
            EXPECT_EQ(style(1, row)->backgroundColor(), before);
        }
        ++row;
    }
    // The panel outlives this test, and the last case left its switch off. Later tests in the same
    // process would otherwise start with it off.
    panel.setAccessoryViewEnabled(true);
    panel.setTextColor(true);

    // A locked sheet takes no colour.
    sheet->setLocked(true);
    // Row 20 is clear of the rows used by the cases above, and Alt picks the background whatever
    // the switch says, so only the lock can keep blue out.
    select({1, 20}, {1, 20});
    PLCellFormatCommands::changeColor(document, QColor(Qt::blue), Qt::AltModifier);
    EXPECT_NE(style(1, 20)->backgroundColor(), QColor(Qt::blue));
}

TEST_F(CellFormatCommandsTest, TheColourPanelIsAToolWindowThatColoursTheDocumentInFront)
{
    PLColorPanel& panel = PLColorPanel::shared();
    EXPECT_EQ(panel.panel()->windowType(), Qt::Tool);
    EXPECT_EQ(PLFontPanel::shared().panel()->windowType(), Qt::Tool);
    document->mainWindow()->activateWindow();
    QApplication::setActiveWindow(document->mainWindow());
    // Window activation may take effect only after events are processed, so the test waits for the
    // registry to name this document before the panel takes the focus.
    ASSERT_TRUE(waitFor([&] { return PLDocumentRegistry::shared().currentDocument() == document; }));
    // The panel becomes the active window when the user picks in it; the colour still goes
    // to the document whose window was in front.
    panel.toggle();
    QApplication::setActiveWindow(panel.panel());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == panel.panel(); }));
    // This is the point of the test: the panel is the active window, yet the current document must
    // not have become null or another one.
    EXPECT_EQ(PLDocumentRegistry::shared().currentDocument(), document);
    select({0, 0}, {0, 0});
    panel.setTextColor(false);
    // The signal carries a colour but no document, so its receiver has to find the target itself.
    // Emitting it directly stands in for a pick in the panel.
    emit panel.colorChanged(QColor(Qt::green));
    EXPECT_EQ(style(0, 0)->backgroundColor(), QColor(Qt::green));
    panel.setTextColor(true);
    panel.toggle();
}

TEST_F(CellFormatCommandsTest, OneUndoAfterAnOutlineBorderRestoresEveryLine)
{
    // This line sits at C3, the middle of the range. It shows that the outline leaves inner lines
    // alone and that undo does not wipe a line that was there before.
    TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, QColor(Qt::blue));
    sheet->setCellTopLine(thick, 2, 2);
    select({1, 1}, {3, 3});
    choose("borderOutline");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change border at B2:D4"));
    // Lines are compared by pointer below, so the styles must hold this very object, not an equal
    // copy.
    TSLine* line = PLCellFormatCommands::menuBorderLine();
    EXPECT_EQ(style(1, 1)->leftLine(), line);
    EXPECT_EQ(style(1, 1)->topLine(), line);
    EXPECT_EQ(style(3, 3)->rightLine(), line);
    EXPECT_EQ(style(3, 3)->bottomLine(), line);
    // C3 touches no edge of B2:D4, so it gets no outline side and keeps the thick top line.
    EXPECT_EQ(style(2, 2)->leftLine(), nullptr);
    EXPECT_EQ(style(2, 2)->topLine(), thick);
    // The outline runs along eight cells, but a single undo has to clear it from them all; the
    // loop visits the nine cells of the range and expects a line only on top of C3.
    document->undo();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(style(c, r)->leftLine(), nullptr);
            EXPECT_EQ(style(c, r)->rightLine(), nullptr);
            EXPECT_EQ(style(c, r)->bottomLine(), nullptr);
            EXPECT_EQ(style(c, r)->topLine(), c == 2 && r == 2 ? thick : nullptr);
        }
    // Unlike the outline, this one also gives the middle cell its lines, so C3 can show both the
    // setting and the clearing.
    choose("borderAll");
    EXPECT_EQ(style(2, 2)->leftLine(), line);
    choose("clearCellBorder");
    EXPECT_EQ(style(2, 2)->leftLine(), nullptr);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change border at B2:D4"));
}

// The menus' number formats, and the formatter commands the format pane calls.
TEST_F(CellFormatCommandsTest, FormatsChangeTheKindAndOneSettingAsOneStep)
{
    sheet->setCellContent(QStringLiteral("1234.5"), 1, 1);
    select({1, 1}, {2, 2});
    choose("formatCurrency");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Format at B2:C3"));
    // The cast gives null for any other kind of format. It is an ASSERT because the lines below
    // read settings through this format.
    ASSERT_TRUE(dynamic_cast<const TSCurrencyFormatter*>(style(1, 1)->format()));
    // choose validates before it triggers, so the check marks still show the state before the
    // command until validation runs again.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(action("formatCurrency")->isChecked());
    EXPECT_FALSE(action("formatNumber")->isChecked());
    // Read rather than assumed, so the test holds whatever number of decimals the currency format
    // starts with.
    const int decimals = style(1, 1)->format()->valueForKey(QStringLiteral("decimals")).toInt();
    PLCellFormatCommands::setCellFormatterValue(document, decimals + 1, QStringLiteral("decimals"));
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Format at B2:C3"));
    EXPECT_EQ(style(2, 2)->format()->valueForKey(QStringLiteral("decimals")).toInt(), decimals + 1);
    // The first undo takes back only the decimals and leaves the currency format in place; the
    // second takes back the format. This shows the two changes were separate steps.
    document->undo();
    EXPECT_EQ(style(1, 1)->format()->valueForKey(QStringLiteral("decimals")).toInt(), decimals);
    document->undo();
    EXPECT_FALSE(dynamic_cast<const TSCurrencyFormatter*>(style(1, 1)->format()));
}

TEST_F(CellFormatCommandsTest, AlignmentLineBreakLanguageInsetsLockAndCommentNameTheirSteps)
{
    select({0, 0}, {1, 1});
    // The order matters: alignBottom is the last vertical choice and alignGeneral the last
    // horizontal one, and the check marks tested after the loop depend on that. The predicates
    // also show the stored values, such as 0 for top and 2 for bottom.
    const struct {
        const char* command;
        QString name;
        std::function<bool(const TSStyle*)> holds;
    } items[] = {
        {"alignTop", QStringLiteral("Vertical Alignment at A1:B2"), [](const TSStyle* s) { return s->verticalAlignment() == 0; }},
        {"alignBottom", QStringLiteral("Vertical Alignment at A1:B2"), [](const TSStyle* s) { return s->verticalAlignment() == 2; }},
        {"alignRight", QStringLiteral("Horizontal Alignment at A1:B2"), [](const TSStyle* s) { return s->horizontalAlignment() == 1; }},
        {"alignGeneral", QStringLiteral("Horizontal Alignment at A1:B2"), [](const TSStyle* s) { return s->horizontalAlignment() == 4; }},
        {"setAutomaticLineBreak", QStringLiteral("Automatic line break at A1:B2"), [](const TSStyle* s) { return s->isAutomaticLineBreak(); }},
    };
    for (const auto& item : items) {
        choose(item.command);
        EXPECT_EQ(undo()->undoActionName(), item.name) << item.command;
        EXPECT_TRUE(item.holds(style(1, 1))) << item.command;
    }
    // Vertical and horizontal alignment are separate groups of choices, so one item in each is
    // checked and the one it replaced is not.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(action("alignGeneral")->isChecked());
    EXPECT_FALSE(action("alignRight")->isChecked());
    EXPECT_TRUE(action("alignBottom")->isChecked());
    EXPECT_FALSE(action("alignTop")->isChecked());
    // The line break item shows on: choosing it switches line break off; a check box that is
    // on already asks for it on.
    choose("setAutomaticLineBreak");
    EXPECT_FALSE(style(1, 1)->isAutomaticLineBreak());
    PLCellFormatCommands::setAutomaticLineBreakFromSender(document, 1, false);
    EXPECT_TRUE(style(1, 1)->isAutomaticLineBreak());

    PLCellFormatCommands::setSpellCheckerLanguage(document, QStringLiteral("de_DE"));
    document->noteEventEnded();
    EXPECT_EQ(style(0, 0)->spellCheckerLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Language at A1:B2"));
    PLCellFormatCommands::setSpellCheckerLanguage(document, QString(""));
    document->noteEventEnded();
    // isNull is stricter than isEmpty: the style must have no language at all, not merely a blank
    // one.
    EXPECT_TRUE(style(0, 0)->spellCheckerLanguage().isNull());

    // Both insets are set within one turn and so share one step. The left one was set first, yet
    // the single undo below removes it too.
    PLCellFormatCommands::setCellLeftInset(document, 6.0f);
    PLCellFormatCommands::setCellBottomInset(document, 3.0f);
    document->noteEventEnded();
    EXPECT_EQ(style(1, 1)->leftInset(), 6.0f);
    EXPECT_EQ(style(1, 1)->bottomInset(), 3.0f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Spacing at A1:B2"));
    document->undo();
    EXPECT_NE(style(1, 1)->leftInset(), 6.0f);

    // Lock from the mixed state locks; the comment refreshes also when nothing registers.
    sheet->setCellLocked(false, 0, 0);
    // Gives B2 a cell of its own, which the comment check below dereferences.
    sheet->setCellContent(QStringLiteral("x"), 1, 1);
    // Closes the turn so that these direct sheet edits do not join the step made by the lock
    // command.
    document->noteEventEnded();
    choose("toggleCellLocked");
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 0)->isLocked());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Cell locked at A1:B2"));
    PLCellFormatCommands::setComment(document, QStringLiteral("note"));
    document->noteEventEnded();
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->comment(), QStringLiteral("note"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Comment at A1:B2"));
    // With registration off the comment still changes but leaves no step, so the last name stays
    // that of the earlier comment. The inspector must show the new text all the same, so its
    // refresh cannot hang on an undo registration.
    undo()->disableUndoRegistration();
    PLCellFormatCommands::setComment(document, QStringLiteral("other"));
    undo()->enableUndoRegistration();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Comment at A1:B2"));
    // The optional is tested with ASSERT because the next line dereferences it.
    ASSERT_TRUE(PLInspectorController::sharedInstance().comments().has_value());
    EXPECT_TRUE(PLInspectorController::sharedInstance().comments()->contains(QStringLiteral("other")));
}

TEST_F(CellFormatCommandsTest, MergeAndSplitAreNamedAndUndone)
{
    select({1, 1}, {2, 2});
    choose("mergeCells");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Merge Cells at B2:C3"));
    EXPECT_TRUE(view()->selection()->canSplitMergedCells());
    choose("splitMergedCells");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Split Merged Cells at B2:C3"));
    // The first undo takes back the split, which makes the cells merged again; the second takes
    // back the merge. Only after both is there nothing left to split.
    document->undo();
    document->undo();
    EXPECT_FALSE(view()->selection()->canSplitMergedCells());
}

// Bigger and Smaller change each cell's own size by a point; the font panel's choice
// applies only what changed in it.
TEST_F(CellFormatCommandsTest, FontSizesAndTheFontPanelChangeOnlyWhatTheyStandFor)
{
    QFont big = style(0, 0)->font();
    big.setPointSizeF(20.0);
    sheet->setCellFont(big, 0, 0);
    // B1 keeps the size it came with, so the two cells differ and a command that gave both the
    // same size would fail.
    const double small = style(1, 0)->font().pointSizeF();
    select({0, 0}, {1, 0});
    choose("fontBigger");
    EXPECT_EQ(style(0, 0)->font().pointSizeF(), 21.0);
    EXPECT_EQ(style(1, 0)->font().pointSizeF(), small + 1.0);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Font at A1:B1"));
    // A1 goes from 20 to 21 with Bigger, then to 20 and 19 with the two Smaller steps; B1 ends one
    // point below its starting size.
    choose("fontSmaller");
    choose("fontSmaller");
    EXPECT_EQ(style(0, 0)->font().pointSizeF(), 19.0);

    QFont before = style(0, 0)->font();
    QFont after = before;
    after.setItalic(true);
    // The conversion holds just the difference between the two fonts. An empty family and a point
    // size of 0 mean no change, which is why applying it to cells of different sizes can add
    // italics and leave their sizes alone.
    const FontConversion italic = PLFontPanel::conversionBetween(before, after);
    EXPECT_EQ(italic.addTraits, unsigned(FontConversion::Italic));
    EXPECT_TRUE(italic.family.isEmpty());
    EXPECT_EQ(italic.pointSize, 0.0);
    PLCellFormatCommands::changeFont(document, italic);
    document->noteEventEnded();
    EXPECT_TRUE(style(0, 0)->font().italic());
    EXPECT_TRUE(style(1, 0)->font().italic());
    EXPECT_EQ(style(0, 0)->font().pointSizeF(), 19.0);
    // B1 must not have taken over A1's size along with the italics.
    EXPECT_NE(style(1, 0)->font().pointSizeF(), 19.0);
}

// Rows 2 to 4 of automatic height set to 30 by hand: fixed at 30, and one undo brings back
// their heights and the automatic flag.
TEST_F(CellFormatCommandsTest, AHeightSetByHandLeavesTheRowsFixedAndOneUndoRestoresThem)
{
    for (int r = 1; r <= 3; ++r)
        sheet->setAutomaticRowHeight(true, r);
    // One row's height stands for all three in the check after the undo, which works because these
    // rows are empty and automatic and so share a height.
    const float before = sheet->rowHeightAtIndex(2);
    select({0, 1}, {2, 3});
    document->noteEventEnded();
    // Counted after the setup turn has closed, so the difference below comes from the height
    // command alone.
    const std::size_t groups = undo()->undoGroupCount();
    PLSizeCommands::of(document)->setRowHeight(30.0f);
    document->noteEventEnded();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(sheet->rowHeightAtIndex(r), 30.0f);
        EXPECT_FALSE(sheet->rowAtIndex(r)->isAutomaticHeight());
    }
    // Three rows changed both height and flag, yet exactly one group may be added.
    EXPECT_EQ(undo()->undoGroupCount(), groups + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Height at A2:C4"));
    document->undo();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(sheet->rowHeightAtIndex(r), before);
        const TSRow* row = sheet->rowAtIndex(r);
        // After the undo a row may have no object of its own; the default row then speaks for it.
        EXPECT_TRUE((row ? row : sheet->defaultRow())->isAutomaticHeight());
    }
}

// The Width... dialog shows the current column's width in the user's unit and sets what
// the user typed on every selected column.
TEST_F(CellFormatCommandsTest, TheWidthDialogSetsTheSelectedColumns)
{
    // With points as the unit, the number in the field equals the sheet's width, so the two can be
    // compared without conversion.
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Points"));
    select({1, 0}, {2, 0});
    choose("setColumnWidth");
    QDialog* dialog = nullptr;
    // The dialog is looked up by object name among the window's children until it is visible, so
    // the test does not depend on it being open when choose returns.
    ASSERT_TRUE(waitFor([&] {
        dialog = document->mainWindow()->findChild<QDialog*>(QStringLiteral("columnWidthDialog"));
        return dialog && dialog->isVisible();
    }));
    auto* field = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("sizeField"));
    ASSERT_TRUE(field);
    // Column 1 is where the selection starts, and its width is the one the dialog shows for the
    // whole range.
    EXPECT_EQ(field->value(), double(sheet->columnWidthAtIndex(1)));
    field->setValue(120.0);
    dialog->accept();
    // The width may arrive only after accept returns, so the test waits for it, and on the second
    // selected column, which shows the value went past the first.
    ASSERT_TRUE(waitFor([&] { return sheet->columnWidthAtIndex(2) == 120.0f; }));
    document->noteEventEnded();
    EXPECT_EQ(sheet->columnWidthAtIndex(1), 120.0f);
    EXPECT_NE(sheet->columnWidthAtIndex(3), 120.0f);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Width at B1:C1"));
}

// Whole columns: hidden rows and page breaks everywhere without a row object per index,
// named after what they change, and the items show the state of the default row.
TEST_F(CellFormatCommandsTest, RowFlagsOfWholeColumnsAreOneStepOnTheDefaultRow)
{
    // Content in A3 puts something in the row list before its size is taken as the baseline.
    sheet->setCellContent(QStringLiteral("1"), 0, 2);
    const qsizetype slotCount = sheet->rows().size();
    // Rows from -1 to maxRows, beyond both ends of the real rows, mark the selection as whole
    // columns.
    select({1, -1}, {2, sheet->maxRows()});
    choose("rowPageBreak");
    const QString range = view()->selection()->string();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Page Break at ") + range);
    EXPECT_TRUE(sheet->defaultRow()->isPageBreak());
    // An unchanged size shows that the flag went to the default row and did not create row objects
    // for the indexes it covers.
    EXPECT_EQ(sheet->rows().size(), slotCount);
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(action("rowPageBreak")->isChecked());
    // The item is a toggle, so choosing it again with the flag on clears it.
    choose("rowPageBreak");
    EXPECT_FALSE(sheet->defaultRow()->isPageBreak());
    choose("columnHidden");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Hidden at ") + range);
    EXPECT_TRUE(sheet->columnAtIndex(1)->isHidden());
}

// The name dialog opens with the current column's or row's own name (empty without one);
// OK sets what was typed, an empty field included, the default-name button takes the name
// away, and anything else leaves it. Each change is one step named after the selection.
TEST_F(CellFormatCommandsTest, TheNameDialogsCodesSetClearOrLeaveAName)
{
    sheet->setRowName(QStringLiteral("Total"), 4);
    document->noteEventEnded();
    select({2, 4}, {2, 4});
    // Uses EXPECT rather than ASSERT because a GoogleTest ASSERT returns without a value, which a
    // lambda returning a pointer cannot do. Callers therefore check the pointer themselves.
    auto open = [&](const char* command, const char* objectName) -> PLNameDialog* {
        choose(command);
        PLNameDialog* dialog = nullptr;
        EXPECT_TRUE(waitFor([&] {
            dialog = document->mainWindow()->findChild<PLNameDialog*>(QString::fromLatin1(objectName));
            return dialog && dialog->isVisible();
        }));
        return dialog;
    };
    PLNameDialog* dialog = open("columnName", "columnNameDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->name(), QString());
    EXPECT_TRUE(dialog->defaultNameButton()->isVisibleTo(dialog));
    dialog->nameTextField()->setText(QStringLiteral("Price"));
    dialog->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->columnNameAtIndex(2) == QStringLiteral("Price"); }));
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Name at C5"));
    dialog = open("rowName", "rowNameDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->name(), QStringLiteral("Total"));
    dialog->reject();
    // Waits until the rejected dialog is gone from the window, so its outcome has been handled
    // before the undo.
    ASSERT_TRUE(waitFor([&] { return !document->mainWindow()->findChild<PLNameDialog*>(); }));
    // Rejecting the row dialog must leave no step, so the newest one is still the column name and
    // this undo removes Price.
    document->undo();
    EXPECT_TRUE(sheet->columnNameAtIndex(2).isNull());

    // before is set on the sheet first, then code and typed are handed to the command as if a
    // dialog had ended. Typed text that differs from before, as with DefaultName and Cost, shows
    // whether it was wrongly used. Code 7 is none of the three named codes used here and must
    // leave the name alone, as Cancel does.
    struct Case {
        bool columns;
        int code;
        const char* typed;
        const char* before;
        const char* after; // nullptr: no name of its own
    };
    for (const Case& c : {Case{true, PLNameDialog::Ok, "Price", nullptr, "Price"}, Case{true, PLNameDialog::Ok, "", "Price", ""},
                          Case{true, PLNameDialog::DefaultName, "Cost", "Price", nullptr},
                          Case{true, PLNameDialog::Cancel, "Cost", "Price", "Price"}, Case{true, 7, "Cost", "Price", "Price"},
                          Case{false, PLNameDialog::Ok, "Sum", "Total", "Sum"}, Case{false, PLNameDialog::DefaultName, "", "Total", nullptr},
                          Case{false, PLNameDialog::Cancel, "Sum", nullptr, nullptr}}) {
        const QString label = QStringLiteral("%1 code %2").arg(c.columns ? "column" : "row").arg(c.code);
        auto nameNow = [&] { return c.columns ? sheet->columnNameAtIndex(2) : sheet->rowNameAtIndex(4); };
        const QString before = c.before ? QString::fromLatin1(c.before) : QString();
        c.columns ? sheet->setColumnName(before, 2) : sheet->setRowName(before, 4);
        // The starting name is set in a turn of its own, so it is not counted as part of the
        // command's step.
        document->noteEventEnded();
        const std::size_t groups = undo()->undoGroupCount();
        PLSizeCommands* commands = PLSizeCommands::of(document);
        const QString typed = QString::fromLatin1(c.typed);
        // Calls the end handler directly, without a dialog on screen, which allows codes that the
        // dialog's buttons might not produce.
        document->perform([&] { c.columns ? commands->columnNameDidEnd(c.code, typed) : commands->rowNameDidEnd(c.code, typed); });
        document->noteEventEnded();
        const QString now = nameNow();
        // QString treats a null and an empty string as equal, so isNull is checked separately to
        // tell a name set to nothing from no name at all.
        if (c.after) {
            EXPECT_FALSE(now.isNull()) << qPrintable(label);
            EXPECT_EQ(now, QString::fromLatin1(c.after)) << qPrintable(label);
        } else {
            EXPECT_TRUE(now.isNull()) << qPrintable(label) << " " << qPrintable(now);
        }
        // Only these two codes may add a group; Cancel and 7 must keep the count as it was, which
        // also rules out an empty step.
        const bool changes = c.code == PLNameDialog::Ok || c.code == PLNameDialog::DefaultName;
        EXPECT_EQ(undo()->undoGroupCount(), groups + (changes ? 1 : 0)) << qPrintable(label);
        if (changes) {
            EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Name at C5")) << qPrintable(label);
            // Undoing must bring back the starting name, such as Total after Sum was set on the
            // row.
            document->undo();
            EXPECT_EQ(nameNow(), before) << qPrintable(label);
        }
    }
}
