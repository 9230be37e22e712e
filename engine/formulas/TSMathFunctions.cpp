/*
 * Computes the mathematical spreadsheet functions. Most take one or two numbers and are generated
 * by macros that join a class to a plain operation; unary and binary then check the arguments,
 * read them, compute, and pass the outcome to finiteResult. The rounding functions share helpers
 * that work on magnitudes and first absorb binary noise through snapped, so results match the
 * decimals typed. PRODUCT and SUMPRODUCT gather many values and differ in how they treat what is
 * not a number. Argument checks come before the computation, since the operations themselves test
 * nothing.
 */
#include "TSMathFunctions.h"

#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExpressionMatrix.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// The operation is a plain function pointer, so a lambda given here must not capture. Outside its
// domain it yields NaN, as the square root of -1 does, and leaves that to finiteResult.
double unary(const TSFunction& function, double (*operation)(double))
{
    function.checkForNumberAtIndex(0);
    return function.finiteResult(operation(function.expressionAtIndex(0)->doubleValue()));
}

double binary(const TSFunction& function, double (*operation)(double, double))
{
    // Both arguments are checked in order before either is read, so a problem in the first is met
    // before one in the second.
    function.checkForNumberAtIndex(0);
    function.checkForNumberAtIndex(1);
    const double first = function.expressionAtIndex(0)->doubleValue();
    const double second = function.expressionAtIndex(1)->doubleValue();
    return function.finiteResult(operation(first, second));
}

// A scaled value that lies within a few units in the last place of a whole number stands for
// that number: 4.35 × 100 is 434.99999999999994 in binary, and rounding it down to 434 would
// contradict the decimal the user typed.
double snapped(double value)
{
    // The tolerance grows with the value: around 435 it is about 4e-13. From roughly 5.6e14 it
    // exceeds one half, and every finite value becomes whole. For infinity the difference is NaN,
    // the comparison fails and the value comes back unchanged.
    const double whole = std::nearbyint(value);
    return std::fabs(value - whole) <= std::fabs(value) * 4 * DBL_EPSILON ? whole : value;
}

int decimalsOf(double decimals)
{
    // NaN passes through std::clamp and has no defined int value, so it counts as 0 decimals.
    if (std::isnan(decimals))
        return 0;
    // The conversion cuts toward zero: 2.9 becomes 2 and -1.5 becomes -1. The limits still lie
    // beyond the decimal exponents of a double, so extreme requests reach the overflow branches of
    // roundMagnitude.
    return int(std::clamp(decimals, -400.0, 400.0));
}

// Rounds the magnitude of x to n decimals (n < 0: to tens, hundreds ...) with `integral`
// and gives the result x's sign; rounding thus runs symmetrically around zero.
double roundMagnitude(double x, double decimals, double (*integral)(double))
{
    const int n = decimalsOf(decimals);
    const double magnitude = std::fabs(x);
    double result;
    if (n > 0) {
        const double scale = std::pow(10.0, n);
        // The scale can be infinite here, and with x = 0 the product is then NaN; the finite test
        // catches both and returns x as it is.
        const double scaled = magnitude * scale;
        // Beyond the precision of a double there is nothing left to round.
        if (!std::isfinite(scaled) || scaled >= 1.0 / DBL_EPSILON)
            return x;
        // Dividing by a whole power of ten is closer than multiplying by its inexact inverse.
        // Rounding 4.35 to 1 decimal goes 43.5, 44, 4.4.
        result = integral(scaled) / scale;
    } else if (n < 0) {
        // The power is kept above 1 here too. For 1234 and n = -2 the scale is 100, and 12.34
        // rounds to 12 and returns as 1200.
        const double scale = std::pow(10.0, -n);
        // Ten to the power of 309 or more is infinite, and going on would multiply 0 by infinity
        // and give NaN.
        if (!std::isfinite(scale))
            return 0.0;
        result = integral(magnitude / scale) * scale;
    } else {
        result = integral(magnitude);
    }
    // Without this, rounding -0.4 to a whole number would give negative zero through copysign.
    if (result == 0.0)
        return 0.0;
    return std::copysign(result, x);
}

