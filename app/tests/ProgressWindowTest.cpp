#include "PLProgressWindow.h"

#include <gtest/gtest.h>

namespace {

// The shared window driven by a clock the test moves, as a task on the main thread would.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLProgressWindow::setClockForTesting([this] { return now; });
    }
    void TearDown() override
    {
        PLProgressWindow::shared().close();
        PLProgressWindow::setClockForTesting({});
    }
    // Runs a task of `durationMs` reporting every 100 ms; the moment the window first showed,
    // or -1.
    qint64 runTask(qint64 durationMs)
    {
        PLProgressWindow& window = PLProgressWindow::shared();
        window.open(QStringLiteral("open Document..."));
        const qint64 start = now;
        qint64 shown = -1;
        for (qint64 t = 0; t <= durationMs; t += 100) {
            now = start + t;
            window.setProgress(double(t) / double(durationMs));
            if (shown < 0 && window.isVisible())
                shown = t;
        }
        window.close();
        return shown;
    }
    qint64 now = 10'000;
};

} // namespace

TEST_F(ProgressWindowTest, AShortTaskNeverShowsTheWindowALongOneShowsItAfterOneAndAHalfSeconds)
{
    EXPECT_EQ(runTask(1400), -1);
    const qint64 shown = runTask(3000);
    EXPECT_GT(shown, 1500);
    EXPECT_LE(shown, 1600);
}

TEST_F(ProgressWindowTest, TheBarTakesEveryValueButRedrawsOnlyAfterTheInterval)
{
    PLProgressWindow& window = PLProgressWindow::shared();
    window.open(QStringLiteral("save Document..."));
    window.setProgress(0.3);
    EXPECT_DOUBLE_EQ(window.progress(), 0.3);
    EXPECT_FALSE(window.isVisible());
    // Shown at once whatever the time.
    window.setProgressNow(0.5);
    EXPECT_TRUE(window.isVisible());
    // A second task while one runs keeps the window but starts the bar and the delay again.
    window.open(QStringLiteral("export as PDF..."));
    EXPECT_EQ(window.title(), QStringLiteral("export as PDF..."));
    EXPECT_DOUBLE_EQ(window.progress(), 0.0);
    window.close();
    EXPECT_FALSE(window.isVisible());
    // A closed window is not brought back by a late report.
    window.setProgressNow(0.9);
    EXPECT_FALSE(window.isVisible());
}
