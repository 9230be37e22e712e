// Delete, insert and go-to commands as a user reaches them from the menus of a document
// window: what changes, the undo names, and where the selection goes.

#include "AppTestSupport.h"

#include "PLDeleteFillCommands.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLGoToDialog.h"
#include "PLSheetSizeController.h"
#include "NotificationCenter.h"
#include "PLMainMenu.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSNotifications.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RangeCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(2);
        sheet = document->document()->sheetAtIndex(0);
    }

    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    void choose(const char* command)
    {
        QAction* item = action(command);
        ASSERT_TRUE(item) << command;
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
        document->noteEventEnded();
    }
    QString content(int column, int row) const { return sheet->cellContentAtColumnIndex(column, row); }
    void select(_TSPoint from, _TSPoint to, std::optional<_TSPoint> current = std::nullopt)
    {
        view()->setSelectionFrom(from, to);
        if (current)
            view()->selection()->setCurrent(*current);
    }
    _TSPointRange selected() const { return view()->selection()->range(); }

    // Go To through its dialog: the text typed into its field, then Go.
    void goTo(const QString& text)
    {
        choose("select");
        auto* dialog = document->mainWindow()->findChild<PLGoToDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->selectTextField()->text().isEmpty()) << "the field opens empty";
        QTest::keyClicks(dialog->selectTextField(), text);
        dialog->goButton()->click();
        document->noteEventEnded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(RangeCommandsTest, DeleteContentKeepsCommentsAndStylesUnderItsRangesName)
{
    sheet->setCellContent(QStringLiteral("1"), 1, 1);
    sheet->setCellContent(QStringLiteral("=B2*2"), 2, 1);
    sheet->setCellContent(QStringLiteral("text"), 1, 2);
    sheet->setCellComment(QStringLiteral("kept"), 1, 1);
    sheet->setCellBackgroundColor(Qt::yellow, 2, 2);
    sheet->setCellContent(QStringLiteral("7"), 2, 2);
    sheet->setCellContent(QStringLiteral("=C2+1"), 3, 3);
    document->noteEventEnded();
    const QColor yellow = sheet->styleAtColumnIndex(2, 2)->backgroundColor();
    select({1, 1}, {2, 2});

    choose("deleteContent");
    for (const auto& [column, row] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        EXPECT_TRUE(content(column, row).isEmpty()) << column << "," << row;
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 2)->backgroundColor(), yellow);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(3, 3), 1.0) << "dependants read the emptied cells";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Content at B2:C3"));
    document->undo();
    EXPECT_EQ(content(2, 1), QStringLiteral("=B2*2"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(3, 3), 3.0);

    // The Delete key of the sheet is the same command.
    select({2, 2}, {2, 2});
    document->deleteForward();
    document->noteEventEnded();
    EXPECT_TRUE(content(2, 2).isEmpty());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Content at C3"));
}

TEST_F(RangeCommandsTest, DeletingColumnsOfADynamicSheetBringsTheSelectionBackInsideAndUndoRestoresBoth)
{
    sheet->setDynamicSize(true);
    sheet->setMaxColumns(9);
    sheet->setCellContent(QStringLiteral("h"), 7, 0);
    sheet->setCellContent(QStringLiteral("g"), 6, 0);
    document->noteEventEnded();
    // Columns H to J, from their headers.
    select({7, -1}, {9, sheet->maxRows()}, _TSPoint{8, 0});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(action("deleteColumn")->text(), QStringLiteral("Columns"));

    choose("deleteColumn");
    EXPECT_EQ(sheet->maxColumns(), 6) << "seven columns, A to G, are left";
    EXPECT_EQ(selected(), (_TSPointRange{{6, -1}, {6, sheet->maxRows()}}));
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{6, 0}));
    EXPECT_EQ(content(6, 0), QStringLiteral("g"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Columns"));

    document->undo();
    EXPECT_EQ(sheet->maxColumns(), 9);
    EXPECT_EQ(content(7, 0), QStringLiteral("h"));
    EXPECT_EQ(selected(), (_TSPointRange{{7, -1}, {9, sheet->maxRows()}}));
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{8, 0}));
    document->redo();
    EXPECT_EQ(sheet->maxColumns(), 6);
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{6, 0}));

    // One cell in the last row: the row goes and the cell above is selected.
    sheet->setMaxRows(9);
    document->noteEventEnded();
    select({2, 9}, {2, 9});
    choose("deleteRow");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Row"));
    EXPECT_EQ(sheet->maxRows(), 8);
    EXPECT_EQ(selected(), (_TSPointRange{{2, 8}, {2, 8}}));

    // A fixed-size sheet keeps its size and the selection where it was.
    sheet->setDynamicSize(false);
    sheet->setCellContent(QStringLiteral("r4"), 0, 3);
    document->noteEventEnded();
    select({1, 2}, {2, 3});
    choose("deleteRow");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Rows"));
    EXPECT_EQ(sheet->maxRows(), 8);
    EXPECT_EQ(selected(), (_TSPointRange{{1, 2}, {2, 3}}));
}

