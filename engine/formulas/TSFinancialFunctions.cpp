#include "TSFinancialFunctions.h"

#include "TSExprError.h"
#include "TSExprList.h"
#include "TSFinancialMath.h"

#include <QVarLengthArray>

#include <climits>
#include <initializer_list>
#include <span>

namespace {

// The number parameters of a financial function; those from index `required` on are optional.
TSParameterDescriptions financialParameters(int required, std::initializer_list<const char*> names)
{
    TSParameterDescriptions descriptions = TSFunction::numberParameters(names);
    for (int i = required; i < descriptions.size(); ++i)
        descriptions[i].setOptional(true);
    return descriptions;
}

// "#VALUE!" for a text, and the error itself for an error value, in argument order.
void checkNumbers(const TSFunction& function, int from, int to)
{
    for (int i = from; i < to && i < function.count(); ++i) {
        const TSExpression* argument = function.expressionAtIndex(i);
        if (argument->isError())
            TSFunction::raiseErrorOf(argument);
        function.checkForNumberAtIndex(i);
    }
}

// The present arguments as numbers; the absent ones keep their defaults.
using Numbers = QVarLengthArray<double, 7>;
Numbers readNumbers(const TSFunction& function, std::initializer_list<double> defaults)
{
    Numbers numbers(defaults);
    for (int i = 0; i < function.count() && i < numbers.size(); ++i)
        numbers[i] = function.doubleValueAtIndex(i);
    return numbers;
}

// Every argument checked as a number, then read.
Numbers numberArguments(const TSFunction& function, std::initializer_list<double> defaults)
{
    checkNumbers(function, 0, int(defaults.size()));
    return readNumbers(function, defaults);
}

// The number, or the formula error it ends in; a value that is no finite number is "#NUM!".
double resultOf(const TSFunction& function, const TSNumericResult& result)
{
    if (result.error == TSNumericError::ValueRange)
        function.raiseValueRangeAtIndex(-1);
    if (result.error == TSNumericError::DivisionNull)
        TSExprDivisionNull::sharedInstance()->raiseException();
    return function.finiteResult(result.value);
}

// The numbers among the members of the arguments from `from` on, in order; an error raises.
QList<double> cashFlows(const TSFunction& function, int from)
{
    QList<double> values;
    for (int i = from; i < function.count(); ++i)
        values += function.doubleValuesAtIndex(i, true, true);
    return values;
}

} // namespace

#define TS_FINANCIAL_PARAMETERS(Class, From, To, ...)                                             \
    const TSParameterDescriptions* Class::parameterDescriptions()                                 \
    {                                                                                             \
        static const TSParameterDescriptions descriptions = financialParameters(From, {__VA_ARGS__}); \
        return &descriptions;                                                                     \
    }                                                                                             \
    bool Class::validateParameter(TSExprList* parameter)                                          \
    {                                                                                             \
        return hasArgumentCount(parameter, From, To);                                             \
    }

using F = TSFinancialMath;

// --- Time value of money

TS_FINANCIAL_PARAMETERS(TSFuncFv, 3, 5, "rate", "nper", "pmt", "pv", "ptype")
double TSFuncFv::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0});
    return resultOf(*this, F::fv(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncPmt, 3, 5, "rate", "nper", "pv", "fv", "ptype")
double TSFuncPmt::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0});
    return resultOf(*this, F::pmt(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncPv, 3, 5, "rate", "nper", "pmt", "fv", "ptype")
double TSFuncPv::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0});
    return resultOf(*this, F::pv(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncNPer, 3, 5, "rate", "pmt", "pv", "fv", "ptype")
double TSFuncNPer::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0});
    return resultOf(*this, F::nper(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncIPmt, 4, 6, "rate", "per", "nper", "pv", "fv", "ptype")
double TSFuncIPmt::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0, 0});
    return resultOf(*this, F::ipmt(a[0], a[1], a[2], a[3], a[4], a[5]));
}

TS_FINANCIAL_PARAMETERS(TSFuncPPmt, 4, 6, "rate", "per", "nper", "pv", "fv", "ptype")
double TSFuncPPmt::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0, 0});
    return resultOf(*this, F::ppmt(a[0], a[1], a[2], a[3], a[4], a[5]));
}

