#include "ModelTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Records every announcement it is told of, with the controller the object carries.
class Recorder : public Observer {
public:
    struct Event {
        QString who;
        ObservationPhase phase;
        TSChangeController* controller;
        bool operator==(const Event&) const = default;
    };
    void watch(TSExpression* node, const QString& name)
    {
        m_names.insert(node, name);
        node->Observable::addObserver(this, ObservationKey::value(), true);
    }
    void observeValueForKey(ObservationKey, Observable* object, ObservationPhase phase, void*) override
    {
        auto* node = dynamic_cast<TSExpression*>(object);
        events.push_back({m_names.value(node), phase, node->value()});
    }
    std::vector<Event> events;

private:
    QHash<TSExpression*, QString> m_names;
};

// A controller that records how the relay drives it.
class RecordingController : public TSChangeController {
public:
    explicit RecordingController(QStringList* log) : m_log(log) {}
    ~RecordingController() override { m_log->append("released"); }
    void beginWithObject(TSExpression* object) override
    {
        m_log->append("begin " + (object ? object->descriptionWithLocale({}) : QString("nil")));
        TSChangeController::beginWithObject(object);
    }
    bool addObserver(TSExpression* observer, TSExpression* object) override
    {
        const bool added = TSChangeController::addObserver(observer, object);
        m_log->append(QString("add %1 of %2 -> %3")
                          .arg(observer->descriptionWithLocale({}), object->descriptionWithLocale({}), added ? "yes" : "no"));
        return added;
    }
    void fireChanges() override
    {
        m_log->append("fire");
        TSChangeController::fireChanges();
    }

private:
    QStringList* m_log;
};

QStringList names(const QList<Ref<TSExpression>>& nodes)
{
    QStringList out;
    for (const auto& node : nodes)
        out << node->descriptionWithLocale({});
    return out;
}

constexpr auto Will = ObservationPhase::Will;
constexpr auto Did = ObservationPhase::Did;

} // namespace

// A1 <- B1 (through a reference) <- C1: one controller reaches both dependants, depth first,
// each announcing will then did while it carries the controller.
TEST(ExpressionRelay, ChainRelaysOneControllerDepthFirst)
{
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    auto c = makeRef<StubCell>("C1");
    auto refA = makeRef<StubReference>(a.get());
    auto refB = makeRef<StubReference>(b.get());
    Recorder early;
    early.watch(b.get(), "B1"); // registered on B1 before C1's reference
    b->readFrom(refA.get());
    c->readFrom(refB.get());
    Recorder late;
    late.watch(b.get(), "B1 late");
    late.watch(c.get(), "C1");

    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(a.get());
    a->announceChange(controller.get());

    TSChangeController* cc = controller.get();
    const std::vector<Recorder::Event> earlyExpected{{"B1", Will, cc}, {"B1", Did, cc}};
    EXPECT_EQ(early.events, earlyExpected);
    // C1 announces inside B1's did, before observers registered after C1's reference hear it.
    const std::vector<Recorder::Event> lateExpected{{"B1 late", Will, cc}, {"C1", Will, cc}, {"C1", Did, cc}, {"B1 late", Did, cc}};
    EXPECT_EQ(late.events, lateExpected);
    EXPECT_EQ(names(controller->observer()), QStringList({"B1", "C1"}));
    EXPECT_EQ(a->value(), nullptr);
    EXPECT_EQ(b->value(), nullptr);
    EXPECT_EQ(refA->value(), nullptr);

    controller->fireChanges();
    EXPECT_EQ(b->executions, 1);
    EXPECT_EQ(c->executions, 1);
    EXPECT_EQ(controller->numberOfObserver(), 0);
}

// B1 and C1 read A1, D1 reads both: D1 comes after both and is collected once.
TEST(ExpressionRelay, DiamondCollectsEachCellOnceAfterWhatItReads)
{
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    auto c = makeRef<StubCell>("C1");
    auto d = makeRef<StubCell>("D1");
    b->readFrom(a.get());
    c->readFrom(a.get());
    d->readFrom(b.get());
    d->readFrom(c.get());

    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(a.get());
    a->announceChange(controller.get());
    const QStringList order = names(controller->observer());
    EXPECT_EQ(order.size(), 3);
    EXPECT_LT(order.indexOf("B1"), order.indexOf("D1"));
    EXPECT_LT(order.indexOf("C1"), order.indexOf("D1"));
    controller->fireChanges();
    EXPECT_EQ(d->executions, 1);
}

// A change announced without a controller: the first relaying node makes one, starts it at
// the trigger of the changed object, fires it and lets it go.
TEST(ExpressionRelay, ChangeWithoutControllerStartsAndFiresANewOne)
{
    QStringList log;
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    auto c = makeRef<StubCell>("C1");
    b->controllerFactory = [&log] { return Ref<TSChangeController>(new RecordingController(&log)); };
    b->readFrom(a.get());
    c->readFrom(b.get());

    a->willChangeValueForKey(ObservationKey::value());
    a->didChangeValueForKey(ObservationKey::value());

    EXPECT_EQ(log, QStringList({"begin A1", "add B1 of A1 -> yes", "add C1 of B1 -> yes", "fire", "released"}));
    EXPECT_EQ(b->executions, 1);
    EXPECT_EQ(c->executions, 1);
}

