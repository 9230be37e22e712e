/*
 * Tests the autofilter from the menu command and the column pop-ups down to hidden rows, undo
 * names, saved settings and handles. The fixture opens a document of two sheets and fills the
 * first with a small table; tests then select a cell, switch the filter on, pick pop-up items by
 * their titles and compare the list of hidden rows. Helpers look up the current sheet and view
 * anew at each call, so they follow a change of sheet or a reopened document. A picked item ends
 * its event, which makes it one undo step.
 */
#include "AppTestSupport.h"
#include "QtTestPrinters.h"

#include "PLAutofilterCommands.h"
#include "PLAutofilterValueList.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLMainMenu.h"
#include "ObjectVariant.h"
#include "PLNotNull.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSRow.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStringAndValue.h"
#include "UndoManager.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

namespace {

// Filled by the message handler below, which as a plain function cannot reach the fixture; a test
// clears it before use.
QStringList logged;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.append(message);
}

using Filter = PLAutofilterCommands::Filter;

class AutofilterTest : public AppTest {
protected:
    // The base goes first: it installs its own alert answerer, which is then replaced by one that
    // keeps the whole content, since a test here compares the title too. The base's TearDown
    // removes whichever is installed.
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(2);
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            shown.append(content);
            return PLAlert::Default;
        });
        fill(document->document()->sheetAtIndex(0));
    }

    // Row 0 empty, the header in row 1, data in rows 2 to 7, row 8 empty, row 9 below.
    static void fill(TSSheet* sheet)
    {
        // The null entries leave their cells unset: "fig" in row 5 has no kind and "lime" in row 7
        // no count. These two give the tests their "(Empty)" rows.
        const char* rows[][3] = {
            {"Name", "Kind", "Count"}, {"apple", "x", "2"}, {"pear", "y", "10"}, {"plum", "x", "1.5"},
            {"fig", nullptr, "2"},     {"kiwi", "x", "10"}, {"lime", "z", nullptr},
        };
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 3; ++c)
                if (rows[r][c])
                    sheet->setCellContent(QString::fromLatin1(rows[r][c]), c, r + 1);
        sheet->setCellContent(QStringLiteral("below"), 0, 9);
        // Hidden by hand and outside the table, so 9 stays in the expected lists whatever the
        // filter does; its absence would mean that the filter had touched a row beyond its block.
        sheet->setRowHidden(true, 9);
    }

    // Asked of the document each time and not stored, because deleting a sheet, undoing that or
    // reopening the file changes the answer.
    TSSheet* sheet() const { return document->currentSheet(); }
    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    PLAutofilterCommands* autofilter() const { return PLAutofilterCommands::of(document); }
    void choose(const char* command) { chooseMenuItem(document, command); }
    void undoStep() { AppTest::undoStep(document); }
    void redoStep() { AppTest::redoStep(document); }
    // Hidden rows among the first twelve.
    QList<int> hidden() const
    {
        QList<int> rows;
        // The sheet may have no row object at an index; such a row counts as visible. Rows from 12
        // on are not looked at, so tests with longer data check their rows directly.
        for (int r = 0; r < 12; ++r)
            if (const TSRow* row = sheet()->rowAtIndex(r); row && row->isHidden())
                rows.append(r);
        return rows;
    }
    // Needs the autofilter to be on, as the header row is used without a check to find the handle
    // where the menu opens.
    QMenu* popUp(int column)
    {
        PLAutofilterCommands::openPopupForColumn(document, column, view()->autofilterHandleRect(column, view()->autofilterRow()->index()).origin());
        return autofilter()->popUpMenu();
    }
    // Separators and embedded widgets are left out, so indexes here differ from those in the
    // menu's actions: "Show All Rows" is title 2 but action 3. The values begin at title 3.
    static QStringList titles(QMenu* menu)
    {
        QStringList list;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a))
                list.append(a->text());
        return list;
    }
    // The values a column's pop-up offers, after its four fixed items.
    QStringList values(int column) { return titles(popUp(column)).mid(3); }
    // Takes the first item with this title and closes the event after it, so that one undoStep()
    // takes back one pick. A failure in here leaves this helper only; the test that called it goes
    // on.
    void pick(int column, const QString& title)
    {
        QMenu* menu = popUp(column);
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == title) {
                a->trigger();
                document->noteEventEnded();
                return;
            }
        FAIL() << "no item " << title.toStdString() << " in " << titles(menu).join(u'|').toStdString();
    }

    // Tests that save and reopen must point this at the new document, as the old one is closed and
    // freed on the way; the helpers above all go through it.
    PLDocument* document = nullptr;
    QList<PLAlert::Content> shown;
};

} // namespace

