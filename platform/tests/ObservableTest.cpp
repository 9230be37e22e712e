#include "Observable.h"
#include "QtTestPrinters.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

const ObservationKey Value = ObservationKey::value();
const ObservationKey Name = ObservationKey::name_();

// Logs "<tag> will|did" and then runs an optional reaction.
class Recorder : public Observer {
public:
    Recorder(QStringList* log, QString tag) : m_log(log), m_tag(std::move(tag)) {}
    std::function<void(Observable*)> reaction;
    void* lastContext = nullptr;

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override
    {
        m_log->append(m_tag + (phase == ObservationPhase::Will ? QStringLiteral(" will ") : QStringLiteral(" did ")) + key.name());
        lastContext = context;
        if (reaction)
            reaction(object);
    }

private:
    QStringList* m_log;
    QString m_tag;
};

struct Subject : Observable {};

TEST(ObservationKeyTest, NamesAreInterned)
{
    EXPECT_EQ(ObservationKey::named(QStringLiteral("value")), ObservationKey::value());
    EXPECT_NE(ObservationKey::value(), ObservationKey::name_());
    EXPECT_EQ(ObservationKey::sheets().name(), QStringLiteral("sheets"));
    EXPECT_FALSE(ObservationKey().isValid());
    EXPECT_TRUE(ObservationKey::named(QStringLiteral("something new")).isValid());
}

TEST(ObservableTest, WillGoesToPriorObserversAndDidToAllInRegistrationOrder)
{
    QStringList log;
    Subject s;
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c"), other(&log, "other");
    int context = 0;
    s.addObserver(&a, Value, true, &context);
    s.addObserver(&b, Value);
    s.addObserver(&c, Value, true);
    s.addObserver(&other, Name, true);
    s.changeValueForKey(Value, [&] { log.append(QStringLiteral("change")); });
    EXPECT_EQ(log, (QStringList{"a will value", "c will value", "change", "a did value", "b did value", "c did value"}));
    EXPECT_EQ(a.lastContext, &context);
    EXPECT_EQ(s.observerCount(Value), 3u);
    EXPECT_TRUE(s.hasObservers(Name));
    EXPECT_FALSE(s.hasObservers(ObservationKey::index()));
}

// "Will" is skipped for objects without prior observers: the count behind that must follow
// every way a registration goes.
TEST(ObservableTest, WillFollowsPriorRegistrationsAsTheyComeAndGo)
{
    QStringList log;
    Subject s;
    Recorder a(&log, "a"), b(&log, "b");
    auto willOnly = [&] {
        log.clear();
        s.willChangeValueForKey(Value);
        return log;
    };
    s.addObserver(&b, Value);
    EXPECT_TRUE(willOnly().isEmpty());
    s.addObserver(&a, Value, true);
    s.addObserver(&a, Name, true);
    EXPECT_EQ(willOnly(), QStringList{"a will value"});
    s.removeObserver(&a, Value);
    EXPECT_TRUE(willOnly().isEmpty());
    s.addObserver(&a, Value, true);
    s.removeObserver(&a);
    EXPECT_TRUE(willOnly().isEmpty());
    log.clear();
    s.willChangeValueForKey(Name);
    EXPECT_TRUE(log.isEmpty());
    s.addObserver(&b, Value, true);
    EXPECT_EQ(willOnly(), QStringList{"b will value"});
}

// The same cases on a short list and on one long enough for the index.
class ObservableSizes : public ::testing::TestWithParam<int> {
protected:
    QStringList log;
    Subject s;
    std::vector<std::unique_ptr<Recorder>> rs;

    // n recorders named by their index, each observing "value" when `observe` says so.
    void makeRecorders(int n, bool observe = true)
    {
        for (int i = 0; i < n; ++i) {
            rs.push_back(std::make_unique<Recorder>(&log, QString::number(i)));
            if (observe)
                s.addObserver(rs.back().get(), Value);
        }
    }
};

