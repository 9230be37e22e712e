#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLRecalculation.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// The longest the event loop may wait for a turn. Each turn repaints the sheet, which takes
// several times longer in a sanitizer or unoptimized build; there the bound only tells
// slices from one long block.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr qint64 LongestTurnGapMs = 100;
#else
constexpr qint64 LongestTurnGapMs = 1000;
#endif

// A sheet of random numbers in column A and their doubles in column B, filled down.
class RecalculationTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(1);
        sheet = document->document()->sheetAtIndex(0);
    }

    void fill(int rows, const QString& first = QStringLiteral("=RAND()"))
    {
        sheet->setMaxRows(rows + 10);
        sheet->setCellContent(first, 0, 0);
        sheet->setCellContent(QStringLiteral("=A1*2"), 1, 0);
        auto range = TSSelection::selectionWithRange(sheet, {0, 0}, {1, rows - 1});
        range->fillDown();
        document->noteEventEnded();
        undoGroups = document->undoManager()->undoGroupCount();
    }

    std::vector<double> column(int c, int rows) const
    {
        std::vector<double> values(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            values[std::size_t(r)] = sheet->cellDoubleValueAtColumnIndex(c, r);
        return values;
    }

    // Every B agrees with its A: nothing is left half recalculated.
    ::testing::AssertionResult consistent(int rows) const
    {
        for (int r = 0; r < rows; ++r)
            if (sheet->cellDoubleValueAtColumnIndex(1, r) != 2.0 * sheet->cellDoubleValueAtColumnIndex(0, r))
                return ::testing::AssertionFailure() << "row " << r + 1 << " disagrees";
        return ::testing::AssertionSuccess();
    }

    // Runs the command from the menu and watches the event loop while it works: the longest
    // time between two turns, the bar's values and whether the dialog showed. `during` runs
    // at each turn (and may cancel).
    struct Watch {
        qint64 longestGapMs = 0;
        std::vector<int> progress;
        bool dialogShown = false;
        std::optional<bool> completed;
    };
    Watch run(const std::function<void(PLRecalculation*)>& during = {})
    {
        Watch watch;
        PLRecalculation* recalculation = PLRecalculation::of(document);
        QObject::connect(recalculation, &PLRecalculation::finished, recalculation,
                         [&watch](bool completed) { watch.completed = completed; }, Qt::SingleShotConnection);
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(5);
        qint64 last = -1;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                watch.longestGapMs = std::max(watch.longestGapMs, now - last);
            last = now;
            if (QProgressDialog* dialog = recalculation->progressWindow()) {
                watch.dialogShown = watch.dialogShown || dialog->isVisible();
                watch.progress.push_back(dialog->value());
            }
            // The sheet is drawn while the work goes on; the gap counts from the end of this.
            document->editView()->repaint();
            if (during)
                during(recalculation);
            last = clock.elapsed();
        });
        document->mainWindow()->action(QStringLiteral("recalculate"))->trigger();
        clock.start();
        ticker.start();
        waitFor([&] { return watch.completed.has_value(); }, 120000);
        ticker.stop();
        return watch;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    std::size_t undoGroups = 0;
};

} // namespace

TEST_F(RecalculationTest, ALargeSheetRecalculatesBehindProgressWhileTheWindowStaysAlive)
{
    constexpr int rows = 100'000;
    fill(rows, QStringLiteral("1"));
    // New numbers under the formulas, set as a loader would: only recalculation shows them.
    for (int r = 0; r < rows; ++r) {
        TSCell* cell = sheet->cellAtColumnIndex(0, r);
        cell->setExpression(TSExprNumber::numberWithDouble(r).get(), true);
        cell->executeExpression();
    }
    const Watch watch = run();
    ASSERT_TRUE(watch.completed.value_or(false));
    EXPECT_TRUE(watch.dialogShown);
    EXPECT_LE(watch.longestGapMs, LongestTurnGapMs);
    std::printf("longest time between turns of the event loop: %lld ms\n", static_cast<long long>(watch.longestGapMs));
    ASSERT_GE(watch.progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(watch.progress.begin(), watch.progress.end()));
    EXPECT_GT(watch.progress.back(), 0);
    EXPECT_TRUE(consistent(rows));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, rows - 1), 2.0 * (rows - 1));
    EXPECT_FALSE(document->isModelHeld());
    EXPECT_EQ(PLRecalculation::of(document)->progressWindow(), nullptr);
}

TEST_F(RecalculationTest, CancelTakesTheRunBackAndLeavesEveryFormulaAgreeing)
{
    constexpr int rows = 20'000;
    fill(rows);
    const std::vector<double> before = column(0, rows);
    int turns = 0;
    bool heldMeanwhile = false;
    int beepsMeanwhile = 0;
    const Watch watch = run([&](PLRecalculation* recalculation) {
        if (++turns != 3 || !recalculation->progressWindow())
            return;
        // Commands reaching the document meanwhile (from another window) are refused.
        heldMeanwhile = document->isModelHeld();
        const int beeps = PLEditView::beepCount();
        document->perform([this] { sheet->setCellContent(QStringLiteral("x"), 3, 3); });
        beepsMeanwhile = PLEditView::beepCount() - beeps;
        EXPECT_FALSE(document->autosave());
        QTest::mouseClick(recalculation->progressWindow()->findChild<QPushButton*>(), Qt::LeftButton);
    });
    ASSERT_TRUE(watch.completed.has_value());
    EXPECT_FALSE(*watch.completed);
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_EQ(beepsMeanwhile, 1);
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 3), nullptr);
    EXPECT_EQ(column(0, rows), before);
    EXPECT_TRUE(consistent(rows));
    EXPECT_EQ(document->undoManager()->undoGroupCount(), undoGroups);
    EXPECT_FALSE(document->isModelHeld());
    EXPECT_EQ(PLRecalculation::of(document)->progressWindow(), nullptr);
    // The workbook goes on as before: an edit recalculates its reader, a new run completes.
    sheet->setCellContent(QStringLiteral("21"), 0, 5);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 5), 42.0);
    document->noteEventEnded();
    const std::vector<double> kept = column(0, rows);
    EXPECT_TRUE(run().completed.value_or(false));
    EXPECT_NE(column(0, rows), kept);
    EXPECT_TRUE(consistent(rows));
    // One named step, which brings the old numbers back.
    UndoManager* undo = document->undoManager();
    document->noteEventEnded();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Recalculate"));
    document->undo();
    EXPECT_EQ(column(0, rows), kept);
    EXPECT_TRUE(consistent(rows));
}

TEST_F(RecalculationTest, ASheetWithoutFormulasStillShowsAndEndsTheDialog)
{
    sheet->setCellContent(QStringLiteral("5"), 0, 0);
    const Watch watch = run();
    EXPECT_TRUE(watch.completed.value_or(false));
    EXPECT_EQ(PLRecalculation::of(document)->progressWindow(), nullptr);
    EXPECT_FALSE(document->isModelHeld());
}
