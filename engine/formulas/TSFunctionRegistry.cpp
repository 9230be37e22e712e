#include "TSFunctionRegistry.h"

#include "TSFunction.h"

#include <memory>

namespace {

struct Entry {
    const char* intName;
    const char* className;
    int category;
};

using R = TSFunctionRegistry;

// In registration order: grouped by category, alphabetical inside each group.
constexpr Entry Entries[] = {
    {"ABS", "TSFuncAbs", R::Mathematics},
    {"CEILING", "TSFuncCeiling", R::Mathematics},
    {"EVEN", "TSFuncEven", R::Mathematics},
    {"EXP", "TSFuncExp", R::Mathematics},
    {"FACT", "TSFuncFact", R::Mathematics},
    {"FLOOR", "TSFuncFloor", R::Mathematics},
    {"INT", "TSFuncInt", R::Mathematics},
    {"LN", "TSFuncLn", R::Mathematics},
    {"LOG", "TSFuncLog", R::Mathematics},
    {"LOG10", "TSFuncLog10", R::Mathematics},
    {"MOD", "TSFuncMod", R::Mathematics},
    {"ODD", "TSFuncOdd", R::Mathematics},
    {"POWER", "TSFuncPower", R::Mathematics},
    {"PRODUCT", "TSFuncProduct", R::Mathematics},
    {"RAND", "TSFuncRand", R::Mathematics},
    {"ROUND", "TSFuncRound", R::Mathematics},
    {"ROUNDDOWN", "TSFuncRounddown", R::Mathematics},
    {"ROUNDUP", "TSFuncRoundup", R::Mathematics},
    {"SIGN", "TSFuncSign", R::Mathematics},
    {"SQRT", "TSFuncSqrt", R::Mathematics},
    {"SUM", "TSFuncSum", R::Mathematics},
    {"SUMIF", "TSFuncSumIf", R::Mathematics},
    {"SUMPRODUCT", "TSFuncSumProduct", R::Mathematics},
    {"TRUNC", "TSFuncTrunc", R::Mathematics},

    {"ACOS", "TSFuncACos", R::Trigonometry},
    {"ACOSH", "TSFuncACosH", R::Trigonometry},
    {"ASIN", "TSFuncASin", R::Trigonometry},
    {"ASINH", "TSFuncASinH", R::Trigonometry},
    {"ATAN", "TSFuncATan", R::Trigonometry},
    {"ATAN2", "TSFuncATan2", R::Trigonometry},
    {"ATANH", "TSFuncATanH", R::Trigonometry},
    {"COS", "TSFuncCos", R::Trigonometry},
    {"COSH", "TSFuncCosH", R::Trigonometry},
    {"DEGREES", "TSFuncDegrees", R::Trigonometry},
    {"PI", "TSFuncPI", R::Trigonometry},
    {"RADIANS", "TSFuncRadians", R::Trigonometry},
    {"SIN", "TSFuncSin", R::Trigonometry},
    {"SINH", "TSFuncSinH", R::Trigonometry},
    {"TAN", "TSFuncTan", R::Trigonometry},
    {"TANH", "TSFuncTanH", R::Trigonometry},

    {"DB", "TSFuncDb", R::Financial},
    {"DDB", "TSFuncDdb", R::Financial},
    {"FV", "TSFuncFv", R::Financial},
    {"IPMT", "TSFuncIPmt", R::Financial},
    {"IRR", "TSFuncIrr", R::Financial},
    {"LEGALFEES", "TSFuncLegalFees", R::Financial},
    {"NPER", "TSFuncNPer", R::Financial},
    {"NPV", "TSFuncNpv", R::Financial},
    {"PMT", "TSFuncPmt", R::Financial},
    {"PPMT", "TSFuncPPmt", R::Financial},
    {"PV", "TSFuncPv", R::Financial},
    {"RATE", "TSFuncRate", R::Financial},
    {"SLN", "TSFuncSln", R::Financial},
    {"SYD", "TSFuncSyd", R::Financial},

    {"AVERAGE", "TSFuncAverage", R::Statistics},
    {"COUNT", "TSFuncCount", R::Statistics},
    {"COUNTA", "TSFuncCountA", R::Statistics},
    {"COUNTBLANK", "TSFuncCountBlank", R::Statistics},
    {"COUNTIF", "TSFuncCountIf", R::Statistics},
    {"DEVSQ", "TSFuncDevsq", R::Statistics},
    {"LARGE", "TSFuncLarge", R::Statistics},
    {"MAX", "TSFuncMax", R::Statistics},
    {"MEDIAN", "TSFuncMedian", R::Statistics},
    {"MIN", "TSFuncMin", R::Statistics},
    {"MODE", "TSFuncMode", R::Statistics},
    {"RANK", "TSFuncRank", R::Statistics},
    {"SMALL", "TSFuncSmall", R::Statistics},
    {"STDEV", "TSFuncStdev", R::Statistics},
    {"STDEVP", "TSFuncStdevp", R::Statistics},

    {"CHOOSE", "TSFuncChoose", R::MatrixAndLookup},
    {"HLOOKUP", "TSFuncHLookUp", R::MatrixAndLookup},
    {"INDEX", "TSFuncIndex", R::MatrixAndLookup},
    {"MATCH", "TSFuncMatch", R::MatrixAndLookup},
    {"VLOOKUP", "TSFuncVLookUp", R::MatrixAndLookup},

    {"CHAR", "TSFuncChar", R::Text},
    {"CODE", "TSFuncCode", R::Text},
    {"CONCATENATE", "TSFuncConcatenate", R::Text},
    {"EXACT", "TSFuncExact", R::Text},
    {"FIND", "TSFuncFind", R::Text},
    {"FIXED", "TSFuncFixed", R::Text},
    {"LEFT", "TSFuncLeft", R::Text},
    {"LEN", "TSFuncLen", R::Text},
    {"LOWER", "TSFuncLower", R::Text},
    {"MID", "TSFuncMid", R::Text},
    {"PROPER", "TSFuncProper", R::Text},
    {"REPLACE", "TSFuncReplace", R::Text},
    {"REPT", "TSFuncRept", R::Text},
    {"RIGHT", "TSFuncRight", R::Text},
    {"SEARCH", "TSFuncSearch", R::Text},
    {"SUBSTITUTE", "TSFuncSubstitute", R::Text},
    {"T", "TSFuncT", R::Text},
    {"TEXT", "TSFuncText", R::Text},
    {"TRIM", "TSFuncTrim", R::Text},
    {"UPPER", "TSFuncUpper", R::Text},
    {"VALUE", "TSFuncValue", R::Text},

    {"DATE", "TSFuncDate", R::Date},
    {"DATEVALUE", "TSFuncDateValue", R::Date},
    {"DAY", "TSFuncDay", R::Date},
    {"HOUR", "TSFuncHour", R::Time},
    {"MINUTE", "TSFuncMinute", R::Time},
    {"MONTH", "TSFuncMonth", R::Date},
    {"NOW", "TSFuncNow", R::DateAndTime},
    {"SECOND", "TSFuncSecond", R::Time},
    {"TIME", "TSFuncTime", R::Time},
    {"TIMEVALUE", "TSFuncTimeValue", R::Time},
    {"TODAY", "TSFuncToday", R::Date},
    {"WEEKDAY", "TSFuncWeekday", R::Date},
    {"YEAR", "TSFuncYear", R::Date},

    {"AND", "TSFuncAnd", R::Logical},
    {"FALSE", "TSFuncFalse", R::Logical},
    {"IF", "TSFuncIf", R::Logical},
    {"NOT", "TSFuncNot", R::Logical},
    {"OR", "TSFuncOr", R::Logical},
    {"TRUE", "TSFuncTrue", R::Logical},

    {"ADDRESS", "TSFuncAddress", R::Spreadsheet},
    {"COLUMN", "TSFuncColumn", R::Spreadsheet},
    {"INDIRECT", "TSFuncIndirect", R::Spreadsheet},
    {"ROW", "TSFuncRow", R::Spreadsheet},
    {"SHEET", "TSFuncSheet", R::Spreadsheet},

    {"ISBLANK", "TSFuncIsBlank", R::Information},
    {"ISERR", "TSFuncIsErr", R::Information},
    {"ISERROR", "TSFuncIsError", R::Information},
    {"ISLOGICAL", "TSFuncIsLogical", R::Information},
    {"ISNA", "TSFuncIsNa", R::Information},
    {"ISNONTEXT", "TSFuncIsNonText", R::Information},
    {"ISNUMBER", "TSFuncIsNumber", R::Information},
    {"ISREF", "TSFuncIsRef", R::Information},
    {"ISTEXT", "TSFuncIsText", R::Information},
};

struct Registry {
    std::vector<std::unique_ptr<TSFunctionClass>> storage;
    std::vector<const TSFunctionClass*> list;
    QHash<QString, TSFunctionClass*> byClassName;
    QHash<QString, TSFunctionClass*> byIntName;

