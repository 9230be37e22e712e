/*
 * Parses formula texts and checks which node class the parser builds for a call and how that node
 * writes itself back. The fixture registers the three fake classes before a test, and its helper
 * joins class name and formula text into one string, so a single comparison covers both the choice
 * of class and the argument list. The registry is static state shared between tests, so teardown
 * has to undo what setup and the test bodies changed in it.
 */
#include "TSExprBoolean.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprQuote.h"
#include "TSFunction.h"
#include "TSFunctionClasses.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the functions whose calls the parser adapts, until their classes exist.
class FakeAddress : public TSFunction {
    TS_FUNCTION_CLASS(FakeAddress, TSFunction, "ADDRESS")
};
class FakeMatch : public TSFunction {
    TS_FUNCTION_CLASS(FakeMatch, TSFunction, "MATCH")
};
class FakeIndex : public TSFunction {
    TS_FUNCTION_CLASS(FakeIndex, TSFunction, "INDEX")
};

template <typename T>
Ref<TSExpression> make(TSExpression* parameter)
{
    // The cast yields null for a parameter that is not a TSExprList, and the node is then built
    // with that null.
    return makeRef<T>(dynamic_cast<TSExprList*>(parameter));
}

class FunctionCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key is the class name the parser looks up, while the node reports its own, so
        // expectations read FakeAddress and not TSFuncAddress.
        TSFunctionRegistry::registerFunction("TSFuncAddress", make<FakeAddress>);
        TSFunctionRegistry::registerFunction("TSFuncMatch", make<FakeMatch>);
        TSFunctionRegistry::registerFunction("TSFuncIndex", make<FakeIndex>);
    }
    void TearDown() override
    {
        // The fakes leave by name before the regular classes are registered again.
        // AppleWorksMatchBecomesIndex has already removed TSFuncIndex itself, so removing an
        // absent name must stay harmless.
        for (const char* name : {"TSFuncAddress", "TSFuncMatch", "TSFuncIndex"})
            TSFunctionRegistry::unregisterFunction(name);
        registerFunctionClasses();
    }

    // The class of the node and its formula text in the internal locale; "nil" for none.
    static std::string call(const QVariantMap& locale, const QString& text)
    {
        TSParser parser(locale);
        Ref<TSExpression> node = parser.parseExpression(text, nullptr, false, true);
        if (!node)
            return "nil";
        // The locale given steers only the parsing; writing in the internal locale lets results
        // from different locales be compared in one notation.
        return (node->archiveClassName() + " " + node->descriptionWithLocale(TSLocale::internalLocale())).toStdString();
    }
    static std::string call(const QString& text) { return call(TSLocale::internalLocale(), text); }
};

} // namespace

TEST_F(FunctionCalls, NamesAndArgumentLists)
{
    EXPECT_EQ(call("sum(1;2)"), "TSFuncSum SUM(1;2)");
    EXPECT_EQ(call("SUM()"), "TSFuncSum SUM()");
    // An unknown name still gives a node that keeps its name and arguments, so the typed formula
    // can be written back.
    EXPECT_EQ(call("foo(1)"), "TSExprFuncNotAvailable FOO(1)");
    EXPECT_EQ(call("abs()"), "TSExprWrongNumberOfArguments ABS()");
    EXPECT_EQ(call("Abs(1;2)"), "TSExprWrongNumberOfArguments ABS(1;2)");
    EXPECT_EQ(call("TODAY()"), "TSFuncToday TODAY()");
    // A wrong argument count spoils only the call: the addition around it is still built, with the
    // error node as its operand.
    EXPECT_EQ(call("1+ABS()"), "TSExprAdd 1+ABS()");

    TSParser parser(TSLocale::internalLocale());
    Ref<TSExpression> wrong = parser.parseExpression("ABS()", nullptr, false, true);
    ASSERT_TRUE(wrong && wrong->isError());
    EXPECT_EQ(wrong->error()->errorString(), "#ARG!");
    Ref<TSExpression> unknown = parser.parseExpression("foo(1)", nullptr, false, true);
    EXPECT_EQ(unknown->error()->errorString(), "#NAME?");
    // A single argument is held as a list of one.
    Ref<TSExpression> abs = parser.parseExpression("ABS(1)", nullptr, false, true);
    auto* function = dynamic_cast<TSFunction*>(abs.get());
    ASSERT_TRUE(function && function->parameter());
    EXPECT_EQ(function->count(), 1);
}

