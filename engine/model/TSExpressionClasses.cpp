// The archived classes of the expression values. Shared values decode to the shared value
// of their kind; the rest decode to fresh nodes filled by initWithCoder.

#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprString.h"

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
    };
    for (const Entry& entry : entries)
        KeyedUnarchiver::registerClass(QString::fromLatin1(entry.name), entry.factory);
}

// The library registers its classes when it is loaded.
[[maybe_unused]] static const bool registered = (registerExpressionArchiveClasses(), true);
