#include "ExpressionTestSupport.h"

#include "TSDateSerial.h"
#include "TSExprComparison.h"
#include "TSExprDate.h"
#include "TSExprOperation.h"
#include "TSExprWrapper.h"

#include <cmath>
#include <limits>

using namespace modeltest;

namespace {

template <typename T>
Ref<TSExpression> op(const Ref<TSExpression>& left, const Ref<TSExpression>& right)
{
    return makeRef<T>(left.get(), right.get());
}

Ref<TSExpression> date(double serial)
{
    return TSExprDate::dateWithCalendarDate(dateWithDouble(serial, TSDocument::DefaultDateOffset));
}

Ref<TSExpression> time(double serial)
{
    return TSExprTime::dateWithCalendarDate(dateWithDouble(serial, TSDocument::DefaultDateOffset));
}

Ref<TSExpression> error(TSExprError* node)
{
    return Ref<TSExpression>(node);
}

const Ref<TSExpression> yes(TSExprBoolean::booleanTrue());
const Ref<TSExpression> no(TSExprBoolean::booleanFalse());

struct ValueCase {
    const char* what;
    Ref<TSExpression> node;
    const char* value;
};

void expectValues(std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(valueOf(c.node.get()), c.value);
    }
}

} // namespace

TEST(ExprOperation, ArithmeticTable)
{
    const double huge = std::numeric_limits<double>::max();
    expectValues({
        {"1+2", op<TSExprAdd>(num(1), num(2)), "3"},
        {"0.1+0.2", op<TSExprAdd>(num(0.1), num(0.2)), "0.30000000000000004"},
        {"5-7", op<TSExprSub>(num(5), num(7)), "-2"},
        {"3*4", op<TSExprMul>(num(3), num(4)), "12"},
        {"7/2", op<TSExprDiv>(num(7), num(2)), "3.5"},
        {"2^10", op<TSExprPow>(num(2), num(10)), "1024"},
        {"0^0", op<TSExprPow>(num(0), num(0)), "1"},
        {"(-8)^(1/3): no real root", op<TSExprPow>(num(-8), op<TSExprDiv>(num(1), num(3))), "#NUM!"},
        {"(-1)^0.5", op<TSExprPow>(num(-1), num(0.5)), "#NUM!"},
        {"0^-1 is infinite", op<TSExprPow>(num(0), num(-1)), "#NUM!"},
        {"10^400 overflows", op<TSExprPow>(num(10), num(400)), "#NUM!"},
        {"max+max overflows", op<TSExprAdd>(num(huge), num(huge)), "#NUM!"},
        {"-max-max overflows", op<TSExprSub>(num(-huge), num(huge)), "#NUM!"},
        {"max*2 overflows", op<TSExprMul>(num(huge), num(2)), "#NUM!"},
        {"max/0.5 overflows", op<TSExprDiv>(num(huge), num(0.5)), "#NUM!"},
        {"NaN operand", op<TSExprAdd>(num(std::nan("")), num(1)), "#NUM!"},
        {"7/0", op<TSExprDiv>(num(7), num(0)), "#DIV/0!"},
        {"0/0 is a division by zero", op<TSExprDiv>(num(0), num(0)), "#DIV/0!"},
        {"7/-0", op<TSExprDiv>(num(7), num(-0.0)), "#DIV/0!"},
        {"a tiny divisor is no zero", op<TSExprDiv>(num(1e-300), num(1e-300)), "1"},
        {"date+1 is a serial", op<TSExprAdd>(date(35430), num(1)), "35431"},
        {"time-time", op<TSExprSub>(time(0.75), time(0.25)), "0.5"},
        {"comparison reads as 1", op<TSExprAdd>(op<TSExprLessThan>(num(1), num(2)), num(1)), "2"},
        {"boolean literal has no number", op<TSExprAdd>(yes, num(1)), "#VALUE!"},
        {"text has no number", op<TSExprMul>(text("3"), num(2)), "#VALUE!"},
        {"missing operand", op<TSExprAdd>(nullptr, num(2)), "#VALUE!"},
    });
}

