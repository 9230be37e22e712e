#include "TSFunctionTestSupport.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "ObjectVariant.h"
#include "StringTable.h"
#include "TSDateFunctions.h"
#include "TSExprBoolean.h"
#include "TSExprComparison.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprQuote.h"
#include "TSExprString.h"
#include "TSFuncConcatenate.h"
#include "TSFuncIf.h"
#include "TSFuncSum.h"
#include "TSFunctionRegistry.h"
#include "TSMathFunctions.h"

#include <algorithm>

using namespace functiontest;

namespace {

Ref<TSExpression> number(double value)
{
    return TSExprNumber::numberWithDouble(value);
}

Ref<TSExpression> text(const QString& value)
{
    return TSExprString::stringWithString(value);
}

// The error text a call raises, or "none".
template <typename Call>
std::string raised(Call call)
{
    try {
        call();
    } catch (const Exception& exception) {
        TSExprError* error = TSExprError::errorFromException(exception);
        return error ? error->errorString().toStdString() : exception.name().toStdString();
    }
    return "none";
}

} // namespace

TEST(TSFunctionBase, EveryRegisteredClassDeclaresItsRegistryEntry)
{
    int registered = 0;
    for (const TSFunctionClass* function : TSFunctionRegistry::builtinFunctions()) {
        if (!function->isRegistered())
            continue;
        ++registered;
        Ref<TSExpression> call = function->factory()(makeRef<TSExprList>().get());
        auto* node = dynamic_cast<TSFunction*>(call.get());
        ASSERT_NE(node, nullptr) << function->className().toStdString();
        EXPECT_EQ(node->functionIntName(), function->intName());
        EXPECT_EQ(node->archiveClassName(), function->className());
        EXPECT_TRUE(KeyedUnarchiver::isRegistered(function->className()));
    }
    EXPECT_GE(registered, 43);
    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncSum")->parameterDescriptions(), TSFuncSum::parameterDescriptions());
    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncPI")->parameterDescriptions(), nullptr);
    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncSum")->validator(), nullptr);
    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncPI")->validator(), nullptr);
    EXPECT_NE(TSFunctionRegistry::functionWithClassName("TSFuncIf")->validator(), nullptr);
}

