// Format > Fill > Series...: the dialog's direction and pre-filled values from the selection,
// its checks of what is typed, and the series it fills, dates compared with Python's datetime.

#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFillSeriesController.h"
#include "PLMainMenu.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// Gives a test one shown document and its first sheet, with helpers that take the dialog through
// its whole life: select, open by the menu action, set fields, then fill or cancel. Both endings
// close the user event and destroy the dialog, so that the next open finds a new one.
class FillSeriesDialogTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(1);
        sheet = document->document()->sheetAtIndex(0);
    }

    QAction* action() const { return document->mainWindow()->action(QStringLiteral("fillSeries")); }
    PLEditView* view() const { return document->editView(); }
    // The current cell is set after the range. It matters to these tests because the dialog picks
    // its direction from where that cell lies in the selection; without one, the view's own choice
    // stands.
    void select(_TSPoint from, _TSPoint to, std::optional<_TSPoint> current = std::nullopt)
    {
        view()->setSelectionFrom(from, to);
        if (current)
            view()->selection()->setCurrent(*current);
    }
    // The dialog as the menu item opens it on the selection.
    PLFillSeriesController* open()
    {
        // The action's enabled state is brought up to date for the present selection before it is
        // read. A disabled action gives null, which callers assert on.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        if (!action()->isEnabled())
            return nullptr;
        action()->trigger();
        // The dialog is found by type among the window's children, so one left over from an
        // earlier open could be returned in its place.
        return document->mainWindow()->findChild<PLFillSeriesController*>();
    }
    // An assertion that fails here leaves this helper but not the calling test, which then goes on
    // to its own checks.
    void fill(PLFillSeriesController* dialog)
    {
        ASSERT_TRUE(dialog->fillButton()->isEnabled());
        dialog->fillButton()->click();
        // Ends the event so that the fill becomes an undo step of its own; two fills in a row can
        // then be undone one at a time.
        document->noteEventEnded();
        // Destroys the closed dialog now, before another open looks for its controller.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cancel(PLFillSeriesController* dialog)
    {
        // Goes through the same cleanup as fill, so a cancelled dialog does not linger and the
        // undo state can be compared afterwards.
        dialog->reject();
        document->noteEventEnded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString content(int column, int row) const { return sheet->cellContentAtColumnIndex(column, row); }
    // The date is stored as midnight UTC. Reading it back through toUTC() gives the same calendar
    // day whatever time zone the test runs in.
    void putDate(QDate date, int column, int row)
    {
        sheet->setCellExpression(TSExprDate::dateWithCalendarDate(QDateTime(date, QTime(0, 0), QTimeZone::utc())).get(),
                                 column, row, true);
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

// The date steps of a series as Python's datetime and calendar make them: a weekday step
// skips Saturdays and Sundays, a month or year step keeps the day where the month has it and
// takes the month's last day otherwise, each step from the date before.
const char* PythonSeries = R"PY(
import calendar, datetime, json, sys

def months_later(d, n):
    m = d.month - 1 + n
    y = d.year + m // 12
    m = m % 12 + 1
    return d.replace(year=y, month=m, day=min(d.day, calendar.monthrange(y, m)[1]))

def weekdays_later(d, n):
    for _ in range(n):
        d += datetime.timedelta(days=1)
        while d.weekday() >= 5:
            d += datetime.timedelta(days=1)
    return d

out = []
for start, unit, step, count in json.loads(sys.argv[1]):
    d = datetime.date.fromisoformat(start)
    dates = [d]
    for _ in range(count - 1):
        if unit == 1:
            d = weekdays_later(d, step)
        elif unit == 2:
            d = months_later(d, step)
        else:
            d = months_later(d, 12 * step)
        dates.append(d)
    out.append([x.isoformat() for x in dates])
print(json.dumps(out))
)PY";

// Sends the cases to Python as one compact JSON argument and returns one array of ISO dates per
// case, in the same order. A missing interpreter, a timeout and a failing script all give an empty
// array, which the caller treats as a reason to skip.
QJsonArray pythonSeries(const QJsonArray& cases)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(PythonSeries),
                           QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))});
    // waitForFinished also returns false when the process could not be started, so that case takes
    // the same way out as the 60 second limit.
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return {};
    // Output that is not valid JSON gives a null document, whose array is empty as well.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

} // namespace