// A reference that relays a change without a controller makes one at its target, and the
// cell reading it registers as a reader of that target.
TEST(ExpressionRelay, ReferenceStartsTheControllerAtItsTarget)
{
    struct RecordingReference : StubReference {
        using StubReference::StubReference;
        QStringList* log = nullptr;
        Ref<TSChangeController> makeChangeController() override { return Ref<TSChangeController>(new RecordingController(log)); }
    };
    QStringList log;
    auto x = makeRef<StubCell>("X1");
    auto b = makeRef<StubCell>("B1");
    auto ref = makeRef<RecordingReference>(x.get());
    ref->log = &log;
    b->readFrom(ref.get());

    x->willChangeValueForKey(ObservationKey::value());
    x->didChangeValueForKey(ObservationKey::value());
    EXPECT_EQ(log, QStringList({"begin X1", "add B1 of X1 -> yes", "fire", "released"}));
    EXPECT_EQ(b->executions, 1);
}

TEST(ExpressionRelay, CycleBackToTheStartCellStopsAndFiresNothing)
{
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    b->readFrom(a.get());
    a->readFrom(b.get());
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(a.get());
    a->announceChange(controller.get());
    EXPECT_TRUE(controller->isCircular());
    controller->fireChanges();
    EXPECT_EQ(a->executions, 0);
    EXPECT_EQ(b->executions, 0);
    EXPECT_FALSE(controller->isCircular());
}

TEST(ExpressionRelay, RefusedRegistrationRelaysNothing)
{
    QStringList log;
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    auto c = makeRef<StubCell>("C1");
    b->readFrom(a.get());
    c->readFrom(a.get());
    c->readFrom(b.get());
    auto controller = Ref<TSChangeController>(new RecordingController(&log));
    controller->beginWithObject(a.get());
    a->announceChange(controller.get());
    // C1 is reached twice (through B1 and directly); the second registration answers no.
    EXPECT_EQ(log, QStringList({"begin A1", "add B1 of A1 -> yes", "add C1 of B1 -> yes", "add C1 of A1 -> no"}));
    controller->clear();
}

TEST(ExpressionRelay, ProbeStopsAtTheFirstDependant)
{
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    auto c = makeRef<StubCell>("C1");
    b->readFrom(a.get());
    c->readFrom(b.get());
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(a.get());
    controller->setCheckObserver(true);
    controller->setCheckCircular(false);
    a->announceChange(controller.get());
    EXPECT_EQ(names(controller->observer()), QStringList({"B1"}));
    controller->clear();
    EXPECT_EQ(b->executions, 0);
}

TEST(ExpressionRelay, ObserversMayUnregisterDuringDelivery)
{
    struct Leaver : Observer {
        TSExpression* node = nullptr;
        Observer* alsoRemove = nullptr;
        int told = 0;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase, void*) override
        {
            ++told;
            node->Observable::removeObserver(alsoRemove ? alsoRemove : this, ObservationKey::value());
        }
    };
    struct Counter : Observer {
        int told = 0;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase, void*) override { ++told; }
    };
    auto node = makeRef<StubCell>("A1");
    Leaver self, other;
    Counter removed, stays;
    self.node = other.node = node.get();
    other.alsoRemove = &removed;
    for (Observer* o : std::initializer_list<Observer*>{&self, &other, &removed, &stays})
        node->Observable::addObserver(o, ObservationKey::value());

    auto controller = makeRef<TSChangeController>();
    node->announceChange(controller.get());
    EXPECT_EQ(self.told, 1);
    EXPECT_EQ(other.told, 1);
    EXPECT_EQ(removed.told, 0); // taken out before its turn
    EXPECT_EQ(stays.told, 1);

    node->announceChange(controller.get());
    EXPECT_EQ(self.told, 1);
    EXPECT_EQ(other.told, 2);
    EXPECT_EQ(stays.told, 2);
    node->Observable::removeObserver(&other);
    node->Observable::removeObserver(&stays);
}

TEST(ExpressionRelay, ControllerIsDroppedWhenAnObserverThrows)
{
    struct Thrower : Observer {
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
        {
            if (phase == ObservationPhase::Did)
                throw Exception("Test", "thrown during delivery");
        }
    } thrower;
    auto node = makeRef<StubCell>("A1");
    node->Observable::addObserver(&thrower, ObservationKey::value());
    auto controller = makeRef<TSChangeController>();
    EXPECT_THROW(node->announceChange(controller.get()), Exception);
    EXPECT_EQ(node->value(), nullptr);
    EXPECT_EQ(controller->refCount(), 1u);
    node->Observable::removeObserver(&thrower);
}