TEST_F(FunctionCalls, BareWordsBecomeTruthValuesOrTexts)
{
    TSParser parser(TSLocale::internalLocale());
    Ref<TSExpression> node = parser.parseExpression("IF(1;yes;no)", nullptr, false, true);
    auto* function = dynamic_cast<TSFunction*>(node.get());
    ASSERT_TRUE(function);
    EXPECT_TRUE(dynamic_cast<TSExprQuote*>(function->expressionAtIndex(1)));
    EXPECT_EQ(function->expressionAtIndex(1)->stringValueWithLocaleIdentifier(QString()), "yes");
    // The condition 1 selects the argument at index 1, so the whole call answers "yes".
    EXPECT_EQ(function->stringValueWithLocaleIdentifier(QString()), "yes");

    node = parser.parseExpression("IF(1;TRUE;false)", nullptr, false, true);
    function = dynamic_cast<TSFunction*>(node.get());
    ASSERT_TRUE(function);
    // Compares the nodes themselves, so a bare TRUE must become the shared truth value and not
    // merely an equal one.
    EXPECT_EQ(function->expressionAtIndex(1), TSExprBoolean::booleanTrue());
    EXPECT_EQ(function->expressionAtIndex(2), TSExprBoolean::booleanFalse());
    // A string literal stays as typed.
    EXPECT_EQ(call("CONCATENATE(\"a\";b)"), "TSFuncConcatenate CONCATENATE(\"a\";\"b\")");
}

TEST_F(FunctionCalls, AddressIsAdapted)
{
    // A third argument of 0 turns into 1.
    EXPECT_EQ(call("ADDRESS(1;2;0)"), "FakeAddress ADDRESS(1;2;1)");
    // A text in fourth place moves to fifth and TRUE fills the gap; FALSE in the next case is no
    // text and stays.
    EXPECT_EQ(call("ADDRESS(1;2;3;\"Sheet\")"), "FakeAddress ADDRESS(1;2;3;TRUE;\"Sheet\")");
    EXPECT_EQ(call("ADDRESS(1;2;3;FALSE)"), "FakeAddress ADDRESS(1;2;3;FALSE)");
    // The older OpenDocument form names the sheet in fourth place: a text there moves back
    // behind the style, and nothing else is touched. A fourth argument of another kind is the
    // style, as OpenDocument formulas now write it (and Plenar's export too): it stays.
    EXPECT_EQ(call(TSLocale::openDocumentLocale(), "ADDRESS(1;2;0;\"Sheet\")"), "FakeAddress ADDRESS(1;2;0;TRUE;\"Sheet\")");
    EXPECT_EQ(call(TSLocale::openDocumentLocale(), "ADDRESS(1;2;3;0)"), "FakeAddress ADDRESS(1;2;3;0)");
    EXPECT_EQ(call(TSLocale::openDocumentLocale(), "ADDRESS(1;2;3;FALSE();\"Sheet\")"),
              "FakeAddress ADDRESS(1;2;3;FALSE();\"Sheet\")");
    // With three arguments 0 becomes 1 in this locale too, whereas the call above with a sheet
    // text keeps its 0.
    EXPECT_EQ(call(TSLocale::openDocumentLocale(), "ADDRESS(1;2;0)"), "FakeAddress ADDRESS(1;2;1)");
}

TEST_F(FunctionCalls, AppleWorksMatchBecomesIndex)
{
    const QVariantMap& appleWorks = TSLocale::appleWorksLocale();
    // The third argument becomes the first of INDEX, and MATCH keeps the other two: 5;1;2 gives 2
    // and MATCH(5;1).
    EXPECT_EQ(call(appleWorks, "MATCH(5;1;2)"), "FakeIndex INDEX(2;MATCH(5;1))");
    // A fourth argument moves up to be the third of the inner MATCH.
    EXPECT_EQ(call(appleWorks, "MATCH(5;1;2;0)"), "FakeIndex INDEX(2;MATCH(5;1;0))");
    EXPECT_EQ(call(appleWorks, "MATCH(5;1)"), "FakeMatch MATCH(5;1)");
    // The same three arguments stay a plain MATCH in the internal locale, so the rewriting depends
    // on the locale.
    EXPECT_EQ(call("MATCH(5;1;2)"), "FakeMatch MATCH(5;1;2)");
    TSFunctionRegistry::unregisterFunction("TSFuncIndex");
    // The rewriting happens even without a registered INDEX; the outer node is then the
    // unavailable function, still holding the rewritten arguments.
    EXPECT_EQ(call(appleWorks, "MATCH(5;1;2)"), "TSExprFuncNotAvailable INDEX(2;MATCH(5;1))");
}
