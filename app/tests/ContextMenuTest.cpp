/*
 * Checks the edit view's context menus: which items they hold, how a click moves the selection
 * before a menu is returned, and what a chosen item does to the sheet. The fixture opens a shown
 * document for each test, and its helpers turn names such as "B2" into selections, view points and
 * global points in the headers. Menus are flattened to one line of text, so order, nesting and
 * separators can be compared as strings. Edits are closed with noteEventEnded() before the next
 * step, so undo takes back the deletion alone.
 */
#include "AppTestSupport.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "TSCell.h"
#include "TSSelection.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSSheet.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace {

// Takes one capital letter and a row counted from 1, and gives zero-based indexes: "D4" becomes
// column 'D' - 'A' = 3 and row 4 - 1 = 3. Columns after Z cannot be named this way.
_TSPoint cell(const char* name)
{
    return {name[0] - 'A', QByteArray(name + 1).toInt() - 1};
}

// The menu as titles, submenus as "title[...]", separators as "-".
QString outline(const QMenu* menu)
{
    QStringList parts;
    for (const QAction* action : menu->actions()) {
        // Plain items add their object name, not their visible text; only submenus add their text,
        // without the '&' that marks a mnemonic in Qt. Submenus recurse, so nested ones appear as
        // nested brackets.
        if (action->isSeparator())
            parts.append(QStringLiteral("-"));
        else if (action->menu())
            parts.append(action->text().remove(QLatin1Char('&')) + QLatin1Char('[') + outline(action->menu()) + QLatin1Char(']'));
        else
            parts.append(action->objectName());
    }
    return parts.join(QLatin1Char(' '));
}

class ContextMenuTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The document must be shown, as the helpers below compute their click points from the
        // geometry of live widgets.
        document = newShownDocument(700, 500);
    }

    PLEditView* view() const { return document->editView(); }
    // Centre of the cell in the view's own coordinates, which is what menuForEvent() is given; the
    // header helpers start from it too.
    QPoint at(const char* name) const { return view()->cellWidgetRect(cell(name), cell(name)).center(); }
    void select(const char* from, const char* to) { view()->setSelectionFrom(cell(from), cell(to)); }
    _TSPoint from() const { return view()->selection()->from(); }
    _TSPoint to() const { return view()->selection()->to(); }
    // Only the column of the name counts: x comes from the cell's centre, carried through global
    // coordinates into the header's own, and y is half the header's height. The result is global
    // again, unlike that of at().
    QPointF inColumnHeader(const char* name) const
    {
        QWidget* header = view()->columnHeaderView();
        return header->mapToGlobal(QPointF(header->mapFromGlobal(view()->mapToGlobal(at(name))).x(), header->height() / 2.0));
    }
    // Mirror of inColumnHeader(): y follows the named cell and x is half the header's width, so
    // only the row counts.
    QPointF inRowHeader(const char* name) const
    {
        QWidget* header = view()->rowHeaderView();
        return header->mapToGlobal(QPointF(header->width() / 2.0, header->mapFromGlobal(view()->mapToGlobal(at(name))).y()));
    }

    PLDocument* document = nullptr;
};

} // namespace

TEST_F(ContextMenuTest, MenusHoldTheirItemsInOrder)
{
    EXPECT_EQ(outline(view()->defaultColumnHeaderMenu()).toStdString(),
              "insertColumn deleteColumn - duplicate - setOptimalColumnWidth columnHidden columnPageBreak");
    EXPECT_EQ(outline(view()->defaultRowHeaderMenu()).toStdString(),
              "insertRow deleteRow - duplicate - setAutomaticHeight rowHidden rowPageBreak");
    // The middle of this menu is checked just for the Distribute Objects submenu; its start and
    // end are fixed exactly.
    const QString graphic = outline(view()->defaultGraphicMenu());
    EXPECT_TRUE(graphic.startsWith(QStringLiteral("bringForward bringToFront sendBackward sendToBack - Align Objects[")));
    EXPECT_TRUE(graphic.endsWith(QStringLiteral("] - deleteGraphic duplicate - editLinkBackItem"))) << graphic.toStdString();
    EXPECT_TRUE(graphic.contains(QStringLiteral("Distribute Objects[distributeGraphicsHorizontally distributeGraphicsVertically]")));
    const QString cells = outline(view()->defaultCellMenu());
    // The pieces leave out what stands inside Fill and Font and what follows newStyle. The first
    // two literals join into one piece. Each piece is searched for on its own, so items must be in
    // order within a piece, but the order of the pieces is not tested.
    for (const char* piece : {
             "copySpecial pasteSpecial Delete[deleteAll deleteContent deleteFormat deleteComment - deleteColumn deleteRow] "
             "Delete Cells[deleteCellsAndShiftCellsLeft deleteCellsAndShiftCellsUp] - sort Fill[",
             "] - Insert[insertColumn insertRow] Insert Cells[insertCellsAndShiftCellsRight insertCellsAndShiftCellsDown] - Font[",
             "] Cells[mergeCells splitMergedCells toggleCellLocked] - copyStyle pasteStyle - newStyle",
         })
        EXPECT_TRUE(cells.contains(QString::fromLatin1(piece))) << cells.toStdString();
    // Built once: the same menu answers again.
    EXPECT_EQ(view()->defaultCellMenu(), view()->defaultCellMenu());
}

