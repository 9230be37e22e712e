/*
 * Drives the editing of a sheet cell from typed text to stored value, cell format and undo name,
 * starting from a new document in SetUp(). Plain inputs go through type(), which selects a cell,
 * opens the editor, sets the text, commits and ends the event; the last two tests send key events
 * to the window instead. Results are read back from the sheet, the undo manager, the input field
 * or the recorded alerts. Undo names and group counts depend on noteEventEnded() having closed the
 * previous step, so preparing changes are closed off before input starts.
 */
#include "AppTestSupport.h"

#include "PLCellTextField.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "TSCell.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "UndoManager.h"

#include <QKeyEvent>
#include <QTest>
#include <cmath>

namespace {

class CellInputTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = PLDocumentRegistry::shared().newDocument();
        sheet = document->document()->sheetAtIndex(0);
    }

    PLEditView* view() const { return document->editView(); }

    // Selects the cell, starts input as a typed key does, types the text and commits as
    // Return does; the event's undo group then closes.
    void type(_TSPoint at, const QString& text)
    {
        view()->setSelectionTo(at);
        document->beginInput(nullptr);
        // A failed ASSERT leaves this helper but not the calling test; it keeps the text from
        // being set and committed when no input is running.
        ASSERT_TRUE(document->isInputRunning());
        document->inputField()->setStringValue(text);
        document->endInputAndSwitchSheet(true);
        document->noteEventEnded();
    }

    TSCell* cellAt(_TSPoint at) const { return sheet->cellAtColumnIndex(at.column, at.row); }

    // Plain pointers that the fixture does not delete: the document comes from the registry and
    // the sheet from that document.
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

enum class Format { General, Percent, Text };

// One row of the input table: the text, the format the cell has before typing, and the expected
// state afterwards. A null content skips the content check, and a NaN value asks for a string
// cell.
struct InputCase {
    const char* typed;
    Format format;
    double value;              // NaN for a text
    const char* content;       // what the editor shows afterwards
    TSFormatterKind kind;      // the cell's format afterwards
    int detail;                // percent decimals or time style; -1 when it does not apply
};

} // namespace

TEST_F(CellInputTest, TypedTextIsClassifiedStoredAndFormatted)
{
    // NaN marks the rows that must end as text. It compares unequal even to itself, so the loop
    // has to test it with isnan() and not with ==.
    const double text = std::nan("");
    // The same text gives different results by format: "5" is 5 in a general cell, 0.05 in a
    // percent cell and a string in a text cell. Times are stored as a fraction of a day, so 12:30
    // is 12.5 / 24, about 0.5208. The unclosed SUM gets its bracket in all three formats, even
    // where it stays a string.
    const InputCase cases[] = {
        {"5", Format::General, 5.0, "5", TSFormatterKind::Standard, -1},
        {"5%", Format::General, 0.05, "5%", TSFormatterKind::Percent, 2},
        {"100%", Format::General, 1.0, "100%", TSFormatterKind::Percent, 0},
        {"-5%", Format::General, -0.05, "-5%", TSFormatterKind::Percent, 0},
        {"12:30", Format::General, 12.5 / 24.0, nullptr, TSFormatterKind::Date, 1},
        {"12:30:15", Format::General, (12.5 + 15.0 / 3600.0) / 24.0, nullptr, TSFormatterKind::Date, 2},
        {"=SUM(A1;B2", Format::General, 0.0, "=SUM(A1;B2)", TSFormatterKind::Standard, -1},
        {"5", Format::Percent, 0.05, nullptr, TSFormatterKind::Percent, -1},
        {"=SUM(A1;B2", Format::Percent, 0.0, "=SUM(A1;B2)", TSFormatterKind::Percent, -1},
        {"5", Format::Text, text, "5", TSFormatterKind::Text, -1},
        {"=A1", Format::Text, text, "=A1", TSFormatterKind::Text, -1},
        {"=SUM(A1;B2", Format::Text, text, "=SUM(A1;B2)", TSFormatterKind::Text, -1},
    };
    // The increment comes before use, so the first case lands in row index 6, cell D7. A cell of
    // its own for each case keeps a format set by one from reaching the next.
    int row = 5;
    for (const InputCase& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // The text alone would not identify the case, since "5" occurs with three formats; the
        // format is printed as its enum number.
        SCOPED_TRACE(typed.toStdString() + " in format " + std::to_string(int(c.format)));
        const _TSPoint at{3, ++row};
        if (c.format == Format::Percent)
            sheet->setCellFormat(TSPercentFormatter::formatter().get(), at.column, at.row);
        else if (c.format == Format::Text)
            sheet->setCellFormat(TSTextFormatter::formatter(), at.column, at.row);
        // Closes the undo group of the format change, so that the input which follows is a step of
        // its own.
        document->noteEventEnded();
        type(at, typed);
        const TSCell* cell = cellAt(at);
        ASSERT_NE(cell, nullptr);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(cell->isString());
        } else {
            EXPECT_FALSE(cell->isString());
            EXPECT_NEAR(cell->doubleValue(), c.value, 1e-9);
        }
        if (c.content)
            EXPECT_EQ(cell->content(), QString::fromUtf8(c.content));
        TSFormatter* format = cell->style()->format();
        // The percent and date details below are read through a cast to the formatter class that
        // belongs to this kind.
        EXPECT_EQ(format->kind(), c.kind);
        if (c.detail >= 0 && c.kind == TSFormatterKind::Percent)
            EXPECT_EQ(static_cast<TSNumberFormatter*>(format)->decimals(), c.detail);
        if (c.detail >= 0 && c.kind == TSFormatterKind::Date) {
            EXPECT_EQ(static_cast<TSDateFormatter*>(format)->dateStyle(), 0);
            EXPECT_EQ(static_cast<TSDateFormatter*>(format)->timeStyle(), c.detail);
        }
        // The column is fixed at index 3, hence the letter D; row indexes start at 0 and names at
        // 1, so row index 6 is D7.
        const QString name = QStringLiteral("D%1").arg(at.row + 1);
        // The undo name quotes the completed text, not the typed one. Appending the bracket for
        // anything starting with =SUM( works because those rows in the table all lack it; a row
        // with a closed SUM would need a different rule here.
        const QString label = QString::fromUtf8(c.typed) + (QString::fromUtf8(c.typed).startsWith(u"=SUM(") ? QStringLiteral(")") : QString());
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Input \"%1\" at %2").arg(label, name));
    }
}

