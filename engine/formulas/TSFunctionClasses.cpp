// Makes the built-in function classes available: the parser builds their calls through the
// function registry, and the unarchiver decodes their stored class names.

#include "KeyedArchiver.h"
#include "TSConditionalFunctions.h"
#include "TSDateFunctions.h"
#include "TSExprList.h"
#include "TSFinancialFunctions.h"
#include "TSFuncConcatenate.h"
#include "TSFuncIf.h"
#include "TSFuncSum.h"
#include "TSFunctionClasses.h"
#include "TSFunctionRegistry.h"
#include "TSLogicalFunctions.h"
#include "TSLookupFunctions.h"
#include "TSMathFunctions.h"
#include "TSPositionFunctions.h"
#include "TSReferenceFunctions.h"
#include "TSStatisticalFunctions.h"
#include "TSTextFunctions.h"

namespace {

// Each function class gets its own plain function from this template, which the registry can keep
// as a pointer. The cast gives null for a null parameter and for a node that is no argument list,
// so both make a call without arguments.
template <typename T>
Ref<TSExpression> makeCall(TSExpression* parameter)
{
    return makeRef<T>(dynamic_cast<TSExprList*>(parameter));
}

// Uses the same cast as makeCall, so the validator judges exactly the list the call would be built
// with. It may be handed null and has to decide whether a call without arguments is allowed.
template <typename T>
bool validate(TSExpression* parameter)
{
    return T::validateParameter(dynamic_cast<TSExprList*>(parameter));
}

// Makes an empty node for the unarchiver: the default argument leaves its list null until
// initWithCoder sets it. Nothing is kept here, so the caller takes over the new object.
template <typename T>
Codable* fresh()
{
    return new T;
}

// A class without validateParameter, also through its bases, accepts every argument list.
template <typename T>
void registerFunctionClass()
{
    TSFunctionClass::Validator validator = nullptr;
    // Decided at compile time for each class. A validateParameter that is inaccessible or cannot
    // take a TSExprList* fails this test without a compile error, and the function would then
    // accept every argument list.
    if constexpr (requires(TSExprList* list) { T::validateParameter(list); })
        validator = validate<T>;
    // The static members are looked up in T and then in its bases, so a class that lacks its own
    // className would be registered under the name of its base. parameterDescriptions is passed as
    // a pointer and not called, so this line builds no description table.
    TSFunctionRegistry::registerFunction(T::className(), makeCall<T>, validator, T::parameterDescriptions);
    // The key is the class name written into stored documents. TS_FUNCTION_CLASS derives it from
    // the C++ name, so renaming a class changes the name under which its stored nodes are looked
    // up.
    KeyedUnarchiver::registerClass(T::className(), fresh<T>);
}

} // namespace

