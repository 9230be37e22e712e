/*
 * Runs the print range and page setup commands through the window's actions, as a user would, and
 * checks their texts, undo names and effect on the sheet. Actions are validated before being read
 * or chosen, because validation refreshes text and enabled state for the current selection. The
 * scaling arithmetic is also called directly to reach its limits.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLMainMenu.h"
#include "PLPrintCommands.h"
#include "PrintInfo.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>

namespace {

class PrintRangeCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        sheet = document->currentSheet();
    }

    PLEditView* view() const { return document->editView(); }
    QAction* action(const char* name) const { return document->mainWindow()->action(QString::fromLatin1(name)); }
    // Validates all the window's actions against the document before returning one; action() alone
    // may give a state from before the last change.
    QAction* validated(const char* name) const
    {
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        return action(name);
    }
    // A menu item as the user chooses it: validated, triggered, the event ended.
    void choose(const char* name)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(validated(name)->isEnabled()) << name;
        action(name)->trigger();
        document->noteEventEnded();
    }
    QString printRange() const { return sheet->printRange() ? sheet->printRange()->string() : QString(); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(PrintRangeCommandsTest, SetShowAndRemoveThroughTheFileMenuWithUndo)
{
    EXPECT_FALSE(validated("removePrintRange")->isEnabled());
    EXPECT_FALSE(validated("showPrintRange")->isEnabled());
    // Points are column first and count from 0: {1, 1} is B2 and {3, 6} is D7.
    view()->setSelectionFrom({1, 1}, {3, 6});
    EXPECT_EQ(validated("setPrintRange")->text(), QStringLiteral("Set B2:D7"));
    choose("setPrintRange");
    EXPECT_EQ(printRange(), QStringLiteral("B2:D7"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Set Print Range B2:D7"));
    EXPECT_EQ(validated("removePrintRange")->text(), QStringLiteral("Remove B2:D7"));

    // Moved away first, so that the command has a selection to bring back.
    view()->setSelectionTo({7, 20});
    choose("showPrintRange");
    EXPECT_EQ(view()->selection()->from(), (_TSPoint{1, 1}));
    EXPECT_EQ(view()->selection()->to(), (_TSPoint{3, 6}));

    // The whole sheet selected sets nothing.
    view()->setSelectionFrom({-1, -1}, {sheet->maxColumns(), sheet->maxRows()});
    // Triggered without choose(), which insists on an enabled action; here only the unchanged
    // range counts.
    action("setPrintRange")->trigger();
    document->noteEventEnded();
    EXPECT_EQ(printRange(), QStringLiteral("B2:D7"));

    choose("removePrintRange");
    EXPECT_EQ(sheet->printRange(), nullptr);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Remove Print Range B2:D7"));
    // The first undo reverts the removal and the second the setting, so the whole-sheet attempt
    // left no step between them.
    document->undo();
    EXPECT_EQ(printRange(), QStringLiteral("B2:D7"));
    document->undo();
    EXPECT_EQ(sheet->printRange(), nullptr);
    document->redo();
    EXPECT_EQ(printRange(), QStringLiteral("B2:D7"));

    sheet->setLocked(true);
    // The same selection was accepted before, so only the lock can disable the command.
    view()->setSelectionFrom({1, 1}, {3, 6});
    EXPECT_FALSE(validated("setPrintRange")->isEnabled());
}

TEST_F(PrintRangeCommandsTest, FitToPageScalesTheSelectionOntoOnePage)
{
    // The width decides here: paper width over selection plus side margins, cut to two decimals
    // and kept within 0.25 and 4. 612 / (468 + 144) is exactly 1, while the third case gives
    // 0.999, which becomes 0.99.
    struct Case {
        QSizeF selection;
        float factor;
    };
    // Letter paper, 72 pt margins left and right, 90 pt top and bottom.
    const Case cases[] = {
        {{1, 1}, 4.0f},                       // tiny: the upper limit
        {{100000, 100000}, 0.25f},            // huge: the lower limit
        {{612.0 / 0.999 - 144.0, 100}, 0.99f}, // two decimals cut off, not rounded
        {{468, 100}, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PLPrintCommands::scalingFactorToFit({612, 792}, c.selection, 72, 72, 90, 90), c.factor)
            << c.selection.width() << " x " << c.selection.height();

    // Two columns of 75 pt across: 612 / (150 + 144) = 2.0816...
    view()->setSelectionFrom({0, 0}, {1, 1});
    // The command stores the factor in the sheet's print info as one undoable step, and undoing it
    // returns to 1.
    choose("calcScalingFactor");
    EXPECT_FLOAT_EQ(sheet->printInfo()->scaleFactor(), 2.08f);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Page Setup"));
    document->undo();
    EXPECT_FLOAT_EQ(sheet->printInfo()->scaleFactor(), 1.0f);
}
