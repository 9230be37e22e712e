#include "Exception.h"
#include "NotificationRecorder.h"
#include "TSCell.h"
#include "TSCustomDateFormatter.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSNumberFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TestNodes.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

namespace {

struct CellFixture : ::testing::Test {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Costs"));
    Ref<TSStyle> style = makeRef<TSStyle>();

    CellFixture()
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
    }
    ~CellFixture() override { sheet->close(); }

    TSCell* cell(int column, int row)
    {
        if (TSCell* existing = sheet->cellAtColumnIndex(column, row))
            return existing;
        auto c = makeRef<TSCell>(style.get());
        sheet->insertCell(c.get(), column, row);
        return c.get();
    }
    Ref<TSExpression> number(double v) { return TSExprNumber::numberWithDouble(v); }
    Ref<TSExpression> ref(int column, int row) { return makeRef<TestReference>(cell(column, row)); }
};

} // namespace

TEST(TSCellPosition, ConvertFromString)
{
    EXPECT_EQ(TSCell::convertFromString(QStringLiteral(" b3 ")), (_TSPoint{1, 2}));
    EXPECT_EQ(TSCell::convertFromString(QStringLiteral("AA10")), (_TSPoint{26, 9}));
    EXPECT_EQ(TSCell::convertFromString(QStringLiteral("ZZ1")), (_TSPoint{701, 0}));
    auto detached = makeRef<TSCell>(nullptr);
    EXPECT_EQ(detached->point(), (_TSPoint{NSNotFound, NSNotFound}));
    EXPECT_TRUE(detached->isLocked());
}

TEST_F(CellFixture, EmptyCellReadsAsZero)
{
    TSCell* c = cell(0, 0);
    EXPECT_TRUE(c->isEmpty());
    EXPECT_TRUE(c->isNumber());
    EXPECT_EQ(c->doubleValue(), 0.0);
    EXPECT_FALSE(c->booleanValue());
    EXPECT_EQ(c->dateValue(), QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(c->stringValueWithLocaleIdentifier(QString()).isNull());
    EXPECT_TRUE(c->content().isNull());
    EXPECT_EQ(c->descriptionWithLocale({}), "Costs!A1");
    EXPECT_EQ(cell(1, 2)->descriptionWithLocale({}), "Costs!B3");
}

TEST_F(CellFixture, NumbersAreTrueWhenNotZero)
{
    struct Case {
        double value;
        bool truth;
    } cases[] = {{-1, true}, {0.5, true}, {0, false}, {-0.0, false}};
    for (const Case& c : cases) {
        TSCell* x = cell(0, 0);
        x->setExpression(number(c.value), false);
        EXPECT_EQ(x->booleanValue(), c.truth) << c.value;
    }
}

TEST_F(CellFixture, TheFormatterDecidesWhatADateIs)
{
    const QDateTime date(QDate(2008, 3, 1), QTime(0, 0), Qt::UTC);
    auto numberStyle = style->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(0).get());
    TSCell* a = cell(0, 0);
    a->setStyle(numberStyle.get());
    a->setExpression(TSExprDate::dateWithCalendarDate(date), false);
    EXPECT_EQ(a->object().kind(), TSCellValue::Kind::Number);
    EXPECT_TRUE(a->isNumber());

    auto dateStyle = style->convertStyleToFormat(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("yyyy-MM-dd")).get());
    TSCell* b = cell(1, 0);
    b->setStyle(dateStyle.get());
    b->setExpression(TSExprDate::dateWithCalendarDate(date), false);
    EXPECT_EQ(b->object().kind(), TSCellValue::Kind::Date);
    EXPECT_EQ(b->stringValue(), "2008-03-01");
    EXPECT_EQ(a->doubleValue(), b->doubleValue());
}

TEST_F(CellFixture, AFormulaErrorBecomesTheValueAndTheFormulaStays)
{
    TSCell* c = cell(0, 0);
    auto formula = makeRef<TestDivisionByZero>();
    c->setExpression(formula.get(), false);
    EXPECT_TRUE(c->isError());
    EXPECT_EQ(c->stringValue(), "#DIV/0!");
    EXPECT_EQ(c->expression(), formula.get());
    EXPECT_EQ(c->content(), "=1/0");
    EXPECT_EQ(c->horizontalAlignment(), TSStyle::Center);
}

TEST_F(CellFixture, LoadingEvaluatesNothingAndTheSameExpressionDoesNothing)
{
    TSCell* c = cell(0, 0);
    c->setObject(TSCellValue::number(7), true);
    auto formula = number(3);
    c->setExpression(formula.get(), true);
    EXPECT_EQ(c->doubleValue(), 7.0);
    EXPECT_EQ(c->stringValue(), "7");

    NotificationRecorder rec;
    c->setExpression(formula.get(), false);
    EXPECT_TRUE(rec.notifications.empty());
    EXPECT_EQ(c->doubleValue(), 7.0);
}

