// The archived classes of the expression values. Shared values decode to the shared value
// of their kind; the rest decode to fresh nodes filled by initWithCoder.

#include "TSExprBoolean.h"
#include "TSExprComparison.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprQuote.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"

namespace {

template <typename T>
Codable* fresh()
{
    return new T;
}

template <typename T>
Codable* shared()
{
    return T::sharedInstance();
}

Codable* none()
{
    return TSExprNone::noneExpression();
}

} // namespace

void registerExpressionArchiveClasses()
{
    struct Entry {
        const char* name;
        KeyedUnarchiver::Factory factory;
    };
    static const Entry entries[] = {
        {"TSExprNumber", fresh<TSExprNumber>},
        {"TSExprScientific", fresh<TSExprScientific>},
        {"TSExprString", fresh<TSExprString>},
        {"TSExprBoolean", fresh<TSExprBoolean>},
        {"TSExprNone", none},
        {"TSExprDate", fresh<TSExprDate>},
        {"TSExprTime", fresh<TSExprTime>},
        {"TSExprError", shared<TSExprError>},
        {"TSExprBrokenReference", shared<TSExprBrokenReference>},
        {"TSExprWrongDataType", shared<TSExprWrongDataType>},
        {"TSExprDivisionNull", shared<TSExprDivisionNull>},
        {"TSExprValueRange", shared<TSExprValueRange>},
        {"TSExprNullError", shared<TSExprNullError>},
        {"TSExprWrongName", shared<TSExprWrongName>},
        {"TSExprNotAvailable", shared<TSExprNotAvailable>},
        {"TSExprFuncNotAvailable", fresh<TSExprFuncNotAvailable>},
        {"TSExprWrongNumberOfArguments", fresh<TSExprWrongNumberOfArguments>},
        {"TSExprAdd", fresh<TSExprAdd>},
        {"TSExprSub", fresh<TSExprSub>},
        {"TSExprMul", fresh<TSExprMul>},
        {"TSExprDiv", fresh<TSExprDiv>},
        {"TSExprPow", fresh<TSExprPow>},
        {"TSExprConcat", fresh<TSExprConcat>},
        {"TSExprEqual", fresh<TSExprEqual>},
        {"TSExprNotEqual", fresh<TSExprNotEqual>},
        {"TSExprGreaterThan", fresh<TSExprGreaterThan>},
        {"TSExprLessThan", fresh<TSExprLessThan>},
        {"TSExprGreaterThanOrEqual", fresh<TSExprGreaterThanOrEqual>},
        {"TSExprLessThanOrEqual", fresh<TSExprLessThanOrEqual>},
        {"TSExprWrapper", fresh<TSExprWrapper>},
        {"TSExprBracket", fresh<TSExprBracket>},
        {"TSExprMinus", fresh<TSExprMinus>},
        {"TSExprPlus", fresh<TSExprPlus>},
        {"TSExprPercent", fresh<TSExprPercent>},
        {"TSExprQuote", fresh<TSExprQuote>},
        {"TSExprList", fresh<TSExprList>},
    };
    for (const Entry& entry : entries)
        KeyedUnarchiver::registerClass(QString::fromLatin1(entry.name), entry.factory);
}

// The library registers its classes when it is loaded.
[[maybe_unused]] static const bool registered = (registerExpressionArchiveClasses(), true);
