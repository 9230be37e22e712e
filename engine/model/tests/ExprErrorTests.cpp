#include "ModelTestSupport.h"

#include "Exception.h"
#include "ObjectVariant.h"
#include "TSExprBoolean.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Runs the call and returns the exception it raised (fails the test when it raises none).
template <typename F>
Exception raised(F&& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return Exception({}, {});
}

struct Kind {
    TSExprError* node;
    const char* className;
    const char* errorString;
    const char* exceptionName;
    const char* reason;
};

} // namespace

TEST(ExprError, EachKindHasItsTextsNameAndArchivedClass)
{
    const Kind kinds[] = {
        {TSExprError::sharedInstance(), "TSExprError", "#ERROR!", "UnknownError", "Unknown error!"},
        {TSExprBrokenReference::sharedInstance(), "TSExprBrokenReference", "#REF!", "BrokenReference", "Broken reference!"},
        {TSExprWrongDataType::sharedInstance(), "TSExprWrongDataType", "#VALUE!", "WrongDataType", "Wrong data type!"},
        {TSExprDivisionNull::sharedInstance(), "TSExprDivisionNull", "#DIV/0!", "DivisionNull", "Division Null!"},
        {TSExprValueRange::sharedInstance(), "TSExprValueRange", "#NUM!", "ValueRange", "Wrong range overflow!"},
        {TSExprNullError::sharedInstance(), "TSExprNullError", "#NULL!", "Null", "Areas do not intersect!"},
        {TSExprWrongName::sharedInstance(), "TSExprWrongName", "#NAME?", "WrongName", "Wrong function or range name!"},
        {TSExprNotAvailable::sharedInstance(), "TSExprNotAvailable", "#N/A!", "NotAvailable", "Argument not available!"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.className);
        EXPECT_EQ(kind.node->archiveClassName(), kind.className);
        EXPECT_EQ(kind.node->errorString(), kind.errorString);
        EXPECT_EQ(kind.node->descriptionWithLocale(germanLocale()), kind.errorString);
        EXPECT_EQ(kind.node->content(), kind.errorString);
        EXPECT_EQ(kind.node->exceptionName(), kind.exceptionName);
        EXPECT_EQ(kind.node->reason(), kind.reason);

        const Exception e = raised([&] { kind.node->raiseException(); });
        EXPECT_EQ(e.name(), kind.exceptionName);
        EXPECT_EQ(e.reason(), kind.reason);
        EXPECT_EQ(e.userInfo().keys(), QStringList({"exprError"}));
        EXPECT_EQ(TSExprError::errorFromException(e), kind.node);
    }
    EXPECT_EQ(TSExprDivisionNull::sharedInstance()->archiveClassChain(),
              QStringList({"TSExprDivisionNull", "TSExprError", "TSExpression", "NSObject"}));
}

TEST(ExprError, PerCallKindsKeepTheCall)
{
    auto args = argumentList({1, 2});
    auto unknown = TSExprFuncNotAvailable::functionNotAvailableWithName("FOO", args.get());
    EXPECT_EQ(unknown->errorString(), "#NAME?");
    EXPECT_EQ(unknown->exceptionName(), "FunctionNotAvailable");
    EXPECT_EQ(unknown->reason(), "The function 'FOO' is not available!");
    EXPECT_EQ(unknown->descriptionWithLocale(internalLocale()), "FOO(1;2)");
    EXPECT_EQ(unknown->content(), "=FOO(1;2)");
    EXPECT_EQ(unknown->archiveClassChain(), QStringList({"TSExprFuncNotAvailable", "TSExprError", "TSExpression", "NSObject"}));

    auto wrongCount = TSExprWrongNumberOfArguments::wrongNumberOfArgumentsWithName("ABS", nullptr);
    EXPECT_EQ(wrongCount->errorString(), "#ARG!");
    EXPECT_EQ(wrongCount->exceptionName(), "WrongNumberOfArguments");
    EXPECT_EQ(wrongCount->reason(), "The function 'ABS' has a wrong number of arguments!");
    EXPECT_EQ(wrongCount->descriptionWithLocale({}), "ABS()");
    EXPECT_EQ(wrongCount->content(), "=ABS()");

    // Made per call, and without a shared value of their own.
    EXPECT_NE(TSExprFuncNotAvailable::functionNotAvailableWithName("FOO", nullptr).get(), unknown.get());
    EXPECT_EQ(TSExprFuncNotAvailable::sharedInstance(), TSExprError::sharedInstance());
    EXPECT_EQ(TSExprWrongNumberOfArguments::sharedInstance(), TSExprError::sharedInstance());
}

// The error leaves the innermost node and reaches the evaluating caller untouched.
TEST(ExprError, DivisionByZeroThreeNodesDeepReachesTheCaller)
{
    auto formula = makeRef<PlusOne>(new PlusOne(new PlusOne(new Quotient(1, 0))));
    const Exception e = raised([&] { formula->doubleValue(); });
    EXPECT_EQ(e.name(), "DivisionNull");
    EXPECT_EQ(TSExprError::errorFromException(e), TSExprDivisionNull::sharedInstance());

    // An error literal deep inside raises itself the same way.
    auto literal = makeRef<PlusOne>(new PlusOne(new PlusOne(TSExprNullError::sharedInstance())));
    EXPECT_EQ(TSExprError::errorFromException(raised([&] { literal->doubleValue(); })), TSExprNullError::sharedInstance());
}

