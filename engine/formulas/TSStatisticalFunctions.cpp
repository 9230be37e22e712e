/*
 * Turns the arguments of each statistical function into a flat list of numbers and reduces that
 * list to one result. The value functions go through countedValues() or valuesOf(), LARGE, SMALL
 * and RANK through rankedValues(), and the counting functions look only at the kind of each item.
 * Failures leave by raising an error, so code after a raise may rely on the condition it tested.
 * RANK has two routes to its answer, a kept sorted list or one pass, and both must give the same
 * place.
 */
#include "TSStatisticalFunctions.h"

#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprRangeReference.h"
#include "TSSheet.h"
#include "TSSortKey.h"

#include <QHash>

#include <cmath>

namespace {

// One description stands for the whole argument list; the type also decides the name it carries.
TSParameterDescriptions repeated(int type)
{
    const QString name = type == TSParameterDescription::Reference ? QStringLiteral("reference") : QStringLiteral("number");
    return {TSParameterDescription(type, name, false, true)};
}

// Whether a flattened item takes part in a computation; an item that is or shows an error
// raises it, so a broken input never vanishes from a result.
bool counts(const TSExpression* item)
{
    if (item->isError())
        TSFunction::raiseErrorOf(item);
    // The test works by exclusion: whatever is not empty, text or boolean is read through
    // doubleValue(), which is how dates and times get in.
    return !item->isEmpty() && !item->isString() && !item->isBoolean();
}

// Argument order is kept, which MODE needs to find the first of equally frequent values. The list
// can come back empty, so callers test for that before they divide or index.
QList<double> valuesOf(const QList<Ref<TSExpression>>& items)
{
    QList<double> values;
    values.reserve(items.size());
    for (const Ref<TSExpression>& item : items) {
        if (counts(item.get()))
            values.append(item->doubleValue());
    }
    return values;
}

double sumOf(const QList<double>& values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum;
}

// Needs at least one value, since the mean divides by the size. For 2, 4, 6 the mean is 4 and the
// result 4 + 0 + 4 = 8; STDEV makes that sqrt(8 / 2) = 2, while DEVSQ returns the 8.
double squaredDeviations(const QList<double>& values)
{
    const double mean = sumOf(values) / double(values.size());
    double sum = 0.0;
    for (double value : values)
        sum += (value - mean) * (value - mean);
    return sum;
}

[[noreturn]] void raiseDivisionNull()
{
    TSExprDivisionNull::sharedInstance()->raiseException();
}

// The numbers of argument `index` of a ranked function, empty positions left out.
QList<double> rankedValues(const TSFunction& function, int index)
{
    QList<double> values;
    const QList<Ref<TSExpression>> items = function.numberExpressionsAtIndex(index);
    values.reserve(items.size());
    for (const Ref<TSExpression>& item : items) {
        // Only errors and empty positions are handled here; whatever else
        // numberExpressionsAtIndex() delivers is read as a number.
        if (item->isError())
            TSFunction::raiseErrorOf(item.get());
        if (!item->isEmpty())
            values.append(item->doubleValue());
    }
    return values;
}

// LARGE and SMALL: the k-th value in the order.
double rankedValue(const TSFunction& function, bool ascending)
{
    QList<double> values = rankedValues(function, 0);
    const double k = function.doubleValueAtIndex(1);
    // Written as a negated comparison so that a NaN rank is refused as well. With an empty list
    // the upper bound is 0 and every rank fails, which keeps the access below in range.
    if (!(k > 0.0) || k > double(values.size()))
        function.raiseValueRangeAtIndex(1);
    sortDoubleValues(values, ascending);
    // The fraction of k is cut off after the 1 is taken away: over 9, 7, 4 in descending order, k
    // = 2.5 gives index 1 and so 7, and k = 0.5 gives index 0.
    const qsizetype index = std::max(qsizetype(0), qsizetype(k - 1.0));
    return values.at(index);
}

} // namespace

// --- Shared typing

QList<double> TSFuncStatisticalValue::countedValues() const
{
    return valuesOf(getAllExpressions());
}

// Only the first flattened item decides, so a date followed by plain numbers still reads as a
// date. An error in first place answers false here instead of being raised.
bool TSFuncStatisticalValue::isDate() const
{
    const QList<Ref<TSExpression>> items = getAllExpressions();
    return !items.isEmpty() && !items.constFirst()->isError() && items.constFirst()->isDate();
}

