#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TestNodes.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

namespace {

struct ControllerFixture : ::testing::Test {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSStyle> style = makeRef<TSStyle>();
    QStringList log;

    ControllerFixture() { sheet->setDocument(document.get()); }
    ~ControllerFixture() override { sheet->close(); }

    TSCell* cell(int column, int row)
    {
        if (TSCell* existing = sheet->cellAtColumnIndex(column, row))
            return existing;
        auto c = makeRef<TSCell>(style.get());
        sheet->insertCell(c.get(), column, row);
        return c.get();
    }
    void sum(int column, int row, std::initializer_list<std::pair<int, int>> refs, const char* name)
    {
        std::vector<Ref<TSExpression>> operands;
        for (auto [c, r] : refs)
            operands.push_back(makeRef<TestReference>(cell(c, r)));
        cell(column, row)->setExpression(makeRef<TestSum>(operands, &log, QString::fromUtf8(name)), false);
    }
    QStringList names(const QList<Ref<TSExpression>>& cells)
    {
        QStringList out;
        for (const auto& c : cells)
            out << c->descriptionWithLocale({}).section(u'!', 1);
        return out;
    }
};

struct Progress : TSChangeProgressDelegate {
    std::vector<float> values;
    void setProgress(float p) override { values.push_back(p); }
};

} // namespace

TEST_F(ControllerFixture, AChainIsCollectedInOrder)
{
    sum(1, 0, {{0, 0}}, "B1");
    sum(2, 0, {{1, 0}}, "C1");
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(cell(0, 0));
    cell(0, 0)->collectObserver(controller.get());
    EXPECT_EQ(names(controller->observer()), (QStringList{"B1", "C1"}));
    Progress progress;
    log.clear();
    controller->fireChangesWithDelegate(&progress);
    EXPECT_EQ(log, (QStringList{"B1", "C1"}));
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.front(), 0.0f);
    EXPECT_EQ(controller->numberOfObserver(), 0);
}

TEST_F(ControllerFixture, StartModeRepairsAnOrderThePlacementCannotKeep)
{
    // P reads S; Z reads P; X reads Z; O reads P and X. Depth-first placement puts O before X
    // when P announces Z first and O second; the evaluation must still read X first.
    sum(1, 0, {{0, 0}}, "P");
    sum(2, 0, {{1, 0}}, "Z");
    sum(3, 0, {{1, 0}, {4, 0}}, "O");
    sum(4, 0, {{2, 0}}, "X");
    log.clear();
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(1), false);
    const int x = int(log.lastIndexOf("X"));
    const int o = int(log.lastIndexOf("O"));
    ASSERT_GE(x, 0);
    ASSERT_GE(o, 0);
    EXPECT_LT(x, o);
    EXPECT_EQ(log.count("O"), 1);
    EXPECT_EQ(cell(3, 0)->doubleValue(), 2.0); // P (1) + X (1)
}

TEST_F(ControllerFixture, NoStartModeSortsTopologically)
{
    // Y reads X; both changed by one operation (as a paste does).
    sum(1, 0, {{0, 0}}, "X");
    sum(2, 0, {{1, 0}}, "Y");
    auto controller = makeRef<TSChangeController>();
    cell(2, 0)->collectObserver(controller.get()); // nobody reads Y
    cell(1, 0)->collectObserver(controller.get()); // Y reads X
    cell(0, 0)->collectObserver(controller.get()); // X and then Y read A1
    log.clear();
    controller->fireChanges();
    EXPECT_EQ(log, (QStringList{"X", "Y"}));
}

TEST_F(ControllerFixture, ACircularControllerFiresNothing)
{
    sum(1, 0, {{0, 0}}, "B1");
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(cell(1, 0));
    controller->addObserver(cell(1, 0), cell(0, 0)); // the start cell registers: a cycle
    EXPECT_TRUE(controller->isCircular());
    log.clear();
    controller->fireChanges();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(controller->isCircular()); // cleared for reuse
}

TEST_F(ControllerFixture, NoStartCycleCheckFindsCyclesAwayFromTheStart)
{
    auto controller = makeRef<TSChangeController>();
    TSCell* a = cell(0, 0);
    TSCell* b = cell(1, 0);
    TSCell* c = cell(2, 0);
    EXPECT_TRUE(controller->addObserver(b, a));
    EXPECT_TRUE(controller->addObserver(c, b));
    EXPECT_FALSE(controller->addObserver(c, b)); // the same edge again
    EXPECT_FALSE(controller->isCircular());
    EXPECT_FALSE(controller->addObserver(a, c)); // c → a closes a → b → c
    EXPECT_TRUE(controller->isCircular());
    controller->clear();
}