TEST_F(AutofilterTest, TheHeaderIsTheBlocksFirstRowWhicheverCellAboveWasSelected)
{
    // Points are column first, then row. Column 5 of row 0 lies above the table and to its right,
    // yet the header is found in row 1 over columns 0 to 2.
    view()->setSelectionTo({5, 0});
    choose("autofilter");
    ASSERT_TRUE(view()->autofilterRow());
    EXPECT_EQ(view()->autofilterRow()->index(), 1);
    EXPECT_EQ(view()->autofilterLeftColumn()->index(), 0);
    EXPECT_EQ(view()->autofilterRightColumn()->index(), 2);
    // The arguments are column and row: column 2 is the last of the block, column 3 is past it,
    // and row 2 is data, not header.
    EXPECT_TRUE(view()->showPopUpHandleAtColumn(2, 1));
    EXPECT_FALSE(view()->showPopUpHandleAtColumn(3, 1));
    EXPECT_FALSE(view()->showPopUpHandleAtColumn(0, 2));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Autofilter"));
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_TRUE(action("autofilter")->isChecked());
    undoStep();
    EXPECT_EQ(view()->autofilterRow(), nullptr);

    // Nothing at or below the selected row.
    view()->setSelectionTo({0, 12});
    choose("autofilter");
    // Waited for, so the test holds whether the alert comes at once or in a later turn of the
    // event loop.
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown[0].title, QStringLiteral("Can't find any data for autofiltering!"));
    EXPECT_EQ(shown[0].message, QStringLiteral("Please select the header row of the data for autofiltering and try again."));
    EXPECT_EQ(view()->autofilterRow(), nullptr);

    sheet()->setLocked(true);
    // The enabled state is worked out on validation, so locking the sheet shows in the action only
    // after this call.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(action("autofilter")->isEnabled());
}

