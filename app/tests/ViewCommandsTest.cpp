/*
 * Drives the zoom, grid, page-break and page layout commands and checks what the user would then
 * see. The ladder test needs no window, as it calls two static functions with plain scales. The
 * other tests share a fixture that opens a shown document and takes the view commands belonging to
 * it. They act through that command object or the window's menu actions, then read the result back
 * from the scroll view, the sheet, the edit view or a freshly validated menu title.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLMainMenu.h"
#include "PLViewCommands.h"
#include "TSClipView.h"
#include "TSDocument.h"
#include "TSScrollView.h"
#include "TSSheet.h"

#include <QAction>
#include <QComboBox>

namespace {

class ViewCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the document, because the commands are looked up
        // by document.
        AppTest::SetUp();
        document = newShownDocument(2);
        commands = PLViewCommands::of(document);
    }

    float shownScale() const { return document->editView()->enclosingScrollView()->scaleFactor(); }
    // Menu validation runs before the text is read, so the title reflects the present state of the
    // document and not that of an earlier check. Mnemonic ampersands are removed to compare plain
    // words.
    QString title(const char* command) const
    {
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        return document->mainWindow()->action(QString::fromLatin1(command))->text().remove(u'&');
    }

    PLDocument* document = nullptr;
    PLViewCommands* commands = nullptr;
};

} // namespace

TEST(ZoomLadder, StepsInAndOutFromAnyScale)
{
    struct Step {
        float from;
        float in;
        float out;
    };
    // A scale between two rungs moves to the neighbour on either side: 1.4 goes in to 1.5 and out
    // to 1.364. One that almost equals a rung counts as standing on it, so 1.36 goes in to 1.5,
    // while 1.34 still stops at 1.364. At the ends the scale stays put, as 4.0 does going in and
    // 0.3 going out, but 0.1 is lifted to 0.25.
    const Step steps[] = {
        {1.0f, 1.25f, 0.75f},  {1.25f, 1.364f, 1.0f}, {1.364f, 1.5f, 1.25f}, {1.4f, 1.5f, 1.364f},
        {1.36f, 1.5f, 1.25f},  {1.34f, 1.364f, 1.25f}, {3.0f, 3.0f, 2.5f},   {4.0f, 4.0f, 2.5f},
        {0.5f, 0.75f, 0.5f},   {0.3f, 0.5f, 0.3f},    {0.1f, 0.5f, 0.25f},   {0.25f, 0.5f, 0.25f},
        {2.2f, 2.5f, 2.0f},    {0.6f, 0.75f, 0.5f},
    };
    for (const Step& s : steps) {
        EXPECT_FLOAT_EQ(PLViewCommands::zoomInFrom(s.from), s.in) << "in from " << s.from;
        EXPECT_FLOAT_EQ(PLViewCommands::zoomOutFrom(s.from), s.out) << "out from " << s.from;
    }
}

TEST_F(ViewCommandsTest, ZoomCommandsClimbTheLadderAndEachSheetKeepsItsScale)
{
    for (float expected : {1.25f, 1.364f, 1.5f}) {
        commands->zoomIn();
        EXPECT_FLOAT_EQ(shownScale(), expected);
    }
    // The pop-up stores thousandths, so a scale of 1.5 is the entry 1500; changeZoom takes the
    // same unit.
    EXPECT_EQ(document->editViewController()->zoomPopUp()->currentData().toInt(), 1500);
    commands->changeZoom(250);
    commands->zoomOut();
    EXPECT_FLOAT_EQ(shownScale(), 0.25f);
    commands->changeZoom(1000);
    EXPECT_EQ(shownScale(), 1.0f);

    // The scale belongs to the sheet: 2.0 must not carry over to the next sheet, and must return
    // with the first one.
    TSSheet* first = document->currentSheet();
    commands->setScaleFactor(2.0f);
    document->nextSheet();
    EXPECT_FLOAT_EQ(shownScale(), 1.0f);
    document->setCurrentSheet(first);
    EXPECT_FLOAT_EQ(shownScale(), 2.0f);
    EXPECT_FLOAT_EQ(document->editViewController()->viewSettingsForSheet(first).value(PLEditViewController::ScaleFactorKey).toFloat(), 2.0f);
    commands->zoomActualSize();
    EXPECT_EQ(shownScale(), 1.0f);
}

TEST_F(ViewCommandsTest, GridAndPageBreakTogglesFlipTheSheetAndRetitleTheirItems)
{
    TSSheet* sheet = document->currentSheet();
    // The title names what the next trigger will do, so a visible grid reads Hide.
    EXPECT_EQ(title("toggleGrid"), QStringLiteral("Hide Grid"));
    document->mainWindow()->action(QStringLiteral("toggleGrid"))->trigger();
    EXPECT_FALSE(sheet->isShowGrid());
    EXPECT_EQ(title("toggleGrid"), QStringLiteral("Show Grid"));
    document->mainWindow()->action(QStringLiteral("togglePageBreaks"))->trigger();
    EXPECT_FALSE(sheet->isShowPageBreaks());
    EXPECT_EQ(title("togglePageBreaks"), QStringLiteral("Show Page Breaks"));
    commands->togglePageBreaks();
    EXPECT_TRUE(sheet->isShowPageBreaks());
    // Only the active sheet changes.
    EXPECT_TRUE(document->document()->sheetAtIndex(1)->isShowGrid());
}

TEST_F(ViewCommandsTest, SwitchingToPageLayoutKeepsTheTopLeftCell)
{
    PLEditView* view = document->editView();
    TSScrollView* scroll = view->enclosingScrollView();
    TSClipView* clip = scroll->contentClipView();
    // Column 3 and row 19 count from zero, which puts D20 in the top left corner.
    clip->scrollToPoint({view->xPointForColumn(3), view->yPointForRow(19)});
    scroll->reflectScrolledClipView(clip);
    EXPECT_EQ(title("toggleLayout"), QStringLiteral("Show Layout"));
    for (int mode : {1, 0}) {
        commands->toggleView();
        EXPECT_EQ(view->mode(), mode);
        const TSPointF origin = clip->bounds().origin();
        // The probe lies half a point inside the corner, so that it can't fall on the border with
        // the cell before.
        EXPECT_EQ(view->columnAtPoint({origin.x + 0.5f, origin.y + 0.5f}, true), 3) << mode;
        EXPECT_EQ(view->rowAtPoint({origin.x + 0.5f, origin.y + 0.5f}, true), 19) << mode;
    }
    // The loop ended in mode 0, so this call enters page layout again, and the last toggle below
    // leaves it.
    commands->toggleView();
    EXPECT_EQ(title("toggleLayout"), QStringLiteral("Hide Layout"));
    // From the very top left the view stays there.
    clip->scrollToPoint({0.0f, 0.0f});
    commands->toggleView();
    EXPECT_EQ(clip->bounds().origin().x, 0.0f);
    EXPECT_EQ(clip->bounds().origin().y, 0.0f);
}