TEST_F(ControllerFixture, LongChainsRecalculateWithoutDeepNesting)
{
    const int n = 5000;
    sheet->setMaxRows(n);
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(1), false);
    for (int i = 1; i < n; ++i)
        cell(0, i)->setExpressionWithController(
            makeRef<TestSum>(std::vector<Ref<TSExpression>>{makeRef<TestReference>(cell(0, i - 1)), TSExprNumber::numberWithDouble(1)}),
            nullptr);
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(10), false);
    EXPECT_EQ(cell(0, n - 1)->doubleValue(), 10.0 + (n - 1));
    EXPECT_EQ(cell(0, n / 2)->doubleValue(), 10.0 + n / 2);
}

namespace {
struct CountingController : TSChangeController {
    int registrations = 0;
    bool addObserver(TSExpression* observer, TSExpression* object) override
    {
        ++registrations;
        return TSChangeController::addObserver(observer, object);
    }
};
} // namespace

TEST_F(ControllerFixture, ChangedCellsReachedOnTheWayAnnounceOnce)
{
    // C1 and D1 read B1, D1 also reads C1: three edges. Collected in the order B1, C1, D1 (the
    // order of a whole-sheet recalculation), C1 and D1 have announced through B1 already.
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(2), false);
    sum(1, 0, {{0, 0}}, "B1");
    sum(2, 0, {{1, 0}}, "C1");
    sum(3, 0, {{1, 0}, {2, 0}}, "D1");
    auto controller = makeRef<CountingController>();
    controller->beginWithObject(nullptr);
    controller->setCheckCircular(false);
    for (int column : {1, 2, 3})
        controller->collectChangedCell(cell(column, 0));
    EXPECT_EQ(controller->registrations, 3);
    EXPECT_EQ(controller->numberOfObserver(), 3);
    // Collected the other way round, each cell announces itself: the same edges.
    auto reversed = makeRef<CountingController>();
    reversed->beginWithObject(nullptr);
    reversed->setCheckCircular(false);
    for (int column : {3, 2, 1})
        reversed->collectChangedCell(cell(column, 0));
    EXPECT_EQ(reversed->registrations, 3);
    reversed->clear();
    log.clear();
    controller->fireChanges();
    EXPECT_EQ(log, (QStringList{"B1", "C1", "D1"}));
    EXPECT_EQ(cell(3, 0)->doubleValue(), 4.0);
}

// Two transactions open at once over the same cells each keep every cell once, whichever
// came first and however long the other lives.
TEST_F(ControllerFixture, TransactionsOpenTogetherEachKeepTheSameCellsOnce)
{
    sum(1, 0, {{0, 0}}, "B1");
    sum(2, 0, {{1, 0}, {0, 0}}, "C1");
    auto feed = [&](TSChangeController* controller) {
        for (TSCell* changed : {cell(0, 0), cell(1, 0), cell(0, 0)})
            controller->collectChangedCell(changed);
    };
    auto collect = [&](TSChangeController* controller) {
        controller->beginWithObject(nullptr);
        controller->setCheckCircular(false);
        feed(controller);
    };
    auto first = makeRef<TSChangeController>();
    collect(first.get());
    {
        auto second = makeRef<TSChangeController>();
        collect(second.get());
        feed(first.get());
        feed(second.get());
        EXPECT_EQ(names(second->observer()), (QStringList{"A1", "B1", "C1"}));
        log.clear();
        second->fireChanges();
        EXPECT_EQ(log, (QStringList{"B1", "C1"}));
    }
    // A third one made after the second is gone takes the cells' notes the second left.
    auto third = makeRef<TSChangeController>();
    collect(third.get());
    EXPECT_EQ(names(first->observer()), (QStringList{"A1", "B1", "C1"}));
    EXPECT_EQ(names(third->observer()), (QStringList{"A1", "B1", "C1"}));
    log.clear();
    first->fireChanges();
    third->fireChanges();
    EXPECT_EQ(log, (QStringList{"B1", "C1", "B1", "C1"}));
}