// Which error wins follows the order in which the operands are read.
TEST(ExprOperation, ErrorsFollowTheOrderOfEvaluation)
{
    const Ref<TSExpression> null = error(TSExprNullError::sharedInstance());
    const Ref<TSExpression> name = error(TSExprWrongName::sharedInstance());
    expectValues({
        {"add reads left first", op<TSExprAdd>(null, name), "#NULL!"},
        {"sub reads left first", op<TSExprSub>(null, name), "#NULL!"},
        {"mul reads left first", op<TSExprMul>(null, name), "#NULL!"},
        {"div reads the divisor first", op<TSExprDiv>(null, name), "#NAME?"},
        {"pow reads the exponent first", op<TSExprPow>(null, name), "#NAME?"},
        {"an error divided by 0 is a division by zero", op<TSExprDiv>(null, num(0)), "#DIV/0!"},
        {"an error in one operand", op<TSExprMul>(num(2), name), "#NAME?"},
    });
}

TEST(ExprOperation, ArithmeticKinds)
{
    const Ref<TSExpression> sum = op<TSExprAdd>(date(1), num(1));
    EXPECT_TRUE(sum->isNumber());
    EXPECT_FALSE(sum->isString());
    EXPECT_FALSE(sum->isBoolean());
    EXPECT_FALSE(sum->isDate()) << "a date plus a number is a serial day, not a date";
    EXPECT_FALSE(sum->isTime());
    EXPECT_TRUE(sum->stringValueWithLocaleIdentifier(QString()).isNull());
    EXPECT_TRUE(sum->booleanValue());
    EXPECT_FALSE(op<TSExprSub>(num(1), num(1))->booleanValue());

    EXPECT_TRUE(op<TSExprAdd>(time(0.25), time(0.5))->isTime());
    EXPECT_FALSE(op<TSExprAdd>(time(0.25), num(1))->isTime());
    EXPECT_FALSE(op<TSExprAdd>(num(1), time(0.25))->isTime());
    EXPECT_EQ(op<TSExprAdd>(num(1), num(1))->content(), "=1+1");
}

TEST(ExprOperation, ConcatenationTable)
{
    Workbook german(germanLocale());
    auto cell = makeRef<StubCell>("A1");
    cell->setSheet(german.sheet.get());
    auto attached = [&](Ref<TSExpression> node) {
        node->setCell(cell.get());
        return node;
    };
    const Ref<TSExpression> emptyValue = makeRef<StandIn>(StandIn::Empty);
    expectValues({
        {"text & number literal", op<TSExprConcat>(text("abc"), num(5)), "\"abc5\""},
        {"number literal & text", op<TSExprConcat>(num(5), text("abc")), "\"5abc\""},
        {"number literal in the workbook's locale", attached(op<TSExprConcat>(text("x"), num(0.5))), "\"x0,5\""},
        {"computed number in the workbook's locale", attached(op<TSExprConcat>(text("x"), op<TSExprDiv>(num(1), num(4)))), "\"x0,25\""},
        {"no workbook: the user's settings", op<TSExprConcat>(num(2), num(3)), "\"23\""},
        {"comparison gives TRUE", attached(op<TSExprConcat>(op<TSExprLessThan>(num(1), num(2)), text(""))), "\"TRUE\""},
        {"boolean literal gives its text", op<TSExprConcat>(no, text("!")), "\"FALSE!\""},
        {"empty value gives nothing", op<TSExprConcat>(emptyValue, text("a")), "\"a\""},
        {"date gives its serial", op<TSExprConcat>(date(35430), text("")), "\"35430\""},
        {"error operand", op<TSExprConcat>(text("a"), op<TSExprDiv>(num(1), num(0))), "#DIV/0!"},
        {"error operand on the left", op<TSExprConcat>(error(TSExprNullError::sharedInstance()), text("a")), "#NULL!"},
    });

    const Ref<TSExpression> joined = op<TSExprConcat>(text("a"), text("b"));
    EXPECT_TRUE(joined->isString());
    EXPECT_FALSE(joined->isNumber());
    EXPECT_FALSE(joined->isBoolean());
    EXPECT_EQ(errorOf([&] { joined->doubleValue(); }), "#VALUE!");
    EXPECT_EQ(errorOf([&] { joined->booleanValue(); }), "#VALUE!");
    EXPECT_EQ(op<TSExprAdd>(joined, num(1))->isNumber(), true);
    EXPECT_EQ(valueOf(op<TSExprAdd>(joined, num(1)).get()), "#VALUE!");
}

