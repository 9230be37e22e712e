#include "ModelTestSupport.h"

#include "Exception.h"
#include "ObjectVariant.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprString.h"
#include "TSSortKey.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace modeltest;

namespace {

constexpr int Raises = 99;

Ref<TSExpression> num(double v)
{
    return TSExprNumber::numberWithDouble(v);
}
Ref<TSExpression> text(const QString& s)
{
    return TSExprString::stringWithString(s);
}
Ref<TSExpression> date(double serial)
{
    return TSExprDate::dateWithCalendarDate(dateWithDouble(serial, TSDocument::DefaultDateOffset));
}
Ref<TSExpression> empty()
{
    return makeRef<StandIn>(StandIn::Empty);
}
Ref<TSExpression> emptyCell()
{
    return makeRef<StandIn>(StandIn::EmptyCell);
}
const Ref<TSExpression> yes(TSExprBoolean::booleanTrue());
const Ref<TSExpression> no(TSExprBoolean::booleanFalse());

template <typename F>
int orRaises(F&& call)
{
    try {
        return call();
    } catch (const Exception& e) {
        EXPECT_NE(TSExprError::errorFromException(e), nullptr) << "a formula error, not " << e.what();
        return Raises;
    }
}

int reversed(int order)
{
    return order == Raises ? Raises : -order;
}

struct OrderCase {
    const char* what;
    Ref<TSExpression> a, b;
    int compare;     // a.compare(b); b.compare(a) is the reverse
    int sortCompare; // likewise
};

QStringList printed(const QList<Ref<TSExpression>>& values)
{
    QStringList out;
    for (const auto& value : values)
        out << (value->isEmpty() ? QString("empty") : value->descriptionWithLocale(internalLocale()));
    return out;
}

} // namespace

TEST(ExpressionOrder, CompareAndSortCompareOverEveryKindInBothOrders)
{
    const OrderCase cases[] = {
        {"text/text", text("b"), text("A"), 1, 1},
        {"text/text any case", text("abc"), text("ABC"), 0, 0},
        {"text/number: number has no text", text("b"), num(3), 1, -1},
        // A number sorts before every text, the empty one included: "" is no number.
        {"empty text/number", text(""), num(3), 1, -1},
        {"empty text/date", text(""), date(35430), 1, -1},
        {"empty text/empty", text(""), empty(), 0, -1},
        {"text/boolean: its text", text("b"), yes, -1, -1},
        {"text/date", text("b"), date(35430), 1, -1},
        {"text/empty", text("b"), empty(), 1, -1},
        {"text/error", text("b"), TSExprDivisionNull::sharedInstance(), Raises, Raises},
        {"number/number", num(3), num(-1), 1, 1},
        {"close numbers printing apart", num(3 + 1e-13), num(3), 1, 1},
        {"close numbers printing alike", num(2e-25), num(1e-25), 0, 1},
        {"boolean/boolean", yes, no, 1, 1},
        {"boolean/number", yes, num(5), Raises, 0},
        {"number/date by serial", num(35430.5), date(35430), 1, 1},
        {"date/date", date(35431), date(35430), 1, 1},
        {"date/empty", date(35430), empty(), 1, 0},
        {"empty/empty", empty(), empty(), 0, 0},
        {"empty/boolean", empty(), yes, -1, 0},
        {"empty/number", empty(), num(-1), -1, 0},
        {"empty cell/number: a number 0", emptyCell(), num(-1), 1, 1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orRaises([&] { return c.a->compare(c.b.get()); }), c.compare);
        EXPECT_EQ(orRaises([&] { return c.b->compare(c.a.get()); }), reversed(c.compare));
        EXPECT_EQ(orRaises([&] { return c.a->sortCompare(c.b.get()); }), c.sortCompare);
        EXPECT_EQ(orRaises([&] { return c.b->sortCompare(c.a.get()); }), reversed(c.sortCompare));
    }
}

TEST(ExpressionOrder, UnorderedCompareRaisesValueWithTheNode)
{
    try {
        yes->compare(num(5).get());
        FAIL() << "a boolean and a number have no order";
    } catch (const Exception& e) {
        TSExprError* error = TSExprError::errorFromException(e);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->errorString(), "#VALUE!");
        EXPECT_NE(error, TSExprWrongDataType::sharedInstance());
        EXPECT_EQ(e.userInfo().value("class").toString(), "TSExprBoolean");
        EXPECT_EQ(variantObject<TSExpression>(e.userInfo().value("object")), yes.get());
    }
}