// Runs from the static initialiser at the end, while the library is being loaded. Code called from
// here must therefore not count on an application object or on statics of other source files being
// ready.
void registerFunctionClasses()
{
    // A new function class needs its own line in this list. Its header alone makes it known
    // neither to the parser nor to the unarchiver.
    registerFunctionClass<TSFuncAbs>();
    registerFunctionClass<TSFuncACos>();
    registerFunctionClass<TSFuncACosH>();
    registerFunctionClass<TSFuncASin>();
    registerFunctionClass<TSFuncASinH>();
    registerFunctionClass<TSFuncATan>();
    registerFunctionClass<TSFuncATan2>();
    registerFunctionClass<TSFuncATanH>();
    registerFunctionClass<TSFuncCos>();
    registerFunctionClass<TSFuncCosH>();
    registerFunctionClass<TSFuncDegrees>();
    registerFunctionClass<TSFuncEven>();
    registerFunctionClass<TSFuncInt>();
    registerFunctionClass<TSFuncLn>();
    registerFunctionClass<TSFuncLog10>();
    registerFunctionClass<TSFuncMod>();
    registerFunctionClass<TSFuncOdd>();
    registerFunctionClass<TSFuncPower>();
    registerFunctionClass<TSFuncRadians>();
    registerFunctionClass<TSFuncRound>();
    registerFunctionClass<TSFuncRounddown>();
    registerFunctionClass<TSFuncRoundup>();
    registerFunctionClass<TSFuncSign>();
    registerFunctionClass<TSFuncSin>();
    registerFunctionClass<TSFuncSinH>();
    registerFunctionClass<TSFuncSqrt>();
    registerFunctionClass<TSFuncTan>();
    registerFunctionClass<TSFuncTanH>();
    registerFunctionClass<TSFuncPI>();
    // Neither TSFuncSum nor its bases declare validateParameter, so the validator stays null and
    // SUM is registered as taking any number of arguments.
    registerFunctionClass<TSFuncSum>();
    registerFunctionClass<TSFuncConcatenate>();
    registerFunctionClass<TSFuncIf>();
    registerFunctionClass<TSFuncDate>();
    registerFunctionClass<TSFuncTime>();
    registerFunctionClass<TSFuncNow>();
    registerFunctionClass<TSFuncToday>();
    registerFunctionClass<TSFuncDay>();
    registerFunctionClass<TSFuncMonth>();
    registerFunctionClass<TSFuncYear>();
    registerFunctionClass<TSFuncHour>();
    registerFunctionClass<TSFuncMinute>();
    registerFunctionClass<TSFuncSecond>();
    registerFunctionClass<TSFuncWeekday>();
    registerFunctionClass<TSFuncMin>();
    registerFunctionClass<TSFuncMax>();
    registerFunctionClass<TSFuncAverage>();
    registerFunctionClass<TSFuncCount>();
    registerFunctionClass<TSFuncCountA>();
    registerFunctionClass<TSFuncCountBlank>();
    registerFunctionClass<TSFuncMedian>();
    registerFunctionClass<TSFuncMode>();
    registerFunctionClass<TSFuncStdev>();
    registerFunctionClass<TSFuncStdevp>();
    registerFunctionClass<TSFuncDevsq>();
    registerFunctionClass<TSFuncLarge>();
    registerFunctionClass<TSFuncSmall>();
    registerFunctionClass<TSFuncRank>();
    registerFunctionClass<TSFuncCountIf>();
    // TSFuncSum, on which this class builds, brings no validator along, so a limit on the argument
    // count has to come from a class below it.
    registerFunctionClass<TSFuncSumIf>();
    registerFunctionClass<TSFuncVLookUp>();
    registerFunctionClass<TSFuncHLookUp>();
    registerFunctionClass<TSFuncChoose>();
    registerFunctionClass<TSFuncIndex>();
    registerFunctionClass<TSFuncMatch>();
    registerFunctionClass<TSFuncCeiling>();
    registerFunctionClass<TSFuncFloor>();
    registerFunctionClass<TSFuncExp>();
    registerFunctionClass<TSFuncFact>();
    registerFunctionClass<TSFuncProduct>();
    registerFunctionClass<TSFuncRand>();
    registerFunctionClass<TSFuncTrunc>();
    registerFunctionClass<TSFuncLog>();
    registerFunctionClass<TSFuncSumProduct>();
    registerFunctionClass<TSFuncColumn>();
    registerFunctionClass<TSFuncRow>();
    registerFunctionClass<TSFuncAddress>();
    registerFunctionClass<TSFuncLeft>();
    registerFunctionClass<TSFuncRight>();
    registerFunctionClass<TSFuncMid>();
    registerFunctionClass<TSFuncLen>();
    registerFunctionClass<TSFuncLower>();
    registerFunctionClass<TSFuncUpper>();
    registerFunctionClass<TSFuncProper>();
    registerFunctionClass<TSFuncTrim>();
    registerFunctionClass<TSFuncFind>();
    registerFunctionClass<TSFuncSearch>();
    registerFunctionClass<TSFuncReplace>();
    registerFunctionClass<TSFuncSubstitute>();
    registerFunctionClass<TSFuncRept>();
    registerFunctionClass<TSFuncExact>();
    registerFunctionClass<TSFuncChar>();
    registerFunctionClass<TSFuncCode>();
    registerFunctionClass<TSFuncT>();
    registerFunctionClass<TSFuncValue>();
    registerFunctionClass<TSFuncFixed>();
    registerFunctionClass<TSFuncText>();
    registerFunctionClass<TSFuncTrue>();
    registerFunctionClass<TSFuncFalse>();
    registerFunctionClass<TSFuncNot>();
    registerFunctionClass<TSFuncAnd>();
    registerFunctionClass<TSFuncOr>();
    registerFunctionClass<TSFuncIsBlank>();
    registerFunctionClass<TSFuncIsErr>();
    registerFunctionClass<TSFuncIsError>();
    registerFunctionClass<TSFuncIsLogical>();
    registerFunctionClass<TSFuncIsNa>();
    registerFunctionClass<TSFuncIsNonText>();
    registerFunctionClass<TSFuncIsNumber>();
    registerFunctionClass<TSFuncIsRef>();
    registerFunctionClass<TSFuncIsText>();
    registerFunctionClass<TSFuncDateValue>();
    registerFunctionClass<TSFuncTimeValue>();
    registerFunctionClass<TSFuncIndirect>();
    registerFunctionClass<TSFuncSheet>();
    registerFunctionClass<TSFuncFv>();
    registerFunctionClass<TSFuncPmt>();
    registerFunctionClass<TSFuncPv>();
    registerFunctionClass<TSFuncNPer>();
    registerFunctionClass<TSFuncIPmt>();
    registerFunctionClass<TSFuncPPmt>();
    registerFunctionClass<TSFuncRate>();
    registerFunctionClass<TSFuncIrr>();
    registerFunctionClass<TSFuncNpv>();
    registerFunctionClass<TSFuncDb>();
    registerFunctionClass<TSFuncDdb>();
    registerFunctionClass<TSFuncSln>();
    registerFunctionClass<TSFuncSyd>();
    registerFunctionClass<TSFuncLegalFees>();
    // VDB is no built-in function: the registry refuses it, so only stored nodes decode.
    registerFunctionClass<TSFuncVdb>();
}

// The library registers its classes when it is loaded.
[[maybe_unused]] static const bool registered = (registerFunctionClasses(), true);