// Every comparison turns the one three-way order of its operands into its truth, across
// every pair of kinds.
TEST(ExprOperation, ComparisonsAcrossKinds)
{
    struct Case {
        const char* what;
        Ref<TSExpression> left, right;
        const char* order; // -1, 0, 1 or the error raised
    };
    const Case cases[] = {
        {"numbers", num(1), num(2), "-1"},
        {"equal numbers", num(2), num(2), "0"},
        {"numbers within the print tolerance", num(2e-25), num(1e-25), "0"},
        {"numbers apart", num(3 + 1e-13), num(3), "1"},
        {"texts in any case", text("abc"), text("ABC"), "0"},
        {"texts", text("b"), text("A"), "1"},
        {"text above every number", text("a"), num(1e9), "1"},
        {"empty text and a number", text(""), num(5), "1"},
        {"a number and the empty text", num(0), text(""), "-1"},
        {"a date and the empty text", date(43831), text(""), "-1"},
        {"booleans", yes, no, "1"},
        {"comparison result and boolean", op<TSExprLessThan>(num(1), num(2)), yes, "0"},
        {"number and date by serial", num(35430.5), date(35430), "1"},
        {"date and number", date(35430), num(35430), "0"},
        {"empty and empty", makeRef<StandIn>(StandIn::Empty), makeRef<StandIn>(StandIn::Empty), "0"},
        {"empty first", makeRef<StandIn>(StandIn::Empty), yes, "-1"},
        {"boolean and number", yes, num(1), "#VALUE!"},
        {"error operand", num(1), op<TSExprDiv>(num(1), num(0)), "#DIV/0!"},
        {"text and error", text("a"), error(TSExprNullError::sharedInstance()), "#NULL!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString order = c.order;
        auto truth = [&](bool holds) { return order.startsWith('#') ? order : QString(holds ? "TRUE" : "FALSE"); };
        const int o = order.toInt();
        EXPECT_EQ(valueOf(op<TSExprEqual>(c.left, c.right).get()), truth(o == 0));
        EXPECT_EQ(valueOf(op<TSExprNotEqual>(c.left, c.right).get()), truth(o != 0));
        EXPECT_EQ(valueOf(op<TSExprGreaterThan>(c.left, c.right).get()), truth(o == 1));
        EXPECT_EQ(valueOf(op<TSExprLessThan>(c.left, c.right).get()), truth(o == -1));
        EXPECT_EQ(valueOf(op<TSExprGreaterThanOrEqual>(c.left, c.right).get()), truth(o >= 0));
        EXPECT_EQ(valueOf(op<TSExprLessThanOrEqual>(c.left, c.right).get()), truth(o <= 0));
    }
}

TEST(ExprOperation, ComparisonIsABooleanThatReadsAsNumberAndText)
{
    const Ref<TSExprComparison> less = makeRef<TSExprLessThan>(num(1).get(), num(2).get());
    EXPECT_TRUE(less->isBoolean());
    EXPECT_TRUE(less->isNumber());
    EXPECT_FALSE(less->isString());
    EXPECT_EQ(less->compare(), -1);
    EXPECT_TRUE(less->booleanValue());
    EXPECT_EQ(less->doubleValue(), 1.0);
    EXPECT_EQ(makeRef<TSExprGreaterThan>(num(1).get(), num(2).get())->doubleValue(), 0.0);

    // The texts are fixed, whatever the display texts of the boolean values.
    TSExprBoolean::setTrueStringValue("WAHR");
    EXPECT_EQ(less->stringValueWithLocaleIdentifier("de_DE"), "TRUE");
    EXPECT_EQ(makeRef<TSExprEqual>(num(1).get(), num(2).get())->stringValueWithLocaleIdentifier(QString()), "FALSE");
    TSExprBoolean::setTrueStringValue("TRUE");
}

TEST(ExprOperation, CriterionTest)
{
    TSExprNone* none = TSExprNone::noneExpression();
    const Ref<TSExprComparison> greater = makeRef<TSExprGreaterThan>(none, num(5).get());
    EXPECT_EQ(greater->descriptionWithLocale(internalLocale()), ">5");
    EXPECT_EQ(greater->compare(num(7).get()), 0);
    EXPECT_EQ(greater->compare(num(3).get()), -1);
    EXPECT_EQ(greater->compare(num(5).get()), -1);
    EXPECT_EQ(errorOf([&] { greater->compare(TSExprDivisionNull::sharedInstance()); }), "#DIV/0!");
    EXPECT_EQ(greater->leftExpression(), none);

    const Ref<TSExprComparison> equalText = makeRef<TSExprEqual>(none, text("abc").get());
    EXPECT_EQ(equalText->compare(text("ABC").get()), 0);
    EXPECT_EQ(equalText->compare(text("abd").get()), -1);
    EXPECT_EQ(makeRef<TSExprLessThanOrEqual>(none, num(5).get())->compare(num(5).get()), 0);
    EXPECT_EQ(makeRef<TSExprNotEqual>(none, num(5).get())->compare(num(5).get()), -1);

    // A comparison with both operands is compared as the boolean it is.
    const Ref<TSExprComparison> full = makeRef<TSExprGreaterThan>(num(1).get(), num(2).get());
    EXPECT_EQ(full->compare(yes.get()), -1);
    EXPECT_EQ(full->compare(no.get()), 0);
}

TEST(ExprOperation, AppliesElementByElementOverMatrices)
{
    const Ref<TSExpression> row = makeRef<TestMatrix>(3, 1, std::initializer_list<double>{1, 2, 3});
    const Ref<TSExpression> otherRow = makeRef<TestMatrix>(3, 1, std::initializer_list<double>{10, 20, 30});
    const Ref<TSExpression> column = makeRef<TestMatrix>(1, 3, std::initializer_list<double>{1, 2, 3});
    const Ref<TSExpression> square = makeRef<TestMatrix>(2, 2, std::initializer_list<double>{1, 2, 3, 4});

    const Ref<TSExpression> plusOne = op<TSExprAdd>(row, num(1));
    EXPECT_TRUE(plusOne->isMatrix());
    EXPECT_EQ(plusOne->matrixSize(), (_TSSize{3, 1}));
    EXPECT_EQ(matrixValues(plusOne.get()), QStringList({"2", "3", "4"}));
    EXPECT_NE(dynamic_cast<TSExprAdd*>(plusOne->expressionAtMatrixX(1, 0).get()), nullptr);
    EXPECT_EQ(plusOne->expressionAtMatrixX(1, 0)->descriptionWithLocale(internalLocale()), "2+1");

    EXPECT_EQ(matrixValues(op<TSExprSub>(num(10), row).get()), QStringList({"9", "8", "7"}));
    EXPECT_EQ(matrixValues(op<TSExprAdd>(row, otherRow).get()), QStringList({"11", "22", "33"}));
    EXPECT_EQ(matrixValues(op<TSExprMul>(op<TSExprAdd>(square, num(1)), num(2)).get()), QStringList({"4", "6", "8", "10"}));
    EXPECT_EQ(matrixValues(op<TSExprDiv>(num(6), op<TSExprSub>(row, num(2))).get()), QStringList({"-6", "#DIV/0!", "6"}));
    EXPECT_EQ(matrixValues(op<TSExprGreaterThan>(row, num(1)).get()), QStringList({"FALSE", "TRUE", "TRUE"}));
    EXPECT_EQ(matrixValues(op<TSExprConcat>(text("n"), column).get()), QStringList({"\"n1\"", "\"n2\"", "\"n3\""}));

    // Two matrices of different sizes do not combine.
    const Ref<TSExpression> mismatch = op<TSExprAdd>(row, column);
    EXPECT_FALSE(mismatch->isMatrix());
    EXPECT_EQ(mismatch->matrixSize(), TSZeroSize);
    EXPECT_EQ(mismatch->expressionAtMatrixX(0, 0).get(), mismatch.get());
    EXPECT_EQ(mismatch->expressionMatrix(), nullptr);
    EXPECT_FALSE(op<TSExprAdd>(num(1), num(2))->isMatrix());
    EXPECT_EQ(op<TSExprAdd>(num(1), num(2))->expressionMatrix(), nullptr);

    // Elements read the workbook's settings as the operation does.
    Workbook book;
    book.setDateOffset(0.0);
    plusOne->setSheet(book.sheet.get());
    EXPECT_EQ(plusOne->expressionAtMatrixX(0, 0)->sheet(), book.sheet.get());
}

TEST(ExprOperation, PrintsPerLocale)
{
    const QVariantMap internal = internalLocale();
    const QVariantMap german = germanLocale();
    const QVariantMap spoken = TSLocale::universalAccessLocale();
    expectPrinted({
        {op<TSExprAdd>(num(1), num(2)), internal, "1+2"},
        {op<TSExprAdd>(num(1.5), num(-2)), german, "1,5+-2"},
        {op<TSExprSub>(num(1), num(2)), internal, "1-2"},
        {op<TSExprMul>(num(1), op<TSExprAdd>(num(2), num(3))), internal, "1*2+3"},
        {op<TSExprMul>(num(1), makeRef<TSExprBracket>(op<TSExprAdd>(num(2), num(3)).get())), internal, "1*(2+3)"},
        {op<TSExprDiv>(num(1), num(2)), internal, "1/2"},
        {op<TSExprPow>(num(1), num(2)), internal, "1^2"},
        {op<TSExprConcat>(text("a"), num(2)), internal, "a&2"},
        {op<TSExprEqual>(num(1), num(2)), internal, "1=2"},
        {op<TSExprNotEqual>(num(1), num(2)), internal, "1!=2"},
        {op<TSExprGreaterThan>(num(1), num(2)), internal, "1>2"},
        {op<TSExprLessThan>(num(1), num(2)), internal, "1<2"},
        {op<TSExprGreaterThanOrEqual>(num(1), num(2)), internal, "1>=2"},
        {op<TSExprLessThanOrEqual>(num(1), num(2)), german, "1<=2"},
        {op<TSExprAdd>(num(1), num(2)), {}, "1+2"},
        {op<TSExprAdd>(num(1), num(2)), spoken, "1 plus 2"},
        {op<TSExprSub>(num(1), num(2)), spoken, "1 minus 2"},
        {op<TSExprMul>(num(1), num(2)), spoken, "1 multiplied by 2"},
        {op<TSExprDiv>(num(1), num(2)), spoken, "1 divided by 2"},
        {op<TSExprPow>(num(1), num(2)), spoken, "1 to the power of 2"},
        {op<TSExprConcat>(num(1), num(2)), spoken, "1 ampersand 2"},
        {op<TSExprEqual>(num(1), num(2)), spoken, "1 equal to 2"},
        {op<TSExprNotEqual>(num(1), num(2)), spoken, "1 not equal to 2"},
        {op<TSExprGreaterThan>(num(1), num(2)), spoken, "1 greater than 2"},
        {op<TSExprLessThan>(num(1), num(2)), spoken, "1 less than 2"},
        {op<TSExprGreaterThanOrEqual>(num(1), num(2)), spoken, "1 greater than or equal to 2"},
        {op<TSExprLessThanOrEqual>(num(1), num(2)), spoken, "1 less than or equal to 2"},
    });
    const Ref<TSExprOperation> add = makeRef<TSExprAdd>(num(1).get(), num(2).get());
    EXPECT_EQ(add->operant(), "+");
    EXPECT_EQ(add->operantWithLocale(spoken), " plus ");
    EXPECT_EQ(add->operantWithLocale(german), "+");
}

TEST(ExprOperation, ForwardsToBothOperandsLeftFirst)
{
    Probe::calls.clear();
    auto left = makeRef<Probe>("left", true, false, false);
    auto right = makeRef<Probe>("right", false, true, true);
    const Ref<TSExpression> sum = op<TSExprAdd>(left, right);
    EXPECT_TRUE(sum->isTransient());
    EXPECT_TRUE(sum->needUpdate());
    EXPECT_TRUE(sum->containsReference());
    EXPECT_FALSE(op<TSExprAdd>(num(1), num(2))->isTransient());
    EXPECT_FALSE(op<TSExprAdd>(num(1), num(2))->needUpdate());
    EXPECT_FALSE(op<TSExprAdd>(num(1), num(2))->containsReference());

    Workbook book;
    auto cell = makeRef<StubCell>("A1");
    cell->setSheet(book.sheet.get());
    sum->setCell(cell.get());
    sum->addObserver(cell.get());
    sum->removeObserver(cell.get());
    EXPECT_EQ(Probe::calls, QStringList({"left cell", "right cell", "left+observer", "right+observer", "left-observer", "right-observer"}));
    EXPECT_EQ(sum->sheet(), book.sheet.get());
    EXPECT_EQ(left->sheet(), book.sheet.get());
    EXPECT_EQ(right->observer, cell.get());
    sum->setCell(nullptr);
    EXPECT_EQ(right->sheet(), nullptr);
}

TEST(ExprOperation, TreeSearchesTestTheNodeThenLeftThenRight)
{
    const Ref<TSExpression> one = num(1), two = num(2), three = num(3), four = num(4);
    const Ref<TSExpression> product = op<TSExprMul>(two, three);
    const Ref<TSExpression> sum = op<TSExprAdd>(one, product);
    const Ref<TSExpression> tree = op<TSExprSub>(sum, four);

    auto same = [](const QList<Ref<TSExpression>>& found, std::initializer_list<const TSExpression*> expected) {
        QList<const TSExpression*> pointers;
        for (const auto& node : found)
            pointers << node.get();
        return pointers == QList<const TSExpression*>(expected);
    };
    EXPECT_TRUE(same(tree->expressionsKindOfClass(expressionKindOfClass<TSExprOperation>), {tree.get(), sum.get(), product.get()}));
    EXPECT_TRUE(same(tree->expressionsKindOfClass(expressionKindOfClass<TSExprNumber>), {one.get(), two.get(), three.get(), four.get()}));
    EXPECT_TRUE(tree->expressionsKindOfClass(expressionKindOfClass<TSExprComparison>).isEmpty());

    TSExpression* found = nullptr;
    EXPECT_TRUE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprMul>, &found));
    EXPECT_EQ(found, product.get());
    EXPECT_TRUE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprNumber>, &found));
    EXPECT_EQ(found, one.get());
    EXPECT_TRUE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprOperation>, &found));
    EXPECT_EQ(found, tree.get());
    found = nullptr;
    EXPECT_FALSE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprConcat>, &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprAdd>));

    EXPECT_TRUE(same(tree->allExpressions(), {tree.get()}));
}