TEST(ExpressionOrder, CompareDoubleValuesTolerance)
{
    EXPECT_EQ(num(0.1 + 0.2)->compareDoubleValues(num(0.3).get()), 1); // print differently
    EXPECT_EQ(num(-0.0)->compareDoubleValues(num(0.0).get()), 0);
    EXPECT_EQ(num(1)->compareDoubleValues(num(2).get()), -1);
    EXPECT_EQ(num(std::nan(""))->compareDoubleValues(num(1).get()), 1);
    EXPECT_EQ(num(1)->compareDoubleValues(num(std::nan("")).get()), 1); // not an order: never sort with it
}

// Rows holding 3, b, nothing, A and -1 in the key column.
TEST(SortExpressions, TextsFirstThenNumbersWithTheEmptyCellAsZero)
{
    QList<Ref<TSExpression>> values{num(3), text("b"), emptyCell(), text("A"), num(-1)};
    QList<Ref<TSExpression>> ascending = values;
    sortExpressions(ascending, true);
    EXPECT_EQ(printed(ascending), QStringList({"A", "b", "-1", "empty", "3"}));
    QList<Ref<TSExpression>> descending = values;
    sortExpressions(descending, false);
    EXPECT_EQ(printed(descending), QStringList({"3", "empty", "-1", "b", "A"}));
}

TEST(SortExpressions, StableAcrossKindsWithoutAnOrder)
{
    // Errors and plain empty nodes have no place among the others: they come last, in their order.
    Ref<TSExpression> e1 = TSExprDivisionNull::sharedInstance();
    Ref<TSExpression> e2 = TSExprNullError::sharedInstance();
    Ref<TSExpression> blank = empty();
    QList<Ref<TSExpression>> values{e1, num(2), blank, text("a"), e2, yes, num(0.5), no, text("A"), date(1)};
    sortExpressions(values, true);
    EXPECT_EQ(printed(values), QStringList({"a", "A", "FALSE", "0.5", "TRUE", "01/02/1904", "2", "#DIV/0!", "empty", "#NULL!"}));
    sortExpressions(values, false);
    EXPECT_EQ(printed(values), QStringList({"#DIV/0!", "empty", "#NULL!", "2", "TRUE", "01/02/1904", "0.5", "FALSE", "a", "A"}));
}

// The key order is total and keeps every strict relation of sortCompare.
TEST(SortExpressions, KeyOrderIsTotalAndAgreesWithSortCompare)
{
    const QList<Ref<TSExpression>> pool{
        num(-2),   num(0),    num(0.5), num(1),    num(35430), num(std::nan("")), emptyCell(), empty(),
        yes,       no,        date(0),  date(1.5), date(35430), text(""),          text("a"),   text("B"),
        text("b"), TSExprValueRange::sharedInstance(),
    };
    std::vector<TSSortKey> keys;
    for (const auto& value : pool)
        keys.emplace_back(value.get());
    const qsizetype n = pool.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j) {
            const int order = TSSortKey::compare(keys[i], keys[j]);
            EXPECT_EQ(order, -TSSortKey::compare(keys[j], keys[i]));
            const int fixed = orRaises([&] { return pool[i]->sortCompare(pool[j].get()); });
            if (fixed == -1 || fixed == 1) {
                EXPECT_EQ(order, fixed) << i << " vs " << j;
            }
            for (qsizetype k = 0; k < n; ++k) {
                if (order <= 0 && TSSortKey::compare(keys[j], keys[k]) <= 0) {
                    EXPECT_LE(TSSortKey::compare(keys[i], keys[k]), 0) << i << j << k;
                }
            }
        }
    }
}

TEST(SortExpressions, MissingCellsSortAsZero)
{
    EXPECT_EQ(TSSortKey::compare(TSSortKey(nullptr), TSSortKey(num(0).get())), 0);
    EXPECT_EQ(TSSortKey::compare(TSSortKey(nullptr), TSSortKey(num(-1).get())), 1);
}

TEST(SortDoubleValues, NumericOrderWithNaNLast)
{
    const double nan = std::nan("");
    QList<double> values{3, nan, 1, 2, -0.0, 0.0};
    sortDoubleValues(values, true);
    ASSERT_EQ(values.size(), 6);
    EXPECT_TRUE(std::signbit(values[0])); // -0 and 0 are equal and keep their order
    EXPECT_EQ(values.mid(1, 4), QList<double>({0, 1, 2, 3}));
    EXPECT_TRUE(std::isnan(values[5]));
    sortDoubleValues(values, false);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(values.mid(1, 3), QList<double>({3, 2, 1}));
    EXPECT_TRUE(std::signbit(values[4]));
}