TEST_P(ObservableSizes, RemovalDuringDeliveryTakesEffectAtOnce)
{
    const int n = GetParam();
    makeRecorders(n);
    // Observer 1 removes itself, the last one and the first one (already told), and adds one.
    Recorder added(&log, "added");
    rs[1]->reaction = [&](Observable* o) {
        o->removeObserver(rs[1].get(), Value);
        o->removeObserver(rs[n - 1].get(), Value);
        o->removeObserver(rs[0].get());
        o->addObserver(&added, Value);
    };
    s.didChangeValueForKey(Value);
    QStringList expected;
    for (int i = 0; i < n - 1; ++i)
        expected.append(QString::number(i) + QStringLiteral(" did value"));
    EXPECT_EQ(log, expected);

    log.clear();
    s.didChangeValueForKey(Value);
    expected.clear();
    for (int i = 2; i < n - 1; ++i)
        expected.append(QString::number(i) + QStringLiteral(" did value"));
    expected.append(QStringLiteral("added did value"));
    EXPECT_EQ(log, expected);
    EXPECT_EQ(s.observerCount(Value), std::size_t(n - 2));
}

TEST_P(ObservableSizes, RemovesTheMostRecentOfSeveralRegistrations)
{
    const int n = GetParam();
    makeRecorders(n, false);
    Recorder twice(&log, "twice");
    int first = 1, second = 2;
    s.addObserver(&twice, Value, false, &first);
    for (auto& r : rs)
        s.addObserver(r.get(), Value);
    s.addObserver(&twice, Name);
    s.addObserver(&twice, Value, false, &second);

    s.removeObserver(&twice, Value); // the one with context `second`
    log.clear();
    s.didChangeValueForKey(Value);
    EXPECT_EQ(log.count(QStringLiteral("twice did value")), 1);
    EXPECT_EQ(log.first(), QStringLiteral("twice did value"));
    EXPECT_EQ(twice.lastContext, &first);

    s.removeObserver(&twice, Value);
    s.removeObserver(&twice, Value); // nothing left for that key
    log.clear();
    s.didChangeValueForKey(Value);
    s.didChangeValueForKey(Name);
    EXPECT_EQ(log.size(), n + 1);
    EXPECT_EQ(log.last(), QStringLiteral("twice did name"));

    s.removeObserver(&twice);
    EXPECT_FALSE(s.hasObservers(Name));
    EXPECT_EQ(s.observerCount(Value), std::size_t(n));
}

