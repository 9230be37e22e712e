/*
 * Tests how a document window is divided into panes: splitting, freezing the header rows, closing
 * panes, and carrying the layout through a save and reopen. The fixture shows a three-sheet
 * document, the tests change its panes through PLDocument, and the map from splitViewsSettings()
 * is compared with the one the reopened document gives. Events are processed between changing the
 * layout and reading pane sizes or that map. The last two tests call the PLViewSettings text
 * functions directly, without a file.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLSplitView.h"
#include "PLViewSettings.h"
#include "TSDocument.h"
#include "TSFreezedSplitView.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QComboBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLayout>
#include <QTest>

namespace {

// Kept outside the fixture because a Qt message handler is a plain function and cannot capture
// anything. It grows until a test clears it.
QStringList logged;

// Keeps the text alone, so a test can look for an exact message. Nothing is passed on to the
// handler it replaces.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.append(message);
}

class PaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Must be set before the document is made, as the tests count on Sheet1 to Sheet3 being
        // there.
        setDefault(QStringLiteral("Sheets"), 3);
        document = PLDocumentRegistry::shared().newDocument();
        // A fixed size on a shown window gives the layout real room; one test needs over 100
        // pixels left for the bottom pane.
        document->mainWindow()->setGeometry(50, 50, 800, 600);
        document->mainWindow()->show();
        QCoreApplication::processEvents();
    }

    // Shows the reopened window and runs its pending events, so that its panes are laid out before
    // a test reads them. Returns null when saveAndReopen() does, so callers assert on the result
    // first.
    PLDocument* reopen(PLDocument* saved, const QString& name)
    {
        PLDocument* reopened = saveAndReopen(saved, name);
        if (reopened) {
            reopened->mainWindow()->show();
            QCoreApplication::processEvents();
        }
        return reopened;
    }

    // The main view's first layout item is the scroll view of a single pane or the outermost
    // split, so casting it tells how the window is divided. The layout must already hold an item.
    static QWidget* root(PLDocument* d) { return d->mainView()->layout()->itemAt(0)->widget(); }

    PLDocument* document = nullptr;
};

} // namespace

TEST_F(PaneTest, EachPaneHasAViewPerSheetAndWorkingPopUps)
{
    PLEditViewController* pane = document->editViewController();
    for (const Ref<TSSheet>& sheet : document->document()->sheets())
        EXPECT_NE(pane->viewForSheet(sheet.get()), nullptr);
    QComboBox* sheets = pane->sheetsPopUp();
    ASSERT_EQ(sheets->count(), 3);
    EXPECT_EQ(sheets->itemText(2), QStringLiteral("Sheet3"));
    EXPECT_EQ(sheets->currentIndex(), 0);
    pane->setCurrentSheetIndex(2);
    EXPECT_EQ(document->currentSheet()->name(), QStringLiteral("Sheet3"));
    EXPECT_EQ(sheets->currentIndex(), 2);
    // Index 7 is past the last of three sheets, so the call must leave Sheet3 current.
    pane->setCurrentSheetIndex(7);
    EXPECT_EQ(document->currentSheet()->name(), QStringLiteral("Sheet3"));

    QComboBox* zoom = pane->zoomPopUp();
    // The zoom items carry the factor times 1000 as their data: 750 stands for 0.75.
    const int item = zoom->findData(750);
    ASSERT_GE(item, 0);
    zoom->setCurrentIndex(item);
    // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand.
    emit zoom->activated(item);
    EXPECT_FLOAT_EQ(pane->scaleFactor(), 0.75f);
    // The factor must also reach the settings kept for the current sheet, not just the pane.
    EXPECT_FLOAT_EQ(pane->viewSettingsForSheet(document->currentSheet()).value(PLEditViewController::ScaleFactorKey).toFloat(), 0.75f);
    EXPECT_EQ(zoom->currentIndex(), item);
    pane->setScaleFactor(0.6f);
    // No item matches 0.6, so the pop-up shows none instead of the nearest one.
    EXPECT_EQ(zoom->currentIndex(), -1);

    // The sheet pop-up fits the longest name plus 25 points, within 50 and 240.
    EXPECT_EQ(PLEditViewController::sheetsPopUpWidth({20.0, 100.0}), 125);
    // 230 + 25 = 255 is over the limit and is cut to 240.
    EXPECT_EQ(PLEditViewController::sheetsPopUpWidth({20.0, 230.0}), 240);
    // Without names there is no longest one, and the lower limit applies.
    EXPECT_EQ(PLEditViewController::sheetsPopUpWidth({}), 50);
}

TEST_F(PaneTest, NestedSplitsSaveAndRestoreTheSameTree)
{
    // Set before the split, because the new top pane takes the selection over; it is looked for
    // below as "1,2".
    document->editView()->setSelectionFrom({1, 2}, {3, 4});
    document->splitViewHorizontal();
    ASSERT_EQ(document->splitViews(), 1);
    // The active pane is the old one, now at the bottom; it splits again side by side.
    document->splitViewVertical();
    ASSERT_EQ(document->splitViews(), 2);
    ASSERT_EQ(document->editViewControllers().size(), 3);
    // Only the active pane moves to Sheet2, which makes it recognisable in the saved map.
    document->editViewController()->setCurrentSheetIndex(1);
    QCoreApplication::processEvents();

    // The map is nested like the panes: a split holds isVertical and its childs, a pane its sheet
    // name and selection. The bottom entry is both a child with a rect and a split of its own.
    const QVariantMap tree = document->splitViewsSettings();
    EXPECT_FALSE(tree.value(QStringLiteral("isVertical")).toBool());
    const QVariantList childs = tree.value(QStringLiteral("childs")).toList();
    ASSERT_EQ(childs.size(), 2);
    const QVariantMap top = childs[0].toMap();
    const QVariantMap bottom = childs[1].toMap();
    EXPECT_EQ(top.value(QStringLiteral("sheetName")).toString(), QStringLiteral("Sheet1"));
    EXPECT_TRUE(top.contains(QStringLiteral("rect")));
    EXPECT_EQ(top.value(QStringLiteral("selectionFrom")).toString(), QStringLiteral("1,2"));
    EXPECT_TRUE(bottom.contains(QStringLiteral("rect")));
    EXPECT_TRUE(bottom.value(QStringLiteral("isVertical")).toBool());
    const QVariantList inner = bottom.value(QStringLiteral("childs")).toList();
    ASSERT_EQ(inner.size(), 2);
    // The active pane comes second in the inner split, and its flag decides which sheet is current
    // after reopening.
    EXPECT_EQ(inner[1].toMap().value(QStringLiteral("sheetName")).toString(), QStringLiteral("Sheet2"));
    EXPECT_TRUE(inner[1].toMap().value(QStringLiteral("active")).toBool());
    QRectF rect;
    EXPECT_TRUE(PLViewSettings::parseRect(top.value(QStringLiteral("rect")).toString(), &rect));

    PLDocument* reopened = reopen(document, QStringLiteral("Panes.plenar"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->splitViews(), 2);
    EXPECT_EQ(reopened->currentSheet()->name(), QStringLiteral("Sheet2"));
    const QVariantMap again = reopened->splitViewsSettings();
    // Comparing whole maps covers sheets, selections, rects and the active flag at once.
    EXPECT_EQ(again, tree);
    EXPECT_EQ(again.value(QStringLiteral("childs")).toList()[0].toMap().value(QStringLiteral("rect")).toString(),
              top.value(QStringLiteral("rect")).toString());
}

TEST_F(PaneTest, FreezingKeepsTheHeaderAndClosingTheBottomRemovesTheTop)
{
    PLEditView* view = document->editView();
    view->setSelectionTo({0, 3});
    // Puts row index 3 at the top edge, so no row is visible above the selected one. Without
    // scrolling, the rows above it would be frozen along with the header.
    document->editViewController()->sheetScrollView()->scrollToPoint({0.0f, view->yPointForRow(3)});
    document->freezeColumnHeader();
    ASSERT_TRUE(document->isFreezedSplit());
    auto* split = qobject_cast<TSFreezedSplitView*>(root(document));
    ASSERT_NE(split, nullptr);
    QCoreApplication::processEvents();
    // The selection's last row at the top of the view leaves only the 15-point header, drawn
    // at the screen's scale.
    const float screen = document->editViewController()->sheetScrollView()->screenScale();
    // Split sizes are in pixels: at a screen scale of 2 the 15 points become 30.
    EXPECT_EQ(split->sizes().first(), qRound(15.0f * screen));
    EXPECT_FALSE(document->canSplit());
    // The fixed pane shows the column header now, so the scrolling pane gives up its own and gets
    // it back once the split is closed.
    EXPECT_FALSE(document->editView()->hasColumnHeader());
    // Both panes work on one selection.
    PLEditViewController* fixed = document->editViewControllers().last();
    EXPECT_EQ(fixed->editView()->selection(), document->editView()->selection());

    // One close must take away both the split and the fixed pane, leaving a bare scroll view as
    // the root.
    document->closeView();
    EXPECT_EQ(document->splitViews(), 0);
    EXPECT_FALSE(document->isFreezedSplit());
    EXPECT_EQ(document->editViewControllers().size(), 1);
    EXPECT_NE(qobject_cast<TSScrollView*>(root(document)), nullptr);
    EXPECT_TRUE(document->editView()->hasColumnHeader());
    EXPECT_TRUE(document->canSplit());
}

TEST_F(PaneTest, FrozenRowsSurviveASaveAndAWindowWithoutPanesSavesNoTree)
{
    document->editView()->setSelectionTo({0, 0});
    // Two steps down from A1 make A3 the current cell, so rows 1 and 2 are frozen.
    document->editView()->perform(PLEditView::Action::MoveDown);
    document->editView()->perform(PLEditView::Action::MoveDown);
    document->freezeColumnHeader();
    QCoreApplication::processEvents();
    const QVariantMap tree = document->splitViewsSettings();
    EXPECT_TRUE(tree.value(QStringLiteral("isFreezed")).toBool());
    PLDocument* reopened = reopen(document, QStringLiteral("Frozen.plenar"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->isFreezedSplit());
    // On a mismatch both maps are printed as JSON, the reopened one first.
    EXPECT_EQ(reopened->splitViewsSettings(), tree) << QJsonDocument::fromVariant(reopened->splitViewsSettings()).toJson().toStdString()
                                                    << QJsonDocument::fromVariant(tree).toJson().toStdString();
    reopened->closeView();
    // Saved again under the same name after closing the pane: the key must be gone from the user
    // data, not just hold an empty map.
    PLDocument* plain = reopen(reopened, QStringLiteral("Frozen.plenar"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->document()->userData().contains(QStringLiteral("splitViewsSettings")));
    EXPECT_EQ(plain->splitViews(), 0);
}

// Rows 1-2 frozen: the bottom pane begins at row 3 and never shows the frozen rows again,
// however it is scrolled, also once the file is open again; lifting the freeze lets it.
TEST_F(PaneTest, TheBottomPaneOfFrozenRowsNeverScrollsAboveThem)
{
    PLEditView* view = document->editView();
    view->setSelectionTo({0, 2});
    document->freezeColumnHeader();
    QCoreApplication::processEvents();
    TSScrollView* bottom = document->editViewController()->sheetScrollView();
    // Rows count from 0, so this is the top of row 3, the first one not frozen.
    const float firstRow = document->editView()->yPointForRow(2);
    EXPECT_EQ(bottom->contentOffset().y, firstRow);
    // Both offsets lie above that row and must be pulled down to it.
    for (const TSPointF& asked : {TSPointF{0.0f, 0.0f}, TSPointF{0.0f, 15.0f}}) {
        bottom->scrollToPoint(asked);
        EXPECT_EQ(bottom->contentOffset().y, firstRow);
    }
    // Scrolling by rows and asking for frozen row 0 must stop at the same limit.
    bottom->scrollRowUp(5);
    document->editView()->scrollRowToVisible(0);
    EXPECT_EQ(bottom->contentOffset().y, firstRow);
    // Only upward movement is limited; an offset below the limit is taken as asked.
    bottom->scrollToPoint({0.0f, 300.0f});
    EXPECT_EQ(bottom->contentOffset().y, 300.0f);

    // Back to the limit before saving, since the reopened pane is expected to start there.
    bottom->scrollToPoint({0.0f, firstRow});
    PLDocument* reopened = reopen(document, QStringLiteral("Frozen.plenar"));
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(reopened->isFreezedSplit());
    TSScrollView* again = reopened->editViewController()->sheetScrollView();
    // Asked of the reopened view, so that the limit is measured in its own coordinates.
    const float reopenedRow = reopened->editView()->yPointForRow(2);
    EXPECT_EQ(again->contentOffset().y, reopenedRow);
    again->scrollToPoint({0.0f, 0.0f});
    EXPECT_EQ(again->contentOffset().y, reopenedRow) << "the reopened file shows the frozen rows once";

    reopened->closeView();
    TSScrollView* whole = reopened->editViewController()->sheetScrollView();
    whole->scrollToPoint({0.0f, 0.0f});
    EXPECT_EQ(whole->contentOffset().y, 0.0f);
}

// With a graphic selected no cell is current: Freeze Headers is not offered, and a saved
// layout that freezes meanwhile takes the rows above the top visible one, in either mode,
// without walking the lines up to the not-found index.
TEST_F(PaneTest, FreezingWithoutACurrentCellTakesTheTopVisibleRow)
{
    // Both passes use one document, so each must close its split, unselect and remove its image
    // before the next begins.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        PLEditView* view = document->editView();
        view->setMode(mode);
        TSScrollView* scroll = document->editViewController()->sheetScrollView();
        scroll->scrollToPoint({0.0f, view->yPointForRow(6)});
        // Row 7 lies just below the top visible row 6, so the image is placed in view.
        Ref<TSImageObject> image = addImage(document->currentSheet(), {40, view->yPointForRow(7), 60, 40});
        view->addSelectedGraphic(image.get(), false);
        ASSERT_TRUE(view->selection()->isEmpty());
        // Validation sets the enabled state, so it has to run after the graphic is selected for
        // the check below to mean anything.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        EXPECT_FALSE(document->mainWindow()->action(QStringLiteral("freezeHeaders"))->isEnabled());
        EXPECT_FALSE(document->canFreeze());

        // Called directly, past the disabled action, as there is no current cell to freeze at.
        document->freezeColumnHeader();
        QCoreApplication::processEvents();
        auto* split = qobject_cast<TSFreezedSplitView*>(root(document));
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->sizes().first(), qRound(15.0f * scroll->screenScale()))
            << "only the header: the top visible row starts the bottom pane";
        // Shows that the fixed pane did not swallow the window.
        EXPECT_GT(split->sizes().last(), 100);
        document->closeView();
        view->unselectGraphics();
        document->currentSheet()->removeGraphicObject(image.get());
    }
}

TEST_F(PaneTest, ASavedSelectionOutsideTheSheetIsIgnoredAndLogged)
{
    TSSheet* sheet = document->currentSheet();
    PLEditView* view = document->editView();
    // Cells are written column first, counted from 0. A start of -1 is accepted, as in -1,4 to
    // 25,6, but -7,-9 is not. Column 26 and row 256 lie outside the sheet, 3,1 to 2,3 runs
    // backwards, -1,0 is no current cell, and "5" lacks its second number.
    struct {
        const char* from;
        const char* to;
        const char* current;
        bool accepted;
    } cases[] = {
        {"1,1", "2,3", "2,2", true},
        {"-1,4", "25,6", "0,4", true},
        {"-7,-9", "2,3", "0,0", false},
        {"1,1", "26,3", "1,1", false},
        {"1,1", "2,256", "1,1", false},
        {"3,1", "2,3", "2,2", false},
        {"1,1", "2,3", "-1,0", false},
        {"1,1", "2,3", "5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.current);
        // A known selection to start from: a refused one must leave 9,9 as it was.
        view->setSelectionTo({9, 9});
        logged.clear();
        // Installed for this one call and taken out before the expectations run, so only messages
        // from applying the selection are collected.
        QtMessageHandler old = qInstallMessageHandler(recordMessage);
        const bool applied = PLViewSettings::applySelection(view,
            {{QStringLiteral("selectionFrom"), QString::fromLatin1(c.from)}, {QStringLiteral("selectionTo"), QString::fromLatin1(c.to)},
             {QStringLiteral("selectionCurrent"), QString::fromLatin1(c.current)}},
            sheet);
        qInstallMessageHandler(old);
        EXPECT_EQ(applied, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(PLViewSettings::cellString(view->selection()->current()), QString::fromLatin1(c.current));
        } else {
            EXPECT_EQ(view->selection()->current(), (_TSPoint{9, 9}));
            // An unreadable current cell is not worth a line in the log.
            EXPECT_EQ(logged.contains(QStringLiteral("Error: invalid selection saved!")), QByteArray(c.current) != "5");
        }
    }
}

TEST_F(PaneTest, PointAndRectangleTextsKeepTheirStoredForm)
{
    // Whole numbers are written without decimals, 30 and not 30.0; a rectangle is its origin
    // followed by its size.
    EXPECT_EQ(PLViewSettings::pointString({12.5, 30}), QStringLiteral("{12.5, 30}"));
    EXPECT_EQ(PLViewSettings::rectString(QRectF(0, 15, 800, 282.5)), QStringLiteral("{{0, 15}, {800, 282.5}}"));
    QPointF point;
    EXPECT_TRUE(PLViewSettings::parsePoint(QStringLiteral("{-4, 7.25}"), &point));
    EXPECT_EQ(point, QPointF(-4, 7.25));
    // A third number makes the text invalid; the first two are not used on their own.
    EXPECT_FALSE(PLViewSettings::parsePoint(QStringLiteral("{1, 2, 3}"), &point));
    QRectF rect;
    EXPECT_TRUE(PLViewSettings::parseRect(QStringLiteral("{{1, 2}, {3, 4}}"), &rect));
    EXPECT_EQ(rect, QRectF(1, 2, 3, 4));
    // parseCell() has no separate success flag, so a text that is not two numbers gives
    // TSNotFoundPoint, never half a cell.
    EXPECT_EQ(PLViewSettings::parseCell(QStringLiteral("5")), TSNotFoundPoint);
    EXPECT_EQ(PLViewSettings::parseCell(QStringLiteral("2,x")), TSNotFoundPoint);
}
