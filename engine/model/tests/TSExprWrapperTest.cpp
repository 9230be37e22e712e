#include "ExpressionTestSupport.h"

#include "TSDateSerial.h"
#include "TSExprComparison.h"
#include "TSExprDate.h"
#include "TSExprOperation.h"
#include "TSExprQuote.h"
#include "TSExprWrapper.h"

#include <cmath>

using namespace modeltest;

namespace {

template <typename T>
Ref<TSExpression> wrap(const Ref<TSExpression>& child)
{
    return makeRef<T>(child.get());
}

Ref<TSExpression> add(const Ref<TSExpression>& left, const Ref<TSExpression>& right)
{
    return makeRef<TSExprAdd>(left.get(), right.get());
}

// A text as a formula holds it between quotes: every quote inside written twice.
Ref<TSExprQuote> quoted(const QString& typed)
{
    return makeRef<TSExprQuote>(text(typed).get());
}

QString serialText(const QDateTime& date, double offset = TSDocument::DefaultDateOffset)
{
    return QString::number(doubleValueWithDateOffset(date, offset), 'g', 17);
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(ExprWrapper, ValuesOfTheKinds)
{
    const Ref<TSExpression> zero = num(0);
    const double negatedZero = wrap<TSExprMinus>(zero)->doubleValue();
    EXPECT_EQ(negatedZero, 0.0);
    EXPECT_TRUE(std::signbit(negatedZero)) << "-(0) is -0.0";
    EXPECT_TRUE(std::signbit(wrap<TSExprPercent>(num(-0.0))->doubleValue())) << "a zero percentage is returned as it is";

    struct Case {
        const char* what;
        Ref<TSExpression> node;
        const char* value;
    };
    const Case cases[] = {
        {"-5", wrap<TSExprMinus>(num(5)), "-5"},
        {"--5", wrap<TSExprMinus>(wrap<TSExprBracket>(wrap<TSExprMinus>(num(5)))), "5"},
        {"+5", wrap<TSExprPlus>(num(5)), "5"},
        {"50%", wrap<TSExprPercent>(num(50)), "0.5"},
        {"0%", wrap<TSExprPercent>(num(0)), "0"},
        {"(1+2)", wrap<TSExprBracket>(add(num(1), num(2))), "3"},
        {"plain wrapper", wrap<TSExprWrapper>(num(7)), "7"},
        {"-(1<2) is a boolean that reads as -1", add(wrap<TSExprMinus>(makeRef<TSExprLessThan>(num(1).get(), num(2).get())), num(0)), "-1"},
        {"-error", wrap<TSExprMinus>(Ref<TSExpression>(TSExprNullError::sharedInstance())), "#NULL!"},
        {"-text in arithmetic", add(wrap<TSExprMinus>(text("a")), num(1)), "#VALUE!"},
        {"50% in arithmetic", add(wrap<TSExprPercent>(num(50)), num(1)), "1.5"},
        {"missing child", add(wrap<TSExprMinus>(nullptr), num(1)), "#VALUE!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(valueOf(c.node.get()), c.value);
    }

    // A wrapper asks its child what kind of value it is.
    const Ref<TSExpression> date = TSExprDate::dateWithCalendarDate(utc(2007, 1, 2));
    EXPECT_TRUE(wrap<TSExprBracket>(date)->isDate());
    EXPECT_EQ(wrap<TSExprBracket>(date)->dateValue(), utc(2007, 1, 2));
    EXPECT_EQ(wrap<TSExprPercent>(date)->dateValue(), utc(2007, 1, 2)) << "a percent node keeps its child's date";
    EXPECT_EQ(wrap<TSExprMinus>(date)->dateValue(), dateWithDouble(-date->doubleValue(), TSDocument::DefaultDateOffset));
    EXPECT_TRUE(wrap<TSExprPlus>(text("a"))->isString());
    EXPECT_EQ(wrap<TSExprPlus>(text("a"))->stringValueWithLocaleIdentifier(QString()), "a");
    EXPECT_TRUE(wrap<TSExprBracket>(Ref<TSExpression>(TSExprBoolean::booleanTrue()))->isBoolean());
}

TEST(ExprWrapper, PrintsPerLocale)
{
    const QVariantMap internal = internalLocale();
    const QVariantMap spoken = TSLocale::universalAccessLocale();
    expectPrinted({
        {wrap<TSExprBracket>(add(num(1), num(2))), internal, "(1+2)"},
        {wrap<TSExprBracket>(add(num(1), num(2))), spoken, "left parenthesis 1 plus 2 right parenthesis"},
        {wrap<TSExprMinus>(num(5)), internal, "-5"},
        {wrap<TSExprMinus>(num(5)), spoken, "minus 5"},
        {wrap<TSExprPlus>(num(5)), internal, "+5"},
        {wrap<TSExprPlus>(num(5)), spoken, "plus 5"},
        {wrap<TSExprPercent>(num(50)), internal, "50%"},
        {wrap<TSExprPercent>(num(50)), spoken, "50%"},
        {wrap<TSExprPercent>(num(2.5)), germanLocale(), "2,5%"},
        {wrap<TSExprMinus>(wrap<TSExprPercent>(num(50))), internal, "-50%"},
        {quoted("a\"\"b"), internal, "\"a\"\"b\""},
        {quoted("a\"\"b"), spoken, "quote a\"\"b quote"},
        {quoted(""), internal, "\"\""},
        {wrap<TSExprWrapper>(num(5)), internal, "5"},
        {wrap<TSExprWrapper>(num(5)), spoken, "5"},
        {wrap<TSExprBracket>(nullptr), internal, "()"},
    });

    EXPECT_EQ(makeRef<TSExprBracket>()->wrapString(), "()");
    EXPECT_EQ(makeRef<TSExprMinus>()->wrapString(), "-");
    EXPECT_EQ(makeRef<TSExprPlus>()->wrapString(), "+");
    EXPECT_EQ(makeRef<TSExprPercent>()->wrapString(), " %");
    EXPECT_EQ(makeRef<TSExprQuote>()->wrapString(), "\"\"");
    EXPECT_TRUE(makeRef<TSExprWrapper>()->wrapString().isNull());
}

TEST(ExprWrapper, EditorTextOfPercentHasNoEqualsSign)
{
    Workbook german(germanLocale());
    const Ref<TSExpression> percent = wrap<TSExprPercent>(num(2.5));
    percent->setSheet(german.sheet.get());
    EXPECT_EQ(percent->content(), "2,5%");
    EXPECT_EQ(wrap<TSExprMinus>(num(5))->content(), "=-5");
    EXPECT_EQ(wrap<TSExprBracket>(add(num(1), num(2)))->content(), "=(1+2)");
    EXPECT_EQ(quoted("a")->content(), "=\"a\"");
}

// Quoted text used as another kind of value is read as a literal of the workbook's locale,
// never as a formula.
TEST(ExprWrapper, QuotedTextReadsAsALiteral)
{
    struct Case {
        const char* typed;
        bool isNumber;
        QString number; // doubleValue, or the error it raises
        bool isBoolean;
    };
    const Case cases[] = {
        {"12", true, "12", false},
        {"-1.5", true, "-1.5", false},
        {" 12 ", true, "12", false},
        {"50%", true, "0.5", false},
        {"1,234.5", true, "1234.5", false},
        {"1.5e3", true, "1500", false},
        {"=12", true, "12", false},
        {"1/2/2007", true, serialText(utc(2007, 1, 2)), false},
        {"1/2/2007 10:30", true, serialText(utc(2007, 1, 2, 10, 30)), false},
        {"10:30", true, "0.4375", false},
        {"TRUE", false, "#VALUE!", true},
        {"false", false, "#VALUE!", true},
        {"=Z999", false, "#VALUE!", false},
        {"=1+1", false, "#VALUE!", false},
        {"=TRUE", false, "#VALUE!", false},
        {"abc", false, "#VALUE!", false},
        {"12abc", false, "#VALUE!", false},
        {"12 apples", false, "#VALUE!", false},
        {"#DIV/0!", false, "#VALUE!", false},
        {"'12", false, "#VALUE!", false},
        {"", false, "#VALUE!", false},
    };
    Workbook book;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Ref<TSExprQuote> quote = quoted(c.typed);
        quote->setSheet(book.sheet.get());
        EXPECT_TRUE(quote->isString());
        EXPECT_EQ(quote->stringValueWithLocaleIdentifier(QString()), c.typed);
        EXPECT_EQ(quote->isNumber(), c.isNumber);
        const QString number = errorOf([&] { quote->doubleValue(); });
        EXPECT_EQ(number.isEmpty() ? QString::number(quote->doubleValue(), 'g', 17) : number, c.number);
        EXPECT_EQ(quote->isBoolean(), c.isBoolean);
    }

    // In arithmetic, a date counts as its serial day number.
    EXPECT_EQ(valueOf(add(quoted("1/2/2007"), num(1)).get()), serialText(utc(2007, 1, 3)));
    EXPECT_EQ(valueOf(add(quoted("12"), num(1)).get()), "13");
    EXPECT_EQ(valueOf(makeRef<TSExprMul>(quoted("abc").get(), num(2).get()).get()), "#VALUE!");

    const Ref<TSExprQuote> truth = quoted("true");
    EXPECT_TRUE(truth->booleanValue());
    EXPECT_FALSE(quoted("FALSE")->booleanValue());
    EXPECT_EQ(errorOf([&] { quoted("abc")->booleanValue(); }), "#VALUE!");
    EXPECT_EQ(quoted("1/2/2007")->dateValue(), utc(2007, 1, 2));
}

TEST(ExprWrapper, QuotedTextFollowsTheWorkbooksLocaleAndDateOffset)
{
    Workbook german(germanLocale());
    auto inGerman = [&](const char* typed) {
        Ref<TSExprQuote> quote = quoted(typed);
        quote->setSheet(german.sheet.get());
        return valueOf(add(quote, num(0)).get());
    };
    EXPECT_EQ(inGerman("1,5"), "1.5");
    EXPECT_EQ(inGerman("1.234,5"), "1234.5");
    EXPECT_EQ(inGerman("15.1.2007"), serialText(utc(2007, 1, 15)));
    EXPECT_EQ(inGerman("1.5"), serialText(utc(QDate::currentDate().year(), 5, 1))) << "day and month of this year";
    EXPECT_EQ(inGerman("1/2/2007"), serialText(utc(2007, 2, 1))) << "any character separates the fields";

    // Truth values in the workbook's words.
    TSExprBoolean::setTrueStringValue("WAHR");
    Ref<TSExprQuote> wahr = quoted("wahr");
    wahr->setSheet(german.sheet.get());
    EXPECT_TRUE(wahr->isBoolean());
    EXPECT_TRUE(wahr->booleanValue());
    TSExprBoolean::setTrueStringValue("TRUE");

    Workbook zeroOffset;
    zeroOffset.setDateOffset(0.0);
    Ref<TSExprQuote> date = quoted("1/2/2001");
    date->setSheet(zeroOffset.sheet.get());
    EXPECT_EQ(date->doubleValue(), 1.0);
}

TEST(ExprWrapper, QuotedTextUnescapesDoubledQuotes)
{
    const Ref<TSExprQuote> quote = quoted("say \"\"hi\"\"");
    EXPECT_EQ(quote->stringValueWithLocaleIdentifier(QString()), "say \"hi\"");
    EXPECT_EQ(quote->descriptionWithLocale(internalLocale()), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(valueOf(makeRef<TSExprConcat>(quote.get(), text("!").get()).get()), "\"say \"hi\"!\"");
    EXPECT_EQ(quoted("plain")->stringValueWithLocaleIdentifier(QString()), "plain");

    // Around a node that is not text, a quote answers as its child.
    const Ref<TSExprQuote> number = makeRef<TSExprQuote>(num(5).get());
    EXPECT_TRUE(number->isNumber());
    EXPECT_FALSE(number->isBoolean());
    EXPECT_EQ(number->doubleValue(), 5.0);
}

TEST(ExprWrapper, AppliesElementByElementOverMatrices)
{
    const Ref<TSExpression> row = makeRef<TestMatrix>(3, 1, std::initializer_list<double>{1, 2, 3});
    const Ref<TSExpression> negated = wrap<TSExprMinus>(row);
    EXPECT_TRUE(negated->isMatrix());
    EXPECT_EQ(negated->matrixSize(), (_TSSize{3, 1}));
    EXPECT_EQ(matrixValues(negated.get()), QStringList({"-1", "-2", "-3"}));
    EXPECT_NE(dynamic_cast<TSExprMinus*>(negated->expressionAtMatrixX(2, 0).get()), nullptr);
    EXPECT_EQ(matrixValues(wrap<TSExprPercent>(row).get()), QStringList({"0.01", "0.02", "0.029999999999999999"}));
    EXPECT_EQ(matrixValues(wrap<TSExprBracket>(add(row, num(1))).get()), QStringList({"2", "3", "4"}));
    EXPECT_EQ(matrixValues(add(wrap<TSExprMinus>(row), row).get()), QStringList({"0", "0", "0"}));
    EXPECT_FALSE(wrap<TSExprMinus>(num(1))->isMatrix());
    EXPECT_EQ(wrap<TSExprMinus>(num(1))->expressionMatrix(), nullptr);
}

TEST(ExprWrapper, ForwardsToItsChildAndSearchesItselfFirst)
{
    Probe::calls.clear();
    auto child = makeRef<Probe>("child", true, true, true);
    const Ref<TSExpression> minus = wrap<TSExprMinus>(child);
    EXPECT_TRUE(minus->isTransient());
    EXPECT_TRUE(minus->needUpdate());
    EXPECT_TRUE(minus->containsReference());
    EXPECT_FALSE(wrap<TSExprMinus>(num(1))->isTransient());

    Workbook book;
    auto cell = makeRef<StubCell>("A1");
    cell->setSheet(book.sheet.get());
    minus->setCell(cell.get());
    minus->addObserver(cell.get());
    minus->removeObserver(cell.get());
    EXPECT_EQ(Probe::calls, QStringList({"child cell", "child+observer", "child-observer"}));
    EXPECT_EQ(minus->sheet(), book.sheet.get());
    EXPECT_EQ(child->sheet(), book.sheet.get());

    const Ref<TSExpression> one = num(1);
    const Ref<TSExpression> bracket = wrap<TSExprBracket>(one);
    const Ref<TSExpression> tree = wrap<TSExprMinus>(bracket);
    const QList<Ref<TSExpression>> wrappers = tree->expressionsKindOfClass(expressionKindOfClass<TSExprWrapper>);
    ASSERT_EQ(wrappers.size(), 2);
    EXPECT_EQ(wrappers[0].get(), tree.get());
    EXPECT_EQ(wrappers[1].get(), bracket.get());
    TSExpression* found = nullptr;
    EXPECT_TRUE(tree->containsExpressionKindOfClass(expressionKindOfClass<TSExprNumber>, &found));
    EXPECT_EQ(found, one.get());
    EXPECT_TRUE(tree->expressionsKindOfClass(expressionKindOfClass<TSExprPercent>).isEmpty());

    const Ref<TSExpression> nine = num(9);
    const Ref<TSExpression> rewritten = tree->replaceExpression(one.get(), nine.get());
    EXPECT_NE(dynamic_cast<TSExprMinus*>(rewritten.get()), nullptr);
    EXPECT_EQ(rewritten->descriptionWithLocale(internalLocale()), "-(9)");
    EXPECT_EQ(tree->descriptionWithLocale(internalLocale()), "-(1)");
    EXPECT_EQ(tree->replaceExpression(nine.get(), one.get()).get(), tree.get());
}

TEST(ExprWrapper, ArchivesItsChild)
{
    RoundTrip read;
    auto* quote = read.of<TSExprQuote>(quoted("a\"\"b").get());
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->stringValueWithLocaleIdentifier(QString()), "a\"b");
    EXPECT_EQ(quote->archiveClassChain(), QStringList({"TSExprQuote", "TSExprWrapper", "TSExpression", "NSObject"}));

    auto* percent = read.of<TSExprPercent>(wrap<TSExprPercent>(num(50)).get());
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->doubleValue(), 0.5);
    EXPECT_EQ(makeRef<TSExprWrapper>()->archiveClassChain(), QStringList({"TSExprWrapper", "TSExpression", "NSObject"}));
}