template <typename... Classes>
void expectRegistryCategories()
{
    for (auto [name, category] : {std::pair{Classes::className(), Classes::functionCategory()}...}) {
        const TSFunctionClass* entry = TSFunctionRegistry::functionWithClassName(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        EXPECT_EQ(entry->functionCategory(), category) << name.toStdString();
        EXPECT_TRUE(entry->isRegistered()) << name.toStdString();
    }
}

TEST(TSFunctionBase, ClassCategoriesAreThoseOfTheRegistry)
{
    expectRegistryCategories<TSFuncAbs, TSFuncACos, TSFuncACosH, TSFuncASin, TSFuncASinH, TSFuncATan, TSFuncATan2,
                             TSFuncATanH, TSFuncCos, TSFuncCosH, TSFuncDegrees, TSFuncEven, TSFuncInt, TSFuncLn,
                             TSFuncLog10, TSFuncMod, TSFuncOdd, TSFuncPI, TSFuncPower, TSFuncRadians, TSFuncRound,
                             TSFuncRounddown, TSFuncRoundup, TSFuncSign, TSFuncSin, TSFuncSinH, TSFuncSqrt, TSFuncTan,
                             TSFuncTanH, TSFuncSum, TSFuncConcatenate, TSFuncIf, TSFuncDate, TSFuncTime, TSFuncNow,
                             TSFuncToday, TSFuncDay, TSFuncMonth, TSFuncYear, TSFuncHour, TSFuncMinute, TSFuncSecond,
                             TSFuncWeekday>();
}

TEST(TSFunctionBase, CategoriesAndDescriptions)
{
    EXPECT_EQ(TSFunction::functionCategory(), 0);
    EXPECT_EQ(TSFuncSum::functionCategory(), 0x1);
    EXPECT_EQ(TSFuncConcatenate::functionCategory(), 0x40);
    EXPECT_EQ(TSFuncIf::functionCategory(), 0x80);
    EXPECT_EQ(TSFuncDate::functionCategory(), 0x10);
    EXPECT_EQ(TSFuncBoolean::functionCategory(), 0);
    EXPECT_EQ(TSFuncInformation::functionCategory(), 0x200);
    // A mask of 0x30 finds date and time functions alike, NOW once.
    int found = 0;
    for (int category : {TSFuncDate::functionCategory(), TSFuncTime::functionCategory(), TSFuncNow::functionCategory(), TSFuncSum::functionCategory()})
        found += (category & 0x30) ? 1 : 0;
    EXPECT_EQ(found, 3);

    const TSParameterDescriptions* sum = TSFuncSum::parameterDescriptions();
    ASSERT_EQ(sum->size(), 1);
    EXPECT_TRUE(sum->at(0).isArbitrary());
    EXPECT_FALSE(sum->at(0).isOptional());
    const TSParameterDescriptions* ifs = TSFuncIf::parameterDescriptions();
    ASSERT_EQ(ifs->size(), 3);
    EXPECT_EQ(ifs->at(0).type(), TSParameterDescription::Logical);
    EXPECT_EQ(ifs->at(2).name(), "else");
    EXPECT_FALSE(ifs->at(2).isOptional());
    EXPECT_TRUE(TSFuncWeekday::parameterDescriptions()->at(1).isOptional());
    EXPECT_EQ(TSFuncNow::parameterDescriptions(), nullptr);
}

TEST(TSFunctionBase, FormulaTexts)
{
    Ref<TSFuncPI> pi = makeRef<TSFuncPI>();
    EXPECT_EQ(pi->descriptionWithLocale(TSLocale::internalLocale()), "PI()");
    EXPECT_FALSE(pi->isTransient());
    EXPECT_FALSE(pi->needUpdate());
    EXPECT_FALSE(pi->containsReference());
    EXPECT_TRUE(pi->getAllExpressions().isEmpty());

    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(listOf({number(1).get(), number(2.5).get()}).get());
    EXPECT_EQ(sum->descriptionWithLocale(TSLocale::internalLocale()), "SUM(1;2.5)");
    EXPECT_EQ(sum->descriptionWithLocale(QVariantMap()), sum->descriptionWithLocale(TSLocale::internalLocale()));
    // The locale allows translation, the process-wide switch is off: the internal name.
    QVariantMap translating = TSLocale::internalLocale();
    translating.insert(TSLocalizeFunctions, QStringLiteral("YES"));
    ASSERT_FALSE(TSLocale::localizeFunctions());
    EXPECT_EQ(sum->descriptionWithLocale(translating), "SUM(1;2.5)");
    // Both on, and no entry in the "Functions" table: still the internal name.
    StringTable::setLanguageForTesting("de");
    TSLocale::setLocalizeFunctions(true);
    EXPECT_EQ(sum->descriptionWithLocale(translating), "SUM(1;2.5)");
    EXPECT_EQ(TSFunction::functionNameWithLocale("TRUE", translating), "WAHR");
    EXPECT_EQ(TSFunction::functionNameWithLocale("TRUE", TSLocale::internalLocale()), "TRUE");
    TSLocale::setLocalizeFunctions(false);
    StringTable::setLanguageForTesting(QString());
    TSExprBoolean::setTrueStringValue("TRUE");
    TSExprBoolean::setFalseStringValue("FALSE");
    const QString spoken = sum->descriptionWithLocale(TSLocale::universalAccessLocale());
    EXPECT_TRUE(spoken.startsWith(" function SUM(")) << spoken.toStdString();
    EXPECT_TRUE(spoken.endsWith(")"));
    EXPECT_EQ(makeRef<TSFuncNow>()->descriptionWithLocale(TSLocale::universalAccessLocale()), " function NOW()");

    Ref<TSFuncNow> now = makeRef<TSFuncNow>();
    Ref<TSFuncAbs> volatileArgument = makeRef<TSFuncAbs>(listOf({now.get()}).get());
    EXPECT_TRUE(volatileArgument->isTransient());
}

TEST(TSFunctionBase, TreeQueriesRewritesAndArchives)
{
    Ref<TSExpression> one = number(1);
    Ref<TSFuncAbs> inner = makeRef<TSFuncAbs>(listOf({one.get()}).get());
    Ref<TSFuncSum> sum = makeRef<TSFuncSum>(listOf({inner.get(), number(2).get()}).get());

    const QList<Ref<TSExpression>> functions = sum->expressionsKindOfClass(expressionKindOfClass<TSFunction>);
    ASSERT_EQ(functions.size(), 2);
    EXPECT_EQ(functions[0].get(), sum.get());
    EXPECT_EQ(functions[1].get(), inner.get());
    TSExpression* found = nullptr;
    EXPECT_TRUE(sum->containsExpressionKindOfClass(expressionKindOfClass<TSExprNumber>, &found));
    EXPECT_EQ(found, one.get());
    // A function argument counts as one value.
    EXPECT_EQ(sum->getAllExpressions().size(), 2);
    EXPECT_EQ(sum->allExpressions().size(), 1);

    Ref<TSExpression> rewritten = sum->replaceExpression(one.get(), number(-5).get());
    ASSERT_NE(rewritten.get(), sum.get());
    EXPECT_EQ(rewritten->archiveClassName(), "TSFuncSum");
    EXPECT_EQ(rewritten->doubleValue(), 7.0);
    EXPECT_EQ(sum->doubleValue(), 3.0);
    EXPECT_EQ(sum->replaceExpression(number(9).get(), one.get()).get(), sum.get());

    Ref<TSExpression> decoded(dynamic_cast<TSExpression*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(sum.get()))));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->archiveClassName(), "TSFuncSum");
    EXPECT_EQ(decoded->descriptionWithLocale(TSLocale::internalLocale()), "SUM(ABS(1);2)");
    Ref<TSFuncPI> pi = makeRef<TSFuncPI>();
    Ref<TSExpression> decodedPi(dynamic_cast<TSExpression*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(pi.get()))));
    ASSERT_TRUE(decodedPi);
    EXPECT_EQ(decodedPi->descriptionWithLocale(TSLocale::internalLocale()), "PI()");
    EXPECT_EQ(dynamic_cast<TSFunction*>(decodedPi.get())->parameter(), nullptr);
}

