// The function table, the registration of function classes and the parsers per locale.

#include "TSParserTestSupport.h"

#include "Exception.h"
#include "StringTable.h"
#include "TSExprBoolean.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSFunctionClasses.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <gtest/gtest.h>

#include <QSet>
#include <map>
#include <thread>

using namespace parsertest;

namespace {

// A call node of a function class under test: prints its name and arguments.
class FakeCall : public TSExpression {
public:
    explicit FakeCall(TSExpression* parameter) : m_parameter(parameter) {}
    QString descriptionWithLocale(const QVariantMap& locale) const override
    {
        return "FAKE(" + (m_parameter ? m_parameter->descriptionWithLocale(locale) : QString()) + ")";
    }

private:
    Ref<TSExpression> m_parameter;
};

Ref<TSExpression> makeFakeCall(TSExpression* parameter)
{
    return makeRef<FakeCall>(parameter);
}

int argumentCount(TSExpression* parameter)
{
    auto* list = dynamic_cast<TSExprList*>(parameter);
    return list ? list->count() : 0;
}

bool acceptsTwo(TSExpression* parameter)
{
    return argumentCount(parameter) == 2;
}

bool raises(TSExpression*)
{
    throw Exception("Broken", "a check that fails");
}

// Runs with three functions taken out of use, and puts the built-in classes back when a
// test ends.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"TSFuncSum", "TSFuncIf", "TSFuncToday"})
            TSFunctionRegistry::unregisterFunction(name);
    }
    void TearDown() override { registerFunctionClasses(); }
    std::string call(TSParser& parser, const QString& text)
    {
        Ref<TSExpression> node = parser.parseExpression(text, nullptr, false, true);
        if (!node)
            return "nil";
        return (node->archiveClassName() + " " + node->descriptionWithLocale(TSLocale::internalLocale())).toStdString();
    }
};

} // namespace

TEST(TSFunctionRegistryTest, TheBuiltInTableInRegistrationOrder)
{
    const auto& functions = TSFunctionRegistry::builtinFunctions();
    ASSERT_EQ(functions.size(), 128u);
    EXPECT_EQ(functions.front()->intName().toStdString(), "ABS");
    EXPECT_EQ(functions.back()->intName().toStdString(), "ISTEXT");
    std::map<int, int> perCategory;
    QSet<QString> names, classes;
    for (const TSFunctionClass* function : functions) {
        ++perCategory[function->functionCategory()];
        names.insert(function->intName());
        classes.insert(function->className());
        EXPECT_EQ(function->intName(), function->intName().toUpper());
        EXPECT_TRUE(function->className().startsWith("TSFunc"));
    }
    EXPECT_EQ(names.size(), 128);
    EXPECT_EQ(classes.size(), 128);
    const std::map<int, int> expected{{0x1, 24}, {0x2, 16}, {0x4, 15}, {0x8, 5}, {0x10, 7}, {0x20, 5},
                                      {0x30, 1}, {0x40, 21}, {0x80, 6}, {0x100, 5}, {0x200, 9}, {0x400, 14}};
    EXPECT_EQ(perCategory, expected);

    const TSFunctionClass* vlookup = TSFunctionRegistry::functionWithIntName("VLOOKUP");
    ASSERT_TRUE(vlookup);
    EXPECT_EQ(vlookup->className().toStdString(), "TSFuncVLookUp");
    EXPECT_EQ(vlookup->functionCategory(), TSFunctionRegistry::MatrixAndLookup);
    EXPECT_EQ(TSFunctionRegistry::functionWithClassName("TSFuncNow")->functionCategory(), 0x30);
    EXPECT_FALSE(TSFunctionRegistry::functionWithClassName("TSFuncNothing"));
}

TEST(TSParserTest, EveryParserHasTheUpperCaseNames)
{
    for (const QVariantMap* locale : {&TSLocale::internalLocale(), &TSLocale::excelLocale(),
                                      &TSLocale::openDocumentLocale(), &TSLocale::defaultLocale()}) {
        TSParser parser(*locale);
        ASSERT_EQ(parser.functions().size(), 128);
        for (auto it = parser.functions().cbegin(); it != parser.functions().cend(); ++it) {
            EXPECT_EQ(it.key(), it.value()->intName());
            EXPECT_EQ(it.key(), it.key().toUpper());
        }
    }
}