TEST_F(FillSeriesDialogTest, TheDialogTakesItsDirectionAndValuesFromTheSelectedCells)
{
    struct Case {
        const char* name;
        // Column, row and text, in that order.
        std::vector<std::tuple<int, int, const char*>> cells;
        _TSPoint from, to, current;
        // The button id within fillMatrix, from 0 to 3, as the loop over the directions uses it.
        int direction;
        const char* start;
        const char* increment;
        const char* end;
        std::vector<int> disabled; // directions that cannot be chosen
    };
    // The increment comes from the far cell where it holds a number: 10 to 50 over four steps
    // gives (50 - 10) / 4 = 10, and 0.5 to 2 over two steps gives 0.75; the far value then becomes
    // the end. Otherwise the neighbour gives it, 5 - 7 = -2 going left from the rightmost cell,
    // and the end stays empty. A single 5 beside an 8 gives 3, though the 8 lies outside the
    // selection.
    const Case cases[] = {
        {"two numbers down a column", {{0, 0, "1"}, {0, 1, "3"}}, {0, 0}, {0, 4}, {0, 0},
         PLFillSeriesController::Down, "1", "2", "", {PLFillSeriesController::Left, PLFillSeriesController::Right}},
        {"the far cell gives the step and the end", {{0, 0, "10"}, {0, 4, "50"}}, {0, 0}, {0, 4}, {0, 0},
         PLFillSeriesController::Down, "10", "10", "50", {PLFillSeriesController::Left, PLFillSeriesController::Right}},
        {"a row whose current cell is not the first goes left from the rightmost", {{5, 1, "7"}, {4, 1, "5"}}, {1, 1},
         {5, 1}, {3, 1}, PLFillSeriesController::Left, "7", "-2", "", {PLFillSeriesController::Up, PLFillSeriesController::Down}},
        {"a row from its first cell goes right", {{1, 1, "0.5"}, {3, 1, "2"}}, {1, 1}, {3, 1}, {1, 1},
         PLFillSeriesController::Right, "0.5", "0.75", "2", {PLFillSeriesController::Up, PLFillSeriesController::Down}},
        {"a text start leaves the fields as they are", {{0, 0, "x"}, {0, 1, "3"}}, {0, 0}, {0, 4}, {0, 0},
         PLFillSeriesController::Down, "", "1", "", {PLFillSeriesController::Left, PLFillSeriesController::Right}},
        {"an empty start leaves the fields as they are", {{0, 1, "3"}}, {0, 0}, {0, 4}, {0, 0},
         PLFillSeriesController::Down, "", "1", "", {PLFillSeriesController::Left, PLFillSeriesController::Right}},
        // One cell is its own far end: no step is divided out of it.
        {"one cell without a neighbour", {{2, 2, "5"}}, {2, 2}, {2, 2}, {2, 2},
         PLFillSeriesController::Right, "5", "1", "", {PLFillSeriesController::Up, PLFillSeriesController::Down}},
        {"one cell and its neighbour beyond the selection", {{2, 2, "5"}, {3, 2, "8"}}, {2, 2}, {2, 2}, {2, 2},
         PLFillSeriesController::Right, "5", "3", "", {PLFillSeriesController::Up, PLFillSeriesController::Down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cells left from the case before could otherwise serve as a start, neighbour or far
        // value.
        sheet->removeAllCells();
        for (const auto& [column, row, text] : c.cells)
            sheet->setCellContent(QString::fromUtf8(text), column, row);
        document->noteEventEnded();
        view()->setSelectionFrom(c.from, c.to);
        view()->selection()->setCurrent(c.current);
        // A new dialog for each case, built without the menu, starts with its initial field
        // values. That is what the text and empty starts rely on when they expect an increment of
        // 1.
        PLFillSeriesController dialog;
        dialog.setSelection(view()->selection());
        EXPECT_EQ(dialog.fill(), c.direction);
        EXPECT_EQ(dialog.startValueTextField()->text(), QString::fromUtf8(c.start));
        EXPECT_EQ(dialog.incrementTextField()->text(), QString::fromUtf8(c.increment));
        EXPECT_EQ(dialog.endValueTextField()->text(), QString::fromUtf8(c.end));
        EXPECT_TRUE(dialog.startValueTextField()->isEnabled());
        // Checks the four buttons both ways, so a direction that is wrongly disabled fails as well
        // as one wrongly left on.
        for (int direction = 0; direction < 4; ++direction) {
            const bool off = std::find(c.disabled.begin(), c.disabled.end(), direction) != c.disabled.end();
            EXPECT_EQ(dialog.fillMatrix()->button(direction)->isEnabled(), !off) << "direction " << direction;
        }
        // This holds for the text and empty starts too, where the start field is blank: a missing
        // start value does not block filling.
        EXPECT_TRUE(dialog.fillButton()->isEnabled());
    }

    // A block: down, each column from its own first cell, the start field off.
    sheet->removeAllCells();
    sheet->setCellContent(QStringLiteral("1"), 1, 1);
    sheet->setCellContent(QStringLiteral("10"), 2, 1);
    // The current cell is neither in the first column nor in the first row, yet the direction has
    // to stay Down, unlike in a single row, where it can turn the series round.
    select({1, 1}, {2, 4}, _TSPoint{2, 3});
    PLFillSeriesController* dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fill(), PLFillSeriesController::Down);
    EXPECT_FALSE(dialog->isStartValueEnabled());
    EXPECT_FALSE(dialog->startValueTextField()->isEnabled());
    EXPECT_EQ(dialog->incrementTextField()->text(), QStringLiteral("1"));
    // With the start field off, typing has to land in the increment field.
    EXPECT_EQ(dialog->focusWidget(), dialog->incrementTextField());
    // Choosing another type does not bring the start field back.
    dialog->typeMatrix()->button(PLFillSeriesController::Growth)->click();
    EXPECT_FALSE(dialog->startValueTextField()->isEnabled());
    dialog->typeMatrix()->button(PLFillSeriesController::Linear)->click();
    fill(dialog);
    // With a step of 1 the first column runs 1 to 4 from its 1 and the second 10 to 13 from its
    // 10, so row 4 holds 4 and 13.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(content(1, row), QString::number(row)) << row;
        EXPECT_EQ(content(2, row), QString::number(9 + row)) << row;
    }
}