double halfUp(double magnitude)
{
    // The half is added before snapping. For 1.005 with 2 decimals the scaled value is
    // 100.49999999999999; adding 0.5 gives 100.99999999999999, which snaps to 101 and leads to
    // 1.01. Since only magnitudes arrive, -2.5 becomes -3.
    return std::floor(snapped(magnitude + 0.5));
}

double down(double magnitude)
{
    return std::floor(snapped(magnitude));
}

double up(double magnitude)
{
    // Snapping matters here as well: 1.1 × 100 is 110.00000000000001 in binary, and without it
    // rounding up would give 111.
    return std::ceil(snapped(magnitude));
}

double sign(double x)
{
    // Negative zero and NaN fail both comparisons and give 0.
    return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
}

// The nearest even (odd) whole number away from zero.
double even(double x)
{
    // Rounding up the magnitude comes first, then one step more if the parity is wrong: 2.1 goes
    // to 3 and then 4, and -1 goes to 1, 2 and finally -2.
    double c = std::ceil(std::fabs(x));
    if (std::fmod(c, 2.0) != 0.0)
        c += 1.0;
    // Zero is returned apart from the rest so that negative zero does not come out.
    return c == 0.0 ? 0.0 : std::copysign(c, x);
}

double odd(double x)
{
    // Zero counts as even and is raised to 1, so unlike the even case a result of 0 cannot occur.
    // -1.5 goes to 2, then 3, then -3.
    double c = std::ceil(std::fabs(x));
    if (std::fmod(c, 2.0) == 0.0)
        c += 1.0;
    return std::copysign(c, x);
}

double power(double base, double exponent)
{
    // A negative base with a fractional exponent gives NaN, which binary passes to finiteResult.
    return std::pow(base, exponent);
}

// The first argument is the x coordinate.
double angleOf(double x, double y)
{
    // std::atan2 expects y first, hence the swap: x = 0 and y = 1 gives Pi / 2.
    return std::atan2(y, x);
}

double roundHalfAway(double x, double decimals)
{
    return roundMagnitude(x, decimals, halfUp);
}

double roundDown(double x, double decimals)
{
    return roundMagnitude(x, decimals, down);
}

double roundUp(double x, double decimals)
{
    return roundMagnitude(x, decimals, up);
}

} // namespace

// Operation has to be a named function or a lambda without captures. A comma in it outside round
// brackets would be read as the start of another macro argument.
#define TS_UNARY_FUNCTION(Class, Parameter, Operation) \
    TS_NUMBER_PARAMETERS(Class, 1, 1, Parameter)       \
    double Class::doubleValue() const                  \
    {                                                  \
        return unary(*this, Operation);                \
    }

// First and Second name the parameters in the order in which Operation receives them, so swapping
// the names alone would mislabel the arguments.
#define TS_BINARY_FUNCTION(Class, First, Second, Operation) \
    TS_NUMBER_PARAMETERS(Class, 2, 2, First, Second)        \
    double Class::doubleValue() const                       \
    {                                                       \
        return binary(*this, Operation);                    \
    }

