#include "TSXLSFunction.h"

#include <QDebug>
#include <QtGlobal>

namespace {

constexpr int NumberOfFunctions = 368;

struct FunctionEntry {
    int number;
    const char* name;
    int minParameter;
    int maxParameter;
    const char* expressionClass;
    const char* classes;
};

// The published BIFF8 table of built-in sheet functions; the numbers missing here are
// macro-sheet, chart or command functions and hold the placeholder.
const FunctionEntry Functions[] = {
        {0, "COUNT", 0, 30, "TSFuncCount", "V-R"},
        {1, "IF", 2, 3, "TSFuncIf", "R-VRR"},
        {2, "ISNA", 1, 1, "TSFuncIsNa", "V-V"},
        {3, "ISERROR", 1, 1, "TSFuncIsError", "V-V"},
        {4, "SUM", 0, 30, "TSFuncSum", "V-R"},
        {5, "AVERAGE", 1, 30, "TSFuncAverage", "V-R"},
        {6, "MIN", 1, 30, "TSFuncMin", "V-R"},
        {7, "MAX", 1, 30, "TSFuncMax", "V-R"},
        {8, "ROW", 0, 1, "TSFuncRow", "V-R"},
        {9, "COLUMN", 0, 1, "TSFuncColumn", "V-R"},
        {10, "NA", 0, 0, nullptr, "V"},
        {11, "NPV", 2, 30, "TSFuncNpv", "V-VR"},
        {12, "STDEV", 1, 30, "TSFuncStdev", "V-R"},
        {13, "DOLLAR", 1, 2, nullptr, "V-VV"},
        {14, "FIXED", 2, 3, "TSFuncFixed", "V-VVV"},
        {15, "SIN", 1, 1, "TSFuncSin", "V-V"},
        {16, "COS", 1, 1, "TSFuncCos", "V-V"},
        {17, "TAN", 1, 1, "TSFuncTan", "V-V"},
        {18, "ATAN", 1, 1, "TSFuncATan", "V-V"},
        {19, "PI", 0, 0, "TSFuncPI", "V"},
        {20, "SQRT", 1, 1, "TSFuncSqrt", "V-V"},
        {21, "EXP", 1, 1, "TSFuncExp", "V-V"},
        {22, "LN", 1, 1, "TSFuncLn", "V-V"},
        {23, "LOG10", 1, 1, "TSFuncLog10", "V-V"},
        {24, "ABS", 1, 1, "TSFuncAbs", "V-V"},
        {25, "INT", 1, 1, "TSFuncInt", "V-V"},
        {26, "SIGN", 1, 1, "TSFuncSign", "V-V"},
        {27, "ROUND", 2, 2, "TSFuncRound", "V-VV"},
        {28, "LOOKUP", 2, 3, nullptr, "V-VRR"},
        {29, "INDEX", 2, 4, "TSFuncIndex", "R-RVVV"},
        {30, "REPT", 2, 2, "TSFuncRept", "V-VV"},
        {31, "MID", 3, 3, "TSFuncMid", "V-VVV"},
        {32, "LEN", 1, 1, "TSFuncLen", "V-V"},
        {33, "VALUE", 1, 1, "TSFuncValue", "V-V"},
        {34, "TRUE", 0, 0, "TSFuncTrue", "V"},
        {35, "FALSE", 0, 0, "TSFuncFalse", "V"},
        {36, "AND", 1, 30, "TSFuncAnd", "V-R"},
        {37, "OR", 1, 30, "TSFuncOr", "V-R"},
        {38, "NOT", 1, 1, "TSFuncNot", "V-V"},
        {39, "MOD", 2, 2, "TSFuncMod", "V-VV"},
        {40, "DCOUNT", 3, 3, nullptr, "V-RRR"},
        {41, "DSUM", 3, 3, nullptr, "V-RRR"},
        {42, "DAVERAGE", 3, 3, nullptr, "V-RRR"},
        {43, "DMIN", 3, 3, nullptr, "V-RRR"},
        {44, "DMAX", 3, 3, nullptr, "V-RRR"},
        {45, "DSTDEV", 3, 3, nullptr, "V-RRR"},
        {46, "VAR", 1, 30, nullptr, "V-R"},
        {47, "DVAR", 3, 3, nullptr, "V-RRR"},
        {48, "TEXT", 2, 2, "TSFuncText", "V-VV"},
        {49, "LINEST", 1, 4, nullptr, "A-RRVV"},
        {50, "TREND", 1, 4, nullptr, "A-RRRV"},
        {51, "LOGEST", 1, 4, nullptr, "A-RRVV"},
        {52, "GROWTH", 1, 4, nullptr, "A-RRRV"},
        {56, "PV", 3, 5, "TSFuncPv", "V-VVVVV"},
        {57, "FV", 3, 5, "TSFuncFv", "V-VVVVV"},
        {58, "NPER", 3, 5, "TSFuncNPer", "V-VVVVV"},
        {59, "PMT", 3, 5, "TSFuncPmt", "V-VVVVV"},
        {60, "RATE", 3, 6, "TSFuncRate", "V-VVVVVV"},
        {61, "MIRR", 3, 3, nullptr, "V-RVV"},
        {62, "IRR", 1, 2, "TSFuncIrr", "V-RV"},
        {63, "RAND", 0, 0, "TSFuncRand", "V"},
        {64, "MATCH", 2, 3, "TSFuncMatch", "V-VRR"},
        {65, "DATE", 3, 3, "TSFuncDate", "V-VVV"},
        {66, "TIME", 3, 3, "TSFuncTime", "V-VVV"},
        {67, "DAY", 1, 1, "TSFuncDay", "V-V"},
        {68, "MONTH", 1, 1, "TSFuncMonth", "V-V"},
        {69, "YEAR", 1, 1, "TSFuncYear", "V-V"},
        {70, "WEEKDAY", 1, 2, "TSFuncWeekday", "V-VV"},
        {71, "HOUR", 1, 1, "TSFuncHour", "V-V"},
        {72, "MINUTE", 1, 1, "TSFuncMinute", "V-V"},
        {73, "SECOND", 1, 1, "TSFuncSecond", "V-V"},
        {74, "NOW", 0, 0, "TSFuncNow", "V"},
        {75, "AREAS", 1, 1, nullptr, "V-R"},
        {76, "ROWS", 1, 1, nullptr, "V-R"},
        {77, "COLUMNS", 1, 1, nullptr, "V-R"},
        {78, "OFFSET", 3, 5, nullptr, "R-RVVVV"},
        {82, "SEARCH", 2, 3, "TSFuncSearch", "V-VVV"},
        {83, "TRANSPOSE", 1, 1, nullptr, "A-A"},
        {86, "TYPE", 1, 1, nullptr, "V-V"},
        {97, "ATAN2", 2, 2, "TSFuncATan2", "V-VV"},
        {98, "ASIN", 1, 1, "TSFuncASin", "V-V"},
        {99, "ACOS", 1, 1, "TSFuncACos", "V-V"},
        {100, "CHOOSE", 2, 30, "TSFuncChoose", "R-VR"},
        {101, "HLOOKUP", 3, 4, "TSFuncHLookUp", "V-VRRV"},
        {102, "VLOOKUP", 3, 4, "TSFuncVLookUp", "V-VRRV"},
        {105, "ISREF", 1, 1, "TSFuncIsRef", "V-R"},
        {109, "LOG", 1, 2, "TSFuncLog", "V-VV"},
        {111, "CHAR", 1, 1, "TSFuncChar", "V-V"},
        {112, "LOWER", 1, 1, "TSFuncLower", "V-V"},
        {113, "UPPER", 1, 1, "TSFuncUpper", "V-V"},
        {114, "PROPER", 1, 1, "TSFuncProper", "V-V"},
        {115, "LEFT", 1, 2, "TSFuncLeft", "V-VV"},
        {116, "RIGHT", 1, 2, "TSFuncRight", "V-VV"},
        {117, "EXACT", 2, 2, "TSFuncExact", "V-VV"},
        {118, "TRIM", 1, 1, "TSFuncTrim", "V-V"},
        {119, "REPLACE", 4, 4, "TSFuncReplace", "V-VVVV"},
        {120, "SUBSTITUTE", 3, 4, "TSFuncSubstitute", "V-VVVV"},
        {121, "CODE", 1, 1, "TSFuncCode", "V-V"},
        {124, "FIND", 2, 3, "TSFuncFind", "V-VVV"},
        {125, "CELL", 1, 2, nullptr, "V-VR"},
        {126, "ISERR", 1, 1, "TSFuncIsErr", "V-V"},
        {127, "ISTEXT", 1, 1, "TSFuncIsText", "V-V"},
        {128, "ISNUMBER", 1, 1, "TSFuncIsNumber", "V-V"},
        {129, "ISBLANK", 1, 1, "TSFuncIsBlank", "V-V"},
        {130, "T", 1, 1, "TSFuncT", "V-R"},
        {131, "N", 1, 1, nullptr, "V-R"},
        {140, "DATEVALUE", 1, 1, "TSFuncDateValue", "V-V"},
        {141, "TIMEVALUE", 1, 1, "TSFuncTimeValue", "V-V"},
        {142, "SLN", 3, 3, "TSFuncSln", "V-VVV"},
        {143, "SYD", 4, 4, "TSFuncSyd", "V-VVVV"},
        {144, "DDB", 4, 5, "TSFuncDdb", "V-VVVVV"},
        {148, "INDIRECT", 1, 2, "TSFuncIndirect", "R-VV"},
        {162, "CLEAN", 1, 1, nullptr, "V-V"},
        {163, "MDETERM", 1, 1, nullptr, "V-A"},
        {164, "MINVERSE", 1, 1, nullptr, "A-A"},
        {165, "MMULT", 2, 2, nullptr, "A-AA"},
        {167, "IPMT", 4, 6, "TSFuncIPmt", "V-VVVVVV"},
        {168, "PPMT", 4, 6, "TSFuncPPmt", "V-VVVVVV"},
        {169, "COUNTA", 0, 30, "TSFuncCountA", "V-R"},
        {183, "PRODUCT", 0, 30, "TSFuncProduct", "V-R"},
        {184, "FACT", 1, 1, "TSFuncFact", "V-V"},
        {189, "DPRODUCT", 3, 3, nullptr, "V-RRR"},
        {190, "ISNONTEXT", 1, 1, "TSFuncIsNonText", "V-V"},
        {193, "STDEVP", 1, 30, "TSFuncStdevp", "V-R"},
        {194, "VARP", 1, 30, nullptr, "V-R"},
        {195, "DSTDEVP", 3, 3, nullptr, "V-RRR"},
        {196, "DVARP", 3, 3, nullptr, "V-RRR"},
        {197, "TRUNC", 1, 2, "TSFuncTrunc", "V-VV"},
        {198, "ISLOGICAL", 1, 1, "TSFuncIsLogical", "V-V"},
        {199, "DCOUNTA", 3, 3, nullptr, "V-RRR"},
        {204, "USDOLLAR", 1, 2, nullptr, "V-VV"},
        {205, "FINDB", 2, 3, nullptr, "V-VVV"},
        {206, "SEARCHB", 2, 3, nullptr, "V-VVV"},
        {207, "REPLACEB", 4, 4, nullptr, "V-VVVV"},
        {208, "LEFTB", 1, 2, nullptr, "V-VV"},
        {209, "RIGHTB", 1, 2, nullptr, "V-VV"},
        {210, "MIDB", 3, 3, nullptr, "V-VVV"},
        {211, "LENB", 1, 1, nullptr, "V-V"},
        {212, "ROUNDUP", 2, 2, "TSFuncRoundup", "V-VV"},
        {213, "ROUNDDOWN", 2, 2, "TSFuncRounddown", "V-VV"},
        {214, "ASC", 1, 1, nullptr, "V-V"},
        {215, "DBCS", 1, 1, nullptr, "V-V"},
        {216, "RANK", 2, 3, "TSFuncRank", "V-VRV"},
        {219, "ADDRESS", 2, 5, "TSFuncAddress", "V-VVVVV"},
        {220, "DAYS360", 2, 3, nullptr, "V-VVV"},
        {221, "TODAY", 0, 0, "TSFuncToday", "V"},
        {222, "VDB", 5, 7, nullptr, "V-VVVVVVV"},
        {227, "MEDIAN", 1, 30, "TSFuncMedian", "V-R"},
        {228, "SUMPRODUCT", 1, 30, "TSFuncSumProduct", "V-A"},
        {229, "SINH", 1, 1, "TSFuncSinH", "V-V"},
        {230, "COSH", 1, 1, "TSFuncCosH", "V-V"},
        {231, "TANH", 1, 1, "TSFuncTanH", "V-V"},
        {232, "ASINH", 1, 1, "TSFuncASinH", "V-V"},
        {233, "ACOSH", 1, 1, "TSFuncACosH", "V-V"},
        {234, "ATANH", 1, 1, "TSFuncATanH", "V-V"},
        {235, "DGET", 3, 3, nullptr, "V-RRR"},
        {244, "INFO", 1, 1, nullptr, "V-V"},
        {247, "DB", 4, 5, "TSFuncDb", "V-VVVVV"},
        {252, "FREQUENCY", 2, 2, nullptr, "A-RR"},
        {261, "ERROR.TYPE", 1, 1, nullptr, "V-V"},
        {269, "AVEDEV", 1, 30, nullptr, "V-R"},
        {270, "BETADIST", 3, 5, nullptr, "V-VVVVV"},
        {271, "GAMMALN", 1, 1, nullptr, "V-V"},
        {272, "BETAINV", 3, 5, nullptr, "V-VVVVV"},
        {273, "BINOMDIST", 4, 4, nullptr, "V-VVVV"},
        {274, "CHIDIST", 2, 2, nullptr, "V-VV"},
        {275, "CHIINV", 2, 2, nullptr, "V-VV"},
        {276, "COMBIN", 2, 2, nullptr, "V-VV"},
        {277, "CONFIDENCE", 3, 3, nullptr, "V-VVV"},
        {278, "CRITBINOM", 3, 3, nullptr, "V-VVV"},
        {279, "EVEN", 1, 1, "TSFuncEven", "V-V"},
        {280, "EXPONDIST", 3, 3, nullptr, "V-VVV"},
        {281, "FDIST", 3, 3, nullptr, "V-VVV"},
        {282, "FINV", 3, 3, nullptr, "V-VVV"},
        {283, "FISHER", 1, 1, nullptr, "V-V"},
        {284, "FISHERINV", 1, 1, nullptr, "V-V"},
        {285, "FLOOR", 2, 2, "TSFuncFloor", "V-VV"},
        {286, "GAMMADIST", 4, 4, nullptr, "V-VVVV"},
        {287, "GAMMAINV", 3, 3, nullptr, "V-VVV"},
        {288, "CEILING", 2, 2, "TSFuncCeiling", "V-VV"},
        {289, "HYPGEOMDIST", 4, 4, nullptr, "V-VVVV"},
        {290, "LOGNORMDIST", 3, 3, nullptr, "V-VVV"},
        {291, "LOGINV", 3, 3, nullptr, "V-VVV"},
        {292, "NEGBINOMDIST", 3, 3, nullptr, "V-VVV"},
        {293, "NORMDIST", 4, 4, nullptr, "V-VVVV"},
        {294, "NORMSDIST", 1, 1, nullptr, "V-V"},
        {295, "NORMINV", 3, 3, nullptr, "V-VVV"},
        {296, "NORMSINV", 1, 1, nullptr, "V-V"},
        {297, "STANDARDIZE", 3, 3, nullptr, "V-VVV"},
        {298, "ODD", 1, 1, "TSFuncOdd", "V-V"},
        {299, "PERMUT", 2, 2, nullptr, "V-VV"},
        {300, "POISSON", 3, 3, nullptr, "V-VVV"},
        {301, "TDIST", 3, 3, nullptr, "V-VVV"},
        {302, "WEIBULL", 4, 4, nullptr, "V-VVVV"},
        {303, "SUMXMY2", 2, 2, nullptr, "V-AA"},
        {304, "SUMX2MY2", 2, 2, nullptr, "V-AA"},
        {305, "SUMX2PY2", 2, 2, nullptr, "V-AA"},
        {306, "CHITEST", 2, 2, nullptr, "V-AA"},
        {307, "CORREL", 2, 2, nullptr, "V-AA"},
        {308, "COVAR", 2, 2, nullptr, "V-AA"},
        {309, "FORECAST", 3, 3, nullptr, "V-VAA"},
        {310, "FTEST", 2, 2, nullptr, "V-AA"},
        {311, "INTERCEPT", 2, 2, nullptr, "V-AA"},
        {312, "PEARSON", 2, 2, nullptr, "V-AA"},
        {313, "RSQ", 2, 2, nullptr, "V-AA"},
        {314, "STEYX", 2, 2, nullptr, "V-AA"},
        {315, "SLOPE", 2, 2, nullptr, "V-AA"},
        {316, "TTEST", 4, 4, nullptr, "V-AAVV"},
        {317, "PROB", 3, 4, nullptr, "V-AAVV"},
        {318, "DEVSQ", 1, 30, "TSFuncDevsq", "V-R"},
        {319, "GEOMEAN", 1, 30, nullptr, "V-R"},
        {320, "HARMEAN", 1, 30, nullptr, "V-R"},
        {321, "SUMSQ", 0, 30, nullptr, "V-R"},
        {322, "KURT", 1, 30, nullptr, "V-R"},
        {323, "SKEW", 1, 30, nullptr, "V-R"},
        {324, "ZTEST", 2, 3, nullptr, "V-RVV"},
        {325, "LARGE", 2, 2, "TSFuncLarge", "V-RV"},
        {326, "SMALL", 2, 2, "TSFuncSmall", "V-RV"},
        {327, "QUARTILE", 2, 2, nullptr, "V-RV"},
        {328, "PERCENTILE", 2, 2, nullptr, "V-RV"},
        {329, "PERCENTRANK", 2, 3, nullptr, "V-RVV"},
        {330, "MODE", 1, 30, "TSFuncMode", "V-A"},
        {331, "TRIMMEAN", 2, 2, nullptr, "V-RV"},
        {332, "TINV", 2, 2, nullptr, "V-VV"},
        {336, "CONCATENATE", 0, 30, "TSFuncConcatenate", "V-V"},
        {337, "POWER", 2, 2, "TSFuncPower", "V-VV"},
        {342, "RADIANS", 1, 1, "TSFuncRadians", "V-V"},
        {343, "DEGREES", 1, 1, "TSFuncDegrees", "V-V"},
        {344, "SUBTOTAL", 2, 30, nullptr, "V-VR"},
        {345, "SUMIF", 2, 3, "TSFuncSumIf", "V-RVR"},
        {346, "COUNTIF", 2, 2, "TSFuncCountIf", "V-RV"},
        {347, "COUNTBLANK", 1, 1, "TSFuncCountBlank", "V-R"},
        {350, "ISPMT", 4, 4, nullptr, "V-VVVV"},
        {351, "DATEDIF", 3, 3, nullptr, "V-VVV"},
        {352, "DATESTRING", 1, 1, nullptr, "V-V"},
        {353, "NUMBERSTRING", 2, 2, nullptr, "V-VV"},
        {354, "ROMAN", 1, 2, nullptr, "V-VV"},
        {358, "GETPIVOTDATA", 2, 30, nullptr, "V-VV"},
        {359, "HYPERLINK", 1, 2, nullptr, "V-VV"},
        {360, "PHONETIC", 1, 1, nullptr, "V-R"},
        {361, "AVERAGEA", 1, 30, nullptr, "V-R"},
        {362, "MAXA", 1, 30, nullptr, "V-R"},
        {363, "MINA", 1, 30, nullptr, "V-R"},
        {364, "STDEVPA", 1, 30, nullptr, "V-R"},
        {365, "VARPA", 1, 30, nullptr, "V-R"},
        {366, "STDEVA", 1, 30, nullptr, "V-R"},
        {367, "VARA", 1, 30, nullptr, "V-R"},
};

TSXLSFunction::ClassKind kindForLetter(QChar letter, bool* known)
{
    *known = true;
    switch (letter.unicode()) {
    case 'R':
        return TSXLSFunction::Reference;
    case 'V':
        return TSXLSFunction::Value;
    case 'A':
        return TSXLSFunction::Array;
    default:
        *known = false;
        return TSXLSFunction::Value;
    }
}

} // namespace