TEST_F(CellFixture, NotificationsOfDisplayTextAndComment)
{
    TSCell* c = cell(0, 0);
    auto text = TSExprString::stringWithString(QStringLiteral("abc"));
    NotificationRecorder rec;
    c->setExpression(text.get(), false);
    EXPECT_EQ(rec.summary(), QStringList{"SheetChanged:stringvalue {cell,column,row}"});
    rec.clear();
    c->executeExpression(); // the identical text object again
    EXPECT_TRUE(rec.notifications.empty());

    c->setComment(QStringLiteral("first"));
    EXPECT_EQ(rec.summary(), QStringList{"SheetChanged:comment {cell,column,row}"});
    rec.clear();
    c->setComment(QStringLiteral("second"));
    EXPECT_TRUE(rec.notifications.empty());
    c->setComment(QString());
    EXPECT_EQ(rec.summary(), QStringList{"SheetChanged:comment {cell,column,row}"});
}

// A display text of the cell's own (a date's) and a comment share one allocation aside:
// either goes without taking the other.
TEST_F(CellFixture, ItsOwnTextAndItsCommentComeAndGoApart)
{
    const QDateTime date(QDate(2008, 3, 1), QTime(0, 0), Qt::UTC);
    auto dateStyle = style->convertStyleToFormat(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("yyyy-MM-dd")).get());
    TSCell* c = cell(0, 0);
    c->setStyle(dateStyle.get());
    c->setExpression(TSExprDate::dateWithCalendarDate(date), false);
    ASSERT_EQ(c->object().kind(), TSCellValue::Kind::Date);
    c->setComment(QStringLiteral("due"));
    EXPECT_EQ(c->stringValue(), "2008-03-01");

    c->setExpression(TSExprString::stringWithString(QStringLiteral("paid")).get(), false);
    EXPECT_EQ(c->stringValue(), "paid");
    EXPECT_EQ(c->comment(), "due");

    c->setExpression(TSExprDate::dateWithCalendarDate(date), false);
    c->setComment(QString());
    EXPECT_TRUE(c->comment().isNull());
    EXPECT_EQ(c->stringValue(), "2008-03-01");

    c->setExpression(TSExprString::stringWithString(QStringLiteral("late")).get(), false);
    c->setComment(QStringLiteral("call"));
    EXPECT_EQ(c->stringValue(), "late");
    EXPECT_EQ(c->comment(), "call");
}

TEST_F(CellFixture, EditsRecalculateDependantsOnceInOrder)
{
    // B1 = A1, C1 = A1, D1 = B1 + C1: a diamond.
    QStringList log;
    TSCell* a1 = cell(0, 0);
    a1->setExpression(number(3), false);
    cell(1, 0)->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(0, 0)}, &log, "B1"), false);
    cell(2, 0)->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(0, 0)}, &log, "C1"), false);
    auto d1 = makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(1, 0), ref(2, 0)}, &log, "D1");
    cell(3, 0)->setExpression(d1, false);
    EXPECT_EQ(cell(3, 0)->doubleValue(), 6.0);

    log.clear();
    a1->setExpression(number(5), false);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.last(), "D1");
    EXPECT_EQ(log.count("D1"), 1);
    EXPECT_EQ(cell(3, 0)->doubleValue(), 10.0);
    EXPECT_TRUE(a1->hasObserver());
    EXPECT_FALSE(cell(3, 0)->hasObserver());
}

TEST_F(CellFixture, ACycleRaisesWithTheFormulaTextAndEvaluatesNothing)
{
    TSCell* a1 = cell(0, 0);
    TSCell* b1 = cell(1, 0);
    TSCell* c1 = cell(2, 0);
    b1->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(0, 0), number(1)}), false);
    c1->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(1, 0)}), false);
    const double before = c1->doubleValue();

    try {
        a1->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(2, 0)}), false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "CircularReference");
        EXPECT_EQ(e.reason(), "C1");
    }
    EXPECT_EQ(c1->doubleValue(), before);
    EXPECT_TRUE(a1->isEmpty()); // not evaluated; the formula stays for the undo

    TSCell* d1 = cell(3, 0);
    EXPECT_THROW(d1->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(3, 0)}), false), Exception);
    // While undoing, the cycle is not an error.
    EXPECT_NO_THROW(d1->setExpression(makeRef<TestSum>(std::vector<Ref<TSExpression>>{ref(3, 0)}), false, true));
}