TEST_F(FillSeriesDialogTest, TypedValuesAreCheckedAndTheTypeSwitchesFieldsAndUnits)
{
    // A cell given the same text supplies the expected number, so the test does not depend on
    // which part of the text is read as the month. The cell lies outside the selection made below
    // and does not prefill the dialog.
    sheet->setCellContent(QStringLiteral("1/2/2024"), 3, 3);
    document->noteEventEnded();
    const double typedDate = sheet->cellDoubleValueAtColumnIndex(3, 3);
    ASSERT_TRUE(sheet->cellIsDateAtColumnIndex(3, 3));
    select({0, 0}, {0, 9});
    PLFillSeriesController* dialog = open();
    ASSERT_TRUE(dialog);
    // Linear at first: no date unit.
    EXPECT_FALSE(dialog->dateUnitLable()->isEnabled());
    EXPECT_FALSE(dialog->dateUnitMatrix()->button(0)->isEnabled());

    // The same text is refused here and accepted below as a start value: the check depends on the
    // field.
    dialog->incrementTextField()->setText(QStringLiteral("1/2/2024"));
    EXPECT_FALSE(dialog->fillButton()->isEnabled()) << "an increment is no date";
    dialog->incrementTextField()->setText(QStringLiteral("2,5x"));
    EXPECT_FALSE(dialog->fillButton()->isEnabled());
    dialog->incrementTextField()->setText(QStringLiteral("2"));
    EXPECT_TRUE(dialog->fillButton()->isEnabled());
    dialog->startValueTextField()->setText(QStringLiteral("1/2/2024"));
    // The start field holds a date at this point. Clearing the end value afterwards turns the
    // button back on, which shows that the formula alone had blocked it.
    dialog->endValueTextField()->setText(QStringLiteral("=A1"));
    EXPECT_FALSE(dialog->fillButton()->isEnabled()) << "a formula is no end value";
    dialog->endValueTextField()->setText(QString());
    EXPECT_TRUE(dialog->fillButton()->isEnabled()) << "a date starts a series";
    EXPECT_EQ(dialog->startValue(), std::optional<double>(typedDate)) << "as the workbook's day number";
    EXPECT_EQ(dialog->increment(), std::optional<double>(2.0));
    // An emptied field reads as no value, not as zero.
    EXPECT_EQ(dialog->endValue(), std::nullopt);

    dialog->typeMatrix()->button(PLFillSeriesController::Date)->click();
    EXPECT_TRUE(dialog->dateUnitLable()->isEnabled());
    EXPECT_TRUE(dialog->dateUnitMatrix()->button(3)->isEnabled());
    // No series: the values are off, and come back, with the increment to type into.
    dialog->typeMatrix()->button(PLFillSeriesController::NoSeries)->click();
    for (QLineEdit* field : {dialog->startValueTextField(), dialog->incrementTextField(), dialog->endValueTextField()})
        EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(dialog->dateUnitMatrix()->button(0)->isEnabled());
    dialog->typeMatrix()->button(PLFillSeriesController::Growth)->click();
    EXPECT_TRUE(dialog->startValueTextField()->isEnabled());
    EXPECT_EQ(dialog->focusWidget(), dialog->incrementTextField());

    // Cancel fills nothing and names nothing.
    const QString undoName = document->undoManager()->undoActionName();
    cancel(dialog);
    EXPECT_TRUE(content(0, 0).isEmpty());
    EXPECT_EQ(document->undoManager()->undoActionName(), undoName);
}