// A node that announces again inside its own announcement (a second transaction started while
// the first is told) carries the second controller for that time, and the first one again
// once it returns; nothing is left in flight afterwards.
TEST(ExpressionRelay, NestedAnnouncementOfTheSameNodeRestoresTheOuterController)
{
    struct Nester : Observer {
        TSExpression* node = nullptr;
        TSChangeController* inner = nullptr;
        std::vector<TSChangeController*> seen;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
        {
            if (phase != ObservationPhase::Did)
                return;
            seen.push_back(node->value());
            if (seen.size() == 1) {
                node->announceChange(inner);
                seen.push_back(node->value());
            }
        }
    } nester;
    auto node = makeRef<StubCell>("A1");
    auto outer = makeRef<TSChangeController>();
    auto inner = makeRef<TSChangeController>();
    nester.node = node.get();
    nester.inner = inner.get();
    node->Observable::addObserver(&nester, ObservationKey::value());
    node->announceChange(outer.get());
    EXPECT_EQ(nester.seen, (std::vector<TSChangeController*>{outer.get(), inner.get(), outer.get()}));
    EXPECT_EQ(node->value(), nullptr);
    EXPECT_EQ(outer->refCount(), 1u);
    EXPECT_EQ(inner->refCount(), 1u);
    node->Observable::removeObserver(&nester);
}

// An announcing node let go of by an announcement nested in its own takes its entry with it;
// the nested node still carries its controller until it returns, and then nothing is in flight.
TEST(ExpressionRelay, NodeLetGoOfWhileItAnnouncesLeavesNothingInFlight)
{
    auto outerNode = makeRef<StubCell>("A1");
    auto innerNode = makeRef<StubCell>("B1");
    auto outer = makeRef<TSChangeController>();
    auto inner = makeRef<TSChangeController>();
    struct Starter : Observer {
        TSExpression* next = nullptr;
        TSChangeController* controller = nullptr;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
        {
            if (phase == ObservationPhase::Did)
                next->announceChange(controller);
        }
    } starter;
    struct Dropper : Observer {
        Ref<StubCell>* dropped = nullptr;
        TSExpression* node = nullptr;
        TSChangeController* carried = nullptr;
        TSChangeController* afterDrop = nullptr;
        void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
        {
            if (phase != ObservationPhase::Did)
                return;
            carried = node->value();
            *dropped = nullptr;
            afterDrop = node->value();
        }
    } dropper;
    starter.next = innerNode.get();
    starter.controller = inner.get();
    dropper.dropped = &outerNode;
    dropper.node = innerNode.get();
    outerNode->Observable::addObserver(&starter, ObservationKey::value());
    innerNode->Observable::addObserver(&dropper, ObservationKey::value());
    outerNode->announceChange(outer.get());
    EXPECT_EQ(outerNode.get(), nullptr);
    EXPECT_EQ(dropper.carried, inner.get());
    EXPECT_EQ(dropper.afterDrop, inner.get());
    EXPECT_EQ(innerNode->value(), nullptr);
    EXPECT_EQ(outer->refCount(), 1u);
    EXPECT_EQ(inner->refCount(), 1u);
    innerNode->Observable::removeObserver(&dropper);
}

// A cell whose evaluation clears the transaction does not take the rest of the pass with it:
// the cells after it, held by nothing but the transaction, are still evaluated, once each.
TEST(ExpressionRelay, ClearingTheTransactionWhileItsCellsAreEvaluatedFinishesThePass)
{
    struct Cell : StubCell {
        using StubCell::StubCell;
        TSChangeController* clears = nullptr;
        int* executed = nullptr;
        bool* gone = nullptr;
        ~Cell() override { *gone = true; }
        void executeExpression() override
        {
            ++*executed;
            if (clears)
                clears->clear();
        }
    };
    auto controller = makeRef<TSChangeController>();
    int executed[2] = {0, 0};
    bool gone[2] = {false, false};
    {
        auto first = makeRef<Cell>("A1");
        auto later = makeRef<Cell>("B1");
        first->clears = controller.get();
        for (int i : {0, 1}) {
            Cell* cell = i == 0 ? first.get() : later.get();
            cell->executed = &executed[i];
            cell->gone = &gone[i];
            controller->addChangedCell(cell);
        }
    }
    controller->fireChanges();
    EXPECT_EQ(executed[0], 1);
    EXPECT_EQ(executed[1], 1);
    EXPECT_TRUE(gone[0]);
    EXPECT_TRUE(gone[1]);
    EXPECT_EQ(controller->numberOfObserver(), 0);
}

TEST(ExpressionRelay, OtherKeysAndNonExpressionsAreIgnored)
{
    auto a = makeRef<StubCell>("A1");
    auto b = makeRef<StubCell>("B1");
    a->Observable::addObserver(b.get(), ObservationKey::description());
    a->willChangeValueForKey(ObservationKey::description());
    a->didChangeValueForKey(ObservationKey::description());
    EXPECT_EQ(b->executions, 0);
}
