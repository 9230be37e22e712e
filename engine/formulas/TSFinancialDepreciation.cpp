// The depreciation functions of TSFinancialMath.
//
// DB, DDB and VDB add up the periods one by one, which keeps their results equal to the
// sums that users check them against. Past LoopedPeriods the declining balance is carried
// on in closed form, (what is left) * (1 - rate)^periods, so that a period of 1E+12
// returns as fast as a period of 10.

#include "TSFinancialMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int LoopedPeriods = 1000;

// (1 - rate)^periods, without the rounding of 1 - rate that a small rate suffers
// (a life of 1E+12 periods).
double declined(double rate, double periods)
{
    if (rate == 0)
        return 1.0;
    if (rate < 1)
        return std::exp(periods * std::log1p(-rate));
    return std::pow(1 - rate, periods);
}

TSNumericResult notNegative(double value)
{
    return value < 0 ? 0.0 : value;
}

} // namespace

TSNumericResult TSFinancialMath::sln(double cost, double salvage, double life)
{
    if (life == 0)
        return TSNumericError::ValueRange;
    return (cost - salvage) / life;
}

TSNumericResult TSFinancialMath::syd(double cost, double salvage, double life, double period)
{
    if (life == 0 || period == 0)
        return TSNumericError::ValueRange;
    return 2 * (cost - salvage) * (life - period + 1) / ((life + 1) * life);
}

TSNumericResult TSFinancialMath::db(double cost, double salvage, double life, double period, double month)
{
    if (life == 0 || period == 0)
        return TSNumericError::ValueRange;
    const double wholeMonths = std::trunc(month);
    if (!(wholeMonths >= 1 && wholeMonths <= 12))
        return TSNumericError::ValueRange;
    // A first year of fewer months leaves an extra, partial period after the life.
    const bool partialYear = month != 12;
    if (period > (partialYear ? life + 1 : life))
        return TSNumericError::ValueRange;
    if (!(period >= 1))
        return 0.0;

    // The rate rounded up to three decimals.
    const double rate = std::ceil(1000 * (1 - std::pow(salvage / cost, 1 / life))) / 1000;
    const double count = std::floor(period);
    const auto depreciation = [&](double p, double left) {
        if (p == 1)
            return cost * rate * month / 12;
        if (partialYear && p > life)
            return left * rate * (12 - month) / 12;
        return left * rate;
    };

    double total = 0.0;
    double last = 0.0;
    for (int p = 1; p <= count && p <= LoopedPeriods; ++p) {
        last = depreciation(p, cost - total);
        total += last;
    }
    if (count <= LoopedPeriods)
        return last;
    // Only the last period can be the partial one (period <= life + 1).
    return depreciation(count, (cost - total) * declined(rate, count - 1 - LoopedPeriods));
}

TSNumericResult TSFinancialMath::ddb(double cost, double salvage, double life, double period, double factor)
{
    if (life == 0 || period == 0 || factor == 0)
        return TSNumericError::ValueRange;
    if (!(period >= 1))
        return 0.0;

    const double count = std::floor(period);
    double total = 0.0;
    double before = 0.0;
    double last = 0.0;
    for (int p = 1; p <= count && p <= LoopedPeriods; ++p) {
        before = total;
        last = (cost - total) * factor / life;
        total += last;
    }
    if (count > LoopedPeriods) {
        const double left = (cost - total) * declined(factor / life, count - 1 - LoopedPeriods);
        before = cost - left;
        last = left * factor / life;
    }

    // No more than what is left to depreciate.
    const double remainder = cost - salvage - before;
    return notNegative(remainder < last ? remainder : last);
}

TSNumericResult TSFinancialMath::vdb(double cost, double salvage, double life, double startPeriod, double endPeriod,
                                     double factor)
{
    if (life == 0 || factor == 0)
        return TSNumericError::ValueRange;
    if (startPeriod < 0 || startPeriod > endPeriod || endPeriod > life)
        return TSNumericError::ValueRange;

    const double k = factor / life;
    const double limit = cost - salvage;
    const double startIndex = std::floor(startPeriod);
    const double endIndex = std::floor(endPeriod);
    const bool startIsWhole = startPeriod == startIndex;
    const bool endIsWhole = endPeriod == endIndex;

    // The share of period i (from i to i + 1) with depreciation d that lies in the span.
    const auto partOf = [&](double i, double d) {
        double part = (i == startIndex && !startIsWhole) ? d * (1 - (startPeriod - i)) : (i >= startPeriod ? d : 0.0);
        if (i == endIndex)
            part -= (1 - (endPeriod - i)) * d;
        return part;
    };

    double total = 0.0;
    double sum = 0.0;
    double d = 0.0;
    int i = 0;
    for (; i < LoopedPeriods && i < endPeriod; ++i) {
        total += d;
        d = (cost - total) * k;
        const double part = partOf(i, d);
        // The span reaches the depreciable amount: take what is left of it and stop.
        if (part + total > limit)
            return notNegative(sum + (limit - total));
        sum += part;
    }
    if (!(i < endPeriod))
        return notNegative(sum);

    // Periods LoopedPeriods up to the last one the span touches, in closed form.
    total += d;
    const double left = cost - total;
    if (left * k == 0 || std::isnan(sum)) {
        // Nothing depreciates any more: the total stays where it is.
        return notNegative(total > limit ? sum + (limit - total) : sum);
    }
    const double first = LoopedPeriods;
    const double lastIndex = std::ceil(endPeriod) - 1;
    const auto leftAt = [&](double index) { return left * declined(k, index - first); };
    const auto totalAt = [&](double index) { return cost - leftAt(index); };
    const auto reaches = [&](double index) {
        return partOf(index, leftAt(index) * k) + totalAt(index) > limit;
    };
    // Over a run of periods, part + total is cost - left * (1 - k)^j (or its value for
    // whole periods), monotone over even and over odd j: only the first two and the last
    // two periods of the run can be where it is largest.
    const auto runReaches = [&](double from, double to) {
        for (double index : {from, from + 1, to - 1, to}) {
            if (index >= from && index <= to && reaches(index))
                return true;
        }
        return false;
    };
    // One period taken on its own, as the sum above takes it; true when it reached the cap.
    const auto addPeriod = [&](double index) {
        const double totalBefore = totalAt(index);
        const double part = partOf(index, leftAt(index) * k);
        if (part + totalBefore > limit) {
            sum += limit - totalBefore;
            return true;
        }
        sum += part;
        return false;
    };

    // Before the start nothing is summed; reaching the cap there leaves nothing.
    const double beforeStart = std::min(startIndex - 1, lastIndex);
    if (beforeStart >= first && runReaches(first, beforeStart))
        return 0.0;

    if (startIndex >= first && startIndex <= lastIndex && addPeriod(startIndex))
        return notNegative(sum);

    // Whole periods: reaching the cap anywhere among them leaves limit - total at their
    // start, whichever period it was.
    const double wholeFrom = std::max(first, startIndex + 1);
    const double wholeTo = endIsWhole ? lastIndex : lastIndex - 1;
    if (wholeFrom <= wholeTo) {
        if (runReaches(wholeFrom, wholeTo))
            return notNegative(sum + (limit - totalAt(wholeFrom)));
        sum += leftAt(wholeFrom) - leftAt(wholeTo + 1);
    }

    if (!endIsWhole && endIndex > startIndex && endIndex >= first)
        addPeriod(endIndex);
    return notNegative(sum);
}
