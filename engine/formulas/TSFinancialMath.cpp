#include "TSFinancialMath.h"

#include "TSFeeTable.h"
#include "TSGoalSeek.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

bool compounds(double rate, double count)
{
    return rate != 0 && count >= 1;
}

// (1 + rate)^count; a count below 1 does not compound.
double compoundingFactor(double rate, double count)
{
    return compounds(rate, count) ? std::pow(1 + rate, count) : 1.0;
}

// ((1 + rate)^count - 1) / rate; the count itself when it does not compound.
double annuityFactor(double rate, double count)
{
    return compounds(rate, count) ? (std::pow(1 + rate, count) - 1) / rate : count;
}

bool paysAtStart(double rate, double ptype)
{
    return ptype != 0 && rate != 0;
}

// The end-of-period payment and the unadjusted interest part of period per.
struct PaymentParts {
    double payment;
    double interest;
};

PaymentParts paymentParts(double rate, double per, double nper, double pv, double fv)
{
    const double payment = (-pv * compoundingFactor(rate, nper) - fv) / annuityFactor(rate, nper);
    const double g = compoundingFactor(rate, per - 1);
    return {payment, -(pv * g * rate + (g - 1) * payment)};
}

} // namespace

TSNumericResult TSFinancialMath::fv(double rate, double nper, double pmt, double pv, double ptype)
{
    if (nper == 0)
        return TSNumericError::DivisionNull;
    const double payment = paysAtStart(rate, ptype) ? pmt * (1 + rate) : pmt;
    return -pv * compoundingFactor(rate, nper) - payment * annuityFactor(rate, nper);
}

TSNumericResult TSFinancialMath::pmt(double rate, double nper, double pv, double fv, double ptype)
{
    if (nper == 0)
        return TSNumericError::DivisionNull;
    const double payment = (-pv * compoundingFactor(rate, nper) - fv) / annuityFactor(rate, nper);
    return paysAtStart(rate, ptype) ? payment / (1 + rate) : payment;
}

TSNumericResult TSFinancialMath::pv(double rate, double nper, double pmt, double fv, double ptype)
{
    if (nper == 0)
        return TSNumericError::DivisionNull;
    const double payment = ptype != 0 ? pmt * (1 + rate) : pmt;
    return -(annuityFactor(rate, nper) * payment + fv) / compoundingFactor(rate, nper);
}

TSNumericResult TSFinancialMath::nper(double rate, double pmt, double pv, double fv, double ptype)
{
    if (rate == 0)
        return TSNumericError::DivisionNull;
    const double p = ptype != 0 ? pmt * (1 + rate) : pmt;
    const double l = std::log10(1 + rate);
    // Both branches take the logarithm of (p - fv * r) / (p + r * pv); the branch only
    // decides which signs are turned before.
    if (p - fv * rate < 0)
        return (std::log10(fv * rate - p) - std::log10(-p - rate * pv)) / l;
    return (std::log10(p - fv * rate) - std::log10(p + rate * pv)) / l;
}

TSNumericResult TSFinancialMath::ipmt(double rate, double per, double nper, double pv, double fv, double ptype)
{
    if (per > nper)
        return TSNumericError::ValueRange;
    if (nper == 0)
        return TSNumericError::DivisionNull;
    if (!paysAtStart(rate, ptype))
        return paymentParts(rate, per, nper, pv, fv).interest;
    // The first payment falls due at once: nothing has earned interest yet.
    if (per == 1)
        return 0.0;
    return paymentParts(rate, per, nper, pv, fv).interest / (1 + rate);
}

TSNumericResult TSFinancialMath::ppmt(double rate, double per, double nper, double pv, double fv, double ptype)
{
    if (per > nper)
        return TSNumericError::ValueRange;
    if (nper == 0)
        return TSNumericError::DivisionNull;
    const PaymentParts parts = paymentParts(rate, per, nper, pv, fv);
    if (!paysAtStart(rate, ptype))
        return parts.payment - parts.interest;
    const double interest = per == 1 ? 0.0 : parts.interest / (1 + rate);
    return parts.payment / (1 + rate) - interest;
}

// RATE

double pow1p(double x, double y)
{
    if (std::fabs(x) > 0.5)
        return std::pow(1 + x, y);
    return std::exp(y * std::log1p(x));
}

double pow1pm1(double x, double y)
{
    if (x <= -1)
        return std::pow(1 + x, y) - 1;
    return std::expm1(y * std::log1p(x));
}

namespace {

// The future-value interest factor of an annuity, ((1 + r)^n - 1) / r.
double calculate_fvifa(double r, double n)
{
    if (r == 0)
        return n;
    return pow1pm1(r, n) / r;
}

struct TSRateUserData {
    int type;
    double nper;
    double pv;
    double fv;
    double pmt;
};

// f(r) = pv (1 + r)^n + pmt (1 + r type) ((1 + r)^n - 1) / r + fv, with its derivative.
// Rates of -1 and below, and 0, have no value.
class TSRateTarget : public TSGoalSeekTarget {
public:
    int calcRateFWithGuess(double rate, double& result, void* userData) override
    {
        if (rate <= -1 || rate == 0)
            return TSGoalSeek::Failure;
        const auto* data = static_cast<const TSRateUserData*>(userData);
        result = data->pv * pow1p(rate, data->nper) + data->pmt * (1 + rate * data->type) * calculate_fvifa(rate, data->nper)
            + data->fv;
        return TSGoalSeek::Success;
    }