// INT in this list floors, so -1.5 gives -2, while TRUNC further down gives -1. The inverse
// functions are undefined for part of the number line, as ACOS is for 2, and then hand NaN to
// finiteResult.
TS_UNARY_FUNCTION(TSFuncAbs, "number", [](double x) { return std::fabs(x); })
TS_UNARY_FUNCTION(TSFuncACos, "number", [](double x) { return std::acos(x); })
TS_UNARY_FUNCTION(TSFuncACosH, "number", [](double x) { return std::acosh(x); })
TS_UNARY_FUNCTION(TSFuncASin, "number", [](double x) { return std::asin(x); })
TS_UNARY_FUNCTION(TSFuncASinH, "number", [](double x) { return std::asinh(x); })
TS_UNARY_FUNCTION(TSFuncATan, "number", [](double x) { return std::atan(x); })
TS_BINARY_FUNCTION(TSFuncATan2, "x", "y", angleOf)
TS_UNARY_FUNCTION(TSFuncATanH, "number", [](double x) { return std::atanh(x); })
TS_UNARY_FUNCTION(TSFuncCos, "number", [](double x) { return std::cos(x); })
TS_UNARY_FUNCTION(TSFuncCosH, "number", [](double x) { return std::cosh(x); })
TS_UNARY_FUNCTION(TSFuncDegrees, "radian", [](double x) { return (180.0 / Pi) * x; })
TS_UNARY_FUNCTION(TSFuncEven, "number", even)
TS_UNARY_FUNCTION(TSFuncInt, "number", [](double x) { return std::floor(x); })
TS_UNARY_FUNCTION(TSFuncOdd, "number", odd)
TS_BINARY_FUNCTION(TSFuncPower, "base", "power", power)
TS_UNARY_FUNCTION(TSFuncRadians, "degrees", [](double x) { return (Pi / 180.0) * x; })
TS_BINARY_FUNCTION(TSFuncRound, "number", "decimals", roundHalfAway)
TS_BINARY_FUNCTION(TSFuncRounddown, "number", "decimals", roundDown)
TS_BINARY_FUNCTION(TSFuncRoundup, "number", "decimals", roundUp)
TS_UNARY_FUNCTION(TSFuncSign, "number", sign)
TS_UNARY_FUNCTION(TSFuncSin, "number", [](double x) { return std::sin(x); })
TS_UNARY_FUNCTION(TSFuncSinH, "number", [](double x) { return std::sinh(x); })
TS_UNARY_FUNCTION(TSFuncSqrt, "number", [](double x) { return std::sqrt(x); })
TS_UNARY_FUNCTION(TSFuncTan, "number", [](double x) { return std::tan(x); })
TS_UNARY_FUNCTION(TSFuncTanH, "number", [](double x) { return std::tanh(x); })

// LN and LOG10 refuse 0 as "#NUM!" before they compute.
TS_NUMBER_PARAMETERS(TSFuncLn, 1, 1, "number")
double TSFuncLn::doubleValue() const
{
    checkForNumberNotZeroIndex(0);
    // A negative argument passes the zero check; its logarithm is NaN and goes to finiteResult.
    return finiteResult(std::log(expressionAtIndex(0)->doubleValue()));
}

TS_NUMBER_PARAMETERS(TSFuncLog10, 1, 1, "number")
double TSFuncLog10::doubleValue() const
{
    checkForNumberNotZeroIndex(0);
    return finiteResult(std::log10(expressionAtIndex(0)->doubleValue()));
}

// The remainder of the division truncated toward zero, with the sign of the number.
TS_NUMBER_PARAMETERS(TSFuncMod, 2, 2, "number", "divisor")
double TSFuncMod::doubleValue() const
{
    checkForNumberAtIndex(0);
    checkForNumberAtIndex(1);
    const double number = expressionAtIndex(0)->doubleValue();
    const double divisor = expressionAtIndex(1)->doubleValue();
    // Must come before std::fmod, which gives NaN for a divisor of 0 and so would lose the
    // specific division error.
    if (divisor == 0.0)
        TSExprDivisionNull::sharedInstance()->raiseException();
    // The remainder takes the divisor's sign, as in every spreadsheet whose files we read.
    double remainder = std::fmod(number, divisor);
    // std::fmod follows the sign of the number, so a remainder of the other sign is moved by one
    // divisor: -7 and 3 give -1 and then 2, and 7 and -3 give 1 and then -2. A remainder of 0
    // stays, or 6 and -3 would answer -3.
    if (remainder != 0.0 && (remainder < 0.0) != (divisor < 0.0))
        remainder += divisor;
    return finiteResult(remainder);
}

double TSFuncPI::doubleValue() const
{
    return Pi;
}

// --- Rounding to multiples, logarithms, products