TEST(TSParserTest, TranslatedNamesOnlyWhereTheDictionaryAllowsThem)
{
    StringTable::setLanguageForTesting("de");
    TSLocale::setLocalizeFunctions(true);
    TSParser translated(TSLocale::localeWithLocaleIdentifier("de_DE"));
    TSParser internal(TSLocale::internalLocale());
    TSLocale::setLocalizeFunctions(false);
    StringTable::setLanguageForTesting(QString());
    TSExprBoolean::setTrueStringValue("TRUE");
    TSExprBoolean::setFalseStringValue("FALSE");

    EXPECT_EQ(translated.functions().size(), 128);
    EXPECT_EQ(translated.functions().value("WAHR"), TSFunctionRegistry::functionWithIntName("TRUE"));
    EXPECT_FALSE(translated.functions().contains("TRUE"));
    EXPECT_TRUE(translated.functions().contains("SUM"));
    EXPECT_TRUE(internal.functions().contains("TRUE"));
    EXPECT_FALSE(internal.functions().contains("WAHR"));
}

TEST(TSParserTest, OneSharedParserPerLocaleIdentifier)
{
    TSParser* first = TSParser::parserWithLocaleIdentifier("de_DE");
    EXPECT_EQ(first, TSParser::parserWithLocaleIdentifier("de_DE"));
    EXPECT_NE(first, TSParser::parserWithLocaleIdentifier("en_US"));
    EXPECT_EQ(first->locale().value(TSLocaleType).toString().toStdString(), "de_DE");

    std::vector<TSParser*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = TSParser::parserWithLocaleIdentifier("fr_CH"); });
    for (std::thread& thread : threads)
        thread.join();
    for (TSParser* parser : seen)
        EXPECT_EQ(parser, seen.front());
}

TEST(TSParserTest, LocaleIsACopy)
{
    TSParser parser(TSLocale::internalLocale());
    QVariantMap locale = parser.locale();
    locale[NSDecimalSeparator] = ",";
    EXPECT_EQ(parser.locale().value(NSDecimalSeparator).toString().toStdString(), ".");
    EXPECT_EQ(parser.parseNumber("1.5")->doubleValue(), 1.5);
}

TEST_F(Registration, UnregisteredFunctionsParseAsNotAvailable)
{
    TSParser parser(TSLocale::internalLocale());
    EXPECT_EQ(call(parser, "SUM(1;2)"), "TSExprFuncNotAvailable SUM(1;2)");
    EXPECT_EQ(call(parser, "sum()"), "TSExprFuncNotAvailable SUM()");
    EXPECT_EQ(call(parser, "NOSUCH(1)"), "TSExprFuncNotAvailable NOSUCH(1)");
    Ref<TSExpression> node = parser.parseExpression("SUM(1)", nullptr, false, true);
    ASSERT_TRUE(node && node->isError());
    EXPECT_EQ(node->error()->errorString().toStdString(), "#NAME?");
}

TEST_F(Registration, RegisteredFactoriesBuildTheCalls)
{
    EXPECT_FALSE(TSFunctionRegistry::registerFunction("TSFuncNothing", makeFakeCall));
    EXPECT_FALSE(TSFunctionRegistry::registerFunction("TSFuncSum", nullptr));
    ASSERT_TRUE(TSFunctionRegistry::registerFunction("TSFuncSum", makeFakeCall));
    ASSERT_TRUE(TSFunctionRegistry::registerFunction("TSFuncIf", makeFakeCall, acceptsTwo));
    ASSERT_TRUE(TSFunctionRegistry::registerFunction("TSFuncToday", makeFakeCall, raises));
    EXPECT_TRUE(TSFunctionRegistry::functionWithIntName("SUM")->isRegistered());

    // Parsers made before the registration see it too.
    TSParser parser(TSLocale::internalLocale());
    EXPECT_EQ(call(parser, "SUM(1;2;3)"), "TSExpression FAKE(1;2;3)");
    EXPECT_EQ(call(parser, "SUM(1)"), "TSExpression FAKE(1)");
    EXPECT_EQ(call(parser, "SUM()"), "TSExpression FAKE()");
    EXPECT_EQ(call(parser, "IF(1;2)"), "TSExpression FAKE(1;2)");
    EXPECT_EQ(call(parser, "IF(1)"), "TSExprWrongNumberOfArguments IF(1)");
    EXPECT_EQ(call(parser, "TODAY()"), "nil");
    EXPECT_EQ(call(parser, "1+TODAY()"), "nil");

    TSFunctionRegistry::unregisterFunction("TSFuncSum");
    EXPECT_EQ(call(parser, "SUM(1)"), "TSExprFuncNotAvailable SUM(1)");
}

TEST_F(Registration, AParserWithoutFunctionsKnowsNone)
{
    ASSERT_TRUE(TSFunctionRegistry::registerFunction("TSFuncSum", makeFakeCall));
    TSParser parser(TSLocale::internalLocale());
    parser.setFunctions({});
    EXPECT_EQ(call(parser, "SUM(1)"), "TSExprFuncNotAvailable SUM(1)");
    parser.initFunctions();
    EXPECT_EQ(call(parser, "SUM(1)"), "TSExpression FAKE(1)");
}
