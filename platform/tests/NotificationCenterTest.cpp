#include "NotificationCenter.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString X = QStringLiteral("X");
const QString Y = QStringLiteral("Y");

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center;
    QStringList log;
    int sender = 0;
    int otherSender = 0;

    // Registers `tag` (its own address is the observer) and logs it when told.
    void observe(const QString& tag, const QString& name, const void* object, const void* observer = nullptr)
    {
        center.addObserver(observer ? observer : this, name, object, [this, tag](const Notification&) { log.append(tag); });
    }
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderAcrossNamesAndSenders)
{
    observe(QStringLiteral("any"), QString(), nullptr);
    observe(QStringLiteral("X from sender"), X, &sender);
    observe(QStringLiteral("X from anyone"), X, nullptr);
    observe(QStringLiteral("all from sender"), QString(), &sender);
    observe(QStringLiteral("Y from sender"), Y, &sender);
    observe(QStringLiteral("X from other"), X, &otherSender);
    observe(QStringLiteral("X from sender again"), X, &sender);

    struct Case {
        QString name;
        const void* object;
        QStringList told;
    };
    const std::vector<Case> cases = {
        {X, &sender, {"any", "X from sender", "X from anyone", "all from sender", "X from sender again"}},
        {X, nullptr, {"any", "X from anyone"}},
        {X, &otherSender, {"any", "X from anyone", "X from other"}},
        {Y, &sender, {"any", "all from sender", "Y from sender"}},
        {QStringLiteral("Z"), &sender, {"any", "all from sender"}},
        {QStringLiteral("Z"), nullptr, {"any"}},
    };
    for (const Case& c : cases) {
        log.clear();
        center.post(c.name, c.object);
        EXPECT_EQ(log, c.told) << c.name.toStdString();
    }
}

TEST_F(NotificationCenterTest, PassesTheNotificationThrough)
{
    Notification got;
    center.addObserver(this, X, nullptr, [&](const Notification& n) { got = n; });
    center.post(X, &sender, {{QStringLiteral("changed"), 3}});
    EXPECT_EQ(got.name, X);
    EXPECT_EQ(got.object, &sender);
    EXPECT_EQ(got.userInfo.value(QStringLiteral("changed")).toInt(), 3);
}

TEST_F(NotificationCenterTest, ObserversRemovedDuringDeliveryAreNotToldAgain)
{
    int first = 0, second = 0, third = 0, late = 0;
    observe(QStringLiteral("first"), X, nullptr, &first);
    center.addObserver(&second, X, nullptr, [&](const Notification&) {
        log.append(QStringLiteral("second"));
        center.removeObserver(&second);  // itself
        center.removeObserver(&third);   // one still to come
        center.removeObserver(&first);   // one already told
        observe(QStringLiteral("late"), X, nullptr, &late); // told from the next post on
    });
    observe(QStringLiteral("third"), X, nullptr, &third);
    center.post(X, nullptr);
    EXPECT_EQ(log, (QStringList{"first", "second"}));
    log.clear();
    center.post(X, nullptr);
    EXPECT_EQ(log, QStringList{"late"});
}

TEST_F(NotificationCenterTest, RemovesByNameAndSender)
{
    int observer = 0;
    observe(QStringLiteral("X/sender"), X, &sender, &observer);
    observe(QStringLiteral("X/other"), X, &otherSender, &observer);
    observe(QStringLiteral("Y/sender"), Y, &sender, &observer);
    observe(QStringLiteral("Y/any"), Y, nullptr, &observer);
    observe(QStringLiteral("someone else"), X, &sender);
    auto postAll = [&] {
        log.clear();
        center.post(X, &sender);
        center.post(X, &otherSender);
        center.post(Y, &sender);
        return log;
    };
    EXPECT_EQ(postAll(), (QStringList{"X/sender", "someone else", "X/other", "Y/sender", "Y/any"}));
    center.removeObserver(&observer, X); // every sender
    EXPECT_EQ(postAll(), (QStringList{"someone else", "Y/sender", "Y/any"}));
    center.removeObserver(&observer, QString(), &sender); // every name, this sender
    EXPECT_EQ(postAll(), (QStringList{"someone else", "Y/any"}));
    center.removeObserver(&observer);
    EXPECT_EQ(postAll(), (QStringList{"someone else"}));
    center.removeObserver(&observer); // twice is harmless
}

TEST_F(NotificationCenterTest, ManyRegistrationsComeAndGo)
{
    std::vector<int> observers(2000);
    int told = 0;
    for (int& o : observers)
        center.addObserver(&o, X, nullptr, [&told](const Notification&) { ++told; });
    for (std::size_t i = 0; i < observers.size(); i += 2)
        center.removeObserver(&observers[i]);
    center.post(X, nullptr);
    EXPECT_EQ(told, 1000);
    for (std::size_t i = 1; i < observers.size(); i += 2)
        center.removeObserver(&observers[i], X, nullptr);
    told = 0;
    center.post(X, nullptr);
    EXPECT_EQ(told, 0);
}

// Workers post while the main thread registers and removes.
TEST_F(NotificationCenterTest, PostsFromSeveralThreads)
{
    std::atomic<int> told{0};
    int steady = 0;
    center.addObserver(&steady, X, nullptr, [&told](const Notification&) { ++told; });
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([this] {
            for (int i = 0; i < 2000; ++i)
                center.post(X, nullptr);
        });
    std::vector<int> passing(500);
    for (int& p : passing) {
        center.addObserver(&p, X, nullptr, [](const Notification&) {});
        center.removeObserver(&p);
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(told.load(), 6000);
}

} // namespace