    bool answersCalcRateDF() const override { return true; }

    int calcRateDFWithGuess(double rate, double& result, void* userData) override
    {
        if (rate <= -1 || rate == 0)
            return TSGoalSeek::Failure;
        const auto* data = static_cast<const TSRateUserData*>(userData);
        result = data->nper * pow1p(rate, data->nper - 1) * (data->pv + data->pmt * (data->type + 1 / rate))
            - data->pmt * calculate_fvifa(rate, data->nper) / rate;
        return TSGoalSeek::Success;
    }
};

// 1 or more is the start of the period, 0 up to 1 the end; a negative value keeps its
// negative integer part, bounded so that the conversion cannot overflow. A value that is
// not a number counts as the end of the period.
int paymentType(double ptype)
{
    const double type = std::trunc(std::min(ptype, 1.0));
    if (std::isnan(type))
        return 0;
    return static_cast<int>(std::max(type, static_cast<double>(INT_MIN)));
}

} // namespace

TSNumericResult TSFinancialMath::rate(double nper, double pmt, double pv, double fv, double ptype, double guess)
{
    if (nper == 0)
        return TSNumericError::DivisionNull;

    TSRateUserData data{paymentType(ptype), nper, pv, fv, pmt};
    TSRateTarget target;
    TSGoalSeek seeker;

    // Keep (1 + r)^nper finite with room to spare for every admissible rate.
    const double limit = DBL_MAX / 1e10;
    const double bound = std::pow(limit, 1 / nper);
    seeker.setxmin(std::max(seeker.xmin(), 1 - bound));
    seeker.setxmax(std::min(seeker.xmax(), bound - 1));

    int status = seeker.seekNewtonWithTarget(target, &data, guess);
    if (status != TSGoalSeek::Success) {
        double factor = 2;
        for (int pair = 0; pair < 6 && !(seeker.havexpos() && seeker.havexneg()); ++pair) {
            seeker.seekPointWithTarget(target, &data, guess * factor);
            seeker.seekPointWithTarget(target, &data, guess / factor);
            factor *= 2;
        }
        status = seeker.seekBisectionWithTarget(target, &data);
    }
    if (status != TSGoalSeek::Success)
        return TSNumericError::ValueRange;
    return seeker.root();
}

// NPV and IRR

TSNumericResult TSFinancialMath::npv(double rate, std::span<const double> values)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k)
        sum += values[k] / std::pow(1 + rate, static_cast<double>(k + 1));
    return sum;
}

double TSFinancialMath::irrCalc(std::span<const double> cashFlows, double rate)
{
    if (cashFlows.empty())
        return 0.0;
    double sum = cashFlows[0];
    for (std::size_t i = 1; i < cashFlows.size(); ++i)
        sum += cashFlows[i] / std::pow(1 + rate, static_cast<double>(i));
    return cashFlows[0] > 0 ? -sum : sum;
}

TSNumericResult TSFinancialMath::irr(std::span<const double> cashFlows, double guess)
{
    constexpr int maximumSteps = 100;
    constexpr double tolerance = 1e-7;

    double x = guess;
    double f = irrCalc(cashFlows, x);
    double step = std::fabs(guess * 0.5);
    if (step == 0)
        step = 0.05;

    if (f < 0 || f > 0) {
        // Step towards the sign change; the net value falls as the rate rises.
        const double direction = f < 0 ? -1.0 : 1.0;
        double previous = x;
        double fPrevious = f;
        int steps = 0;
        while ((direction < 0 ? f < 0 : f > 0) && steps < maximumSteps) {
            previous = x;
            fPrevious = f;
            x += direction * step;
            f = irrCalc(cashFlows, x);
            ++steps;
        }
        if (steps >= maximumSteps)
            return TSNumericError::ValueRange;

        // The last two points bracket the root.
        double negative = fPrevious < 0 ? previous : x;
        double nonNegative = fPrevious < 0 ? x : previous;
        int halvings = 0;
        while (std::fabs(f) > tolerance && halvings < maximumSteps) {
            x = (negative + nonNegative) / 2;
            f = irrCalc(cashFlows, x);
            if (f < 0)
                negative = x;
            else
                nonNegative = x;
            ++halvings;
        }
        if (halvings >= maximumSteps)
            return TSNumericError::ValueRange;
    }

    // -1 is the pole of the discount factor.
    if (x == -1)
        return TSNumericError::ValueRange;
    return x;
}

// LEGALFEES

namespace {

// Rounds to single precision; magnitudes beyond its range become infinite.
float toFloat(double value)
{
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

} // namespace

TSNumericResult TSFinancialMath::legalFees(double disputeAmount, double feeRate)
{
    if (feeRate == 0)
        return TSNumericError::ValueRange;
    return static_cast<double>(gebuehr(&anwaltsgebuehren, toFloat(disputeAmount), toFloat(feeRate)));
}