TEST_F(ContextMenuTest, AClickAdjustsTheSelectionBeforeTheMenu)
{
    TSSheet* sheet = view()->sheet();
    select("B2", "D4");
    EXPECT_EQ(view()->menuForEvent(at("C3")), view()->defaultCellMenu());
    EXPECT_EQ(from(), cell("B2"));
    EXPECT_EQ(to(), cell("D4"));

    // F6 lies outside B2:D4, so the selection shrinks to the clicked cell, whereas the click on C3
    // above left it alone.
    EXPECT_EQ(view()->menuForEvent(at("F6")), view()->defaultCellMenu());
    EXPECT_EQ(from(), cell("F6"));
    EXPECT_EQ(to(), cell("F6"));

    // Column C lies within C2:D3's columns: the selection stays.
    select("C2", "D3");
    EXPECT_EQ(view()->menuForEventInColumnHeader(view()->columnHeaderView(), inColumnHeader("C1")), view()->defaultColumnHeaderMenu());
    EXPECT_EQ(from(), cell("C2"));
    EXPECT_EQ(to(), cell("D3"));
    // Row 6 does not lie within its rows: the whole row is selected.
    EXPECT_EQ(view()->menuForEventInRowHeader(view()->rowHeaderView(), inRowHeader("A6")), view()->defaultRowHeaderMenu());
    // A whole row runs from column -1 to maxColumns(), one step outside the cells at both ends;
    // index 5 is row 6.
    EXPECT_EQ(from(), (_TSPoint{-1, 5}));
    EXPECT_EQ(to(), (_TSPoint{sheet->maxColumns(), 5}));
    // Only the clicked axis counts: column E lies within the whole row.
    EXPECT_EQ(view()->menuForEventInColumnHeader(view()->columnHeaderView(), inColumnHeader("E1")), view()->defaultColumnHeaderMenu());
    EXPECT_EQ(from(), (_TSPoint{-1, 5}));
    select("C2", "D3");
    EXPECT_EQ(view()->menuForEventInColumnHeader(view()->columnHeaderView(), inColumnHeader("E1")), view()->defaultColumnHeaderMenu());
    // C2:D3 covers columns 2 and 3, so a click on E, column 4, replaces it with the whole column,
    // from row -1 to maxRows().
    EXPECT_EQ(from(), (_TSPoint{4, -1}));
    EXPECT_EQ(to(), (_TSPoint{4, sheet->maxRows()}));

    // Right of the last column there is no cell, so no menu.
    sheet->setMaxColumns(2);
    // Lets pending events run after the column count changes, before cell geometry is read again.
    QCoreApplication::processEvents();
    select("A1", "A1");
    // Adding C1's right edge plus 30 to the centre of A1 lands beyond the two remaining columns,
    // while y stays in row 1. The selection must be untouched as well.
    EXPECT_EQ(view()->menuForEvent(at("A1") + QPoint(view()->cellWidgetRect(cell("C1"), cell("C1")).right() + 30, 0)), nullptr);
    EXPECT_EQ(from(), cell("A1"));
}

TEST_F(ContextMenuTest, ItemsAreValidatedForTheTopOfTheMenuAndRunTheirCommands)
{
    TSSheet* sheet = view()->sheet();
    // A cell that does not exist reads as an empty string, so a comparison with QString() passes
    // for a missing cell and for one without content.
    auto text = [sheet](int c, int r) {
        const TSCell* found = sheet->cellAtColumnIndex(c, r);
        return found ? found->content() : QString();
    };
    // Arguments are content, column, row: this fills B1, B2 and D1. C stays empty, so D1's "3"
    // arriving in C1 shows that the columns moved left.
    sheet->setCellContent(QStringLiteral("1"), 1, 0);
    sheet->setCellContent(QStringLiteral("2"), 1, 1);
    sheet->setCellContent(QStringLiteral("3"), 3, 0);
    // Closes the three edits as a step of their own; otherwise the undo below could take them back
    // along with the deletion.
    document->noteEventEnded();
    QMenu* menu = view()->menuForEventInColumnHeader(view()->columnHeaderView(), inColumnHeader("B1"));
    ASSERT_TRUE(menu);
    view()->popUpMenu(menu, QPoint(10, 10));
    // Index 1 is deleteColumn, by the order the first test fixes. Its title and state are read
    // only after popUpMenu(), since they depend on where the menu was opened.
    QAction* remove = menu->actions().at(1);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete Column"));
    EXPECT_TRUE(remove->isEnabled());
    // The main menu's own item keeps its short title in its submenu.
    EXPECT_EQ(document->mainWindow()->action(QStringLiteral("deleteColumn"))->text(), QStringLiteral("Column"));
    remove->trigger();
    menu->hide();
    document->noteEventEnded();
    EXPECT_EQ(text(1, 0), QString());
    EXPECT_EQ(text(2, 0), QStringLiteral("3"));
    document->undo();
    EXPECT_EQ(text(1, 1), QStringLiteral("2"));
    EXPECT_EQ(text(3, 0), QStringLiteral("3"));

    // A real right click in the sheet shows the cell menu at the pointer.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at("D5"), view()->mapToGlobal(at("D5")));
    // sendEvent() delivers at once, so the menu and the selection can be checked on the next lines
    // without running an event loop.
    QApplication::sendEvent(view(), &event);
    EXPECT_TRUE(view()->defaultCellMenu()->isVisible());
    EXPECT_EQ(from(), cell("D5"));
    view()->defaultCellMenu()->hide();
}