TEST_F(AutofilterTest, ChoosingValuesHidesTheOtherRowsAndLaterColumnsOfferOnlyVisibleValues)
{
    view()->setSelectionTo({1, 1});
    choose("autofilter");
    QMenu* menu = popUp(1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList{"Sort Ascending", "Sort Descending", "Show All Rows", "(Empty)", "(Non-Empty)", "x", "y", "z"}));
    // Index 3 and not 2, because the separator after the two sort items counts among the actions.
    EXPECT_FALSE(menu->actions()[3]->isEnabled()) << "Show All Rows without a filter";
    EXPECT_TRUE(menu->actions()[0]->isEnabled());

    pick(1, QStringLiteral("x"));
    // "x" stands in rows 2, 4 and 6, so 3, 5 and 7 go; row 5, with no kind at all, is hidden like
    // any other value.
    EXPECT_EQ(hidden(), (QList<int>{3, 5, 7, 9}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Show Value"));
    EXPECT_EQ(view()->colorForPopUpHandleAtColumn(1, 1), QColor(Qt::blue));
    EXPECT_EQ(view()->colorForPopUpHandleAtColumn(0, 1), QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));

    // Another column offers the values left visible, numbers in their order, and no "(All)".
    EXPECT_EQ(values(2), (QStringList{"1.5", "2", "10"}));
    pick(2, QStringLiteral("10"));
    // Both conditions must hold: row 3 has a count of 10 too, but its kind is "y", so row 6 alone
    // is left.
    EXPECT_EQ(hidden(), (QList<int>{2, 3, 4, 5, 7, 9}));
    // The first filtered column offers all its values again, a later one what is visible.
    EXPECT_EQ(values(1), (QStringList{"(All)", "(Empty)", "(Non-Empty)", "x", "y", "z"}));
    EXPECT_EQ(values(2), (QStringList{"(All)", "10"}));

    // A new choice for a filtered column replaces its condition where it stands.
    pick(1, QStringLiteral("y"));
    // Still two conditions, with "y" at index 0 where "x" was. The order matters, as the column
    // filtered first offers all its values. Only "pear" in row 3 is both "y" and 10.
    ASSERT_EQ(autofilter()->filterCount(sheet()), 2);
    EXPECT_EQ(autofilter()->filters(sheet())[0].text, QStringLiteral("y"));
    EXPECT_EQ(hidden(), (QList<int>{2, 4, 5, 6, 7, 9}));
    pick(1, QStringLiteral("(All)"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Show All"));
    // With the kind's condition gone the count of 10 still holds, which keeps rows 3 and 6.
    EXPECT_EQ(hidden(), (QList<int>{2, 4, 5, 7, 9}));
    // Undo takes the step back, list included, and redo brings both again.
    undoStep();
    EXPECT_EQ(autofilter()->filterCount(sheet()), 2);
    EXPECT_EQ(hidden(), (QList<int>{2, 4, 5, 6, 7, 9}));
    redoStep();
    EXPECT_EQ(autofilter()->filterCount(sheet()), 1);
    EXPECT_EQ(hidden(), (QList<int>{2, 4, 5, 7, 9}));

    pick(2, QStringLiteral("Show All Rows"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Show All Rows"));
    // The rows of the table are shown again, but row 9, hidden by hand below it, is not.
    EXPECT_EQ(hidden(), (QList<int>{9}));
    EXPECT_EQ(autofilter()->filterCount(sheet()), 0);
}

TEST_F(AutofilterTest, EmptyAndNonEmptyComeFirstAndDisplayTextsDecide)
{
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    pick(1, QStringLiteral("(Empty)"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Show Empty"));
    // Only "fig" in row 5 has no kind; the next choice, "(Non-Empty)", is its exact opposite
    // within the table.
    EXPECT_EQ(hidden(), (QList<int>{2, 3, 4, 6, 7, 9}));
    pick(1, QStringLiteral("(Non-Empty)"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Show Non-Empty"));
    EXPECT_EQ(hidden(), (QList<int>{5, 9}));
    // A column without empty cells among the rows listed offers neither.
    EXPECT_EQ(values(0), (QStringList{"apple", "kiwi", "lime", "pear", "plum"}));
    pick(1, QStringLiteral("(All)"));

    // 1.5 shown with two decimals and with one: two values, each keeping its own rows.
    sheet()->setCellContent(QStringLiteral("1.5"), 2, 4);
    // Row 4 now reads "1.50" and row 2 "1.5" for the same number. A filter that compared numbers
    // would show both rows for either choice.
    sheet()->setCellFormat(TSNumberFormatter::formatterWithDecimals(2).get(), 2, 4);
    sheet()->setCellFormat(TSNumberFormatter::formatterWithDecimals(1).get(), 2, 2);
    sheet()->setCellContent(QStringLiteral("1.5"), 2, 2);
    document->noteEventEnded();
    EXPECT_EQ(values(2), (QStringList{"(Empty)", "(Non-Empty)", "1.5", "1.50", "2", "10"}));
    pick(2, QStringLiteral("1.50"));
    EXPECT_EQ(hidden(), (QList<int>{2, 3, 5, 6, 7, 9}));
    pick(2, QStringLiteral("1.5"));
    EXPECT_EQ(hidden(), (QList<int>{3, 4, 5, 6, 7, 9}));
}

// Kinds apart sort by their own order; where numbers and texts meet, display texts decide.
TEST_F(AutofilterTest, ValuesSortByKindAndMixedKindsByTheirTexts)
{
    auto entry = [](const QString& text, const QVariant& value) { return TSStringAndValue(text, value); };
    QList<TSStringAndValue> list{entry(QStringLiteral("10"), 10.0), entry(QStringLiteral("b"), QStringLiteral("b")),
                                 entry(QStringLiteral("2"), 2.0), TSStringAndValue(TSStringAndValue::null(), TSStringAndValue::null()),
                                 entry(QStringLiteral("B"), QStringLiteral("B")), entry(QStringLiteral("1a"), QStringLiteral("1a"))};
    PLAutofilterCommands::sortValues(list);
    QStringList order;
    // The null marker is no text, so it is given a name here to make its place at the front
    // visible in the comparison.
    for (const TSStringAndValue& v : list)
        order.append(TSStringAndValue::isNull(v.string()) ? QStringLiteral("(Empty)") : v.string().toString());
    // 2 before 10 as numbers, "1a" before "2" and "10" before "B" by their texts; "10" < "1a"
    // cannot hold as well.
    EXPECT_EQ(order, (QStringList{"(Empty)", "1a", "2", "10", "B", "b"}));
    // One kind only, so numbers decide: as texts "10" would stand before "2" and not at the end.
    QList<TSStringAndValue> numbers{entry(QStringLiteral("10"), 10.0), entry(QStringLiteral("2"), 2.0), entry(QStringLiteral("-1"), -1.0)};
    PLAutofilterCommands::sortValues(numbers);
    EXPECT_EQ(numbers[0].string().toString(), QStringLiteral("-1"));
    EXPECT_EQ(numbers[2].string().toString(), QStringLiteral("10"));
}

TEST_F(AutofilterTest, RemoveShowsEveryDataRowAndUndoBringsHandlesListAndHiddenRowsBack)
{
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    pick(1, QStringLiteral("x"));
    // The same command switches the filter off when the sheet has one; its undo name changes
    // accordingly.
    choose("autofilter");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Remove Autofilter"));
    EXPECT_EQ(view()->autofilterRow(), nullptr);
    EXPECT_EQ(hidden(), (QList<int>{9}));
    EXPECT_EQ(autofilter()->filterCount(sheet()), 0);
    // One step restores all three together: the header row with its handles, the list of
    // conditions and the hidden rows.
    undoStep();
    ASSERT_TRUE(view()->autofilterRow());
    EXPECT_EQ(autofilter()->filterCount(sheet()), 1);
    EXPECT_EQ(hidden(), (QList<int>{3, 5, 7, 9}));
    redoStep();
    EXPECT_EQ(view()->autofilterRow(), nullptr);
    EXPECT_EQ(hidden(), (QList<int>{9}));
}

// A deleted sheet comes back by undo with its autofilter and its list.
TEST_F(AutofilterTest, UndoingADeletionBringsTheSheetsFilterBack)
{
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    pick(1, QStringLiteral("x"));
    // The reference keeps the sheet alive while it is out of the document, so that it can still be
    // asked for its filters and compared after the undo.
    Ref<TSSheet> filtered(sheet());
    choose("deleteSheet");
    EXPECT_NE(sheet(), filtered.get());
    // While the sheet is deleted its list is empty, so the count of 1 further down can only come
    // from the undo.
    EXPECT_EQ(autofilter()->filterCount(filtered.get()), 0);
    undoStep();
    ASSERT_EQ(sheet(), filtered.get());
    ASSERT_TRUE(view()->autofilterRow());
    EXPECT_EQ(view()->autofilterRow()->index(), 1);
    EXPECT_EQ(autofilter()->filterCount(sheet()), 1);
    EXPECT_EQ(hidden(), (QList<int>{3, 5, 7, 9}));
    EXPECT_EQ(view()->colorForPopUpHandleAtColumn(1, 1), QColor(Qt::blue));
}

TEST_F(AutofilterTest, SortingOrdersTheDataRowsBelowTheHeader)
{
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    pick(0, QStringLiteral("Sort Descending"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Autofilter Sort Descending"));
    // The header takes no part in the sorting. Descending, the names run from "plum" in row 2 to
    // "apple" in row 7.
    EXPECT_EQ(sheet()->cellContentAtColumnIndex(0, 1), QStringLiteral("Name"));
    EXPECT_EQ(sheet()->cellContentAtColumnIndex(0, 2), QStringLiteral("plum"));
    // The count of "plum" has moved along with its name: whole rows of the table are sorted, not
    // the one column.
    EXPECT_EQ(sheet()->cellContentAtColumnIndex(2, 2), QStringLiteral("1.5"));
    EXPECT_EQ(sheet()->cellContentAtColumnIndex(0, 7), QStringLiteral("apple"));
    undoStep();
    EXPECT_EQ(sheet()->cellContentAtColumnIndex(0, 2), QStringLiteral("apple"));
}

// A click on a handle opens its column's pop-up; elsewhere in the header cell it selects.
TEST_F(AutofilterTest, TheHandleOpensThePopUpUnderTheMouse)
{
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    // Moves the selection away from the header, so that a click that selected a cell would be
    // noticed in the check below.
    view()->setSelectionTo({4, 4});
    const TSRectF handle = view()->autofilterHandleRect(1, 1);
    // Handle rectangles are in the view's own coordinates and have to be converted before they
    // serve as mouse positions.
    auto widgetPoint = [&](float x, float y) { return view()->widgetPoint(QPointF(x, y)).toPoint(); };
    QTest::mouseClick(view(), Qt::LeftButton, {}, widgetPoint(handle.x + 4.0f, handle.y + 5.0f));
    QMenu* menu = autofilter()->popUpMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{4, 4}));
    // The distance from the handle's lower left corner to the menu's corner, with 4 pixels allowed
    // in all.
    const QPoint below = menu->pos() - view()->mapToGlobal(widgetPoint(handle.x, handle.y + handle.height));
    EXPECT_LE(std::abs(below.x()) + std::abs(below.y()), 4);
    // An open pop-up takes the mouse, so it must be gone before the next click can reach the view.
    menu->hide();
    QCoreApplication::processEvents();

    // 30 to the left of the handle is still the header cell of column 1, but no longer the handle.
    QTest::mouseClick(view(), Qt::LeftButton, {}, widgetPoint(handle.x - 30.0f, handle.y + 5.0f));
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{1, 1}));
}

// Thousands of values: a list to search instead of thousands of menu items.
TEST_F(AutofilterTest, ALongValueListIsSearchedAndChosenFrom)
{
    // Value vN stands in row 20 + N, up to v199 in row 219, with the header put in row 19
    // afterwards. The first sheet's table lies far above and in other columns.
    for (int r = 0; r < 200; ++r)
        sheet()->setCellContent(QStringLiteral("v%1").arg(r), 4, 20 + r);
    sheet()->setCellContent(QStringLiteral("Code"), 4, 19);
    view()->setSelectionTo({4, 19});
    choose("autofilter");
    ASSERT_EQ(view()->autofilterRow()->index(), 19);
    QMenu* menu = popUp(4);
    auto* list = menu->findChild<PLAutofilterValueList*>();
    ASSERT_TRUE(list);
    // Just the fixed items: the 200 values are in the list widget, which titles() leaves out.
    EXPECT_EQ(titles(menu), (QStringList{"Sort Ascending", "Sort Descending", "Show All Rows"}));
    EXPECT_EQ(list->shownCount(), 200);
    EXPECT_EQ(list->shownTitle(0), QStringLiteral("v0"));
    EXPECT_EQ(list->shownTitle(1), QStringLiteral("v1"));
    // Typed with a capital although the values are in small letters: the search ignores case.
    QTest::keyClicks(list->searchField(), QStringLiteral("V19"));
    EXPECT_EQ(list->shownCount(), 11); // v19, v190 ... v199
    // The index counts in the narrowed list, where 0 is v19 and 1 is v190.
    list->choose(1);
    document->noteEventEnded();
    EXPECT_FALSE(menu->isVisible());
    const TSRow* kept = sheet()->rowAtIndex(20 + 190);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isHidden());
    // Row 39 holds v19, which the search had found too. It is hidden, so the condition is the
    // chosen value and not the text typed.
    EXPECT_TRUE(sheet()->rowAtIndex(20 + 19)->isHidden());
    EXPECT_FALSE(sheet()->rowAtIndex(19)->isHidden());
    EXPECT_EQ(autofilter()->filters(sheet())[0].text, QStringLiteral("v190"));
}

// Each sheet keeps its own list through a save, also when the other is changed or removed.
TEST_F(AutofilterTest, EverySheetKeepsItsOwnFilterThroughSaveAndReopen)
{
    TSSheet* first = sheet();
    TSSheet* second = document->document()->sheetAtIndex(1);
    // Both sheets now hold the same table, so a difference in their hidden rows comes from their
    // filters alone.
    fill(second);
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    // The count is filtered before the kind, against the order of the columns, so that the check
    // after reopening shows that the order of choice was kept.
    pick(2, QStringLiteral("(Non-Empty)"));
    pick(1, QStringLiteral("x"));
    document->setCurrentSheet(second);
    view()->setSelectionTo({0, 1});
    choose("autofilter");
    pick(0, QStringLiteral("pear"));
    ASSERT_EQ(autofilter()->filterCount(first), 2);
    ASSERT_EQ(autofilter()->filterCount(second), 1);

    // This closes and frees the old document: the sheet pointers taken above must not be used
    // again and are fetched anew below.
    PLDocument* reopened = saveAndReopen(document, QStringLiteral("Filters.plenar"));
    ASSERT_TRUE(reopened);
    reopened->mainWindow()->show();
    QCoreApplication::processEvents();
    document = reopened;
    first = document->document()->sheetAtIndex(0);
    second = document->document()->sheetAtIndex(1);
    ASSERT_EQ(autofilter()->filterCount(first), 2);
    EXPECT_EQ(autofilter()->filters(first)[0].kind, Filter::NonEmpty);
    // A condition names its column by hash id, so it is compared with the column of the reopened
    // sheet and not with a number.
    EXPECT_EQ(autofilter()->filters(first)[0].column, first->columnAtIndex(2)->hashId());
    EXPECT_EQ(autofilter()->filters(first)[1].text, QStringLiteral("x"));
    ASSERT_EQ(autofilter()->filterCount(second), 1);
    EXPECT_EQ(autofilter()->filters(second)[0].column, second->columnAtIndex(0)->hashId());
    EXPECT_EQ(autofilter()->filters(second)[0].text, QStringLiteral("pear"));

    // Right after opening: Remove shows every data row of the second sheet...
    document->setCurrentSheet(second);
    ASSERT_TRUE(view()->autofilterRow());
    // "pear" stands in row 3, the one row of the table left visible.
    EXPECT_EQ(hidden(), (QList<int>{2, 4, 5, 6, 7, 9}));
    choose("autofilter");
    EXPECT_EQ(hidden(), (QList<int>{9}));
    // ... and leaves the first sheet's filter as it was; changing it there touches nothing here.
    document->setCurrentSheet(first);
    EXPECT_EQ(hidden(), (QList<int>{3, 5, 7, 9}));
    pick(1, QStringLiteral("(All)"));
    // Taking away the kind leaves "(Non-Empty)" on the count, which hides "lime" in row 7; row 9
    // is the one hidden by hand.
    EXPECT_EQ(hidden(), (QList<int>{7, 9}));
    ASSERT_EQ(autofilter()->filterCount(first), 1);
    EXPECT_EQ(autofilter()->filterCount(second), 0);
}

// Files written before lists were kept per sheet, and files that say nonsense.
TEST_F(AutofilterTest, OldAndDamagedSettingsOpenWithWhatIsInRange)
{
    auto model = makeRef<TSDocument>();
    for (const char* name : {"One", "Two"}) {
        auto each = makeRef<TSSheet>(QString::fromLatin1(name));
        model->addSheet(each.get());
        fill(each.get());
        each->setRowHidden(true, 3);
    }
    // The old way: one list under every sheet, the other sheet's entry pointed at column 0.
    const QVariantList list{
        QVariantMap{{QStringLiteral("columnIndex"), 1}, {QStringLiteral("value"), QStringLiteral("x")}},
        QVariantMap{{QStringLiteral("columnIndex"), 0}, {QStringLiteral("value"), QVariant()}},
        QVariantMap{{QStringLiteral("columnIndex"), 40}, {QStringLiteral("value"), QStringLiteral("far")}},
        QVariantMap{{QStringLiteral("columnIndex"), -2}, {QStringLiteral("value"), QStringLiteral("x")}},
        QVariantMap{{QStringLiteral("columnIndex"), 2}, {QStringLiteral("value"), 7}},
        QVariantMap{{QStringLiteral("columnIndex"), 2}, {QStringLiteral("value"), objectVariant(PLNotNull::notNull())}},
    };
    // With columns 0 to 2 in the block, three of the six entries are usable: "x", the null value
    // read as empty, and the not-null marker read as non-empty. Column 40, column -2 and the
    // number 7 as a value are dropped.
    QVariantMap settings{{QStringLiteral("autofilterEnabled"), true}, {QStringLiteral("autofilterRowIndex"), 1},
                         {QStringLiteral("autofilterLeftColumnIndex"), 0}, {QStringLiteral("autofilterRightColumnIndex"), 2},
                         {QStringLiteral("autofilterFilter"), list}};
    model->sheetAtIndex(0)->setUserData(settings);
    settings.insert(QStringLiteral("autofilterRowIndex"), 900); // past the sheet's 256 rows
    model->sheetAtIndex(1)->setUserData(settings);
    const QString path = folder.filePath(QStringLiteral("Old.plenar"));
    QVariantMap error;
    ASSERT_TRUE(model->writeToPath(path, TSPlenarDocumentType, false, nullptr, &error));
    // The model and any open document go first, so that what is checked below has been read from
    // the file.
    model->close();
    closeAllDocuments();

    logged.clear();
    // Caught during the opening alone, which is when the settings are read and complained about.
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(document);
    TSSheet* one = document->document()->sheetAtIndex(0);
    TSSheet* two = document->document()->sheetAtIndex(1);
    // Three for the dropped entries of the first sheet and one for the second sheet, whose header
    // row is out of range.
    EXPECT_EQ(logged.count(QStringLiteral("Error: invalid autofilter saved!")), 4);
    const PLAutofilterCommands::Filters read = autofilter()->filters(one);
    // The entries that are left keep the order they had in the file, also where dropped ones stood
    // between them.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], (Filter{one->columnAtIndex(1)->hashId(), Filter::Value, QStringLiteral("x")}));
    EXPECT_EQ(read[1], (Filter{one->columnAtIndex(0)->hashId(), Filter::Empty, QString()}));
    EXPECT_EQ(read[2], (Filter{one->columnAtIndex(2)->hashId(), Filter::NonEmpty, QString()}));
    // Asked by sheet, because view() gives the view of the current sheet, which is the first one
    // here.
    EXPECT_EQ(document->editViewController()->viewForSheet(two)->autofilterRow(), nullptr);
    EXPECT_EQ(autofilter()->filterCount(two), 0);
    // The rows' flags come from the file: the filter is not applied on reading.
    EXPECT_EQ(hidden(), (QList<int>{3, 9}));
}

// Several rows selected are the block, its empty rows too: an empty cell does not end what
// the user chose. The choice is kept through a save.
TEST_F(AutofilterTest, SelectedRowsAreTheBlockPastAnEmptyRow)
{
    TSSheet* other = document->document()->sheetAtIndex(1);
    document->setCurrentSheet(other);
    // The index is the row: the header in row 0, a gap in row 4, and "a" in rows 1, 6 and 9.
    const char* column[] = {"Head", "a", "b", "c", nullptr, "d", "a", "e", "f", "a"};
    for (int r = 0; r < 10; ++r)
        if (column[r])
            other->setCellContent(QString::fromLatin1(column[r]), 0, r);
    document->noteEventEnded();
    // Selects all ten rows, which is what carries the block over the gap; from a single cell it
    // would be found by its data.
    view()->setSelectionFrom({0, 0}, {0, 9});
    choose("autofilter");
    ASSERT_TRUE(view()->autofilterRow());
    EXPECT_EQ(view()->autofilterRow()->index(), 0);
    EXPECT_EQ(view()->autofilterRightColumn()->index(), 0);
    // "(Empty)" is offered on account of row 4, and "d", "e" and "f" show that the rows after it
    // belong to the block.
    EXPECT_EQ(values(0), (QStringList{"(Empty)", "(Non-Empty)", "a", "b", "c", "d", "e", "f"}));
    pick(0, QStringLiteral("a"));
    EXPECT_EQ(hidden(), (QList<int>{2, 3, 4, 5, 7, 8}));
    pick(0, QStringLiteral("(All)"));
    // Nothing at all, as this sheet was not filled by the fixture and has no row hidden by hand.
    EXPECT_TRUE(hidden().isEmpty());

    PLDocument* reopened = saveAndReopen(document, QStringLiteral("Block.plenar"));
    ASSERT_TRUE(reopened);
    reopened->mainWindow()->show();
    QCoreApplication::processEvents();
    document = reopened;
    document->setCurrentSheet(document->document()->sheetAtIndex(1));
    ASSERT_TRUE(view()->autofilterBottomRow());
    // The last row is kept in the file. Without it the end would have to be found from the data
    // again, and the gap in row 4 would cut off rows 5 to 9.
    EXPECT_EQ(view()->autofilterBottomRow()->index(), 9);
    pick(0, QStringLiteral("a"));
    EXPECT_EQ(hidden(), (QList<int>{2, 3, 4, 5, 7, 8}));
}

// The header's text is no value of its column, even where the header cell is merged down
// over two rows; and handles stand only over columns that hold data, not over a column that
// exists only for its width.
TEST_F(AutofilterTest, TheHeaderAndColumnsWithoutDataOfferNothing)
{
    TSSheet* other = document->document()->sheetAtIndex(1);
    document->setCurrentSheet(other);
    other->setCellContent(QStringLiteral("Title"), 0, 0);
    other->setCellContent(QStringLiteral("Kind"), 1, 0);
    for (int r = 2; r < 5; ++r) {
        other->setCellContent(QStringLiteral("v%1").arg(r), 0, r);
        other->setCellContent(QStringLiteral("k"), 1, r);
    }
    // Column 0 only: the title covers rows 0 and 1, and the data starts in row 2.
    other->mergeCellsFrom({0, 0}, {0, 1}, {0, 0});
    // Gives column 4 a width and no cell, so the sheet knows the column although it holds no data.
    other->setColumnWidth(120.0f, 4);
    document->noteEventEnded();
    view()->setSelectionTo({0, 0});
    choose("autofilter");
    ASSERT_TRUE(view()->autofilterRow());
    EXPECT_EQ(view()->autofilterLeftColumn()->index(), 0);
    EXPECT_EQ(view()->autofilterRightColumn()->index(), 1);
    EXPECT_FALSE(view()->showPopUpHandleAtColumn(4, 0));
    // Neither "Title" nor "(Empty)" is listed, although the merged header reaches into row 1, the
    // first row below it.
    EXPECT_EQ(values(0), (QStringList{"v2", "v3", "v4"}));
    pick(0, QStringLiteral("v3"));
    // "v3" stands in row 3. Row 1 stays visible with the header cell that covers it, though it
    // holds no matching value.
    EXPECT_EQ(hidden(), (QList<int>{2, 4}));
}