TEST_P(ObservableSizes, ContextsStayWithTheirObserversWhenTheListIsCompacted)
{
    const int n = GetParam();
    makeRecorders(n, false);
    std::vector<int> contexts(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        s.addObserver(rs[std::size_t(i)].get(), Value, false, i % 2 ? &contexts[std::size_t(i)] : nullptr);
    // Removing the first three quarters drops the dead entries, moving the rest forward.
    for (int i = 0; i < n * 3 / 4; ++i)
        s.removeObserver(rs[std::size_t(i)].get(), Value);
    s.didChangeValueForKey(Value);
    for (int i = n * 3 / 4; i < n; ++i)
        EXPECT_EQ(rs[std::size_t(i)]->lastContext, i % 2 ? &contexts[std::size_t(i)] : nullptr) << i;
}

TEST_P(ObservableSizes, RandomRemovalKeepsTheOthersInOrder)
{
    const int n = GetParam() * 10;
    makeRecorders(n);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    std::vector<bool> present(n, true);
    for (std::size_t step = 0; step < order.size(); ++step) {
        s.removeObserver(rs[order[step]].get(), Value);
        present[order[step]] = false;
        if (step % (order.size() / 7 + 1) != 0)
            continue;
        log.clear();
        s.didChangeValueForKey(Value);
        QStringList expected;
        for (int i = 0; i < n; ++i)
            if (present[i])
                expected.append(QString::number(i) + QStringLiteral(" did value"));
        ASSERT_EQ(log, expected) << "after " << step + 1 << " removals";
    }
    EXPECT_FALSE(s.hasObservers());
}

// A long list's index is made at its first removal: registrations made after it are found
// by later removals as well, each removal taking the observer's most recent one.
TEST_P(ObservableSizes, RegistrationsAfterARemovalAreRemovedInTurn)
{
    const int n = GetParam();
    makeRecorders(n);
    s.removeObserver(rs[0].get(), Value);
    Recorder late(&log, "late");
    int first = 1, second = 2;
    s.addObserver(&late, Value, false, &first);
    s.addObserver(rs[1].get(), Name);
    s.addObserver(&late, Value, false, &second);

    s.removeObserver(&late, Value); // the one with context `second`
    log.clear();
    s.didChangeValueForKey(Value);
    EXPECT_EQ(log.count(QStringLiteral("late did value")), 1);
    EXPECT_EQ(late.lastContext, &first);

    s.removeObserver(&late, Value);
    s.removeObserver(rs[1].get()); // both of its keys
    log.clear();
    s.didChangeValueForKey(Value);
    s.didChangeValueForKey(Name);
    EXPECT_EQ(log.size(), n - 2);
    EXPECT_FALSE(log.contains(QStringLiteral("late did value")));
    EXPECT_EQ(s.observerCount(Value), std::size_t(n - 2));
}

TEST_P(ObservableSizes, AnObserverMayDestroyTheObject)
{
    const int n = GetParam();
    makeRecorders(n, false);
    auto* doomed = new Subject;
    for (auto& r : rs)
        doomed->addObserver(r.get(), Value);
    // Observer 1 destroys the object in the middle of a nested delivery.
    rs[0]->reaction = [&](Observable* o) {
        rs[0]->reaction = nullptr;
        o->didChangeValueForKey(Value);
    };
    rs[1]->reaction = [&](Observable* o) { delete static_cast<Subject*>(o); };
    doomed->didChangeValueForKey(Value);
    EXPECT_EQ(log, (QStringList{"0 did value", "0 did value", "1 did value"}));
}

INSTANTIATE_TEST_SUITE_P(ShortAndIndexed, ObservableSizes, ::testing::Values(4, 100));

// One observer of "value" and "description" is kept without a list; a second one, a prior
// registration or a context makes the list, keeping what was registered.
TEST(ObservableTest, ALoneObserverIsToldAsInAList)
{
    const ObservationKey Description = ObservationKey::description();
    QStringList log;
    Subject s;
    Recorder a(&log, "a"), b(&log, "b");
    s.addObserver(&a, Description);
    s.addObserver(&a, Value);
    EXPECT_EQ(s.observerCount(Value), 1u);
    EXPECT_EQ(s.observerCount(Description), 1u);
    EXPECT_EQ(s.observerCount(Name), 0u);
    s.changeValueForKey(Value, [] {});
    s.didChangeValueForKey(Description);
    s.didChangeValueForKey(Name);
    EXPECT_EQ(log, (QStringList{"a did value", "a did description"}));

    s.removeObserver(&a, Value);
    EXPECT_EQ(s.observerCount(Value), 0u);
    EXPECT_TRUE(s.hasObservers());
    s.removeObserver(&b); // not registered: nothing changes
    EXPECT_EQ(s.observerCount(Description), 1u);

    s.addObserver(&a, Value);
    s.addObserver(&b, Value, true);
    log.clear();
    s.changeValueForKey(Value, [] {});
    EXPECT_EQ(log, (QStringList{"b will value", "a did value", "b did value"}));
    EXPECT_EQ(s.observerCount(Description), 1u);

    Subject t;
    a.reaction = [&](Observable* o) { o->removeObserver(&a); };
    t.addObserver(&a, Value);
    log.clear();
    t.didChangeValueForKey(Value);
    t.didChangeValueForKey(Value);
    EXPECT_EQ(log, (QStringList{"a did value"}));
    EXPECT_FALSE(t.hasObservers());
}

TEST(ObservableTest, CopiesStartWithoutObservers)
{
    QStringList log;
    Subject s;
    Recorder r(&log, "r");
    s.addObserver(&r, Value);
    Subject copy = s;
    copy.didChangeValueForKey(Value);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(copy.hasObservers());
}

} // namespace