TEST_F(CellInputTest, FormulasAreCompletedOutsideQuotesOnly)
{
    // Brackets inside double or single quotes do not count, and a doubled quote does not end the
    // string: in "a""(" the bracket is still text, so one closing bracket is added, for LEN. A
    // surplus closing bracket stays, leading blanks are kept, and text without an equals sign is
    // left alone.
    const struct {
        const char* typed;
        const char* completed;
    } cases[] = {
        {"=SUM(A1;B2", "=SUM(A1;B2)"},
        {"  =SUM(A1;B2", "  =SUM(A1;B2)"},
        {"=A1)", "=A1)"},
        {"=LEN(\"((\"", "=LEN(\"((\")"},
        {"=LEN(\"a\"\"(\"", "=LEN(\"a\"\"(\")"},
        {"=IF(A1;'x(';1", "=IF(A1;'x(';1)"},
        {"(5", "(5"},
        {"=A1", "=A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLDocument::completeFormula(QString::fromUtf8(c.typed)), QString::fromUtf8(c.completed)) << c.typed;
    // isNull() is stricter than isEmpty(): both a null text and one of nothing but white space
    // must come back as a null string, not as an empty one.
    EXPECT_TRUE(PLDocument::completeFormula(QString()).isNull());
    EXPECT_TRUE(PLDocument::completeFormula(QStringLiteral(" \n")).isNull());
}

TEST_F(CellInputTest, UnchangedTextStoresNothingAndEscapeRestores)
{
    type({0, 0}, QStringLiteral("7"));
    // Counted after the first input, so the second one, with the same text, must leave the number
    // as it is.
    const std::size_t groups = document->undoManager()->undoGroupCount();
    type({0, 0}, QStringLiteral("7"));
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);

    view()->setSelectionTo({0, 0});
    document->beginInput(nullptr);
    document->inputField()->setStringValue(QStringLiteral("99"));
    // Abandons the input instead of committing it: the cell keeps 7 and the field goes back from
    // 99 to the cell's content.
    document->abortInput();
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(cellAt({0, 0})->doubleValue(), 7.0);
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("7"));
}

TEST_F(CellInputTest, LongTextsAreCutInTheUndoNameAndClearingNamesNothing)
{
    type({1, 1}, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // The 26 letters are cut after the 20th, t, and three dots follow.
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Input \"abcdefghijklmnopqrst...\" at B2"));
    type({1, 1}, QString());
    // Clearing may either remove the cell or leave an empty one; both count as cleared.
    EXPECT_EQ(cellAt({1, 1}) ? cellAt({1, 1})->isEmpty() : true, true);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Input \"\" at B2"));
}