TEST_F(RangeCommandsTest, InsertRowsTakesTheSelectedRowsAndInsertColumnsTheCurrentCellsColumn)
{
    for (int row = 0; row < 5; ++row)
        sheet->setCellContent(QStringLiteral("r%1").arg(row + 1), 0, row);
    for (int column = 0; column < 5; ++column)
        sheet->setCellContent(QString(QChar(u'a' + column)), column, 6);
    document->noteEventEnded();

    // Formulas below the place, over it and into it.
    for (int row = 0; row < 5; ++row)
        sheet->setCellContent(QString::number(row + 1), 6, row);
    sheet->setCellContent(QStringLiteral("=SUM(G1:G5)"), 6, 7);
    sheet->setCellContent(QStringLiteral("=G4*10"), 7, 7);
    document->noteEventEnded();

    // B2:D4, wherever the current cell is: rows 2 to 4 are new, the old ones move to 5 to 7,
    // all of them at once, told once.
    select({1, 1}, {3, 3}, _TSPoint{3, 3});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(action("insertRow")->text(), QStringLiteral("&Rows"));
    int added = 0;
    NotificationCenter::defaultCenter().addObserver(this, TSNotification::DidAddRow, sheet, [&](const Notification&) { ++added; });
    choose("insertRow");
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Rows"));
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(content(0, row).isEmpty()) << row;
    EXPECT_EQ(content(0, 4), QStringLiteral("r2"));
    EXPECT_EQ(content(0, 6), QStringLiteral("r4"));
    EXPECT_EQ(content(0, 7), QStringLiteral("r5"));
    EXPECT_EQ(content(6, 10), QStringLiteral("=SUM(G1:G8)"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(6, 10), 15.0);
    EXPECT_EQ(content(7, 10), QStringLiteral("=G7*10"));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(7, 10), 40.0);
    document->undo();
    EXPECT_EQ(content(0, 1), QStringLiteral("r2"));
    EXPECT_EQ(content(6, 7), QStringLiteral("=SUM(G1:G5)"));
    EXPECT_EQ(content(7, 7), QStringLiteral("=G4*10"));
    EXPECT_TRUE(content(6, 10).isEmpty());

    // B2:D4 with the current cell in D: three columns at D; in B: at B.
    select({1, 1}, {3, 3}, _TSPoint{3, 2});
    choose("insertColumn");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Columns"));
    EXPECT_EQ(content(2, 6), QStringLiteral("c"));
    EXPECT_TRUE(content(3, 6).isEmpty());
    EXPECT_EQ(content(6, 6), QStringLiteral("d"));
    // Undo first shows the selection as the insertion left it, then takes the columns out.
    select({0, 0}, {0, 0});
    document->undo();
    EXPECT_EQ(selected(), (_TSPointRange{{1, 1}, {3, 3}}));
    EXPECT_EQ(content(3, 6), QStringLiteral("d"));

    select({1, 1}, {3, 3}, _TSPoint{1, 1});
    choose("insertColumn");
    EXPECT_TRUE(content(1, 6).isEmpty());
    EXPECT_EQ(content(4, 6), QStringLiteral("b"));

    // One line selected: the singular name.
    select({0, 2}, {4, 2});
    choose("insertRow");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Row"));
}