TEST(TSFunctionBase, Validators)
{
    FunctionSheet book;
    TSCell* textCell = book.enter("abc", 0, 0);
    TSCell* zeroCell = book.enter("0", 0, 1);
    book.enter("=1/0", 0, 2);
    Ref<TSExpression> emptyCell = Ref<TSExpression>(book.store(TSExprString::stringWithString("x").get(), 0, 3));
    book.sheet()->setCellExpression(nullptr, 0, 3, false);
    ASSERT_TRUE(emptyCell->isEmpty());

    Ref<TSFuncSum> f = makeRef<TSFuncSum>(listOf({TSExprBoolean::booleanTrue(), emptyCell.get(), number(0).get(), text("a").get(),
                                                  textCell, number(0.5).get(), number(2.9).get(), number(3).get(),
                                                  book.sheet()->cellAtColumnIndex(0, 2), zeroCell})
                                               .get());
    for (int i : {0, 1, 2})
        EXPECT_EQ(raised([&] { f->checkForNumberAtIndex(i); }), "none") << i;
    EXPECT_EQ(raised([&] { f->checkForNumberAtIndex(3); }), "#VALUE!");
    EXPECT_EQ(raised([&] { f->checkForNumberAtIndex(4); }), "#VALUE!");
    EXPECT_EQ(raised([&] { f->checkForNumberNotZeroIndex(2); }), "#NUM!");
    EXPECT_EQ(raised([&] { f->checkForNumberNotZeroIndex(9); }), "#NUM!");
    EXPECT_EQ(raised([&] { f->checkForNumberNotZeroIndex(1); }), "#NUM!");
    EXPECT_EQ(raised([&] { f->checkForValidNumberAtIndex(6, 1, 2); }), "none");
    EXPECT_EQ(raised([&] { f->checkForValidNumberAtIndex(5, 1, 2); }), "#NUM!");
    EXPECT_EQ(raised([&] { f->checkForValidNumberAtIndex(7, 1, 2); }), "#NUM!");
    EXPECT_EQ(raised([&] { f->checkForMatrixAtIndex(2); }), "#VALUE!");
    // A cell showing an error passes the text check and raises on its number.
    EXPECT_EQ(raised([&] { f->checkForNumberAtIndex(8); }), "none");
    EXPECT_EQ(raised([&] { f->checkForNumberNotZeroIndex(8); }), "#DIV/0!");
    EXPECT_EQ(raised([&] { f->expressionAtIndex(10); }), "NSRangeException");
    EXPECT_EQ(raised([&] { makeRef<TSFuncPI>()->expressionAtIndex(0); }), "NSRangeException");

    // The raised error names the function and the argument.
    try {
        f->checkForNumberAtIndex(3);
        FAIL();
    } catch (const Exception& exception) {
        TSExprError* error = TSExprError::errorFromException(exception);
        ASSERT_TRUE(error);
        const QVariantMap info = error->userInfo();
        EXPECT_EQ(info.value("class").toString(), "TSFuncSum");
        EXPECT_EQ(info.value("index").toInt(), 3);
        EXPECT_EQ(variantObject<TSExpression>(info.value("parameter")), f->expressionAtIndex(3));
        EXPECT_EQ(variantObject<TSExpression>(info.value("object")), f.get());
    }

    // Numbers of arguments: text is 0 without error, an error cell raises (mended).
    EXPECT_EQ(f->doubleValueAtIndex(3), 0.0);
    EXPECT_EQ(f->doubleValueAtIndex(1), 0.0);
    EXPECT_EQ(f->doubleValueAtIndex(6), 2.9);
    EXPECT_EQ(raised([&] { f->doubleValueAtIndex(8); }), "#DIV/0!");
}