    Registry()
    {
        storage.reserve(std::size(Entries));
        for (const Entry& entry : Entries) {
            storage.push_back(std::make_unique<TSFunctionClass>(entry.intName, entry.className, entry.category));
            TSFunctionClass* function = storage.back().get();
            list.push_back(function);
            byClassName.insert(function->className(), function);
            byIntName.insert(function->intName(), function);
        }
    }
};

// Built on first use and never changed afterwards but for the atomic factory slots, so
// readers need no lock.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

TSFunctionClass::TSFunctionClass(const char* intName, const char* className, int category)
    : m_intName(QString::fromLatin1(intName))
    , m_className(QString::fromLatin1(className))
    , m_category(category)
{
}

QString TSFunctionClass::functionNameWithLocale(const QVariantMap& locale) const
{
    return TSFunction::functionNameWithLocale(m_intName, locale);
}

const std::vector<const TSFunctionClass*>& TSFunctionRegistry::builtinFunctions()
{
    return registry().list;
}

const TSFunctionClass* TSFunctionRegistry::functionWithClassName(const QString& className)
{
    return registry().byClassName.value(className);
}

const TSFunctionClass* TSFunctionRegistry::functionWithIntName(const QString& intName)
{
    return registry().byIntName.value(intName);
}

const TSParameterDescriptions* TSFunctionClass::parameterDescriptions() const
{
    const Descriptions descriptions = m_descriptions.load(std::memory_order_acquire);
    return descriptions ? descriptions() : nullptr;
}

bool TSFunctionRegistry::registerFunction(const QString& className, TSFunctionClass::Factory factory,
                                          TSFunctionClass::Validator validator,
                                          TSFunctionClass::Descriptions descriptions)
{
    TSFunctionClass* function = registry().byClassName.value(className);
    if (!function || !factory)
        return false;
    // The check first: a parser that sees the factory must also see its check.
    function->m_validator.store(validator, std::memory_order_release);
    function->m_descriptions.store(descriptions, std::memory_order_release);
    function->m_factory.store(factory, std::memory_order_release);
    return true;
}

void TSFunctionRegistry::unregisterFunction(const QString& className)
{
    if (TSFunctionClass* function = registry().byClassName.value(className)) {
        function->m_factory.store(nullptr, std::memory_order_release);
        function->m_validator.store(nullptr, std::memory_order_release);
        function->m_descriptions.store(nullptr, std::memory_order_release);
    }
}

TSFunctionTable TSFunctionRegistry::functionTableWithLocale(const QVariantMap& locale)
{
    TSFunctionTable table;
    for (const TSFunctionClass* function : builtinFunctions())
        table.insert(function->functionNameWithLocale(locale), function);
    return table;
}