TEST_F(RangeCommandsTest, CtrlMetaPlusInsertsWholeRowsAndLeavesAPlainRangeAlone)
{
    for (int row = 0; row < 5; ++row)
        sheet->setCellContent(QString::number(row + 1), 0, row);
    document->noteEventEnded();
    QWidget* window = document->mainWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto press = [&](Qt::Key key) {
        // The items follow the selection on the next turn of the event loop.
        QCoreApplication::processEvents();
        QTest::keyClick(window, key, Qt::ControlModifier | Qt::MetaModifier);
        document->noteEventEnded();
    };

    // Rows 3 and 4, from their headers.
    select({-1, 2}, {sheet->maxColumns(), 3});
    press(Qt::Key_Plus);
    EXPECT_TRUE(content(0, 2).isEmpty());
    EXPECT_EQ(content(0, 4), QStringLiteral("3"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Rows"));
    int removals = 0;
    NotificationCenter::defaultCenter().addObserver(this, TSNotification::WillRemoveRow, sheet, [&](const Notification&) { ++removals; });
    press(Qt::Key_Minus);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(removals, 1) << "the two rows go as one block";
    EXPECT_EQ(content(0, 2), QStringLiteral("3"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Rows"));

    // A plain range: the chord does nothing.
    const std::size_t groups = undo()->undoGroupCount();
    select({0, 0}, {1, 1});
    press(Qt::Key_Plus);
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_EQ(content(0, 0), QStringLiteral("1"));
    EXPECT_TRUE(action("insertRow")->shortcut().isEmpty());
}

TEST_F(RangeCommandsTest, GoToSelectsTheCellOrRangeItNamesAndNothingElse)
{
    TSSheet* second = document->document()->sheetAtIndex(1);
    ASSERT_EQ(second->name(), QStringLiteral("Sheet2"));
    sheet->setMaxRows(255);
    sheet->setCellContent(QStringLiteral("x"), 0, 0);
    document->noteEventEnded();
    const std::size_t groups = undo()->undoGroupCount();
    const QString undoName = undo()->undoActionName();

    goTo(QStringLiteral("C5"));
    EXPECT_EQ(selected(), (_TSPointRange{{2, 4}, {2, 4}}));

    // Far down: scrolled into view.
    goTo(QStringLiteral("$b$200"));
    EXPECT_EQ(selected(), (_TSPointRange{{1, 199}, {1, 199}}));
    const TSRectF visible = view()->visibleRect();
    EXPECT_LE(view()->rowAtPoint({visible.x + 1, visible.y + 1}, false), 199);
    EXPECT_GE(view()->rowAtPoint({visible.x + 1, visible.y + visible.height - 1}, false), 199);

    // Another sheet: shown, with the range selected there.
    goTo(QStringLiteral("Sheet2!B2:D4"));
    EXPECT_EQ(document->currentSheet(), second);
    EXPECT_EQ(view()->sheet(), second);
    EXPECT_EQ(selected(), (_TSPointRange{{1, 1}, {3, 3}}));

    // Not a reference: nothing selected, nothing switched, no message.
    for (const char* text : {"12", "word", "SUM(A1:A3)", "", "Sheet9!A1"}) {
        goTo(QString::fromLatin1(text));
        EXPECT_EQ(view()->sheet(), second) << text;
        EXPECT_EQ(selected(), (_TSPointRange{{1, 1}, {3, 3}})) << text;
    }
    EXPECT_TRUE(alerts.isEmpty());

    goTo(QStringLiteral("sheet1!d7"));
    EXPECT_EQ(view()->sheet(), sheet);
    EXPECT_EQ(selected(), (_TSPointRange{{3, 6}, {3, 6}}));
    // Past the last row of a sheet of 256 rows (or its last column): said, and nothing is
    // selected in its place, so the next typing cannot land in A1.
    alertAnswer = PLAlert::Other;
    for (const char* text : {"A999", "AD300", "Sheet2!AA1", "B2:AD3"}) {
        alerts.clear();
        goTo(QString::fromLatin1(text));
        EXPECT_EQ(view()->sheet(), sheet) << text;
        EXPECT_EQ(selected(), (_TSPointRange{{3, 6}, {3, 6}})) << text;
        ASSERT_EQ(alerts.size(), 1) << text;
        EXPECT_EQ(alerts[0], QStringLiteral("%1 lies outside the sheet!").arg(QString::fromLatin1(text)));
    }
    // "Resize..." opens the size dialog of the sheet the reference named.
    alertAnswer = PLAlert::Default;
    goTo(QStringLiteral("Sheet2!AA1"));
    PLSheetSizeController* size = nullptr;
    ASSERT_TRUE(waitFor([&] { return (size = document->mainWindow()->findChild<PLSheetSizeController*>()) != nullptr; }));
    EXPECT_EQ(size->sheet(), second);
    size->reject();
    document->noteEventEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    document->setCurrentSheet(sheet);
    view()->setSelectionFrom({3, 6}, {3, 6});
    alerts.clear();

    // Cancel goes nowhere.
    choose("select");
    auto* dialog = document->mainWindow()->findChild<PLGoToDialog*>();
    ASSERT_TRUE(dialog);
    dialog->selectTextField()->setText(QStringLiteral("Sheet2!A1"));
    dialog->reject();
    document->noteEventEnded();
    EXPECT_EQ(view()->sheet(), sheet);

    // None of it is recorded for undo.
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_EQ(undo()->undoActionName(), undoName);
    EXPECT_TRUE(undo()->isUndoRegistrationEnabled());
}