bool TSFuncStatisticalValue::isTime() const
{
    const QList<Ref<TSExpression>> items = getAllExpressions();
    return !items.isEmpty() && !items.constFirst()->isError() && items.constFirst()->isTime();
}

// The list is built on the first call and lives as long as the program, so the returned pointer
// stays valid.
#define TS_REPEATED_PARAMETER(Class, Type)                       \
    const TSParameterDescriptions* Class::parameterDescriptions() \
    {                                                             \
        static const TSParameterDescriptions descriptions = repeated(Type); \
        return &descriptions;                                     \
    }

TS_REPEATED_PARAMETER(TSFuncMin, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncMax, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncAverage, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncMedian, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncMode, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncStdev, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncStdevp, TSParameterDescription::Number)
TS_REPEATED_PARAMETER(TSFuncDevsq, TSParameterDescription::Reference)
TS_REPEATED_PARAMETER(TSFuncCount, TSParameterDescription::Reference)
TS_REPEATED_PARAMETER(TSFuncCountA, TSParameterDescription::Reference)
TS_REPEATED_PARAMETER(TSFuncCountBlank, TSParameterDescription::Reference)

// --- Values

double TSFuncMin::doubleValue() const
{
    const QList<double> values = countedValues();
    // The empty test is needed because min_element would return the end iterator, which must not
    // be dereferenced. MIN and MAX of nothing are 0, where AVERAGE raises an error.
    return values.isEmpty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double TSFuncMax::doubleValue() const
{
    const QList<double> values = countedValues();
    return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double TSFuncAverage::doubleValue() const
{
    const QList<double> values = countedValues();
    if (values.isEmpty())
        raiseDivisionNull();
    // The sum can overflow to infinity although each value is finite, hence the check on the
    // quotient.
    return finiteResult(sumOf(values) / double(values.size()));
}

double TSFuncMedian::doubleValue() const
{
    QList<double> values = countedValues();
    if (values.isEmpty())
        raiseValueRangeAtIndex(-1);
    sortDoubleValues(values);
    // For 1, 3, 8, 10 the middle pair sits at indexes 1 and 2 and gives 5.5; with five values
    // index 2 is the median itself.
    const qsizetype n = values.size();
    if (n % 2 == 1)
        return values.at(n / 2);
    return finiteResult((values.at(n / 2 - 1) + values.at(n / 2)) * 0.5);
}

double TSFuncMode::doubleValue() const
{
    const QList<double> values = countedValues();
    QHash<double, int> frequency;
    frequency.reserve(values.size());
    // Starting at 1 means that a value has to occur at least twice to win.
    int bestCount = 1;
    double best = 0.0;
    // The first value to reach a count keeps it against later values of the same count,
    // so among equally frequent values the one that occurs first wins.
    QHash<double, qsizetype> firstPlace;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double value = values.at(i) == 0.0 ? 0.0 : values.at(i); // -0 is 0
        // NaN does not equal itself, so as a hash key it could never be found again.
        if (std::isnan(value))
            continue;
        if (!firstPlace.contains(value))
            firstPlace.insert(value, i);
        ++frequency[value];
    }
    // A hash is walked in no fixed order, so ties are settled by first place. In 3, 5, 5, 3 both
    // values occur twice, and 3 wins with place 0 whichever key comes up first.
    qsizetype bestPlace = values.size();
    for (auto it = frequency.cbegin(); it != frequency.cend(); ++it) {
        const qsizetype place = firstPlace.value(it.key());
        if (it.value() > bestCount || (it.value() == bestCount && bestCount > 1 && place < bestPlace)) {
            bestCount = it.value();
            best = it.key();
            bestPlace = place;
        }
    }
    // Reached with an empty list too, as well as when no value repeats.
    if (bestCount < 2)
        raiseValueRangeAtIndex(-1);
    return best;
}

double TSFuncStdev::doubleValue() const
{
    const QList<double> values = countedValues();
    // The divisor is one less than the number of values, so a single value would divide by zero;
    // STDEVP accepts one value and gives 0.
    if (values.size() < 2)
        raiseDivisionNull();
    return finiteResult(std::sqrt(squaredDeviations(values) / double(values.size() - 1)));
}

double TSFuncStdevp::doubleValue() const
{
    const QList<double> values = countedValues();
    if (values.isEmpty())
        raiseDivisionNull();
    return finiteResult(std::sqrt(squaredDeviations(values) / double(values.size())));
}

double TSFuncDevsq::doubleValue() const
{
    const QList<double> values = valuesOf(getAllExpressions());
    if (values.isEmpty())
        raiseDivisionNull();
    return finiteResult(squaredDeviations(values));
}

// --- Counts: no value is read

double TSFuncCount::doubleValue() const
{
    double count = 0;
    for (const Ref<TSExpression>& item : getAllExpressions()) {
        // Tests the same kinds as counts() but does not call it, because counts() would raise an
        // error where it has to be counted.
        if (item->isError() || (!item->isEmpty() && !item->isString() && !item->isBoolean()))
            ++count;
    }
    return count;
}

double TSFuncCountA::doubleValue() const
{
    double count = 0;
    for (const Ref<TSExpression>& item : getAllExpressions()) {
        if (!item->isEmpty())
            ++count;
    }
    return count;
}

double TSFuncCountBlank::doubleValue() const
{
    double count = 0;
    for (const Ref<TSExpression>& item : getAllExpressions()) {
        // The exact opposite of the test in COUNTA, so the two results add up to the number of
        // flattened positions.
        if (item->isEmpty())
            ++count;
    }
    return count;
}

// --- Ranks

const TSParameterDescriptions* TSFuncLarge::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Matrix, QStringLiteral("matrix")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("rank")),
    };
    return &descriptions;
}

