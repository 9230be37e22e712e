/*
 * Checks when the begin and end notifications of window sheets arrive and how many there are, for
 * plain dialogs, alerts, file panels and the clipboard dialog. Observers on the default
 * NotificationCenter write into test locals or a SheetLog, and the tests compare those tallies
 * with what PLApplication::attachedSheet reports. The begin is expected before beginSheet returns
 * and is checked at once. The end is expected on a later turn of the main event loop, so the tests
 * have to let events run before they count it.
 */
#include "AppTestSupport.h"

#include "NotificationCenter.h"
#include "PLApplication.h"

#include <QPushButton>
#include <QDialog>
#include <QScopeGuard>
#include <QMessageBox>
#include <optional>
#include <QThread>
#include <thread>

namespace {

using SheetNotificationTest = AppTest;

} // namespace

TEST_F(SheetNotificationTest, EndSheetArrivesOnTheMainThreadOnALaterTurn)
{
    // Shared with both observers and not locked, which works only as long as the end notification
    // is delivered on this thread and not on the worker's.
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
    // The worker has returned but no event has run here since, so the list still holds the begin
    // alone.
    EXPECT_EQ(seen.size(), 1);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(endThread, std::this_thread::get_id());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), 1);
    // From the main thread too the notification waits for a later turn.
    PLApplication::beginSheet(sheet);
    PLApplication::endSheet(sheet);
    // The entries are begin, end, begin: a notification sent from inside endSheet would already
    // make it four.
    EXPECT_EQ(seen.size(), 3);
    ASSERT_TRUE(waitFor([&] { return seen.size() == 4; }));
}

namespace {

// Counts the two notifications while it lives.
struct SheetLog {
    // The observers capture this, so a log has to stay where it was built. The destructor removes
    // both by the same key.
    SheetLog()
    {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        center.addObserver(this, PLApplication::BeginSheetNotification, nullptr, [this](const Notification&) { ++begun; });
        center.addObserver(this, PLApplication::EndSheetNotification, nullptr, [this](const Notification&) { ++ended; });
    }
    ~SheetLog() { NotificationCenter::defaultCenter().removeObserver(this); }
    int begun = 0;
    int ended = 0;
};

} // namespace

TEST_F(SheetNotificationTest, AlertsAndPanelsOnAWindowAreItsSheetsHoweverTheyEnd)
{
    // Without answerers the alert and the panel really open, and the test has to end each one
    // itself.
    PLAlert::setAnswererForTesting({});
    PLFilePanel::setSaveAnswererForTesting({});
    PLFilePanel::setOpenAnswererForTesting({});
    QWidget window;
    window.show();
    // Declared after the window, so it stops observing before the window and its child dialogs are
    // destroyed.
    SheetLog log;

    // Optional, to tell a handler that never ran from one called with code 0.
    std::optional<int> answer;
    QMessageBox* box = PLAlert::show(&window, PLAlert::Content{QString(), QStringLiteral("Sure?")}, [&](int code) { answer = code; });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(log.begun, 1);
    EXPECT_EQ(PLApplication::attachedSheet(&window), box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The user ends it with its own button, not through endSheet.
    box->defaultButton()->click();
    ASSERT_TRUE(waitFor([&] { return log.ended == 1; }));
    EXPECT_EQ(answer, PLAlert::Default);
    EXPECT_EQ(PLApplication::attachedSheet(&window), nullptr);

    // An open panel cancelled with Escape.
    std::optional<QStringList> chosen;
    PLFilePanel::runOpenPanel(&window, [&](const QStringList& paths) { chosen = paths; });
    EXPECT_EQ(log.begun, 2);
    QDialog* panel = PLApplication::attachedSheet(&window);
    ASSERT_NE(panel, nullptr);
    panel->reject();
    // Waits for both, so the test does not depend on whether the handler or the notification comes
    // first. Cancelling calls the handler with an empty list.
    ASSERT_TRUE(waitFor([&] { return log.ended == 2 && chosen.has_value(); }));
    EXPECT_TRUE(chosen->isEmpty());

    // A sheet destroyed while open still ends.
    auto* sheet = new QDialog(&window);
    PLApplication::beginSheet(sheet);
    EXPECT_EQ(PLApplication::attachedSheet(&window), sheet);
    delete sheet;
    ASSERT_TRUE(waitFor([&] { return log.ended == 3; }));
    EXPECT_EQ(log.begun, 3);

    // Without a window an alert is no sheet: it blocks the program and tells nobody.
    QMessageBox* free = PLAlert::show(nullptr, PLAlert::Content{QString(), QStringLiteral("Alone")}, {});
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(log.begun, 3);
    free->done(0);
    // Gives an end notification posted by mistake its chance to arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.ended, 3);
}

TEST_F(SheetNotificationTest, TheClipboardDialogsAreSheetsOfTheDocumentWindow)
{
    PLDocument* document = newShownDocument(800, 600);
    SheetLog log;
    document->copySpecial();
    QDialog* sheet = PLApplication::attachedSheet(document->mainWindow());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(log.begun, 1);
    sheet->reject();
    ASSERT_TRUE(waitFor([&] { return log.ended == 1 && !PLApplication::attachedSheet(document->mainWindow()); }));
}