TEST_F(CellInputTest, ALineBreakSwitchesAutomaticLineBreakOn)
{
    type({2, 2}, QStringLiteral("one\ntwo"));
    EXPECT_TRUE(cellAt({2, 2})->style()->isAutomaticLineBreak());
}

TEST_F(CellInputTest, ASelfReferenceShowsTheAlertWhoseButtonUndoes)
{
    type({0, 0}, QStringLiteral("4"));
    type({0, 0}, QStringLiteral("=A1"));
    // The alert is polled for, because it need not have appeared when type() returns.
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.first().startsWith(QStringLiteral("The formula '")));
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("is creating a circular reference")));
    // The undo can come later than the alert, so it is awaited too. The lambda checks for a
    // missing cell first, as it may run at any stage of the undo.
    ASSERT_TRUE(waitFor([&] { return cellAt({0, 0}) && cellAt({0, 0})->content() == QStringLiteral("4"); }));
}

TEST_F(CellInputTest, ALockedCellOnALockedSheetBeepsAndAnUnlockedOneTakesInput)
{
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    sheet->setCellContent(QStringLiteral("2"), 1, 0);
    // Just B1 is unlocked; A1 keeps the lock state it was created with and is the one expected to
    // refuse input.
    sheet->setCellLocked(false, 1, 0);
    sheet->setLocked(true);
    document->noteEventEnded();
    // The counter is static and may already have counted other beeps, so the test compares with
    // its value from before.
    const int beeps = PLEditView::beepCount();
    view()->setSelectionTo({0, 0});
    document->beginInput(nullptr);
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(PLEditView::beepCount(), beeps + 1);
    type({1, 0}, QStringLiteral("3"));
    EXPECT_EQ(cellAt({1, 0})->doubleValue(), 3.0);
}

TEST_F(CellInputTest, KeysOnTheWindowTypeIntoTheCellAndReturnCommitsAndMoves)
{
    PLDocumentWindow* window = document->mainWindow();
    window->show();
    view()->setSelectionTo({0, 0});
    QWidget* sheetArea = window->mainView();
    // The key that opens the editor is also its first character: 2 here and 5 sent to the field
    // make 25.
    QTest::keyClick(sheetArea, Qt::Key_2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(document->isInputRunning());
    QWidget* field = document->inputField()->widget();
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(cellAt({0, 0})->doubleValue(), 25.0);
    // Return moves down one row, from A1 to A2.
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{0, 1}));
    // Tab on the sheet moves right; Escape during input keeps the cell.
    QTest::keyClick(sheetArea, Qt::Key_Tab);
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{1, 1}));
    QTest::keyClick(sheetArea, Qt::Key_9);
    QCoreApplication::processEvents();
    QTest::keyClick(document->inputField()->widget(), Qt::Key_Escape);
    // No cell may have been created at B2 by the abandoned 9, hence the null check and not a check
    // for empty content.
    EXPECT_EQ(cellAt({1, 1}), nullptr);
    // With the arrow keys set to move, an arrow while typing commits and moves on.
    setDefault(QStringLiteral("ArrowKeysSetting"), true);
    QTest::keyClick(sheetArea, Qt::Key_8);
    QCoreApplication::processEvents();
    QTest::keyClick(document->inputField()->widget(), Qt::Key_Down);
    EXPECT_EQ(cellAt({1, 1})->doubleValue(), 8.0);
    EXPECT_EQ(view()->selection()->current(), (_TSPoint{1, 2}));
}

// A busy program reads several typed keys in one go: the key that opens the editor must land
// before the keys that follow it, which go straight to the editor.
TEST_F(CellInputTest, KeysTypedFasterThanTheEditorOpensKeepTheirOrder)
{
    PLDocumentWindow* window = document->mainWindow();
    window->show();
    view()->setSelectionTo({0, 0});
    QTest::keyClick(window->mainView(), Qt::Key_A);
    ASSERT_TRUE(document->isInputRunning());
    QWidget* field = document->inputField()->widget();
    // No events are processed between the first key and these, so work posted by the first key is
    // still waiting when they arrive. If the a were put in late, the cell would read "pplea".
    QTest::keyClicks(field, QStringLiteral("pple"));
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_NE(cellAt({0, 0}), nullptr);
    EXPECT_EQ(cellAt({0, 0})->stringValue(), QStringLiteral("apple"));
}
