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
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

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

    // Runs the command from the menu and watches the event loop while it works: how often it
    // turned while the model was held, the longest time between two turns (shown, not judged:
    // it measures the machine as much as the program), every value the bar took and whether
    // the dialog showed. `during` runs at each turn of the work (and may cancel).
    struct Watch {
        int turnsWhileWorking = 0;
        qint64 longestGapMs = 0;
        qint64 durationMs = 0;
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
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                watch.longestGapMs = std::max(watch.longestGapMs, now - last);
            last = now;
            if (QProgressDialog* dialog = recalculation->progressWindow())
                watch.dialogShown = watch.dialogShown || dialog->isVisible();
            if (!document->isModelHeld())
                return;
            ++watch.turnsWhileWorking;
            // The sheet is drawn while the work goes on; the gap counts from the end of this.
            document->editView()->repaint();
            if (during)
                during(recalculation);
            last = clock.elapsed();
        });
        document->mainWindow()->action(QStringLiteral("recalculate"))->trigger();
        QMetaObject::Connection bar;
        if (QProgressDialog* dialog = recalculation->progressWindow())
            if (auto* shown = dialog->findChild<QProgressBar*>())
                bar = QObject::connect(shown, &QProgressBar::valueChanged, shown,
                                       [&watch](int value) { watch.progress.push_back(value); });
        clock.start();
        ticker.start();
        waitFor([&] { return watch.completed.has_value(); }, 120000);
        watch.durationMs = clock.elapsed();
        ticker.stop();
        QObject::disconnect(bar);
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
    // The window lived through the work: its event loop turned again and again meanwhile.
    EXPECT_GE(watch.turnsWhileWorking, 2);
    std::printf("longest time between turns of the event loop: %lld ms\n", static_cast<long long>(watch.longestGapMs));
    // The bar only moves forward and ends full, however fast the work went.
    ASSERT_FALSE(watch.progress.empty());
    EXPECT_TRUE(std::is_sorted(watch.progress.begin(), watch.progress.end()));
    EXPECT_EQ(watch.progress.back(), 100);
    // Work long enough to be watched shows how far it got while it runs.
    if (watch.durationMs > 2000) {
        EXPECT_TRUE(std::any_of(watch.progress.begin(), watch.progress.end(), [](int v) { return v > 0 && v < 100; }));
    }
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
    bool cancelled = false;
    bool heldMeanwhile = false;
    int beepsMeanwhile = 0;
    // At the first turn of the event loop inside the work, however far it got by then.
    const Watch watch = run([&](PLRecalculation* recalculation) {
        if (cancelled || !recalculation->progressWindow())
            return;
        cancelled = true;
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