namespace {

// CEILING (up = true) and FLOOR. Both read a date by its serial day number.
double roundToMultiple(const TSFunction& function, bool up)
{
    function.checkForNumberAtIndex(0);
    function.checkForNumberAtIndex(1);
    if (function.count() > 2)
        function.checkForNumberAtIndex(2);
    const double number = function.expressionAtIndex(0)->doubleValue();
    const double significance = function.expressionAtIndex(1)->doubleValue();
    // Without a third argument the mode is 0. Truncation makes 0.5 count as 0 too.
    const double mode = function.count() > 2 ? std::trunc(function.doubleValueAtIndex(2)) : 0.0;
    // Settles a significance of 0 before the division below, and leaves two nonzero numbers for
    // the sign test.
    if (number == 0.0 || significance == 0.0)
        return 0.0;
    // After this both have the same sign, so the quotient is positive and rounding it up always
    // means away from zero.
    if ((number > 0.0) != (significance > 0.0))
        function.raiseValueRangeAtIndex(1);
    // A quotient a few units in the last place off a whole number is that number: 0.3 / 0.1
    // must not floor to 2.
    const double quotient = snapped(number / significance);
    // Mode matters for negative numbers only, since for positive ones this is false whatever the
    // mode.
    const bool towardZero = mode == 0.0 && number < 0.0;
    // CEILING of -7 by -2 has the quotient 3.5: mode 0 floors it to 3 and gives -6, and mode 1
    // takes 4 and gives -8. FLOOR is the mirror image, with -8 for mode 0 and -6 for mode 1.
    const double multiples = (up != towardZero) ? std::ceil(quotient) : std::floor(quotient);
    return function.finiteResult(multiples * significance);
}

TSParameterDescriptions roundToMultipleParameters()
{
    // The two required numbers come from the common helper; the mode is appended by hand because
    // it is optional.
    TSParameterDescriptions descriptions = TSFunction::numberParameters({"number", "significance"});
    descriptions.append(TSParameterDescription(TSParameterDescription::Number, QStringLiteral("mode"), true));
    return descriptions;
}

TSParameterDescriptions optionalSecond(const char* first, const char* second)
{
    // Used by LOG and TRUNC, whose second argument may be left out; their doubleValue methods
    // supply the default.
    return {TSParameterDescription(TSParameterDescription::Number, QString::fromLatin1(first)),
            TSParameterDescription(TSParameterDescription::Number, QString::fromLatin1(second), true)};
}

} // namespace

const TSParameterDescriptions* TSFuncCeiling::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions = roundToMultipleParameters();
    return &descriptions;
}

bool TSFuncCeiling::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

double TSFuncCeiling::doubleValue() const
{
    return roundToMultiple(*this, true);
}

const TSParameterDescriptions* TSFuncFloor::parameterDescriptions()
{
    // FLOOR shares the table of CEILING, so a change to the parameters there changes both
    // functions.
    return TSFuncCeiling::parameterDescriptions();
}

bool TSFuncFloor::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

double TSFuncFloor::doubleValue() const
{
    return roundToMultiple(*this, false);
}

TS_UNARY_FUNCTION(TSFuncExp, "number", [](double x) { return std::exp(x); })

TS_NUMBER_PARAMETERS(TSFuncFact, 1, 1, "number")
double TSFuncFact::doubleValue() const
{
    checkForNumberAtIndex(0);
    const double number = expressionAtIndex(0)->doubleValue();
    // Starting from 1 makes the factorial of 0 come out as 1, because the loop does not run. A
    // fraction adds no factor: 4.7 multiplies 1, 2, 3 and 4 to 24.
    double product = 1.0;
    // Beyond 170 the product overflows: stop there instead of walking up to the argument.
    for (double k = 1.0; k <= number && std::isfinite(product); k += 1.0)
        product *= k;
    // After an overflow the product is infinite, and that is what finiteResult receives.
    return finiteResult(product);
}

const TSParameterDescriptions* TSFuncLog::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions = optionalSecond("number", "base");
    return &descriptions;
}

bool TSFuncLog::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 2);
}

double TSFuncLog::doubleValue() const
{
    checkForNumberNotZeroIndex(0);
    // The base is checked only when given, since it is read only then.
    if (count() > 1)
        checkForNumberNotZeroIndex(1);
    const double logarithm = std::log10(expressionAtIndex(0)->doubleValue());
    if (count() == 1)
        return finiteResult(logarithm);
    // Changes the base by division: 8 to base 2 is about 0.903 / 0.301, which is 3. A base of 1
    // has the logarithm 0, and the non-finite quotient goes to finiteResult.
    return finiteResult(logarithm / std::log10(expressionAtIndex(1)->doubleValue()));
}