TEST(ExprError, UnknownFunctionDeepInsideKeepsItsNameAndArguments)
{
    auto args = argumentList({1, 2});
    auto call = TSExprFuncNotAvailable::functionNotAvailableWithName("NOSUCH", args.get());
    auto formula = makeRef<PlusOne>(new PlusOne(new PlusOne(call.get())));
    const Exception e = raised([&] { formula->doubleValue(); });
    EXPECT_EQ(e.name(), "FunctionNotAvailable");
    EXPECT_EQ(e.reason(), "The function 'NOSUCH' is not available!");
    auto* node = dynamic_cast<TSExprFuncNotAvailable*>(TSExprError::errorFromException(e));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, call.get());
    EXPECT_EQ(node->name(), "NOSUCH");
    EXPECT_EQ(node->parameter(), args.get());
}

TEST(ExprError, TypedAccessorsRaiseExceptTheKindQuestions)
{
    TSExprError* error = TSExprDivisionNull::sharedInstance();
    EXPECT_TRUE(error->isError());
    EXPECT_EQ(error->error(), error);
    EXPECT_FALSE(error->isBoolean());
    EXPECT_FALSE(error->isTime());
    EXPECT_FALSE(error->isEmpty());
    const std::function<void()> raising[] = {
        [&] { error->isString(); },    [&] { error->stringValueWithLocaleIdentifier({}); },
        [&] { error->isNumber(); },    [&] { error->doubleValue(); },
        [&] { error->booleanValue(); }, [&] { error->isDate(); },
        [&] { error->dateValue(); },
    };
    for (const auto& call : raising)
        EXPECT_EQ(TSExprError::errorFromException(raised(call)), error);
}

TEST(ExprError, ValuesMadeWithUserInfoAreNewAndCarryIt)
{
    const QVariantMap info{{"class", "TSFuncAbs"}, {"index", 0}};
    auto first = TSExprWrongDataType::wrongDataTypeWithUserInfo(info);
    auto second = TSExprWrongDataType::wrongDataTypeWithUserInfo(info);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), TSExprWrongDataType::sharedInstance());
    EXPECT_EQ(TSExprWrongDataType::sharedInstance(), TSExprWrongDataType::sharedInstance());

    const QVariantMap raisedInfo = raised([&] { first->raiseException(); }).userInfo();
    EXPECT_EQ(raisedInfo.keys(), QStringList({"class", "exprError", "index"}));
    EXPECT_EQ(variantObject<TSExprError>(raisedInfo.value("exprError")), first.get());
    EXPECT_EQ(first->userInfo().value("class").toString(), "TSFuncAbs");

    EXPECT_EQ(TSExprValueRange::valueRangeWithUserInfo(info)->errorString(), "#NUM!");
    EXPECT_EQ(TSExprWrongName::wrongNameWithUserInfo(info)->errorString(), "#NAME?");
    EXPECT_EQ(TSExprNotAvailable::notAvailableWithUserInfo(info)->errorString(), "#N/A!");
}

TEST(ExprError, LookupsByNameAndText)
{
    EXPECT_EQ(TSExprError::expressionWithName("DivisionNull"), TSExprDivisionNull::sharedInstance());
    EXPECT_EQ(TSExprError::expressionWithName("WrongName"), TSExprWrongName::sharedInstance());
    EXPECT_EQ(TSExprError::expressionWithName("UnknownError"), TSExprError::sharedInstance());
    for (const char* name : {"FunctionNotAvailable", "WrongNumberOfArguments", "CircularReference", ""})
        EXPECT_EQ(TSExprError::expressionWithName(name), TSExprNotAvailable::sharedInstance()) << name;

    EXPECT_EQ(TSExprError::expressionWithErrorString("#NAME?"), TSExprWrongName::sharedInstance());
    EXPECT_EQ(TSExprError::expressionWithErrorString("#NAME?")->exceptionName(), "WrongName");
    EXPECT_EQ(TSExprError::expressionWithErrorString("#REF!"), TSExprBrokenReference::sharedInstance());
    EXPECT_EQ(TSExprError::expressionWithErrorString("#ERROR!"), TSExprError::sharedInstance());
    EXPECT_EQ(TSExprError::expressionWithErrorString("#ARG!"), nullptr);
    EXPECT_EQ(TSExprError::expressionWithErrorString("#div/0!"), nullptr);
}

TEST(ExprError, ExceptionsWithoutAnErrorNodeAreNotErrorValues)
{
    EXPECT_EQ(TSExprError::errorFromException(Exception("CircularReference", "A1*2")), nullptr);
    const Exception other("Other", "", {{"exprError", objectVariant(TSExprBoolean::booleanTrue())}});
    EXPECT_EQ(TSExprError::errorFromException(other), nullptr);
}

TEST(ExprError, SharedValuesKeepNoSheet)
{
    auto sheet = makeRef<TSSheet>("Costs");
    TSExprDivisionNull::sharedInstance()->setSheet(sheet.get());
    EXPECT_EQ(TSExprDivisionNull::sharedInstance()->sheet(), nullptr);
    EXPECT_EQ(sheet->refCount(), 1u);
}