TS_FINANCIAL_PARAMETERS(TSFuncRate, 3, 6, "nper", "pmt", "pv", "fv", "ptype", "guess")
double TSFuncRate::doubleValue() const
{
    const Numbers a = numberArguments(*this, {0, 0, 0, 0, 0, 0.1});
    return resultOf(*this, F::rate(a[0], a[1], a[2], a[3], a[4], a[5]));
}

// --- Cash-flow series

TS_FINANCIAL_PARAMETERS(TSFuncIrr, 1, 2, "values", "guess")
double TSFuncIrr::doubleValue() const
{
    const QList<double> values = doubleValuesAtIndex(0, true, true);
    double guess = 0.1;
    if (count() > 1) {
        checkNumbers(*this, 1, 2);
        guess = doubleValueAtIndex(1);
    }
    return resultOf(*this, F::irr(std::span<const double>(values.constData(), values.size()), guess));
}

const TSParameterDescriptions* TSFuncNpv::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("drate")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("value"), false, true)};
    return &descriptions;
}

bool TSFuncNpv::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, INT_MAX);
}

// The values are the arguments after the rate, whatever the rate argument flattens to.
double TSFuncNpv::doubleValue() const
{
    checkNumbers(*this, 0, 1);
    const double rate = doubleValueAtIndex(0);
    const QList<double> values = cashFlows(*this, 1);
    return resultOf(*this, F::npv(rate, std::span<const double>(values.constData(), values.size())));
}

// --- Depreciation

TS_FINANCIAL_PARAMETERS(TSFuncDb, 4, 5, "cost", "salvage", "life", "period", "dmonth")
double TSFuncDb::doubleValue() const
{
    checkNumbers(*this, 0, 2);
    checkForNumberNotZeroIndex(2);
    checkForNumberNotZeroIndex(3);
    if (count() > 4)
        checkForValidNumberAtIndex(4, 1, 12);
    const Numbers a = readNumbers(*this, {0, 0, 0, 0, 12});
    return resultOf(*this, F::db(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncDdb, 4, 5, "cost", "salvage", "life", "period", "factor")
double TSFuncDdb::doubleValue() const
{
    checkNumbers(*this, 0, 2);
    for (int i = 2; i < count(); ++i)
        checkForNumberNotZeroIndex(i);
    const Numbers a = readNumbers(*this, {0, 0, 0, 0, 2});
    return resultOf(*this, F::ddb(a[0], a[1], a[2], a[3], a[4]));
}

TS_FINANCIAL_PARAMETERS(TSFuncSln, 3, 3, "cost", "salvage", "life")
double TSFuncSln::doubleValue() const
{
    checkNumbers(*this, 0, 2);
    checkForNumberNotZeroIndex(2);
    const Numbers a = readNumbers(*this, {0, 0, 0});
    return resultOf(*this, F::sln(a[0], a[1], a[2]));
}

TS_FINANCIAL_PARAMETERS(TSFuncSyd, 4, 4, "cost", "salvage", "life", "period")
double TSFuncSyd::doubleValue() const
{
    checkNumbers(*this, 0, 2);
    checkForNumberNotZeroIndex(2);
    checkForNumberNotZeroIndex(3);
    const Numbers a = readNumbers(*this, {0, 0, 0, 0});
    return resultOf(*this, F::syd(a[0], a[1], a[2], a[3]));
}

// no_switch is checked but changes nothing: the balance never switches to straight line.
TS_FINANCIAL_PARAMETERS(TSFuncVdb, 5, 7, "cost", "salvage", "life", "start_period", "end_period", "factor",
                        "no_switch")
double TSFuncVdb::doubleValue() const
{
    checkNumbers(*this, 0, 2);
    checkForNumberNotZeroIndex(2);
    checkNumbers(*this, 3, 5);
    if (count() > 5)
        checkForNumberNotZeroIndex(5);
    checkNumbers(*this, 6, 7);
    const Numbers a = readNumbers(*this, {0, 0, 0, 0, 0, 2});
    return resultOf(*this, F::vdb(a[0], a[1], a[2], a[3], a[4], a[5]));
}

// --- LEGALFEES

TS_FINANCIAL_PARAMETERS(TSFuncLegalFees, 1, 2, "dispute_amount", "fee_rate")
double TSFuncLegalFees::doubleValue() const
{
    checkNumbers(*this, 0, 1);
    if (count() > 1)
        checkForNumberNotZeroIndex(1);
    const Numbers a = readNumbers(*this, {0, 1});
    return resultOf(*this, F::legalFees(a[0], a[1]));
}