TEST(TSFunctionBase, FlattenedArguments)
{
    FunctionSheet book;
    book.enter("1", 0, 0);
    book.enter("TRUE", 0, 1);
    book.enter("abc", 0, 2);
    book.store(TSExprString::stringWithString("x").get(), 0, 3);
    book.sheet()->setCellExpression(nullptr, 0, 3, false);
    book.enter("12", 0, 4);
    QList<Ref<TSCell>> cells;
    for (int row = 0; row < 5; ++row)
        cells.append(Ref<TSCell>(book.sheet()->cellAtColumnIndex(0, row)));
    Ref<TestRange> range = makeRef<TestRange>(cells, 1);
    Ref<TestRange> numberAndEmpty = makeRef<TestRange>(QList<Ref<TSCell>>{cells[0], cells[3]}, 1);
    Ref<TestRange> withText = makeRef<TestRange>(QList<Ref<TSCell>>{cells[0], cells[3], cells[2]}, 1);
    Ref<TSFuncSum> f = makeRef<TSFuncSum>(listOf({range.get(), withText.get(), numberAndEmpty.get()}).get());

    const QList<Ref<TSExpression>> numbers = f->numberExpressionsAtIndex(0);
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(numbers[0].get(), cells[0].get());
    EXPECT_EQ(numbers[1].get(), cells[3].get());
    EXPECT_EQ(numbers[2].get(), cells[4].get());

    EXPECT_EQ(raised([&] { f->doubleValuesAtIndex(1, true, false); }), "#VALUE!");
    EXPECT_EQ(f->doubleValuesAtIndex(1, true, true), QList<double>{1.0});
    EXPECT_EQ(f->doubleValuesAtIndex(2, false, true), (QList<double>{1.0, 0.0}));

    // mended: an error among the values is never left out.
    book.enter("=1/0", 0, 2);
    EXPECT_EQ(raised([&] { f->doubleValuesAtIndex(1, true, true); }), "#DIV/0!");

    Ref<TSExpressionMatrix> grid = f->expressionMatrixAtIndex(0);
    EXPECT_EQ(grid->size().height, 5);
    Ref<TSFuncSum> single = makeRef<TSFuncSum>(listOf({number(4).get()}).get());
    Ref<TSExpressionMatrix> one = single->expressionMatrixAtIndex(0);
    EXPECT_EQ(one->size().width, 1);
    EXPECT_EQ(one->size().height, 1);
    EXPECT_EQ(one->expressionAtX(0, 0), single->expressionAtIndex(0));
}

