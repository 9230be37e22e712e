#include "TSConditionalFunctions.h"

#include "TSCriterionIndex.h"
#include "TSExprError.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprList.h"
#include "TSExprReference.h"
#include "TSRow.h"
#include "TSSheet.h"

namespace {

// Whether the criterion matches the item; an item that shows an error passes it on.
bool matches(const TSExpression* criterion, const TSExpression* item)
{
    if (item->isError())
        TSFunction::raiseErrorOf(item);
    return criterion->compare(item) == 0;
}

} // namespace

const TSParameterDescriptions* TSFuncCountIf::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("reference")),
        TSParameterDescription(TSParameterDescription::Criteria, QStringLiteral("criteria")),
    };
    return &descriptions;
}

bool TSFuncCountIf::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

double TSFuncCountIf::doubleValue() const
{
    const Ref<TSExpression> criterion = criteriaAtIndex(1);
    const bool emptyCriterion = criterion->isEmpty();
    if (!emptyCriterion) {
        auto items = [this] { return expressionsAtIndex(0); };
        const Ref<TSSortedRangeValues> index = m_keeper.entry(TSSortedRangeValues::Kind::Criteria, [&] { return TSCriterionIndex::indexOfItems(items()); });
        if (index) {
            const std::optional<double> counted = static_cast<const TSCriterionIndex*>(index.get())->countMatches(
                criterion.get(), items, [&](const TSExpression* item) { return matches(criterion.get(), item); });
            if (counted)
                return *counted;
        }
    }
    double count = 0;
    for (const Ref<TSExpression>& item : expressionsAtIndex(0)) {
        if (item->isEmpty() && !emptyCriterion)
            continue;
        if (matches(criterion.get(), item.get()))
            ++count;
    }
    return count;
}

const TSParameterDescriptions* TSFuncSumIf::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("range1")),
        TSParameterDescription(TSParameterDescription::Criteria, QStringLiteral("criteria")),
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("range2"), true),
    };
    return &descriptions;
}

bool TSFuncSumIf::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

void TSFuncSumIf::pairs(QList<Ref<TSExpression>>& tests, QList<Ref<TSExpression>>* values) const
{
    const TSExpression* tested = expressionAtIndex(0);
    const TSExpression* valueArgument = count() > 2 ? expressionAtIndex(2) : nullptr;
    const auto* valueCell = dynamic_cast<const TSExprReference*>(valueArgument);
    const bool anchored = valueArgument && (valueArgument->isMatrix() || (valueCell && valueCell->column() && valueCell->row()));
    if (!tested->isMatrix() || (valueArgument && !anchored)) {
        // Lists and single values pair by their place in the flattened arguments.
        tests = expressionsAtIndex(0);
        if (!values)
            return;
        if (!valueArgument) {
            *values = tests;
            return;
        }
        *values = expressionsAtIndex(2);
        values->resize(tests.size());
        return;
    }
    // Ranges pair by position: the value range is read in the tested range's shape, from its
    // own top-left cell; a position beyond the sheet has no value.
    const _TSSize size = tested->matrixSize();
    tests.clear();
    tests.reserve(qsizetype(size.width) * size.height);
    if (values) {
        values->clear();
        values->reserve(tests.capacity());
    }
    auto valueAt = [&](int x, int y) -> Ref<TSExpression> {
        if (!valueArgument)
            return tests.constLast();
        if (valueArgument->isMatrix())
            return valueArgument->expressionAtMatrixX(x, y);
        // A single cell stands for the block of the tested range's shape below and right of it.
        const TSSheet* sheet = valueCell->sheet();
        TSExpression* cell = sheet ? sheet->cellAtColumnIndex(valueCell->column()->index() + x, valueCell->row()->index() + y) : nullptr;
        return Ref<TSExpression>(cell);
    };
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            tests.append(tested->expressionAtMatrixX(x, y));
            if (values)
                values->append(valueAt(x, y));
        }
    }
}

QList<Ref<TSExpression>> TSFuncSumIf::sumExpressions() const
{
    QList<Ref<TSExpression>> tests;
    QList<Ref<TSExpression>> values;
    pairs(tests, &values);
    values.removeIf([](const Ref<TSExpression>& value) { return !value; });
    return values;
}

double TSFuncSumIf::doubleValue() const
{
    QList<Ref<TSExpression>> tests;
    QList<Ref<TSExpression>> values;
    pairs(tests, &values);
    const Ref<TSExpression> criterion = criteriaAtIndex(1);
    double sum = 0.0;
    for (qsizetype i = 0; i < tests.size(); ++i) {
        if (!tests.at(i) || !matches(criterion.get(), tests.at(i).get()))
            continue;
        const TSExpression* value = values.at(i).get();
        if (!value)
            continue;
        if (value->isError())
            raiseErrorOf(value);
        if (value->isEmpty())
            continue;
        if (value->isNumber() || value->isDate())
            sum += value->doubleValue();
    }
    return finiteResult(sum);
}