bool TSFuncLarge::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

double TSFuncLarge::doubleValue() const
{
    return rankedValue(*this, false);
}

const TSParameterDescriptions* TSFuncSmall::parameterDescriptions()
{
    return TSFuncLarge::parameterDescriptions();
}

bool TSFuncSmall::validateParameter(TSExprList* parameter)
{
    return TSFuncLarge::validateParameter(parameter);
}

double TSFuncSmall::doubleValue() const
{
    return rankedValue(*this, true);
}

const TSParameterDescriptions* TSFuncRank::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("number")),
        TSParameterDescription(TSParameterDescription::Matrix, QStringLiteral("matrix")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("ranktype"), true),
    };
    return &descriptions;
}

bool TSFuncRank::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

// The place of the first equal value in the sorted list is one more than the number of
// values that sort before it: a binary search in the kept numbers, or else one pass.
double TSFuncRank::doubleValue() const
{
    // The plain arguments are checked before the range is read, so a bad number is reported ahead
    // of an error in one of the cells.
    checkForNumberAtIndex(0);
    if (count() > 2)
        checkForNumberAtIndex(2);
    const double number = doubleValueAtIndex(0);
    const bool ascending = count() > 2 && doubleValueAtIndex(2) != 0.0;
    // The lambda supplies the numbers with their original places. When the keeper gives no list,
    // the pass at the end does the work.
    const Ref<TSSortedRangeValues> sorted = m_keeper.entry(TSSortedRangeValues::Kind::Numbers, [this] {
        std::vector<TSSortedRangeValues::Item> items;
        for (double value : rankedValues(*this, 1))
            items.push_back({value, int(items.size())});
        return TSSortedRangeValues::withItems(std::move(items));
    });
    if (sorted) {
        if (!sorted->contains(number))
            TSExprNotAvailable::sharedInstance()->raiseException();
        // Over 9, 7, 7, 4 in descending order one value lies above 7, so both sevens get place 2
        // and 4 gets place 4.
        return double(ascending ? sorted->countBelow(number) : sorted->countAbove(number)) + 1;
    }
    const QList<double> values = rankedValues(*this, 1);
    bool found = false;
    double before = 0;
    for (double value : values) {
        const int order = TSSortKey::compareNumbers(value, number);
        // Equality is tested before the order, so values equal to the number never add to the
        // count.
        if (value == number)
            found = true;
        else if (ascending ? order < 0 : order > 0)
            ++before;
    }
    if (!found)
        TSExprNotAvailable::sharedInstance()->raiseException();
    return before + 1;
}