const TSParameterDescriptions* TSFuncTrunc::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions = optionalSecond("number", "decimals");
    return &descriptions;
}

bool TSFuncTrunc::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 2);
}

// Cuts toward zero, as ROUNDDOWN does.
double TSFuncTrunc::doubleValue() const
{
    checkForNumberAtIndex(0);
    if (count() > 1)
        checkForNumberAtIndex(1);
    const double number = expressionAtIndex(0)->doubleValue();
    // Without a second argument all decimals are cut.
    const double decimals = count() > 1 ? expressionAtIndex(1)->doubleValue() : 0.0;
    // Shares the snapping of roundDown: -2.78 with 1 decimal goes 27.8, 27, -2.7.
    return finiteResult(roundDown(number, decimals));
}

const TSParameterDescriptions* TSFuncProduct::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("number"), false, true)};
    return &descriptions;
}

double TSFuncProduct::doubleValue() const
{
    // Tells a product of numbers from a list without numbers, which answers 0 and not the starting
    // value 1.
    bool any = false;
    double product = 1.0;
    for (const Ref<TSExpression>& item : getAllExpressions()) {
        // Errors are looked at before the number test; otherwise an error that is not a number
        // would be skipped in silence.
        if (item->isError())
            raiseErrorOf(item.get());
        // Texts and empty cells leave the product unchanged here, whereas productTerm turns them
        // into 0.
        if (item->isEmpty() || !item->isNumber())
            continue;
        product *= item->doubleValue();
        any = true;
    }
    return any ? finiteResult(product) : 0.0;
}

const TSParameterDescriptions* TSFuncSumProduct::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Matrix, QStringLiteral("matrix"), false, true)};
    return &descriptions;
}

namespace {

// The value an array position adds to a product: 0 for an empty position and anything that
// is neither a number nor a date; an error passes on.
double productTerm(const TSExpression* node)
{
    // Null is tested first because the later questions call through the pointer.
    if (!node)
        return 0.0;
    // Comes before the test for numbers, so an error is raised and not counted as 0.
    if (node->isError())
        TSFunction::raiseErrorOf(node);
    if (node->isEmpty() || !(node->isNumber() || node->isDate()))
        return 0.0;
    return node->doubleValue();
}

} // namespace

double TSFuncSumProduct::doubleValue() const
{
    const int arguments = count();
    // Needed before constFirst below, which requires a list that is not empty.
    if (arguments == 0)
        return 0.0;
    QList<Ref<TSExpressionMatrix>> matrices;
    matrices.reserve(arguments);
    for (int i = 0; i < arguments; ++i) {
        matrices.append(expressionMatrixAtIndex(i));
        const _TSSize size = matrices.constLast()->size();
        // The first matrix sets the shape and the later ones must equal it in width and height; an
        // equal number of cells is not enough. All shapes are checked before a position is read.
        const _TSSize shape = matrices.constFirst()->size();
        if (size.width != shape.width || size.height != shape.height)
            raiseWrongDataTypeAtIndex(i);
    }
    const _TSSize shape = matrices.constFirst()->size();
    double sum = 0.0;
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            // One factor comes from each matrix at the same position: 1, 2 and 3, 4 give 1 × 3 + 2
            // × 4 = 11. The loop does not stop at a factor of 0, so an error in a later matrix is
            // still raised.
            double term = 1.0;
            for (const Ref<TSExpressionMatrix>& matrix : matrices)
                term *= productTerm(matrix->expressionAtX(x, y));
            sum += term;
        }
    }
    return finiteResult(sum);
}

// The draw is a whole number from 0 to 2147483647, so after the division both 0 and 1 are possible
// results. Each question draws again, so two reads of the same node can differ.
double TSFuncRand::doubleValue() const
{
    // The global generator is seeded once per process from the system's random source.
    return double(QRandomGenerator::global()->bounded(2147483648u)) / 2147483647.0;
}