TEST(TSFunctionBase, ArgumentsAsText)
{
    FunctionSheet book;
    QVariantMap comma = TSLocale::internalLocale();
    comma.insert(NSDecimalSeparator, QStringLiteral(","));
    book.document()->setLocale(comma);
    TSCell* cell = book.enter("1.5", 0, 0);
    ASSERT_TRUE(cell);
    Ref<TSFuncAbs> inner = makeRef<TSFuncAbs>(listOf({number(2.5).get()}).get());
    Ref<TSFuncSum> f = makeRef<TSFuncSum>(listOf({cell, TSExprBoolean::booleanTrue(), inner.get(), text("t").get(), TSExprBoolean::booleanFalse()}).get());
    EXPECT_EQ(f->stringValueAtIndex(0, QString()), "1.5");
    EXPECT_EQ(f->stringValueAtIndex(1, QString()), "TRUE");
    EXPECT_EQ(f->stringValueAtIndex(2, QString()), TSExprNumber::descriptionWithLocale(TSLocale::defaultLocale(), 2.5));
    EXPECT_EQ(f->stringValueAtIndex(3, QString()), "t");
}

TEST(TSFunctionBase, CriteriaAreReadAsLiteralsOnce)
{
    FunctionSheet book;
    Ref<TSExprQuote> atLeastTen = TSExprQuote::wrapperForExpression(text(">=10").get());
    Ref<TSFuncSum> f = makeRef<TSFuncSum>(listOf({atLeastTen.get(), text("10").get(), text("TRUE").get(), text("A1").get(),
                                                  text("1+2").get(), number(5).get(), text("<>abc").get(), text("SUM(1)").get()})
                                               .get());
    book.store(f.get(), 5, 5);
    const int cellsBefore = int(book.sheet()->cellAtColumnIndex(0, 0) != nullptr);

    Ref<TSExpression> comparison = f->criteriaAtIndex(0);
    auto* greater = dynamic_cast<TSExprGreaterThanOrEqual*>(comparison.get());
    ASSERT_NE(greater, nullptr);
    EXPECT_EQ(greater->compare(number(10).get()), 0);
    EXPECT_EQ(greater->compare(number(9).get()), -1);
    EXPECT_EQ(f->criteriaAtIndex(0).get(), comparison.get()) << "a text is read once";

    Ref<TSExpression> ten = f->criteriaAtIndex(1);
    ASSERT_TRUE(dynamic_cast<TSExprNumber*>(ten.get()));
    EXPECT_EQ(ten->doubleValue(), 10.0);
    EXPECT_TRUE(dynamic_cast<TSExprBoolean*>(f->criteriaAtIndex(2).get()));
    // A reference, an operation and a call stay the text: nothing is bound or created.
    EXPECT_EQ(f->criteriaAtIndex(3).get(), f->expressionAtIndex(3));
    EXPECT_EQ(f->criteriaAtIndex(4).get(), f->expressionAtIndex(4));
    EXPECT_EQ(f->criteriaAtIndex(7).get(), f->expressionAtIndex(7));
    EXPECT_EQ(f->criteriaAtIndex(5).get(), f->expressionAtIndex(5));
    EXPECT_EQ(int(book.sheet()->cellAtColumnIndex(0, 0) != nullptr), cellsBefore);
    Ref<TSExpression> notAbc = f->criteriaAtIndex(6);
    ASSERT_TRUE(dynamic_cast<TSExprNotEqual*>(notAbc.get()));
    EXPECT_EQ(notAbc->compare(text("ABC").get()), -1);
    EXPECT_EQ(notAbc->compare(text("abd").get()), 0);
}

TEST(TSFunctionBase, Comparators)
{
    QList<Ref<TSExpression>> values{number(3), number(1), number(2)};
    auto sorted = [&](int (*comparator)(const TSExpression*, const TSExpression*, void*)) {
        QList<Ref<TSExpression>> copy = values;
        std::stable_sort(copy.begin(), copy.end(), [&](const Ref<TSExpression>& a, const Ref<TSExpression>& b) {
            return comparator(a.get(), b.get(), nullptr) < 0;
        });
        QList<double> result;
        for (const Ref<TSExpression>& value : copy)
            result.append(value->doubleValue());
        return result;
    };
    EXPECT_EQ(sorted(ascendingSort), (QList<double>{1, 2, 3}));
    EXPECT_EQ(sorted(descendingSort), (QList<double>{3, 2, 1}));
    EXPECT_EQ(descendingSort(number(1).get(), number(2).get(), nullptr), 1);
}