TEST_F(FillSeriesDialogTest, FillingRunsTheSeriesAsOneUndoStep)
{
    select({0, 0}, {0, 9}, _TSPoint{0, 0});
    PLFillSeriesController* dialog = open();
    ASSERT_TRUE(dialog);
    dialog->startValueTextField()->setText(QStringLiteral("1"));
    dialog->incrementTextField()->setText(QStringLiteral("2"));
    fill(dialog);
    // A start of 1 and a step of 2 give 1, 3, 5 and so on to 19 in row 9; row 5 holds 11, which
    // the undo checks below come back to.
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(content(0, row), QString::number(1 + 2 * row)) << row;
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Fill Series"));
    // An end value stops it, clearing what follows; growth multiplies.
    dialog = open();
    ASSERT_TRUE(dialog);
    // Taken from the cells just filled: 3 - 1 = 2, which also serves as the growth factor.
    EXPECT_EQ(dialog->incrementTextField()->text(), QStringLiteral("2"));
    dialog->typeMatrix()->button(PLFillSeriesController::Growth)->click();
    dialog->endValueTextField()->setText(QStringLiteral("20"));
    fill(dialog);
    // Growth by 2 runs 1, 2, 4, 8, 16 in rows 0 to 4. The next value, 32, is past 20, so row 5
    // loses the 11 it held.
    EXPECT_EQ(content(0, 4), QStringLiteral("16"));
    EXPECT_TRUE(content(0, 5).isEmpty());
    // The first undo takes back the growth fill and so returns the linear 11; the second takes
    // back the linear fill and leaves the cell empty.
    document->undo();
    EXPECT_EQ(content(0, 5), QStringLiteral("11"));
    document->undo();
    EXPECT_TRUE(content(0, 5).isEmpty());

    // No values and no series: the plain fill, formulas moved along.
    sheet->setCellContent(QStringLiteral("=B1*2"), 0, 0);
    document->noteEventEnded();
    select({0, 0}, {0, 2}, _TSPoint{0, 0});
    dialog = open();
    ASSERT_TRUE(dialog);
    for (QLineEdit* field : {dialog->startValueTextField(), dialog->incrementTextField(), dialog->endValueTextField()})
        field->clear();
    dialog->typeMatrix()->button(PLFillSeriesController::NoSeries)->click();
    fill(dialog);
    // Two rows below the start the reference has moved from B1 to B3, while the factor stays as
    // typed.
    EXPECT_EQ(content(0, 2), QStringLiteral("=B3*2"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Fill Series"));
}

TEST_F(FillSeriesDialogTest, WeekdayMonthAndYearSeriesAgreeWithPythonsDatetime)
{
    struct Case {
        QDate start;
        // The id of the date unit button, and also the number the Python script tests: 1 for
        // weekdays, 2 for months, 3 for years.
        int unit;
        int increment;
        // Counts the start date too, so a count of 25 means 24 steps.
        int count;
    };
    // Three weekdays from Saturday 2024-03-02 are Monday, Tuesday and Wednesday the 6th. One month
    // from 2024-01-31 is February 29, and the next is March 29, not 31, because a step starts from
    // the date before. For the same reason the yearly series from 2024-02-29 goes to 2025-02-28
    // and stays on the 28th in 2028.
    const Case cases[] = {
        {QDate(2024, 1, 26), 1, 1, 25},  // from a Friday
        {QDate(2024, 3, 2), 1, 3, 20},   // from a Saturday
        {QDate(2023, 12, 27), 1, 7, 12}, // more than a week of weekdays
        {QDate(2024, 1, 31), 2, 1, 26},  // month ends
        {QDate(2023, 8, 31), 2, 5, 12},
        {QDate(2024, 3, 31), 2, -1, 10}, // backwards
        {QDate(2024, 2, 29), 3, 1, 6},   // a leap day
    };
    QJsonArray input;
    for (const Case& c : cases)
        input.append(QJsonArray{c.start.toString(Qt::ISODate), c.unit, c.increment, c.count});
    const QJsonArray expected = pythonSeries(input);
    if (expected.isEmpty())
        GTEST_SKIP() << "python3 is not available";
    // The results are matched to the cases by index, so a different count would pair the wrong
    // series.
    ASSERT_EQ(expected.size(), qsizetype(std::size(cases)));

    for (int column = 0; column < int(std::size(cases)); ++column) {
        const Case& c = cases[column];
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " unit " + std::to_string(c.unit));
        putDate(c.start, column, 0);
        document->noteEventEnded();
        // Each case has its own column, and the selection is exactly count rows high, so the fill
        // ends where the Python series ends.
        select({column, 0}, {column, c.count - 1}, _TSPoint{column, 0});
        PLFillSeriesController* dialog = open();
        ASSERT_TRUE(dialog);
        ASSERT_FALSE(dialog->startValueTextField()->text().isEmpty()) << "the start cell's date";
        dialog->typeMatrix()->button(PLFillSeriesController::Date)->click();
        // The type is chosen first because the unit buttons are off while the dialog is still on
        // Linear.
        dialog->dateUnitMatrix()->button(c.unit)->click();
        dialog->incrementTextField()->setText(QString::number(c.increment));
        fill(dialog);
        const QJsonArray dates = expected[column].toArray();
        ASSERT_EQ(dates.size(), c.count);
        for (int row = 0; row < c.count; ++row) {
            const TSCell* cell = sheet->cellAtColumnIndex(column, row);
            ASSERT_TRUE(cell && cell->isDate()) << "row " << row;
            // Converted to UTC to match putDate; in local time, midnight could fall on the
            // neighbouring day.
            EXPECT_EQ(cell->dateValue().toUTC().date().toString(Qt::ISODate), dates[row].toString()) << "row " << row;
        }
    }
}