TEST(ExprOperation, ReplaceExpressionSharesWhatDidNotChange)
{
    const Ref<TSExpression> two = num(2), three = num(3);
    const Ref<TSExpression> product = op<TSExprMul>(two, three);
    const Ref<TSExpression> tree = op<TSExprGreaterThan>(product, num(4));
    const Ref<TSExpression> nine = num(9);

    const Ref<TSExpression> rewritten = tree->replaceExpression(three.get(), nine.get());
    ASSERT_NE(rewritten.get(), tree.get());
    auto* comparison = dynamic_cast<TSExprGreaterThan*>(rewritten.get());
    ASSERT_NE(comparison, nullptr);
    EXPECT_EQ(comparison->rightExpression(), static_cast<TSExprOperation*>(tree.get())->rightExpression());
    EXPECT_NE(dynamic_cast<TSExprMul*>(comparison->leftExpression()), nullptr);
    EXPECT_EQ(rewritten->descriptionWithLocale(internalLocale()), "2*9>4");
    EXPECT_EQ(tree->descriptionWithLocale(internalLocale()), "2*3>4") << "the receiver is never changed";

    EXPECT_EQ(tree->replaceExpression(nine.get(), three.get()).get(), tree.get());
    EXPECT_EQ(tree->replaceExpression(tree.get(), nine.get()).get(), nine.get());
}

