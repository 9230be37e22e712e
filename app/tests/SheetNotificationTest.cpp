#include "AppTestSupport.h"

#include "NotificationCenter.h"
#include "PLApplication.h"

#include <QDialog>
#include <QScopeGuard>
#include <QThread>
#include <thread>

namespace {

using SheetNotificationTest = AppTest;

} // namespace

TEST_F(SheetNotificationTest, EndSheetArrivesOnTheMainThreadOnALaterTurn)
{
    QStringList seen;
    std::thread::id endThread;
    // Also when an assertion ends the test early: the observers capture its locals.
    const auto removal = qScopeGuard([this] { NotificationCenter::defaultCenter().removeObserver(this); });
    NotificationCenter::defaultCenter().addObserver(this, PLApplication::BeginSheetNotification, nullptr,
                                                    [&](const Notification& n) { seen.append(n.name); });
    NotificationCenter::defaultCenter().addObserver(this, PLApplication::EndSheetNotification, nullptr, [&](const Notification& n) {
        seen.append(n.name);
        endThread = std::this_thread::get_id();
    });
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    PLApplication::beginSheet(sheet);
    EXPECT_EQ(seen, QStringList{PLApplication::BeginSheetNotification});
    EXPECT_TRUE(sheet->isVisible());
    // A worker ends it, as the recalculation does.
    std::thread worker([sheet] { PLApplication::endSheet(sheet, 1); });
    worker.join();
    EXPECT_EQ(seen.size(), 1);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(endThread, std::this_thread::get_id());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), 1);
    // From the main thread too the notification waits for a later turn.
    PLApplication::beginSheet(sheet);
    PLApplication::endSheet(sheet);
    EXPECT_EQ(seen.size(), 3);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 4; }));
}