TSXLSFunction::TSXLSFunction(const char* name, int minParameter, int maxParameter, const char* expressionClass,
                             const char* classes)
    : m_name(QString::fromLatin1(name))
    , m_minParameter(minParameter)
    , m_maxParameter(maxParameter)
    , m_expressionClass(expressionClass ? QString::fromLatin1(expressionClass) : QString())
    , m_classes(classes ? QString::fromLatin1(classes) : QString())
{
}

const TSXLSFunction* TSXLSFunction::functionNone()
{
    static const TSXLSFunction none("NONE", 0, 0, nullptr, nullptr);
    return &none;
}

const std::vector<const TSXLSFunction*>& TSXLSFunction::functionMap()
{
    static const std::vector<const TSXLSFunction*> map = [] {
        // The entries live as long as the process, like the map.
        static std::vector<TSXLSFunction> entries;
        entries.reserve(std::size(Functions));
        std::vector<const TSXLSFunction*> list(NumberOfFunctions, functionNone());
        for (const FunctionEntry& entry : Functions) {
            entries.emplace_back(entry.name, entry.minParameter, entry.maxParameter, entry.expressionClass,
                                 entry.classes);
            list[size_t(entry.number)] = &entries.back();
        }
        return list;
    }();
    return map;
}

const TSXLSFunction* TSXLSFunction::functionAtIndex(int number)
{
    const std::vector<const TSXLSFunction*>& map = functionMap();
    if (number < 0 || size_t(number) >= map.size())
        return nullptr;
    return map[size_t(number)];
}

int TSXLSFunction::indexOfFunctionWithName(const QString& name)
{
    const std::vector<const TSXLSFunction*>& map = functionMap();
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i]->name() == name)
            return int(i);
    }
    return -1;
}

TSXLSFunction::ClassKind TSXLSFunction::classForResult() const
{
    if (m_classes.isEmpty())
        return Value;
    bool known;
    const ClassKind kind = kindForLetter(m_classes.front(), &known);
    if (!known)
        qWarning().noquote() << QStringLiteral("classForResult:%1 unknown type!").arg(m_classes);
    return kind;
}

TSXLSFunction::ClassKind TSXLSFunction::classTypeForArgumentAtIndex(int index) const
{
    if (m_classes.size() < 3)
        return Value;
    qsizetype position = qsizetype(unsigned(index)) + 2;
    if (index < 0 || position >= m_classes.size())
        position = m_classes.size() - 1;
    bool known;
    const ClassKind kind = kindForLetter(m_classes.at(position), &known);
    if (!known)
        qWarning().noquote()
            << QStringLiteral("classTypeForArgumentAtIndex:%1 %2 unknown type!").arg(position - 2).arg(m_classes);
    return kind;
}