TEST(ExprOperation, ArchivesBothOperands)
{
    RoundTrip read;
    const Ref<TSExpression> tree = op<TSExprLessThanOrEqual>(op<TSExprConcat>(text("a"), num(1)), makeRef<TSExprMinus>(num(2).get()));
    auto* copy = read.of<TSExprLessThanOrEqual>(tree.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->descriptionWithLocale(internalLocale()), "a&1<=-2");
    EXPECT_EQ(valueOf(copy), "FALSE");
    EXPECT_EQ(copy->archiveClassChain(), QStringList({"TSExprLessThanOrEqual", "TSExprComparison", "TSExprOperation", "TSExpression", "NSObject"}));
    EXPECT_EQ(op<TSExprPow>(num(1), num(2))->archiveClassChain(), QStringList({"TSExprPow", "TSExprOperation", "TSExpression", "NSObject"}));

    auto* criterion = read.of<TSExprGreaterThan>(op<TSExprGreaterThan>(nullptr, num(5)).get());
    ASSERT_NE(criterion, nullptr);
    EXPECT_EQ(criterion->leftExpression(), TSExprNone::noneExpression());
    EXPECT_EQ(criterion->compare(num(6).get()), 0);
}

// A crafted archive whose operation holds itself is refused instead of building a cycle.
TEST(ExprOperation, ArchiveHoldingItselfIsRefused)
{
    auto loop = makeRef<TSExprAdd>(num(1).get(), num(2).get());
    loop->setLeftExpression(loop.get());
    const QByteArray data = KeyedArchiver::archivedData(loop.get());
    loop->setLeftExpression(nullptr);

    std::unique_ptr<KeyedUnarchiver> reader;
    try {
        KeyedUnarchiver::unarchiveRoot(data, &reader);
        ADD_FAILURE() << "the archive was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), KeyedUnarchiver::ExceptionName);
    }
}
